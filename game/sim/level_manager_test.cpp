/*
 * Exercises the level manager through its public calls: loading story and endless levels, the
 * arrival of groups, goals, texts, dishes and the Lua global. The fixture writes level files as
 * XML, points the session at them, then builds a manager whose schedule is stepped by hand in 20
 * ms steps. Loading and starting are separate, so a test that wants groups calls StartSchedule
 * after Make, and that call already reads the first group. The tables, waiting line and parties
 * belong to the fixture, so a second manager in the same test continues with what the first one
 * left there.
 */
#include "game/sim/level_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/sim/customer.h"
#include "game/stations/bar.h"
#include "game/stations/dish.h"
#include "game/testing/sim_test_support.h"

namespace {

using FW51::str;
using sim_test::CareerLevel;
using sim_test::LayoutText;
using sim_test::TGroupSpec;

// One row with two 2-seat tables; tests that need some valid floor but do not check its shape
// share it.
const std::string kTwoTables = LayoutText({"r2b...r2b"});

// The line holds plain pointers into parties, which owns the groups, so parties must not be
// emptied while a test still reads the line.
class LevelManagerTest : public sim_test::SimTest {
 protected:
  // The mode and level are left to Make, so a test can write its files first and choose them
  // afterwards.
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Session().SetCurrentRestaurant(sim_test::kRestaurant);
  }

  void Level(int number, const std::string& xml) {
    // The padding gives three digits for numbers from 1 to 99: 7 becomes level_007.xml and 12
    // becomes level_012.xml.
    Put(std::string(sim_test::kFolder) + "levels/level_" + (number < 10 ? "00" : "0") +
            std::to_string(number) + ".xml",
        xml);
    Publish();
  }
  void Endless(const std::string& definitions) {
    // The definitions are wrapped in the root element here, so a test passes only its difficulty
    // elements. Each call replaces the whole file.
    Put(std::string(sim_test::kFolder) + "levels/endless.xml",
        "<dataroot>" + definitions + "</dataroot>");
    Publish();
  }

  // A manager of the mode at level index 0 with the tables of its layout placed.
  std::unique_ptr<TLevelManager> Make(int mode, int level = 0) {
    // Published here as well, because some tests put further files, such as config/customer.xml,
    // after their last call of Level or Endless.
    Publish();
    Session().SetCurrentGameMode(mode);
    // The session counts levels from 0 while the files count from 1, so index 2 plays
    // level_003.xml. Mode and level must be set before LoadLevel, which picks its file by them.
    Session().SetCurrentLevel(level);
    auto manager = std::make_unique<TLevelManager>(mode);
    // The fixture's list goes in as the floor of before: on the first call it is empty and all
    // tables are new, on a later one the tables already standing are compared.
    manager->LoadLevel(tables, bar, sim_test::kFolder, nullptr);
    return manager;
  }

  // Steps of 20 ms until a group comes; the step that brought it (from 1), 0 for none.
  int StepsToGroup(TLevelManager& manager, int limit = 2000) {
    // The default limit of 2000 steps is 40 s of game time, well past the waiting times used here,
    // so 0 means that no group is on its way. The step that brings a group also reads the next
    // one, so the getters then describe the group still to come.
    for (int step = 1; step <= limit; ++step) {
      if (manager.UpdateSchedule(0.02f, line, parties, false)) return step;
    }
    return 0;
  }

  TTableList tables;
  std::unique_ptr<TBar> bar;
  TWaitingLine line;
  TPartyList parties;
};

