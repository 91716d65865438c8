/*
 * Checks the unlock manager on small tables and stored progress: single conditions, the choice
 * among entries of one name, the hand-out of new unlocks, and missing or damaged tables. A test
 * usually loads its table, moves the progress of the current user with Beat and looks at what
 * changed. Ann is the current user at the start.
 */
#include "game/session/unlock_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/testing/session_test_support.h"
#include "script/script_test_support.h"
#include "testing/test_support.h"

namespace {

using FW51::str;
using FW51::testing::TTraceLines;

class UnlockManagerTest : public session_test::ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    TProfilesModule::GetInstance()->CreateNewUser("Ann");
  }

  // The manager over an unlock table with these entries.
  TUnlockManager& Load(const std::string& entries) {
    // The write must come first: an existing manager is returned as it is, without reading the new
    // table.
    Write(TUnlockManager::kFile, "<?xml version=\"1.0\"?>\n<unlocks>\n" + entries + "</unlocks>\n");
    return *TUnlockManager::GetInstance();
  }
  // Every new unlock as "kind:name".
  static std::vector<std::string> TakeAll(TUnlockManager& manager) {
    std::vector<std::string> taken;
    int kind = -1;
    str name;
    // Ends because each call marks the entry it hands out; the manager has nothing new afterwards.
    while (manager.GetNextNewUnlock(&kind, &name)) {
      taken.push_back(std::to_string(kind) + ":" + name.c_str());
    }
    return taken;
  }
};

TEST_F(UnlockManagerTest, ConditionsOnProgress) {
  TUnlockManager& manager = Load("");
  TiXmlElement always("unlock");
  TiXmlElement levelZero("unlock");
  // Level 0 switches the level tests off, so even a score of 99999 is not asked for.
  levelZero.SetAttribute("level", "0");
  levelZero.SetAttribute("levelscore", "99999");
  TiXmlElement fourPlayable("unlock");
  fourPlayable.SetAttribute("level", "3");
  TiXmlElement scored("unlock");
  scored.SetAttribute("level", "3");
  scored.SetAttribute("levelscore", "5000");
  scored.SetAttribute("restaurant", "diner");
  TiXmlElement expert("unlock");
  expert.SetAttribute("restaurantexpert", "diner");

  EXPECT_TRUE(manager.IsConditionMet(&always));
  EXPECT_TRUE(manager.IsConditionMet(&levelZero));
  EXPECT_FALSE(manager.IsConditionMet(&fourPlayable));
  EXPECT_FALSE(manager.IsConditionMet(&expert));

  // Three beaten levels make four playable ones, but level index 3 has no score yet.
  Beat("diner", 3);
  EXPECT_TRUE(manager.IsConditionMet(&fourPlayable));
  EXPECT_FALSE(manager.IsConditionMet(&scored));
  // The fourth beaten level has index 3 and scores exactly 5000, which is enough because the
  // comparison includes equality.
  Beat("diner", 4, 5000);
  EXPECT_TRUE(manager.IsConditionMet(&scored));

  // Nine expert levels are not all ten.
  Beat("diner", 9, 5000, true);
  EXPECT_FALSE(manager.IsConditionMet(&expert));
  // The level condition already holds, so this shows that the expert condition is added to it
  // rather than replacing it.
  fourPlayable.SetAttribute("restaurantexpert", "diner");
  EXPECT_FALSE(manager.IsConditionMet(&fourPlayable));
  Beat("diner", 10, 5000, true);
  EXPECT_TRUE(manager.IsConditionMet(&expert));
  EXPECT_TRUE(manager.IsConditionMet(&fourPlayable));
}

TEST_F(UnlockManagerTest, BeatingTheGameSkipsOnlyThePlayableLevelsTest) {
  TUnlockManager& manager = Load("");
  TiXmlElement far("unlock");
  // Level 30 needs 31 playable levels, out of reach for a new user.
  far.SetAttribute("level", "30");
  TiXmlElement scored("unlock");
  scored.SetAttribute("level", "3");
  scored.SetAttribute("levelscore", "5000");
  scored.SetAttribute("restaurant", "diner");
  EXPECT_FALSE(manager.IsConditionMet(&far));
  TProfilesModule::GetInstance()->GetPrefs()->SetInt("beatgame", 1, 0, true);
  EXPECT_TRUE(manager.IsConditionMet(&far));
  // The score is still asked for after the game is beaten, and this level has none.
  EXPECT_FALSE(manager.IsConditionMet(&scored));
}

