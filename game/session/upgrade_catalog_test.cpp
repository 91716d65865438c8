/*
 * Runs the upgrade catalogue against small files written by the fixture and checks what was read,
 * which hook calls each purchase makes and which inventory text results. The catalogue loads in
 * its constructor, so session mode, restaurant and files have to be in place before a test
 * declares one; SetUp does that for endless mode at "diner". Purchases go to a recording hook
 * object that turns calls into text, so one vector comparison covers order, arguments and unit
 * conversion. The last test puts the bundle's own catalogue and strings in place of the made-up
 * ones.
 */
#include "game/session/upgrade_catalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/testing/session_test_support.h"
#include "script/script_test_support.h"
#include "testing/test_support.h"

namespace {

using FW51::str;
using FW51::testing::TTraceLines;
using session_test::SessionTest;

// Records every hook call as text.
class TRecordingHooks : public IUpgradeHooks {
 public:
  void AddNextLayoutTables() override { Log("AddNextLayoutTables"); }
  void SetHeroineSpeedMultiplier(float m) override { Log("Speed", m); }
  void SetPatienceMultiplier(float m) override { Log("Patience", m); }
  void SetLinePatienceMultiplier(float m) override { Log("LinePatience", m); }
  void EnableBench(float m, bool luxury) override { Log("Bench", m, luxury); }
  void SetFoodReadyTime(float s) override { Log("FoodReady", s); }
  void EnableDrinkStation(float s, int mood) override { Log("Drinks", s, mood); }
  void EnablePodium(float charge, float active, float delay, int mood, int parties) override {
    Log("Podium", charge, active, delay, mood, parties);
  }

  std::vector<std::string> calls;

 private:
  // Appends each argument after a space in default stream format: 20.0f prints as "20", a bool as
  // 0 or 1, so EnableBench(1.5f, false) becomes "Bench 1.5 0". Six significant digits also hide
  // float rounding, which lets 1.15f compare as "1.15".
  template <class... A>
  void Log(const char* name, A... args) {
    std::ostringstream out;
    out << name;
    ((out << " " << args), ...);
    calls.push_back(out.str());
  }
};

// The odd entries are deliberate cases: an element not called "upgrade", a foreign element between
// levels, doubled props, a value that is no number, fractional mood points, and upgrades without
// children or without levels.
constexpr const char kUpgrades[] = R"(<?xml version="1.0"?>
<upgrades>
  <upgrade id="podium">
    <level name="podium1" icon="$props/podium" price="100" unlock="2">
      <props chargeMS="20000" activeMS="5000" delayMS="1500" moodPoints="2.9" parties="3"/>
    </level>
  </upgrade>
  <upgrade id="bench">
    <level name="#_bench1"><props patienceMultiplier="1.5"/></level>
    <level name="#_bench2" description="#bench#"><props patienceMultiplier="2"/></level>
  </upgrade>
  <shoes id="shoes">
    <level name="shoes1" icon="$a$b"><props Speed="1.25"/><props Speed="9"/></level>
    <note/>
    <level name="shoes2"/>
  </shoes>
  <upgrade id="drinks">
    <level name="drinks1"><props drinkRefreshMS="8000" moodPoints="-1.5"/></level>
  </upgrade>
  <upgrade id="oven"><level name="oven1"><props foodReadyMS="abc"/></level></upgrade>
  <upgrade id="stereo"><level name="stereo1"><props patienceMultiplier="1.2"/></level></upgrade>
  <upgrade id="maitred"><level name="maitred1"><props patienceMultiplier="0.5"/></level></upgrade>
  <upgrade id="heatlamp"><level name="heatlamp1"><props x="1"/></level></upgrade>
  <upgrade id="dropped"/>
  <upgrade id="empty"><other/></upgrade>
</upgrades>
)";

