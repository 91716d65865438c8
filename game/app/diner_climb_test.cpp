// The diner's climb on one seed: its first five levels, each opened on the session's values and
// played from its intro to its end by the road player as it plays and by the same player
// slowed to a person's pace (it rests a second and a half after each gesture, and taps a
// station only once the heroine has done what she was sent for). Both win every level; the
// quick one with room. The third level, the first without the tutorial, is won even at half that
// pace. bench/climb_bench.cpp plays the same climb over many seeds and prints its table.
// Harness: each level is opened on the session's values (a level opens on the program's road
// only once the one before is won) and closed again by script.
// Road: from the level's intro on, everything is the player's: "Let's play!" and every gesture
// of the play go in as touches through the game's event entry, at points read off the screen.
#include <gtest/gtest.h>

#include <vector>

#include "game/testing/bundle_play_test_support.h"
#include "script/clock.h"

namespace {

// The seed of the climb played here.
constexpr std::uint32_t kSeed = 1;
// The quick player's score over its goal, at least: the room a slower player has.
constexpr double kRoom = 1.2;

class DinerClimb : public app_test::BundlePlayTest {};

TEST_F(DinerClimb, TheFirstFiveLevelsAreWonQuicklyWithRoomAndAtAPersonsPace) {
  app_test::TBundleFaultWatch faults;
  FW51::TClock::TPlatformTimeHook now(5000);
  std::vector<app_test::TClimbRun> runs;
  for (const app_test::TClimbPlayer& player : app_test::kClimbPlayers) {
    for (int level = 0; level < app_test::kClimbLevels; ++level) {
      runs.push_back(PlayStoryLevel("diner", level, kSeed, player, now));
    }
  }
  app_test::PrintClimbTable(runs);
  int quickPressesWhileBusy = 0;
  for (const app_test::TClimbRun& run : runs) {
    SCOPED_TRACE(run.player + " player, level " + std::to_string(run.result.level));
    EXPECT_TRUE(run.over) << "the level ends";
    EXPECT_TRUE(run.result.scheduleDone) << "every group came";
    EXPECT_TRUE(run.result.allGone) << "and left";
    EXPECT_FALSE(run.result.tutorialOn);
    EXPECT_TRUE(run.result.won) << run.result.score << " of " << run.result.goal;
    EXPECT_GT(run.presses, 0);
    if (run.player == app_test::kClimbPlayers[0].name) {
      EXPECT_GE(run.result.score, run.result.goal * kRoom) << "of " << run.result.goal;
      quickPressesWhileBusy += run.pressesWhileHeroineBusy;
    } else {
      // A person's pace: a rest after each thing done, and nothing done while she walks.
      EXPECT_GE(run.shortestRest,
                road_test::kPersonPaceFrames - road_test::kPersonPaceSpreadFrames);
      EXPECT_EQ(run.pressesWhileHeroineBusy, 0);
    }
  }
  EXPECT_GT(quickPressesWhileBusy, 0) << "the quick player seats guests while she walks";
}

TEST_F(DinerClimb, TheFirstDayWithoutTheTutorialIsWonAtHalfAPersonsPace) {
  app_test::TBundleFaultWatch faults;
  FW51::TClock::TPlatformTimeHook now(5000);
  const app_test::TClimbRun run =
      PlayStoryLevel("diner", app_test::kFirstDayAlone, kSeed, app_test::kClimbNovice, now);
  EXPECT_TRUE(run.over);
  EXPECT_TRUE(run.result.won) << run.result.score << " of " << run.result.goal;
}

}  // namespace
