// The story levels after the player's road (player_road_test.cpp, the diner's first three) as
// the build assembled them, played by the road player from the game screen (scripts/game.lua),
// headless in 20 ms frames, until every group has come and gone and the level-over screen is up:
// no file, sound, font, label or dish is missing and nothing traces an error, the first level of
// Toshiro's and of Karma's reaches its goal, the bar is used where a level has one and the
// entertainer is called where the phone offers her, and a dish with a spice is cooked by hand.
// The diner's days 7 and 8 cook burgers; day 7 is played with the mouse, whose presses flick the
// patty, use the spice and stack the burger.
// Harness: each level is opened on the session's values (restaurant, level, seed) and the
// screens are closed again by script, since on the program's own road a level opens only once
// the one before is won, and the road player wins the diner but not yet every level after it.
// Road: from the level's intro on, everything is the player's: "Let's play!" and every gesture
// of the play go in through the game's event entry at points read off the screen, as a finger's
// touches or (the diner's day 7) as the mouse's pointer events.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "core/platform.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/score_manager.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dish.h"
#include "game/stations/entertainer.h"
#include "game/stations/oven.h"
#include "game/stations/phone_station.h"
#include "game/testing/bundle_play_test_support.h"
#include "game/testing/road_player_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "game/testing/service_test_support.h"
#include "script/clock.h"
#include "testing/image_compare.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

// The restaurants in the catalogue's order.
const char* const kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
// The first of a restaurant's levels played here (0-based): the diner's first three are the
// player's road.
int FirstLevel(const std::string& restaurant) { return restaurant == kRestaurants[0] ? 3 : 0; }
constexpr int kLevels = 10;
constexpr int kMaxMinutes = 12;
// The diner's days (0-based) whose menu has burgers, and the one played with the mouse.
constexpr int kBurgerDays[] = {6, 7};
constexpr int kMouseDay = 6;

// What the player did to the dishes with a spice cooked in a level: each is done only by a
// gesture on the cooking window.
struct TSpicedDishPlay {
  bool cooked = false;
  bool flicked = false;   // a patty's step sped on
  bool seasoned = false;  // the spice used
  bool stacked = false;   // the food worked by hand
};

// Reads the dish's steps as they stand now into what was done.
void ReadSpicedDish(TDish& dish, TSpicedDishPlay& play) {
  play.cooked = true;
  for (int index = 0; index < dish.GetStepCount(); ++index) {
    TCookingStep* step = dish.GetStep(index);
    for (int slot = 0; step && slot < TCookingStep::kSlotCount; ++slot) {
      TCookingGestureIngredient* ingredient = step->GetSlot(slot);
      if (dynamic_cast<TAccelerationIngredient*>(ingredient))
        play.flicked = play.flicked || ingredient->IsEffectPending();
      if (dynamic_cast<TPowerUpIngredient*>(ingredient))
        play.seasoned = play.seasoned || ingredient->GetGestureMask() == 0;
      if (dynamic_cast<TChoppedIngredient*>(ingredient))
        play.stacked = play.stacked || ingredient->IsEffectPending();
    }
  }
}

class BundleAutoplayTest : public app_test::BundlePlayTest,
                           public ::testing::WithParamInterface<const char*> {
 protected:
  // Plays until the level is over (the level-over screen is up), at most kMaxMinutes; answers
  // whether a party ever sat at the bar. The screen is saved when the bar's second party sits.
  bool Play(TGame& game, road_test::TRoadPlayer& player, road_test::TPointer& pointer,
            FW51::TClock::TPlatformTimeHook& now, const std::string& picture) {
    TGameFloor& floor = *game.GetFloor();
    bool barUsed = false;
    spiced = {};
    bool saved = false;
    app_test::PlayToLevelOver(*windows, game, player, pointer, now, kMaxMinutes, [&] {
      barUsed = barUsed || road_test::BarInUse(floor);
      const TKitchenOrder* cooking = floor.GetOven().GetCookingChain();
      if (cooking && cooking->dish && road_test::TRoadPlayer::HasSpice(*cooking->dish))
        ReadSpicedDish(*cooking->dish, spiced);
      if (saved || SeatGroupsTaken(floor) < 2) return;
      saved = true;
      // The game screen alone: the intro above it only slides away in the window loop.
      kxtest::SavePng(kxtest::ArtifactDir() + "/" + picture,
                      service_test::ServiceTest::Frame(kScreenWidth, kScreenHeight, [&] {
                        for (FW51::TWindow* modal : windows->GetModalStack()) {
                          if (modal->GetName() == "scripts/game.lua") modal->DrawTree();
                        }
                      }));
    });
    return barUsed;
  }

  static int SeatGroupsTaken(TGameFloor& floor) {
    const TBar* bar = floor.GetBar();
    int seated = 0;
    if (bar) {
      for (const auto& stools : bar->GetSeatGroups()) seated += stools->GetSeatedParty() ? 1 : 0;
    }
    return seated;
  }

  // What the player did to the dishes with a spice of the last level played.
  TSpicedDishPlay spiced;
};