// Several entries with one name show that order counts: the first "bonus" locks the level although
// the second has no condition.
TEST_F(UnlockManagerTest, TheFirstEntryOfTheNameAndKindDecides) {
  TUnlockManager& manager = Load(R"(
    <unlock name="bonus" type="level" level="3"/>
    <unlock name="bonus" type="level"/>
    <unlock name="hat" type="outfit" level="3"/>
    <unlock name="dress" type="outfit" color="2" level="3"/>
    <unlock name="dress" type="outfit" color="3"/>
    <unlock name="dress" type="outfit" level="3"/>
    <unlock name="untyped" level="3"/>
  )");
  // For "dress", colour 3 passes over the entry for colour 2 and meets the free one; colour 5
  // passes over both and falls to the last, which needs level 3. Names without an entry of the
  // asked kind are unlocked.
  const struct {
    int kind;
    const char* name;
    int color;
    bool unlocked;
  } kCases[] = {
      {eUnlockLevel, "bonus", 0, false},   {eUnlockOutfit, "bonus", 0, true},
      {eUnlockLevel, "unknown", 0, true},  {eUnlockOutfit, "hat", 7, false},
      {eUnlockOutfit, "dress", 3, true},   {eUnlockOutfit, "dress", 2, false},
      {eUnlockOutfit, "dress", 5, false},  {eUnlockLevel, "untyped", 0, true},
      {eUnlockOutfit, "untyped", 0, true}, {eUnlockOther, "untyped", 0, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(manager.IsUnlocked(c.kind, c.name, c.color), c.unlocked)
        << c.kind << " " << c.name << " " << c.color;
  }
}

TEST_F(UnlockManagerTest, EntriesMetDuringALevelAreHandedOutOnceInFileOrder) {
  TUnlockManager& manager = Load(R"(
    <unlock name="hat" type="outfit" level="4"/>
    <ignored name="x" type="level"/>
    <unlock name="bonus" type="level" level="3"/>
    <unlock name="later" type="level" level="8"/>
  )");
  // Nothing is beaten yet, so every state becomes "false" and later progress shows up as new.
  manager.UpdateUnlockStates();
  EXPECT_FALSE(manager.IsSomethingNewUnlocked());
  EXPECT_EQ(Call("IsSomethingNewUnlocked"), "false");

  // Four beaten levels make five playable ones: enough for "hat" (4 + 1) and "bonus" (3 + 1), not
  // for "later" (8 + 1). The "ignored" element is no unlock entry and is passed over.
  Beat("diner", 4);
  EXPECT_TRUE(manager.IsSomethingNewUnlocked());
  EXPECT_EQ(Call("IsSomethingNewUnlocked"), "true");
  EXPECT_EQ(TakeAll(manager), (std::vector<std::string>{"1:hat", "0:bonus"}));
  EXPECT_FALSE(manager.IsSomethingNewUnlocked());
  int kind = -1;
  str name = "kept";
  // A failed call leaves both outputs as they were.
  EXPECT_FALSE(manager.GetNextNewUnlock(&kind, &name));
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(name, str("kept"));
}

TEST_F(UnlockManagerTest, BeforeTheFirstRefreshAMetEntryIsNewAndARefreshFollowsTheUser) {
  // A state given in the table counts as announced, so "marked" is not new although it is met.
  TUnlockManager& manager = Load(R"(
    <unlock name="free" type="level"/>
    <unlock name="earned" type="odd" level="1"/>
    <unlock name="marked" type="level" _stateUnlocked="true"/>
  )");
  EXPECT_TRUE(manager.IsSomethingNewUnlocked());
  EXPECT_TRUE(manager.GetNextNewUnlock(nullptr, nullptr));
  EXPECT_FALSE(manager.IsSomethingNewUnlocked());

  Beat("diner", 1);
  int kind = -1;
  str name;
  ASSERT_TRUE(manager.GetNextNewUnlock(&kind, &name));
  EXPECT_EQ(kind, eUnlockOther);
  EXPECT_EQ(name, str("earned"));

  // Another player has nothing beaten: the refresh takes the state back, and the first player's
  // progress makes it new again.
  manager.UpdateUnlockStates();
  // With Bo "free" is still met and stays "true", while "earned" drops to "false".
  TProfilesModule::GetInstance()->CreateNewUser("Bo");
  manager.UpdateUnlockStates();
  EXPECT_FALSE(manager.IsSomethingNewUnlocked());
  // No refresh follows the switch, so "earned" still has Bo's "false" state and counts as new for
  // the first user.
  TProfilesModule::GetInstance()->SetCurrentUser(0, false);
  EXPECT_EQ(TakeAll(manager), (std::vector<std::string>{"2:earned"}));
}

TEST_F(UnlockManagerTest, AMissingTableLocksNothingAndAnUnreadableOneIsTraced) {
  {
    TTraceLines trace;
    TUnlockManager& manager = *TUnlockManager::GetInstance();
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_TRUE(manager.IsUnlocked(eUnlockLevel, "anything", 0));
    manager.UpdateUnlockStates();
    EXPECT_FALSE(manager.IsSomethingNewUnlocked());
    EXPECT_FALSE(manager.GetNextNewUnlock(nullptr, nullptr));
  }
  TUnlockManager::Destroy();
  Write(TUnlockManager::kFile, "<unlocks><unlock name='a' type='level' level='5'></unlocks");
  TTraceLines trace;
  TUnlockManager& manager = *TUnlockManager::GetInstance();
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0].rfind("Unlocks: \"config/unlocks.xml\" could not be read (", 0), 0u)
      << trace.lines[0];
  // The entry asks for level 5 and stands before the broken end tag, yet it must not lock
  // anything.
  EXPECT_TRUE(manager.IsUnlocked(eUnlockLevel, "a", 0));
  EXPECT_FALSE(manager.IsSomethingNewUnlocked());
}

