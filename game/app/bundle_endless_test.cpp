// Endless mode of each restaurant as the build assembled it, on the program's start-up: its
// endless file, read with the game's own loader, gives every difficulty of the difficulty screen
// groups of existing customer types and further table layouts; the catalogue, loaded as the game
// loads it in endless mode, offers only upgrades that do something, each with its pictures and
// labels. Harness: every difficulty runs under the road player, headless in 20 ms frames, with
// nothing missing and no error, until everything is bought and the shift is at its hardest, or
// ten minutes; each goal reached offers an upgrade until the catalogue and the layouts are used
// up, and the road player buys the first offer. The harness opens each shift on the session's
// values and runs the commands that presses queue itself.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/app/upgrade_picker.h"
#include "game/session/game_session.h"
#include "game/session/upgrade_catalog.h"
#include "game/sim/customer_type.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/score_manager.h"
#include "game/testing/app_test_support.h"
#include "game/testing/bundle_play_test_support.h"
#include "game/testing/road_player_test_support.h"
#include "render/texture.h"
#include "script/clock.h"
#include "windows/button.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

// The restaurants whose endless mode is checked.
const char* const kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};

// The difficulty screen's Calm, Busy and Packed start levels 0, 1 and 2.
constexpr int kDifficulties = 3;
// The longest a shift runs.
constexpr int kMinutes = 10;

// What the catalogue offers: each of these changes the running game.
const std::set<std::string> kUpgradeIds = {"shoes", "stereo", "maitred",
                                           "bench", "drinks", "podium"};

std::string Text(const TiXmlElement* parent, const std::string& name) {
  const TiXmlElement* child = parent ? parent->FirstChildElement(name.c_str()) : nullptr;
  return child && child->GetText() ? child->GetText() : "";
}

class BundleEndlessTest : public app_test::BundlePlayTest,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Restaurant() const { return GetParam(); }

  // Opens the game screen on the restaurant's endless mode at the difficulty (0-2) and leads
  // it into play.
  TGame* Open(int difficulty, FW51::TClock::TPlatformTimeHook& now) {
    TGameSession& session = *TGameSession::GetInstance();
    session.SetCurrentGameMode(TGameSession::kEndlessMode);
    session.SetCurrentRestaurant(Restaurant().c_str());
    session.SetCurrentLevel(difficulty);
    session.GetRandom().Seed(39);
    return app_test::OpenGameScreen(*windows, *script, now);
  }

  void Close() {
    for (const char* screen :
         {"scripts/upgradepicker.lua", "scripts/levelintro.lua", "scripts/game.lua"})
      script->DoLuaString(("PopModal('" + std::string(screen) + "')").c_str(), -1, 0);
  }

  bool ButtonShown(FW51::TWindow* window, const char* name) {
    FW51::TWindow* child = window->FindChild(name, -1);
    return child && child->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }

  TUpgradePicker* OpenPicker() {
    FW51::TWindow* top = windows->GetTopModal();
    return FW51::window_cast<TUpgradePicker>(top ? top->FindChild("upgradepicker", -1) : nullptr);
  }
};

