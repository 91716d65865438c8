// The main menu's more-games tab and its endless shift, reached the way a player reaches them: the
// program started as ./run.sh starts it (its own start-up, the assembled bundle, fresh user
// folders), headless, its platform time moving 20 ms a frame, and driven with pointer events
// only. One run: on the menu the more-games tab opens the list of the bundle's own games (no
// server is configured, so the packaged list is what shows) and its tab closes it again; then
// Endless opens the map in endless mode, a tap on Toshiro's asks how busy the shift should be,
// Calm starts it, and the road player plays it to its first goal, where the upgrade button
// flashes (its face gone for a fifth of every second) and the scoreboard counts the second goal;
// in the shop it buys the first offer, the restaurant's next tables, which stay for the rest of
// the shift. Each screen is kept in build/<preset>/artifacts/reach_endless_road/.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/platform.h"
#include "game/app/game_init.h"
#include "game/app/upgrade_picker.h"
#include "game/session/game_session.h"
#include "game/session/upgrade_catalog.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/upgrade_flash.h"
#include "game/testing/app_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "services/more_games.h"
#include "services/more_games_list.h"
#include "services/more_games_row.h"
#include "services/more_games_widget.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"
#include "sprites/text_sprite.h"
#include "windows/window_manager.h"

namespace {

using app_test::ExpectNear;
using app_test::Rgb;
using FW51::str;
using FW51::TWindow;
using road_test::TProgramRun;
using road_test::TRoadWalker;
using screen_run::Child;
using screen_run::FindKind;
using screen_run::Shown;

constexpr std::time_t kWallClock = 1700000000;
// A bound on the run in minutes of the game's time; the shift's first goal comes after about 2.
constexpr int kRunMinutes = 6;
// The restaurant picked on the endless map: its Calm shift has the lowest first goal and no
// tutorial.
constexpr const char* kRestaurant = "toshiros";
// Play after the purchase before the run ends: the new tables are still there.
constexpr int kPlayAfterPurchaseFrames = 10 * road_test::kFramesPerSecond;

// The packaged list's games, top to bottom.
const std::vector<std::string> kPackagedGames = {"teagardentram", "harbourbakery", "skylanternpost",
                                                 "snowpeaknoodles"};

constexpr const char* kMoreGamesDialog = "xselldialog";
using road_test::kDifficultyScreen;

int Frames(int minutes) { return minutes * 60 * road_test::kFramesPerSecond; }

std::string Name(TWindow* top) { return top ? top->GetName().c_str() : ""; }

// What the shift's first purchase changed, seen from the floor and the catalogue.
struct TShopState {
  int layout = 0;
  size_t tables = 0;
  std::vector<int> owned;
};

TShopState ShopState(TGame& game) {
  TShopState state;
  state.layout = game.GetFloor()->GetLevelManager()->GetLayoutIndex();
  state.tables = game.GetFloor()->GetTables().size();
  for (const TUpgrade& upgrade : game.GetUpgradeCatalog().GetUpgrades())
    state.owned.push_back(upgrade.ownedLevel);
  return state;
}

// The run's steps, in the order the player takes them.
enum class EStep { kOpenMoreGames, kCloseMoreGames, kEndless, kPlayToGoal, kShop, kPlayOn, kDone };

class TEndlessRoad {
 public:
  TEndlessRoad() : run("reach_endless_road", Frames(kRunMinutes)), walker(run) {
    walker.onScreen = [this](const std::string& kind, TWindow* top, const kxtest::TImage& image) {
      SCOPED_TRACE(kind + " " + Name(top));
      CheckScreen(kind, top, image);
    };
    walker.onLeave = [this](const std::string& kind, TWindow* top) { return Leave(kind, top); };
    walker.onPlay = [this](TGame& game, bool seen) { return Play(game, seen); };
  }

  void Run() {
    EXPECT_EQ(run.Run(kWallClock), 0);
    EXPECT_FALSE(run.HasGivenUp()) << "still running at frame " << run.GetFrame()
                                   << ", at step " << static_cast<int>(step);
    for (const std::string& fault : run.GetFaults()) ADD_FAILURE() << fault;
  }