constexpr const char kStrings[] = R"(<?xml version="1.0"?>
<Workbook><Table>
<Row><Cell><Data>shoes1.inventory</Data></Cell><Cell><Data>Comfy shoes</Data></Cell></Row>
<Row><Cell><Data>shoes2.inventory</Data></Cell><Cell><Data>Running shoes</Data></Cell></Row>
</Table></Workbook>
)";

class UpgradeCatalogTest : public SessionTest {
 protected:
  // The base fixture goes first because the platform and Write are used right after it. The
  // catalogue file must exist before a test body constructs a catalogue.
  void SetUp() override {
    SessionTest::SetUp();
    Write(TUpgradeCatalog::kFile, kUpgrades);
    Write("upgradestrings.xml", kStrings);
    platform->GetStringTable()->Load("upgradestrings.xml");
    TProfilesModule::Create();
    TGameSession::Create();
    TGameSession::GetInstance()->SetCurrentGameMode(TGameSession::kEndlessMode);
    TGameSession::GetInstance()->SetCurrentRestaurant("diner");
  }
  // Takes down in the reverse order of SetUp, the session before the profiles and the base fixture
  // last.
  void TearDown() override {
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }

  // The result points into the catalogue's own vector, so it must not outlive the catalogue. An
  // unknown id gives a static upgrade without levels, on which at(0) throws instead of reading out
  // of bounds.
  static const TUpgrade& Find(const TUpgradeCatalog& catalog, const char* id) {
    for (const TUpgrade& upgrade : catalog.GetUpgrades()) {
      if (upgrade.id == str(id)) return upgrade;
    }
    static const TUpgrade kNone;
    return kNone;
  }

  TRecordingHooks hooks;
};

TEST_F(UpgradeCatalogTest, TheFileReadsInOrderWithTheRestaurantFilledIn) {
  TUpgradeCatalog catalog;
  std::vector<std::string> ids;
  for (const TUpgrade& upgrade : catalog.GetUpgrades()) ids.push_back(upgrade.id.c_str());
  // The element's tag does not matter, as "shoes" shows. "dropped" has no child element and is
  // left out, while "empty" has one, though no level, and stays.
  EXPECT_EQ(ids, (std::vector<std::string>{"podium", "bench", "shoes", "drinks", "oven", "stereo",
                                           "maitred", "heatlamp", "empty"}));
  // Find would also give no levels for an absent id; the id list above is what proves that "empty"
  // was kept.
  EXPECT_TRUE(Find(catalog, "empty").levels.empty());

  const TUpgradeLevel& podium = Find(catalog, "podium").levels.at(0);
  EXPECT_EQ(podium.icon, str("restaurants/diner/props/podium"));
  EXPECT_EQ(podium.price, 100);
  EXPECT_EQ(podium.unlock, 2);
  EXPECT_EQ(podium.props.size(), 5u);
  const TUpgrade& bench = Find(catalog, "bench");
  EXPECT_EQ(bench.levels.at(0).name, str("diner_bench1"));
  // Only the first "#" is replaced: "#bench#" becomes "dinerbench#".
  EXPECT_EQ(bench.levels.at(1).description, str("dinerbench#"));
  EXPECT_EQ(bench.levels.at(0).description, str());
  const TUpgrade& shoes = Find(catalog, "shoes");
  // Stops the test before the indexing below if the count is off. The note between the two levels
  // must not count as a level.
  ASSERT_EQ(shoes.levels.size(), 2u);
  EXPECT_EQ(shoes.levels[0].icon, str("restaurants/diner/a$b"));
  // With two props elements in a level the first one counts, so Speed is 1.25 and not 9.
  EXPECT_EQ(shoes.levels[0].props.at("Speed"), 1.25f);
  EXPECT_TRUE(shoes.levels[1].props.empty());
  // The unreadable "abc" still makes an entry, with the value 0; at() would throw if the prop had
  // been skipped.
  EXPECT_EQ(Find(catalog, "oven").levels.at(0).props.at("foodReadyMS"), 0.0f);
}