TEST_P(BundleEndlessTest, EveryDifficultyHasGroupsOfExistingTypesAndMoreLayouts) {
  TGameSession& session = *TGameSession::GetInstance();
  session.SetCurrentRestaurant(Restaurant().c_str());
  FW51::TXmlDocument document;
  const FW51::str file =
      FW51::Format(TLevelManager::kEndlessFile, session.GetCurrentRestaurantFolder());
  ASSERT_TRUE(document.LoadFileByName(file)) << file.c_str();
  const TiXmlElement* root = document.FirstChildElement("dataroot");
  ASSERT_NE(root, nullptr);
  const TCustomerTypeTable types;
  for (int difficulty = 1; difficulty <= kDifficulties; ++difficulty) {
    SCOPED_TRACE(Restaurant() + " difficulty " + std::to_string(difficulty));
    const TiXmlElement* level = nullptr;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (Text(e, "level") == std::to_string(difficulty)) {
        EXPECT_EQ(level, nullptr) << "one definition per difficulty";
        if (!level) level = e;
      }
    }
    ASSERT_NE(level, nullptr);
    EXPECT_GT(std::stoi("0" + Text(level, "goal1")), 0);
    EXPECT_FALSE(Text(level, "layout").empty());
    EXPECT_FALSE(Text(level, "layout1").empty()) << "the table upgrade's first layout";
    bool critic = false;
    for (int stage = 1; !Text(level, "goal" + std::to_string(stage)).empty(); ++stage) {
      SCOPED_TRACE("stage " + std::to_string(stage));
      const std::string s = std::to_string(stage);
      EXPECT_GT(std::stof("0" + Text(level, "time" + s)), 0.0f);
      int weights = 0;
      for (const char kind : {'a', 'b', 'c', 'd'}) {
        const std::string suffix = s + "_" + kind;
        const std::string type = Text(level, "group" + suffix);
        EXPECT_NE(types.FindType(type.c_str()), nullptr) << "group" << suffix << " " << type;
        const int weight = std::stoi("0" + Text(level, "frequency" + suffix));
        weights += weight;
        critic = critic || (type == "critic" && weight > 0);
      }
      EXPECT_GT(weights, 0);
    }
    EXPECT_TRUE(critic) << "the critic comes";
  }
}

TEST_P(BundleEndlessTest, TheCatalogueOffersWhatChangesTheGameWithItsPicturesAndLabels) {
  app_test::TBundleFaultWatch faults;
  TGameSession& session = *TGameSession::GetInstance();
  session.SetCurrentGameMode(TGameSession::kEndlessMode);
  session.SetCurrentRestaurant(Restaurant().c_str());
  const TUpgradeCatalog catalog;
  const FW51::TStringTable& strings = *platform->GetStringTable();
  std::set<std::string> ids;
  for (const TUpgrade& upgrade : catalog.GetUpgrades()) {
    ids.insert(upgrade.id.c_str());
    EXPECT_FALSE(upgrade.levels.empty()) << upgrade.id.c_str();
    for (const TUpgradeLevel& level : upgrade.levels) {
      for (const FW51::str& icon : {level.icon, level.icon + "_a"})
        EXPECT_NE(FW51::TTexture::Get(icon), nullptr) << icon.c_str();
      for (const FW51::str& label : {level.name, level.name + ".name", level.name + ".description",
                                     level.name + ".inventory", level.description})
        EXPECT_TRUE(strings.HasString(label)) << label.c_str();
    }
  }
  EXPECT_EQ(ids, kUpgradeIds);
  for (const char* icon :
       {"upgrades/endshop_table", "upgrades/endshop_table_a", "upgrades/endshop_check"})
    EXPECT_NE(FW51::TTexture::Get(icon), nullptr) << icon;
  for (const char* label : {"powerup.newtable.name", "powerup.newtable.description"})
    EXPECT_TRUE(strings.HasString(label)) << label;
}