  TProgramRun run;
  TRoadWalker walker;
  EStep step = EStep::kOpenMoreGames;
  std::vector<std::string> listedGames;
  std::vector<std::string> offers;
  std::string bought;
  TShopState beforePurchase;
  TShopState afterPurchase;
  int goalScore = 0;
  bool flashSeen = false;
  // The Upgrade button seen in both phases of its flash.
  bool flashShown = false;
  bool flashGone = false;
  bool checkSeen = false;
  int purchaseFrame = -1;

 private:
  // The screens on the way, checked as they show.
  void CheckScreen(const std::string& kind, TWindow* top, const kxtest::TImage& image) {
    TGameSession& session = *TGameSession::GetInstance();
    if (kind == TMainMenu::kTypeName) {
      EXPECT_TRUE(Shown(top, "play"));
      EXPECT_TRUE(Shown(top, "endless"));
      // The more-games tab at the foot of the screen: its board beside the Endless button's.
      auto* tab = FW51::window_cast<TMoreGamesWidgetFreemium>(Child(top, "moregamesbutton"));
      ASSERT_NE(tab, nullptr);
      ASSERT_TRUE(Shown(top, "moregamesbutton")) << "the packaged promotional content is there";
      const FW51::TRect rect = tab->GetGlobalRect();
      EXPECT_EQ(rect.bottom, kScreenHeight);
      EXPECT_EQ(rect.left, 0);
      ExpectNear(Rgb(image, rect.left + 8, rect.top + 40), {0x7a, 0x2e, 0x2e}, "the tab's board",
                 12);
      const FW51::TRect endless = Child(top, "endless")->GetGlobalRect();
      ExpectNear(Rgb(image, endless.left + 12, endless.top + 40), {0x2e, 0x7a, 0x3c},
                 "the Endless button", 12);
    } else if (kind == TChooseRestaurant::kTypeName) {
      // The map in endless mode: no plates, no Play, the endless line.
      EXPECT_EQ(session.GetCurrentGameMode(), TGameSession::kEndlessMode);
      EXPECT_FALSE(Shown(top, "play"));
      EXPECT_TRUE(Shown(top, "endlessinfo"));
      for (int n = 0; n < TChooseRestaurant::kLevelButtons; ++n)
        EXPECT_FALSE(Shown(top, ("level" + std::to_string(n)).c_str())) << n;
    } else if (Name(top) == kDifficultyScreen) {
      for (const char* name : {"easy", "medium", "hard", "back"})
        EXPECT_TRUE(Shown(top, name)) << name;
      EXPECT_EQ(session.GetCurrentRestaurant(), str(kRestaurant));
      // The pop-up's panel over the map, which stays drawn beneath it.
      const FW51::TRect easy = Child(top, "easy")->GetGlobalRect();
      ExpectNear(Rgb(image, easy.left + 12, easy.top + 40), {0x2e, 0x7a, 0x3c}, "Calm", 12);
      ExpectNear(Rgb(image, 850, 640), {0xa6, 0xd2, 0x7a}, "the map's grass", 30);
    } else if (kind == TGameLoader::kTypeName) {
      EXPECT_EQ(session.GetCurrentGameMode(), TGameSession::kEndlessMode);
      EXPECT_EQ(session.GetCurrentLevel(), 0) << "Calm";
    } else if (kind == TLevelIntro::kTypeName) {
      TGame* game = screen_run::GameWindow();
      ASSERT_NE(game, nullptr);
      EXPECT_EQ(game->GetFloor()->GetLevelManager()->GetMode(), TLevelManager::kEndlessMode);
      EXPECT_FALSE(game->GetUpgradeCatalog().GetUpgrades().empty());
      // The shift's first goal on the board, and no expert line.
      EXPECT_NE(screen_run::Label(top, "goal").find(">200<"), std::string::npos)
          << screen_run::Label(top, "goal");
      EXPECT_FALSE(Shown(top, "expert"));
      EXPECT_FALSE(Shown(top, "expertlabel"));
      EXPECT_EQ(screen_run::Label(game->GetParent(), "levelval"), "1") << "the shift's first goal";
    }
  }

  // The test's way off the menu and the pop-ups; the walker's own elsewhere.
  std::optional<bool> Leave(const std::string& kind, TWindow* top) {
    if (kind == TMainMenu::kTypeName && step == EStep::kOpenMoreGames)
      return walker.Press(top, "moregamesbutton");
    if (Name(top) == kMoreGamesDialog) return MoreGames(top);
    if (step != EStep::kEndless) return std::nullopt;
    // Calm.
    return road_test::LeaveForEndless(walker, kind, top, kRestaurant, 0);
  }