TEST_P(BundleAutoplayTest, EveryLevelIsPlayedToItsEndWithEveryFileThereAndTheFirstToItsGoal) {
  const std::string restaurant = GetParam();
  app_test::TBundleFaultWatch faults;
  FW51::TClock::TPlatformTimeHook now(5000);
  for (int level = FirstLevel(restaurant); level < kLevels; ++level) {
    SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1));
    TGame* game = app_test::OpenStoryLevel(*windows, *script, now, restaurant, level, 38);
    ASSERT_NE(game, nullptr);
    TGameFloor& floor = *game->GetFloor();
    ASSERT_EQ(floor.GetLevelPhase(), ePhasePlaying);
    const bool diner = restaurant == kRestaurants[0];
    const bool mouse = diner && level == kMouseDay;
    // The events of each kind the player's gestures raised.
    int touches = 0;
    int pointerEvents = 0;
    road_test::TPointer pointer([&](screen_run::EPointer kind, const FW51::TPoint& point) {
      if (mouse) {
        ++pointerEvents;
        app_test::SendMouse(kind, point);
      } else if (kind != screen_run::EPointer::kHover) {
        ++touches;
        app_test::SendTouch(kind, point);
      }
    });
    road_test::TRoadPlayer player(pointer);
    const bool entertainerOffered =
        floor.GetPhoneStation().IsEnabled() && floor.GetEntertainer()->HasArt();
    const bool barUsed =
        Play(*game, player, pointer, now, "bundle_" + restaurant + "_bar_in_play.png");
    EXPECT_EQ(player.GetEntertainerCalls(), entertainerOffered ? 1 : 0)
        << "the phone's entertainer is called where the phone offers her";
    if (spiced.cooked)
      EXPECT_GT(player.GetCookingStrokes(), 0) << "a spiced dish is cooked by hand";
    if (diner &&
        std::find(std::begin(kBurgerDays), std::end(kBurgerDays), level) != std::end(kBurgerDays)) {
      EXPECT_TRUE(spiced.cooked) << "burgers are on the menu";
    }
    if (mouse) {
      EXPECT_EQ(touches, 0);
      EXPECT_GT(pointerEvents, 0);
      EXPECT_TRUE(spiced.flicked) << "the mouse flicks a patty";
      EXPECT_TRUE(spiced.seasoned) << "the mouse uses the spice";
      EXPECT_TRUE(spiced.stacked) << "the mouse stacks a burger";
    }
    EXPECT_EQ(floor.GetLevelPhase(), ePhaseLevelOver);
    const TLevelManager& manager = *floor.GetLevelManager();
    EXPECT_TRUE(manager.IsScheduleDone()) << "every group came";
    EXPECT_TRUE(road_test::AllGone(floor)) << "and left";
    EXPECT_TRUE(!floor.GetBar() || barUsed) << "parties sit at the bar";
    const TScoreManager::TState& scores = floor.GetScoreManager()->GetState();
    const int score = scores.score[0] - scores.scoreFloor[0];
    std::printf("%s level %d: %d of its goal %d (%d served, %d lost, %d cooking strokes)\n",
                restaurant.c_str(), level + 1, score, manager.GetGoal(), scores.served[0],
                scores.lost[0], player.GetCookingStrokes());
    EXPECT_GT(score, 0);
    if (level == 0) EXPECT_GE(score, manager.GetGoal());
    EXPECT_FALSE(floor.GetTutorial()->IsEnabled());
    CloseGameScreen();
  }
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleAutoplayTest, ::testing::ValuesIn(kRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