TEST_F(UpgradeCatalogTest, PurchasesPassTheirPropsToTheHooks) {
  TUpgradeCatalog catalog;
  for (const char* id : {"podium", "bench", "bench", "shoes", "shoes", "drinks", "oven", "stereo",
                         "maitred", "heatlamp", "unknown"}) {
    catalog.BuyUpgrade(id, &hooks);
  }
  // Milliseconds arrive as seconds (20000 becomes 20) and mood points are cut towards zero (2.9 to
  // 2, -1.5 to -1). The id picks the hook: the same patienceMultiplier goes to Patience for
  // "stereo" and to LinePatience for "maitred". Only the second bench is luxury. "heatlamp" and
  // "unknown" call nothing.
  EXPECT_EQ(hooks.calls,
            (std::vector<std::string>{"Podium 20 5 1.5 2 3", "Bench 1.5 0", "Bench 2 1",
                                      "Speed 1.25", "Speed 0", "Drinks 8 -1", "FoodReady 0",
                                      "Patience 1.2", "LinePatience 0.5"}));
  EXPECT_EQ(Find(catalog, "heatlamp").ownedLevel, 1);
  // A prop read that the level lacks is added as 0.
  EXPECT_EQ(Find(catalog, "shoes").levels[1].props.at("Speed"), 0.0f);
}

TEST_F(UpgradeCatalogTest, BeyondTheLastLevelOnlyTheCountRises) {
  TUpgradeCatalog catalog;
  catalog.BuyUpgrade("podium", &hooks);
  catalog.BuyUpgrade("podium", &hooks);
  // The podium has a single level, so the owned level can exceed the number of levels and is no
  // valid index by itself.
  EXPECT_EQ(Find(catalog, "podium").ownedLevel, 2);
  EXPECT_EQ(hooks.calls.size(), 1u);
}

TEST_F(UpgradeCatalogTest, TablesArePlacedButNeverCounted) {
  TUpgradeCatalog catalog;
  // Ten purchases for the ten levels in the file, so something is left before each one and nothing
  // after the last. "empty" has no level and never counts as left.
  for (const char* id : {"podium", "bench", "bench", "shoes", "shoes", "drinks", "oven", "stereo",
                         "maitred", "heatlamp"}) {
    EXPECT_TRUE(catalog.HasUpgradesLeft()) << id;
    catalog.BuyUpgrade(id, &hooks);
  }
  EXPECT_FALSE(catalog.HasUpgradesLeft());
  hooks.calls.clear();
  catalog.BuyUpgrade("table", &hooks);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"AddNextLayoutTables"}));
  EXPECT_FALSE(catalog.HasUpgradesLeft());
  for (const TUpgrade& upgrade : catalog.GetUpgrades()) EXPECT_NE(upgrade.id, str("table"));

  catalog.Reset();
  EXPECT_TRUE(catalog.HasUpgradesLeft());
  for (const TUpgrade& upgrade : catalog.GetUpgrades()) EXPECT_EQ(upgrade.ownedLevel, 0);
}

TEST_F(UpgradeCatalogTest, InventoryTextsNameTheLastLevelBought) {
  TUpgradeCatalog catalog;
  EXPECT_EQ(catalog.GetInventoryText("shoes"), str());
  catalog.BuyUpgrade("shoes", &hooks);
  EXPECT_EQ(catalog.GetInventoryText("shoes"), str("Comfy shoes"));
  catalog.BuyUpgrade("shoes", &hooks);
  EXPECT_EQ(catalog.GetInventoryText("shoes"), str("Running shoes"));
  // The third purchase of a two-level upgrade keeps the text of the second level.
  catalog.BuyUpgrade("shoes", &hooks);
  EXPECT_EQ(catalog.GetInventoryText("shoes"), str("Running shoes"));
  EXPECT_EQ(catalog.GetInventoryText("unknown"), str());
  // A purchase without any level to fall back on still has to answer with an empty text.
  catalog.BuyUpgrade("empty", &hooks);
  EXPECT_EQ(catalog.GetInventoryText("empty"), str());
}