  // The more-games list, once it has slid up: the bundle's games, then its tab closes it.
  bool MoreGames(TWindow* top) {
    auto* dialog = FindKind<TMoreGames>(top);
    if (!dialog || dialog->GetSlideState() != TMoreGames::kOpen) return false;
    step = EStep::kCloseMoreGames;
    auto* list = FindKind<TMoreGamesList>(top);
    EXPECT_NE(list, nullptr);
    if (!list) return false;
    for (const auto& row : list->GetRows()) listedGames.emplace_back(row->GetGameName().c_str());
    const kxtest::TImage image = walker.Keep("more_games_list");
    if (!list->GetRows().empty()) {
      const TMoreGamesRow& first = *list->GetRows().front();
      EXPECT_EQ(first.GetHeadline()->GetTextGraphic().GetText(), str("Tea Garden Tram"));
      // The rows fill the foot of the screen: the first row's blue board under its text, the
      // cream of its icon at its left.
      const FW51::TRect rows = list->GetGlobalRect();
      EXPECT_EQ(rows.left, 0);
      EXPECT_EQ(rows.right, kScreenWidth);
      const int middle = rows.top + static_cast<int>(first.GetHeight() / 2);
      ExpectNear(Rgb(image, kScreenWidth - 60, rows.top + 30), {0x2f, 0x6f, 0xb0},
                 "a row's board", 12);
      ExpectNear(Rgb(image, kScreenWidth / 10 + 40, middle - 40), {0xef, 0xe3, 0xc8},
                 "the first game's icon", 20);
    }
    // The tab above the strip closes the list (a tap on the strip does nothing).
    auto* tab = FW51::window_cast<TMoreGamesWidgetFreemium>(Child(top, "moregameswidgetfreemium"));
    EXPECT_NE(tab, nullptr);
    if (!tab) return false;
    const FW51::TRect rect = tab->GetGlobalRect();
    const int tabHeight = rect.bottom - rect.top - tab->GetHeaderHeight();
    step = EStep::kEndless;
    walker.Tap(FW51::TPoint(rect.left + 40, rect.top + tabHeight / 2));
    return true;
  }

  // The Upgrade button in the frame just drawn: its green face while the flash shows it, gone
  // for the last fifth of every second of the platform clock. True once both were seen.
  bool WatchFlash(TWindow* button) {
    const FW51::TRect at = button->GetGlobalRect();
    const auto face = Rgb(kxtest::ReadPixels(0, 0, kScreenWidth, kScreenHeight, true),
                          at.left + 10, at.top + 30);
    const bool green = std::abs(face[0] - 0x2e) + std::abs(face[1] - 0x7a) +
                           std::abs(face[2] - 0x3c) < 30;
    const bool gone = FW51::TClock::GetPlatformTime() % 1000 > 799;
    EXPECT_NE(green, gone) << "at " << FW51::TClock::GetPlatformTime() % 1000 << " ms";
    (gone ? flashGone : flashShown) = true;
    return flashGone && flashShown;
  }

