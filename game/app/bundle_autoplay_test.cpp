// The bundle's restaurants played by the auto-player from the game screen (scripts/game.lua), as
// the build assembled it: a level runs headless in 20 ms frames, each after the auto-player
// queued its seatings and go-tos, until every group has come and gone and the level-over screen
// is up. No file, sound, font or label is missing and nothing traces an error; the first levels
// reach their goal, and where the phone offers the entertainer the player calls her. On the diner's tutorial levels the table each seating step names is the
// table nearest that step's first arrow.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/app/app_test_support.h"
#include "game/app/bundle_play_test_support.h"
#include "game/screens/tutorial.h"
#include "game/session/game_session.h"
#include "game/sim/auto_player.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/food_station.h"
#include "game/stations/nelo.h"
#include "game/stations/service_test_support.h"
#include "script/clock.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "windows/button.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

// The restaurants whose story levels are played, in the catalogue's order. The first runs the
// tutorial on its first two levels, which are played to their goal with the level after them.
const char* const kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
constexpr int kLevels = 10;

int GoalLevels(const std::string& restaurant) { return restaurant == kRestaurants[0] ? 3 : 1; }

class BundleAutoplayTest : public app_test::BundlePlayTest {
 protected:
  // Opens the game screen on the restaurant's level (0-9) and leads it into play.
  TGame* Open(const std::string& restaurant, int level, FW51::TClock::TPlatformTimeHook& now) {
    return app_test::OpenStoryLevel(*windows, *script, now, restaurant, level, 38);
  }

  // Every party that came has walked out: none waits in line or sits at a table (one that lost
  // its patience in line left it without changing its state).
  static bool AllGone(TGameFloor& floor) {
    for (const TParty* party : floor.GetWaitingLine()) {
      if (party->GetState() < eLeaving) return false;
    }
    for (const TEatingStation* table : floor.GetEatingStations()) {
      if (table->GetSeatedParty() && table->GetSeatedParty()->GetState() < eLeaving) return false;
    }
    return true;
  }

  // No table is left dirty.
  static bool Cleared(TGameFloor& floor) {
    for (const TEatingStation* table : floor.GetEatingStations()) {
      if (table->IsDirty()) return false;
    }
    return true;
  }

  // Plays until the level is over (the level-over screen is up), at most the minutes; answers
  // whether a party ever sat at the bar. The screen is saved when the bar's second party sits.
  bool Play(TGame& game, sim_test::TAutoPlayer& player, FW51::TClock::TPlatformTimeHook& now,
            int minutes, const std::string& picture = "") {
    TGameFloor& floor = *game.GetFloor();
    bool barUsed = false;
    bool saved = false;
    for (int frame = 0; frame < minutes * 60 * 50; ++frame) {
      if (floor.GetLevelPhase() == ePhasePlaying) player.Step();
      now.Advance(20);
      game.Animate();
      if (const TBar* bar = floor.GetBar()) {
        int seated = 0;
        for (const auto& stools : bar->GetSeatGroups())
          seated += stools->GetSeatedParty() != nullptr ? 1 : 0;
        barUsed = barUsed || seated > 0;
        if (seated >= 2 && !saved && !picture.empty()) {
          saved = true;
          // The game screen alone: the intro above it only slides away in the window loop.
          kxtest::SavePng(kxtest::ArtifactDir() + "/" + picture,
                          service_test::ServiceTest::Frame(1024, 768, [&] {
                            for (FW51::TWindow* modal : windows->GetModalStack()) {
                              if (modal->GetName() == "scripts/game.lua") modal->DrawTree();
                            }
                          }));
        }
      }
      if (floor.GetLevelPhase() == ePhaseLevelOver) break;
    }
    return barUsed;
  }

  // The level-over screen and the game screen go.
  void Close() {
    for (const char* screen :
         {"scripts/levelover.lua", "scripts/levelintro.lua", "scripts/game.lua"})
      script->DoLuaString(("PopModal('" + std::string(screen) + "')").c_str(), -1, 0);
  }
};