TEST_F(UpgradeCatalogTest, OutsideEndlessModeOrWithoutTheFileTheCatalogueIsEmpty) {
  // The file from SetUp is still there, so the mode alone keeps this catalogue empty.
  TGameSession::GetInstance()->SetCurrentGameMode(TGameSession::kStoryMode);
  {
    TUpgradeCatalog catalog;
    EXPECT_TRUE(catalog.GetUpgrades().empty());
    EXPECT_FALSE(catalog.HasUpgradesLeft());
    catalog.BuyUpgrade("shoes", &hooks);
    EXPECT_TRUE(hooks.calls.empty());
    EXPECT_EQ(catalog.GetInventoryText("shoes"), str());
  }
  TGameSession::GetInstance()->SetCurrentGameMode(TGameSession::kEndlessMode);
  // Well-formed XML, but under another root element than "upgrades", so its upgrade is not taken.
  Write(TUpgradeCatalog::kFile, "<dataroot><upgrade id='shoes'><level/></upgrade></dataroot>");
  EXPECT_TRUE(TUpgradeCatalog().GetUpgrades().empty());
  Write(TUpgradeCatalog::kFile, "<upgrades><broken></upgrades>");
  // Created just before the load of the malformed file, so that the one line counted below belongs
  // to that load.
  TTraceLines trace;
  EXPECT_TRUE(TUpgradeCatalog().GetUpgrades().empty());
  ASSERT_EQ(trace.lines.size(), 1u);
  // rfind from position 0 is a prefix test; the reason in the brackets is left open.
  EXPECT_EQ(trace.lines[0].rfind("Upgrades: \"config/endlessupgrades.xml\" could not be read (", 0),
            0u);
}

}  // namespace

namespace {

// The bundle's catalogue offers the eight upgrades, each level with its props and labels.
TEST_F(UpgradeCatalogTest, TheBundlesCatalogueHasItsSixUpgradesAndTheirTexts) {
  std::string text;
  for (const char* file : {"config/endlessupgrades.xml", "strings.xml"}) {
    ASSERT_TRUE(kxtest::ReadFile(kxtest::SourcePath(std::string("bundle/") + file), text));
    Write(file, text);
  }
  FW51::TStringTable& strings = *platform->GetStringTable();
  ASSERT_TRUE(strings.ClearAndLoad("strings.xml"));
  TUpgradeCatalog catalog;
  std::vector<std::string> ids;
  int withSeveralLevels = 0;
  for (const TUpgrade& upgrade : catalog.GetUpgrades()) {
    ids.push_back(upgrade.id.c_str());
    withSeveralLevels += upgrade.levels.size() > 1 ? 1 : 0;
    for (const TUpgradeLevel& level : upgrade.levels) {
      // A prop the level lacks would reach the hook as 0, as "Speed 0" shows above, so real levels
      // must bring props.
      EXPECT_FALSE(level.props.empty()) << level.name.c_str();
      EXPECT_FALSE(level.icon.IsEmpty()) << level.name.c_str();
      // Name and description are looked up as keys themselves, besides the three labels built by
      // adding a suffix to the name.
      for (const str& label : {level.name, level.description, level.name + ".name",
                               level.name + ".description", level.name + ".inventory"}) {
        EXPECT_TRUE(strings.HasString(label)) << label.c_str();
      }
    }
  }
  // Only upgrades that change the game; the third and fourth are the tutorial's offers.
  EXPECT_EQ(ids, (std::vector<std::string>{"shoes", "maitred", "stereo", "bench", "drinks",
                                           "podium"}));
  EXPECT_GE(withSeveralLevels, 4);
  catalog.BuyUpgrade("shoes", &hooks);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"Speed 1.15"}));
  EXPECT_EQ(catalog.GetInventoryText("shoes"), str("Comfy shoes"));
}

}  // namespace