  // In the shift: the flashing button at the first goal, the shop, the purchase and the play
  // after it.
  bool Play(TGame& game, bool seen) {
    TGameFloor& floor = *game.GetFloor();
    TWindow* screen = game.GetParent();
    TWindow* top = screen_run::Top();
    auto* picker = FindKind<TUpgradePicker>(top);
    if (step == EStep::kEndless) step = EStep::kPlayToGoal;
    if (step == EStep::kPlayToGoal && Shown(screen, "upgrade") && !picker) {
      // The player waits while the button's flash is watched.
      walker.HoldPlayer(true);
      if (!seen) return true;
      if (!WatchFlash(Child(screen, "upgrade"))) return true;
      walker.HoldPlayer(false);
      step = EStep::kShop;
      EXPECT_EQ(screen_run::Label(screen, "levelval"), "2") << "the shift's second goal";
      // The program keeps what it loaded: the parties that came share their pictures.
      EXPECT_EQ(FW51::TAssetManager::GetInstance(),
                FW51::TPlatform::GetInstance()->GetAssetManager());
      goalScore = floor.GetScoreManager()->GetScore(0);
      EXPECT_EQ(floor.GetLevelManager()->GetGoalsReached(), 1);
      auto* flash = FW51::window_cast<TUpgradeFlash>(Child(screen, "upgradeanim"));
      flashSeen = flash && flash->GetSprite() && flash->GetSprite()->IsAnimating(0);
      walker.Keep("first_goal_upgrade_button");
      return false;
    }
    if (step == EStep::kShop && picker && offers.empty()) {
      if (!seen) return true;
      for (int slot = 0; slot < TUpgradePicker::kSlots; ++slot)
        offers.emplace_back(picker->GetOfferId(slot).c_str());
      beforePurchase = ShopState(game);
      const kxtest::TImage image = walker.Keep("shop");
      // The first offer's picture on the shelf.
      const FW51::TRect offer = Child(top, "upgrade0")->GetGlobalRect();
      EXPECT_GT(offer.right - offer.left, 0);
      EXPECT_NE(Rgb(image, (offer.left + offer.right) / 2, (offer.top + offer.bottom) / 2),
                Rgb(image, 20, 700))
          << "the offer's picture";
      return false;
    }
    if (step == EStep::kShop && picker && Shown(picker, "endlesscheck") && !checkSeen) {
      if (!seen) return true;
      checkSeen = true;
      walker.Keep("shop_bought");
      return false;
    }
    if (step == EStep::kShop && !picker && walker.GetPlayer().GetPurchases() == 1) {
      step = EStep::kPlayOn;
      purchaseFrame = run.GetFrame();
      afterPurchase = ShopState(game);
      const auto& ids = game.GetUpgradeCatalog().GetUpgrades();
      for (size_t i = 0; i < afterPurchase.owned.size(); ++i) {
        if (afterPurchase.owned[i] != beforePurchase.owned[i]) bought = ids[i].id.c_str();
      }
      if (afterPurchase.layout != beforePurchase.layout) bought = "table";
      return false;
    }
    if (step == EStep::kPlayOn && run.GetFrame() - purchaseFrame > kPlayAfterPurchaseFrames) {
      if (!seen) return true;
      step = EStep::kDone;
      const TShopState now = ShopState(game);
      EXPECT_EQ(now.layout, afterPurchase.layout) << "the purchase stays";
      EXPECT_EQ(now.tables, afterPurchase.tables);
      EXPECT_EQ(now.owned, afterPurchase.owned);
      EXPECT_EQ(floor.GetLevelPhase(), ePhasePlaying) << "the shift goes on";
      EXPECT_FALSE(Shown(screen, "upgrade")) << "until the next goal";
      walker.Keep("after_purchase");
      run.Stop();
    }
    return false;
  }
};

TEST(ReachEndlessRoad, TheMenusMoreGamesListThenAnEndlessShiftToItsFirstPurchase) {
  TEndlessRoad road;
  road.Run();
  EXPECT_EQ(road.step, EStep::kDone);
  // The packaged list, with no server configured.
  EXPECT_EQ(road.listedGames, kPackagedGames);
  // The map, its difficulty pop-up and the shift, in order.
  const std::vector<std::string>& met = road.run.GetScreens();
  const std::vector<std::string> expected = {
      TPreLoader::kTypeName,  TMainMenu::kTypeName,   TChooseRestaurant::kTypeName,
      TGameLoader::kTypeName, TLevelIntro::kTypeName, TGame::kTypeName};
  EXPECT_EQ(std::vector<std::string>(met.begin(), met.begin() + std::min(met.size(), expected.size())),
            expected);
  // The first goal: the button flashing; the shop's first offer, the next tables, bought.
  EXPECT_GE(road.goalScore, 200) << "Calm's first goal at Toshiro's";
  EXPECT_TRUE(road.flashSeen) << "the star bursts beside the upgrade button";
  EXPECT_TRUE(road.flashShown && road.flashGone) << "the upgrade button flashes";
  EXPECT_TRUE(road.checkSeen) << "the check mark on the offer bought";
  ASSERT_FALSE(road.offers.empty());
  EXPECT_EQ(road.offers[0], "table") << "a further table layout comes first";
  EXPECT_EQ(road.walker.GetPlayer().GetShopVisits(), 1);
  EXPECT_EQ(road.walker.GetPlayer().GetPurchases(), 1);
  EXPECT_EQ(road.bought, "table");
  EXPECT_EQ(road.afterPurchase.layout, road.beforePurchase.layout + 1);
  EXPECT_GT(road.afterPurchase.tables, road.beforePurchase.tables) << "the new tables stand";
}

}  // namespace