// Walks one manager through a full level, the advance to the next, the refusal after the last and
// a level whose file does not exist.
TEST_F(LevelManagerTest, ACareerLevelGivesItsGoalsLayoutOptionsAndTexts) {
  Level(1,
        CareerLevel(300, LayoutText({"r2b"}, "y"), {{1000}, {2500}},
                    "<expert>0</expert><snackChance>40</snackChance><doodle>cat</doodle>"
                    "<flashlight>yes</flashlight><startdirty>1</startdirty>"
                    "<shakefreq>5</shakefreq><shakelength>1.5</shakelength><bgState>3</bgState>"));
  auto manager = Make(TLevelManager::kStoryMode);
  EXPECT_EQ(manager->GetGoal(), 300);
  EXPECT_EQ(manager->GetExpertGoal(), 600) << "expert 0 gives twice the goal";
  EXPECT_EQ(manager->GetSnackChance(), 0) << "no snack mark in the layout";
  EXPECT_TRUE(manager->GetLayout().HasDessert());
  // The waiting times of the groups added up: 1000 ms + 2500 ms = 3.5 s.
  EXPECT_FLOAT_EQ(manager->GetLevelLength(), 3.5f);
  EXPECT_EQ(manager->GetDoodle(), str("cat"));
  EXPECT_FALSE(manager->HasFlashlight()) << "only \"1\" is on";
  EXPECT_TRUE(manager->StartsDirty());
  EXPECT_FALSE(manager->MustMatchColours());
  float frequency = 0;
  float length = 0;
  // Starts at 9 so that the 0 expected below proves the call writes a missing setting instead of
  // leaving the variable alone.
  float spill = 9;
  manager->GetShakeSettings(frequency, length, spill);
  EXPECT_EQ(frequency, 5.0f);
  EXPECT_EQ(length, 1.5f);
  EXPECT_EQ(spill, 0.0f);
  EXPECT_EQ(manager->GetBackgroundState(), 3);
  EXPECT_EQ(manager->GetCurrentLevelStr(), str("1"));
  EXPECT_EQ(manager->GetTableCount(2), 1);
  EXPECT_FALSE(manager->HasNextLayout());

  // The same chance of 40 now counts, because this layout carries the snack mark "s". The expert
  // score of 350 is taken as given, not replaced by twice the goal, which would be 400.
  Level(2, CareerLevel(200, LayoutText({"r2b"}, "s"), {{1000}},
                       "<expert>350</expert><snackChance>40</snackChance>"));
  ASSERT_TRUE(manager->AdvanceLevel());
  EXPECT_EQ(Session().GetCurrentLevel(), 1);
  EXPECT_EQ(manager->GetExpertGoal(), 350);
  EXPECT_EQ(manager->GetSnackChance(), 40);
  EXPECT_EQ(manager->GetCurrentLevelStr(), str("2"));

  // From the tenth level there is none to advance to.
  Session().SetCurrentLevel(9);
  EXPECT_FALSE(manager->AdvanceLevel());
  EXPECT_EQ(Session().GetCurrentLevel(), 9);

  // A missing file: no goals and no groups; the layout grid keeps what it had.
  Session().SetCurrentLevel(5);
  // Index 5 asks for level_006.xml, which was never written. The snack checked at the end is the
  // one from level 2's layout.
  manager->ReloadLevel();
  EXPECT_EQ(manager->GetGoal(), 0);
  EXPECT_EQ(manager->GetExpertGoal(), 0);
  manager->StartSchedule();
  EXPECT_TRUE(manager->IsScheduleDone());
  EXPECT_TRUE(manager->GetLayout().HasSnack());
}

TEST_F(LevelManagerTest, StoryGroupsComeAfterTheirWaitingTimesAndPowerUpsAreSkipped) {
  Level(1, CareerLevel(100, kTwoTables,
                       {{5000, "default", "rbx"},
                        {1000, "extra_powerup_bonus", "r"},
                        {2000, "default", "gyp", "SoupDish"}}));
  auto manager = Make(TLevelManager::kStoryMode);
  manager->StartSchedule();
  EXPECT_FALSE(manager->IsScheduleDone());
  // 250 steps of 20 ms make 5 s on paper; the group comes on the step after them.
  EXPECT_EQ(StepsToGroup(*manager), 251) << "the group comes when 5 s have passed";
  ASSERT_EQ(line.size(), 1u);
  const TParty& first = *line[0];
  EXPECT_EQ(first.GetPartyId(), 0);
  ASSERT_EQ(first.GetMemberCount(), 3);
  EXPECT_EQ(first.GetMembers()[0]->GetColor(), eColorRed);
  EXPECT_EQ(first.GetMembers()[1]->GetColor(), eColorBlue);
  EXPECT_EQ(first.GetMembers()[2]->GetColor(), eColorGrey) << "any other letter is grey";
  // The first group names no dish, so its order falls back to the default one.
  ASSERT_NE(first.GetOrder(), nullptr);
  EXPECT_EQ(first.GetOrder()->GetName(), str(TLevelManager::kDefaultDish));

  // The power-up group is passed over at once; the third group's own time applies.
  EXPECT_EQ(manager->GetGroupType(), str("default"));
  // 2000 ms are 100 steps and one more. Had the power-up group's 1000 ms been waited out too, this
  // would be about 50 steps longer.
  EXPECT_EQ(StepsToGroup(*manager), 101);
  ASSERT_EQ(parties.size(), 2u);
  EXPECT_EQ(parties[1]->GetPartyId(), 1);
  EXPECT_EQ(parties[1]->GetOrder()->GetName(), str("SoupDish"));
  EXPECT_TRUE(manager->IsScheduleDone());
  // Another 10 s of steps after the last group bring nobody, so a finished story schedule does not
  // start over.
  EXPECT_EQ(StepsToGroup(*manager, 500), 0);
}