TEST_P(BundleEndlessTest,
       EveryDifficultyRunsToItsHardestAndEachGoalOffersAnUpgradeUntilAllIsBought) {
  app_test::TBundleFaultWatch faults;
  // In the game the screens' coroutine runs the commands that button presses queue; here each
  // frame runs them.
  Eval(
      "function RunQueuedCommands() "
      "while gCommandQueue and #gCommandQueue > 0 do table.remove(gCommandQueue, 1)() end "
      "end");
  FW51::TClock::TPlatformTimeHook now(5000);
  bool usedUp = false;
  for (int difficulty = 0; difficulty < kDifficulties; ++difficulty) {
    SCOPED_TRACE(Restaurant() + " difficulty " + std::to_string(difficulty + 1));
    TGame* game = Open(difficulty, now);
    ASSERT_NE(game, nullptr);
    TGameFloor& floor = *game->GetFloor();
    ASSERT_EQ(floor.GetLevelPhase(), ePhasePlaying);
    const TLevelManager& manager = *floor.GetLevelManager();
    ASSERT_TRUE(manager.HasLevelElement());
    EXPECT_GE(manager.GetEndlessDishes().size(), 2u);
    const TUpgradeCatalog& catalog = game->GetUpgradeCatalog();
    road_test::TPointer pointer(&app_test::SendTouch);
    // Standing on the podium spends the shift's time on the line's patience, not on points: the
    // player here goes for the goals.
    road_test::TRoadPlayer player(pointer, {.usePodium = false});

    int goals = 0;
    int offers = 0;
    int bought = 0;
    std::vector<std::string> boughtOffers;
    // A shop is new when none was open in the frame before (a new shop may take the address of
    // the last one).
    bool shopOpen = false;
    // The shift at its hardest with everything bought: a goal after the last purchase offered
    // nothing, the parties' time multiplier is at its minimum, groups come at the shortest
    // interval and the line holds more parties than lose patience. Each minute after that plays
    // the same steps again with a longer line.
    const auto hardestWithAllBought = [&] {
      return offers < goals && !catalog.HasUpgradesLeft() && !manager.HasNextLayout() &&
             manager.GetTimeMultiplier() <= manager.GetMultiplierMinimum() &&
             manager.GetGroupTime() <= TLevelManager::kShortestGroupTime &&
             floor.GetWaitingLine().size() > static_cast<size_t>(TGame::kActiveLineParties);
    };
    int frame = 0;
    for (; frame < kMinutes * 60 * 50 && !hardestWithAllBought(); ++frame) {
      if (frame % road_test::kLookFrames == 0) player.Look(*game, frame, true);
      pointer.Send(frame);
      now.Advance(20);
      windows->Update();
      Call("RunQueuedCommands");
      game->Animate();
      // What the road player buys in the shop: its first offer that is there.
      const TUpgradePicker* picker = OpenPicker();
      const bool opened = picker && !shopOpen;
      shopOpen = picker != nullptr;
      if (opened) {
        int slot = 0;
        while (slot < 2 && picker->GetOfferId(slot).IsEmpty()) ++slot;
        boughtOffers.emplace_back(picker->GetOfferId(slot).c_str());
      }
      if (manager.GetGoalsReached() == goals) continue;
      ++goals;
      ASSERT_EQ(manager.GetGoalsReached(), goals) << "one goal at a time";
      const bool left = catalog.HasUpgradesLeft() || manager.HasNextLayout();
      EXPECT_EQ(ButtonShown(game, "upgrade"), left) << "goal " << goals;
      offers += left ? 1 : 0;
    }
    EXPECT_EQ(floor.GetLevelPhase(), ePhasePlaying) << "endless mode goes on";
    EXPECT_FALSE(floor.GetTutorial()->IsEnabled())
        << "the tutorial (Calm and Busy in the diner) ran to its end";
    EXPECT_GE(goals, 1) << "score " << floor.GetScoreManager()->GetScore(0);
    EXPECT_EQ(player.GetShopVisits(), offers);
    EXPECT_EQ(player.GetPurchases(), offers);
    EXPECT_EQ(boughtOffers.size(), static_cast<size_t>(offers));
    // Each purchase bought something: a layout or a level of an upgrade.
    for (size_t i = 0; i < boughtOffers.size(); ++i) {
      EXPECT_FALSE(boughtOffers[i].empty()) << "offer " << i + 1;
      if (boughtOffers[i] == "table") ++bought;
    }
    EXPECT_EQ(bought, manager.GetLayoutIndex());
    for (const TUpgrade& upgrade : catalog.GetUpgrades()) bought += upgrade.ownedLevel;
    EXPECT_EQ(bought, offers);
    if (offers < goals) {
      EXPECT_FALSE(catalog.HasUpgradesLeft()) << "offers stop only once all is bought";
      EXPECT_FALSE(manager.HasNextLayout());
      usedUp = true;
    }
    std::cout << Restaurant() << " difficulty " << difficulty + 1 << ": " << goals
              << " goals, score " << floor.GetScoreManager()->GetScore(0) << ", "
              << player.GetPurchases() << " purchases, " << player.GetSeatings() << " seatings, "
              << floor.GetWaitingLine().size() << " in line after " << frame / 50 << " s\n";
    Close();
  }
  EXPECT_TRUE(usedUp) << "the easiest difficulty's goals let everything be bought in " << kMinutes
                      << " minutes, and a goal after that offers nothing";
}

INSTANTIATE_TEST_SUITE_P(Restaurants, BundleEndlessTest, ::testing::ValuesIn(kRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