class BundleRestaurantPlayTest : public BundleAutoplayTest,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(BundleRestaurantPlayTest, TheAutoPlayerPlaysTheFirstLevelsToTheirGoals) {
  const std::string restaurant = GetParam();
  app_test::TBundleFaultWatch faults;
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  FW51::TClock::TPlatformTimeHook now(5000);
  for (int level = 0; level < GoalLevels(restaurant); ++level) {
    SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1));
    TGame* game = Open(restaurant, level, now);
    ASSERT_NE(game, nullptr);
    TGameFloor& floor = *game->GetFloor();
    ASSERT_EQ(floor.GetLevelPhase(), ePhasePlaying);
    sim_test::TAutoPlayer player(*game,
                                 [this](const char* line) { script->DoLuaString(line, -1, 0); });
    Play(*game, player, now, 6);
    EXPECT_EQ(floor.GetLevelPhase(), ePhaseLevelOver);
    const TLevelManager& manager = *floor.GetLevelManager();
    EXPECT_TRUE(manager.IsScheduleDone()) << "every group came";
    EXPECT_TRUE(AllGone(floor)) << "and left";
    EXPECT_GE(floor.GetScoreManager()->GetScore(0), manager.GetGoal())
        << "seatings " << player.GetSeatings() << " go-tos " << player.GetGoTos();
    std::cout << restaurant << " level " << level + 1 << ": score "
              << floor.GetScoreManager()->GetScore(0) << " of goal " << manager.GetGoal() << "\n";
    if (level == 0 && restaurant == kRestaurants[0]) {
      EXPECT_GE(player.GetOkPresses(), 2) << "the tutorial's OK steps";
      EXPECT_EQ(player.GetTicketsCombined(), 1) << "the tutorial's two tickets in one";
    }
    EXPECT_FALSE(floor.GetTutorial()->IsEnabled()) << "no tutorial, or one run to its end";
    Close();
  }
}

TEST_P(BundleRestaurantPlayTest, TheAutoPlayerPlaysTheLaterLevelsToTheirEndWithEveryFileThere) {
  const std::string restaurant = GetParam();
  app_test::TBundleFaultWatch faults;
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  FW51::TClock::TPlatformTimeHook now(5000);
  for (int level = GoalLevels(restaurant); level < kLevels; ++level) {
    SCOPED_TRACE(restaurant + " level " + std::to_string(level + 1));
    TGame* game = Open(restaurant, level, now);
    ASSERT_NE(game, nullptr);
    TGameFloor& floor = *game->GetFloor();
    ASSERT_EQ(floor.GetLevelPhase(), ePhasePlaying);
    sim_test::TAutoPlayer player(*game,
                                 [this](const char* line) { script->DoLuaString(line, -1, 0); });
    const bool entertainerOffered =
        floor.GetPhoneStation().IsEnabled() && floor.GetEntertainer()->HasArt();
    const bool barUsed = Play(*game, player, now, 12, "bundle_" + restaurant + "_bar_in_play.png");
    EXPECT_TRUE(!floor.GetBar() || barUsed) << "parties sit at the bar";
    EXPECT_EQ(player.GetEntertainerCalls(), entertainerOffered ? 1 : 0)
        << "the phone's entertainer is called where the phone offers her";
    EXPECT_EQ(floor.GetLevelPhase(), ePhaseLevelOver);
    EXPECT_TRUE(floor.GetLevelManager()->IsScheduleDone()) << "every group came";
    EXPECT_TRUE(AllGone(floor)) << "and left";
    EXPECT_GE(player.GetSeatings(), static_cast<int>(floor.GetParties().size()) / 2);
    EXPECT_GT(floor.GetScoreManager()->GetScore(0), 0);
    std::cout << restaurant << " level " << level + 1 << ": score "
              << floor.GetScoreManager()->GetScore(0) << " of goal "
              << floor.GetLevelManager()->GetGoal() << "\n";
    Close();
  }
}

TEST_F(BundleAutoplayTest, TheTutorialSeatsEachPartyAtTheTableNearestItsArrow) {
  FW51::TClock::TPlatformTimeHook now(5000);
  for (int level = 0; level < 2; ++level) {
    SCOPED_TRACE("diner level " + std::to_string(level + 1));
    TGame* game = Open(kRestaurants[0], level, now);
    ASSERT_NE(game, nullptr);
    TGameFloor& floor = *game->GetFloor();
    // The seating step of this level's part of the table, after its marker.
    int row = 0;
    while (row < TTutorial::GetStepCount() &&
           !(TTutorial::GetStep(row).event == eTutorialLevelMarker &&
             TTutorial::GetStep(row).key == level + 1))
      ++row;
    while (row < TTutorial::GetStepCount() &&
           TTutorial::GetStep(row).event != eTutorialPartySeated &&
           TTutorial::GetStep(row).event != eTutorialPartySeatedAgain)
      ++row;
    ASSERT_LT(row, TTutorial::GetStepCount());
    const TTutorial::TTutorialStep& step = TTutorial::GetStep(row);
    EXPECT_EQ(step.key, level + 1) << "table 1, then table 2";
    const TTutorial::TTutorialArrow& arrow = step.arrows[0];
    ASSERT_GE(arrow.x, 0);
    const TEatingStation* nearest = nullptr;
    float best = 0;
    for (const auto& table : floor.GetTables()) {
      const FW51::TPoint at = table->GetLayoutPosition();
      const float distance =
          std::hypot(static_cast<float>(at.x) - arrow.x, static_cast<float>(at.y) - arrow.y);
      if (!nearest || distance < best) {
        nearest = table.get();
        best = distance;
      }
    }
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->GetTableId(), step.key);
    Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleRestaurantPlayTest, ::testing::ValuesIn(kRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