TEST_F(UnlockManagerTest, TheLuaGlobalOnlyTracesAfterDestroy) {
  Load(R"(<unlock name="free" type="level"/>)");
  EXPECT_EQ(Call("IsSomethingNewUnlocked"), "true");
  // The Lua global outlives the manager; the call then gives nil and a trace instead of reaching
  // the deleted object.
  TUnlockManager::Destroy();
  TTraceLines trace;
  EXPECT_EQ(Call("IsSomethingNewUnlocked"), "nil");
  EXPECT_EQ(
      trace.lines,
      (std::vector<std::string>{"IsSomethingNewUnlocked: called after its owner was destroyed"}));
}

}  // namespace

namespace {

// The bundle's unlock table: a level and an outfit, both locked on a fresh store, with their
// display names and announcement texts.
TEST_F(UnlockManagerTest, TheBundlesTableHasALevelAndAnOutfitWithTheirTexts) {
  std::string text;
  for (const char* file : {"config/unlocks.xml", "strings.xml"}) {
    ASSERT_TRUE(kxtest::ReadFile(kxtest::SourcePath(std::string("bundle/") + file), text));
    Write(file, text);
  }
  FW51::TStringTable& strings = *platform->GetStringTable();
  ASSERT_TRUE(strings.ClearAndLoad("strings.xml"));
  for (const char* label :
       {"newlevel", "newoutfit", "bonuslevel_01_name", "summerdress_name", "restaurant.diner.name",
        "restaurant.toshiros.name", "restaurant.karmas.name"}) {
    EXPECT_TRUE(strings.HasString(label)) << label;
  }
  TUnlockManager& manager = *TUnlockManager::GetInstance();
  // A name without an entry would be unlocked, so a false result also proves that the entry exists
  // in the table.
  EXPECT_FALSE(manager.IsUnlocked(eUnlockLevel, "bonuslevel_01", 0));
  EXPECT_FALSE(manager.IsUnlocked(eUnlockOutfit, "summerdress", 0));
  EXPECT_EQ(TGameSession::GetInstance()->GetRestaurantDisplayName("diner"), str("Nelo's Diner"));
}

}  // namespace