TEST_F(LevelManagerTest, AGroupOfATypeWithGraphicOverridesIsCutToThem) {
  Put("config/customer.xml",
      "<dataroot><customer><id>twins</id><graphicType>guest</graphicType>"
      "<graphicOverride1>guest</graphicOverride1><graphicOverride2>guest</graphicOverride2>"
      "</customer></dataroot>");
  Level(1, CareerLevel(100, kTwoTables, {{100, "twins", "rgby"}}));
  auto manager = Make(TLevelManager::kStoryMode);
  manager->StartSchedule();
  // The type has two graphic overrides, so "rgby" is cut to its first two letters. This already
  // holds when the group is read, before any step.
  EXPECT_EQ(manager->GetGroupDefinition(), str("rg"));
  ASSERT_GT(StepsToGroup(*manager), 0);
  ASSERT_EQ(line[0]->GetMemberCount(), 2);
  EXPECT_EQ(line[0]->GetMembers()[1]->GetColor(), eColorGreen);
}

TEST_F(LevelManagerTest, EndlessWeightsPickGroupKindsByTheSessionsGenerator) {
  // The weights 2, 1 and 1 total 4, with running sums 2, 3 and 4. A remainder of 1 is below 2 and
  // gives kind_a, 2 is below 3 and gives kind_b, and 3 gives kind_c.
  Endless("<hard><level>1</level><goal1>500</goal1><layout>" + kTwoTables +
          "</layout><frequency1_a>2</frequency1_a><frequency1_b>1</frequency1_b>"
          "<frequency1_c>1</frequency1_c><group1_a>kind_a</group1_a><group1_b>kind_b</group1_b>"
          "<group1_c>kind_c</group1_c><time1>3000</time1></hard>");
  Put("config/customer.xml",
      "<dataroot><customer><id>kind_a</id><graphicType>guest</graphicType></customer>"
      "<customer><id>kind_b</id><graphicType>guest</graphicType></customer>"
      "<customer><id>kind_c</id><graphicType>guest</graphicType></customer></dataroot>");
  auto manager = Make(TLevelManager::kEndlessMode);
  EXPECT_EQ(manager->GetGoal(), 500);
  // The kind of a group is the first whose running weight passes the remainder of the
  // session's next number by the total: a, a, b, c for 0, 1, 2, 3.
  const char* kinds[] = {"kind_a", "kind_a", "kind_b", "kind_c"};
  std::set<std::uint32_t> seen;
  // Seeded after loading and before StartSchedule, which already draws the first group. The twin
  // gets the same seed and must make the same number of draws in the same order, or every later
  // prediction is off.
  Session().GetRandom().Seed(3);
  FW51::TRandom twin;
  twin.Seed(3);
  manager->StartSchedule();
  // Ends as soon as all four remainders have turned up; 40 groups is only the upper bound.
  for (int group = 0; group < 40 && seen.size() < 4; ++group) {
    const std::uint32_t remainder = twin.GenRand() % 4;
    seen.insert(remainder);
    EXPECT_EQ(manager->GetGroupType(), str(kinds[remainder])) << group;
    // The rest of the group's draws: its size from the two 2-seat tables, then its colours.
    twin.GenRand();
    // One colour draw per member. The length must be read before the steps below, since the step
    // that brings this group replaces the definition with the next group's.
    for (int i = 0; i < manager->GetGroupDefinition().Length(); ++i) twin.GenRand();
    ASSERT_GT(StepsToGroup(*manager), 0);
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(LevelManagerTest, EndlessGroupsDrawTheirOwnDishAndShortenTheirTimes) {
  Endless("<easy><level>1</level><goal1>500</goal1><goal2>700</goal2><layout>" + kTwoTables +
          "</layout><frequency1_a>1</frequency1_a><group1_a>default</group1_a>"
          "<time1>3000</time1><doubleUpGroups>1</doubleUpGroups></easy>");
  // Set before Make, because the manager has its dish list by the time loading returns.
  script->DoLuaString(
      "AllDish = { dish1 = 'SoupDish', dish2 = 'MinestroneSoupDish', "
      "dish3 = 'SaladDish' }  SaladDish = { steps = {} }",
      -1, 0);
  auto manager = Make(TLevelManager::kEndlessMode);
  ASSERT_EQ(manager->GetEndlessDishes().size(), 3u);
  manager->StartSchedule();
  EXPECT_EQ(StepsToGroup(*manager), 1) << "the first endless group comes at once";
  ASSERT_EQ(line.size(), 2u) << "double-up groups come twice";
  EXPECT_EQ(line[0]->GetPartyId(), 0);
  EXPECT_EQ(line[1]->GetPartyId(), 1);
  EXPECT_EQ(line[0]->GetOrder()->GetName(), line[1]->GetOrder()->GetName());
  std::set<std::string> dishes;
  for (int group = 0; group < 30; ++group) {
    ASSERT_GT(StepsToGroup(*manager), 0);
    dishes.insert(parties.back()->GetOrder()->GetName().c_str());
  }
  EXPECT_EQ(dishes.size(), 3u) << "every entry, the last included, is drawn";

  // Goals: 500, then 1200 (the second stage), then the last raise again and again.
  std::vector<int> goals = {manager->GetGoal()};
  // The second goal is a raise, not a total: 500 + 700 = 1200. With no third goal the 700 is added
  // again, giving 1900 and 2600.
  for (int i = 0; i < 3; ++i) {
    manager->AdvanceEndlessGoal();
    goals.push_back(manager->GetGoal());
  }
  EXPECT_EQ(goals, (std::vector<int>{500, 1200, 1900, 2600}));
  EXPECT_EQ(manager->GetCurrentLevelStr(), str("4"));
  EXPECT_FALSE(manager->IsScheduleDone());

  // Past the stage by two goals at difficulty 1: 3 - 0.2 x 2 x 1 = 2.6 s, never below 1 s.
  Endless("<easy><level>1</level><goal1>500</goal1><layout>" + kTwoTables +
          "</layout><frequency1_a>1</frequency1_a><group1_a>default</group1_a>"
          "<time1>3000</time1></easy>");
  script->DoLuaString("AllDish = { dish1 = 'SoupDish' }", -1, 0);
  auto second = Make(TLevelManager::kEndlessMode);
  second->StartSchedule();
  second->AdvanceEndlessGoal();
  second->AdvanceEndlessGoal();
  // The waiting group was read before the goals advanced. Bringing it makes the manager read the
  // next one, whose time reflects the two goals.
  ASSERT_EQ(StepsToGroup(*second), 1);
  EXPECT_FLOAT_EQ(second->GetGroupTime(), 2.6f);
  EXPECT_EQ(parties.back()->GetOrder()->GetName(), str("SoupDish")) << "one dish: always it";
  // That makes 22 goals past the stage: 3 - 0.2 x 22 would be negative, so the shortest time of 1
  // s holds.
  for (int i = 0; i < 20; ++i) second->AdvanceEndlessGoal();
  ASSERT_GT(StepsToGroup(*second), 0);
  EXPECT_FLOAT_EQ(second->GetGroupTime(), 1.0f);
}

TEST_F(LevelManagerTest, WhileTheTutorialRunsEndlessGroupsOrderTheDishOfTheGroupBefore) {
  Endless("<easy><level>1</level><goal1>500</goal1><layout>" + kTwoTables +
          "</layout><frequency1_a>1</frequency1_a><group1_a>default</group1_a>"
          "<time1>1000</time1></easy>");
  script->DoLuaString(
      "AllDish = { dish1 = 'SoupDish', dish2 = 'MinestroneSoupDish', "
      "dish3 = 'SaladDish' }  SaladDish = { steps = {} }",
      -1, 0);
  auto manager = Make(TLevelManager::kEndlessMode);
  manager->StartSchedule();
  const auto nextGroup = [&](bool tutorialOn) {
    for (int step = 0; step < 2000; ++step) {
      if (manager->UpdateSchedule(0.02f, line, parties, tutorialOn))
        return std::string(parties.back()->GetOrder()->GetName().c_str());
    }
    return std::string();
  };
  const std::string first = nextGroup(true);
  ASSERT_FALSE(first.empty());
  // With three dishes, an even draw would repeat the first one ten times running only once in
  // 59049 tries, so a match here means the dish is carried over.
  for (int group = 0; group < 10; ++group) EXPECT_EQ(nextGroup(true), first) << group;
  std::set<std::string> dishes;
  for (int group = 0; group < 30; ++group) dishes.insert(nextGroup(false));
  EXPECT_EQ(dishes.size(), 3u) << "without the tutorial each group draws again";
}

TEST_F(LevelManagerTest, WithoutEndlessDishesAGroupOrdersTheDefaultDish) {
  Endless("<easy><level>1</level><layout>" + kTwoTables +
          "</layout><frequency1_a>1</frequency1_a><group1_a>default</group1_a></easy>");
  auto manager = Make(TLevelManager::kEndlessMode);
  manager->StartSchedule();
  ASSERT_EQ(StepsToGroup(*manager), 1);
  EXPECT_EQ(line[0]->GetOrder()->GetName(), str(TLevelManager::kDefaultDish));

  // Weights that sum to 0 bring nobody.
  Endless("<easy><level>1</level><layout>" + kTwoTables + "</layout></easy>");
  // No frequency is given, so there is no kind to pick. The schedule still does not count as done,
  // unlike a story level without groups.
  auto empty = Make(TLevelManager::kEndlessMode);
  empty->StartSchedule();
  EXPECT_EQ(StepsToGroup(*empty, 300), 0);
  EXPECT_FALSE(empty->IsScheduleDone());
}

TEST_F(LevelManagerTest, TablesStandingBeforeAreNotNewAndEndlessLayoutsAddTables) {
  Endless("<easy><level>1</level><goal1>500</goal1><layout>" + LayoutText({"r2b"}) +
          "</layout><layout1>" + LayoutText({"r2b.....4"}) + "</layout1></easy>");
  auto manager = Make(TLevelManager::kEndlessMode);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_TRUE(tables[0]->IsNew());
  manager->LoadLevel(tables, bar, sim_test::kFolder, nullptr);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_FALSE(tables[0]->IsNew()) << "the same table stood there";
  ASSERT_TRUE(manager->HasNextLayout());
  // The added layout keeps the 2-seat table and brings a 4-seat one. There is no second added
  // layout, so nothing is left to load afterwards.
  manager->LoadNextLayout(tables, bar, sim_test::kFolder, nullptr);
  EXPECT_EQ(tables.size(), 2u);
  EXPECT_EQ(manager->GetTableCount(4), 1);
  EXPECT_EQ(manager->GetLayoutIndex(), 1);
  EXPECT_FALSE(manager->HasNextLayout());
}

TEST_F(LevelManagerTest, ALevelNamesOnlyARestaurantOfTheCatalogue) {
  // With a level mode other than 0 the document loaded last is read again, and its restaurant
  // becomes the session's: a name that is no restaurant of the catalogue is refused.
  Level(1, CareerLevel(100, kTwoTables, {}, "<restaurant>../../etc</restaurant>"));
  auto manager = Make(TLevelManager::kStoryMode);
  Session().SetLevelMode(1);
  manager->ReloadLevel();
  EXPECT_EQ(Session().GetCurrentRestaurant(), str(sim_test::kRestaurant));

  Level(1, CareerLevel(100, kTwoTables, {}, "<restaurant>bistro</restaurant>"));
  Session().SetLevelMode(0);
  // Read in level mode 0 first, so that the document with the valid name is the one loaded last
  // when mode 1 reads it again. The session's name is changed in between to show that the reload
  // sets it.
  manager->ReloadLevel();
  Session().SetCurrentRestaurant("nowhere");
  Session().SetLevelMode(1);
  manager->ReloadLevel();
  EXPECT_EQ(Session().GetCurrentRestaurant(), str(sim_test::kRestaurant));
}

// An extra level is no story day: its intro line and its name are the texts named after its
// file, and where a day shows its number it shows the extra levels' mark; without those texts
// it has no line and shows its number.
TEST_F(LevelManagerTest, AnExtraLevelHasTheIntroLineAndMarkNamedAfterItsFile) {
  Level(1, CareerLevel(100, kTwoTables, {{1000}}));
  // Its goal of 200 differs from the story level's 100, so the goal shows which file was read.
  Put("extras/latenight_01.xml", CareerLevel(200, kTwoTables, {{1000}}));
  std::string strings = "<?xml version=\"1.0\"?>\n<Workbook><Table>";
  for (const auto& [label, text] : std::map<std::string, std::string>{
           {"latenight_01_intro", "Late guests tonight"},
           {"latenight_01_name", "Late Night"},
           {"restaurant.bistro.01.intro", "Day one"},
           {"restaurant.bistro.name", "The Bistro"},
           {TGameSession::kExtraLevelMark, "*"}}) {
    // Each row holds the label in its first cell and the text in its second.
    strings += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text +
               "</Data></Cell></Row>";
  }
  Put("gamestrings.xml", strings + "</Table></Workbook>\n");
  Publish();
  platform->GetStringTable()->Load("gamestrings.xml");

  auto story = Make(TLevelManager::kStoryMode);
  EXPECT_EQ(story->GetIntroText(), str("Day one"));
  EXPECT_EQ(story->GetCurrentLevelStr(), str("1"));
  EXPECT_EQ(Session().GetPlayedLevelTitle(), str("The Bistro"));

  ASSERT_TRUE(Session().SetLevelFile("extras/latenight_01.xml"));
  Session().SetLevelMode(1);
  auto extra = Make(TLevelManager::kStoryMode);
  EXPECT_EQ(extra->GetGoal(), 200) << "the extra level's own file";
  EXPECT_EQ(extra->GetIntroText(), str("Late guests tonight"));
  EXPECT_EQ(extra->GetCurrentLevelStr(), str("*"));
  EXPECT_EQ(Session().GetPlayedLevelTitle(), str("Late Night"));

  Put("extras/other.xml", CareerLevel(200, kTwoTables, {{1000}}));
  Publish();
  // This file has no texts of its own: the intro stays empty and the title falls back to the
  // restaurant's name.
  ASSERT_TRUE(Session().SetLevelFile("extras/other.xml"));
  auto unnamed = Make(TLevelManager::kStoryMode);
  EXPECT_TRUE(unnamed->GetIntroText().IsEmpty());
  EXPECT_EQ(Session().GetPlayedLevelTitle(), str("The Bistro"));
  Session().SetLevelMode(0);
}

TEST_F(LevelManagerTest, TheLevelStringIsALuaGlobalThatOutlivesNoManager) {
  Level(3, CareerLevel(100, kTwoTables, {{1000}}));
  auto manager = Make(TLevelManager::kStoryMode, 2);
  EXPECT_EQ(Call(TLevelManager::kLevelStrFunction), "3");
  manager.reset();
  // Cleared so that the message looked for below can only come from the call made after the
  // manager is gone.
  lines.clear();
  EXPECT_EQ(Call(TLevelManager::kLevelStrFunction), "nil");
  EXPECT_TRUE(Traced("GetCurrentLevelStr: called after its owner was destroyed"));
}

}  // namespace
