// The diner's climb over many seeds: each of its first levels opened on a seed of the session's
// generator and played from its intro to its end, through touches only, by the road player as it
// plays ("quick"), slowed to a person's pace ("slowed": it rests a second and a half, give or
// take half a second drawn from the seed, after each thing it does, and does nothing while the
// heroine still walks to what she was sent for) and at half that pace ("novice"). Prints a line
// per run and then the table of player x level x seed -> score, goal, expert score, W (won) or L
// (lost), with each row's wins. A run of the bundle's play harness, so it needs the test support
// and the assembled bundle (see docs/tools.md for the command); its first seed is the test
// DinerClimb of game_app_tests. KX_CLIMB_SEEDS sets the number of seeds (seeds 1, 2, ...; default
// 10), KX_CLIMB_FIRST and KX_CLIMB_LEVELS the first and last level played (default 1 and 5),
// KX_CLIMB_PLAYERS one player by its name, KX_CLIMB_PACE the slowed player's rest in 20 ms frames
// (default 75; its spread is a third of it), to find the pace at which each level is still won.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "game/testing/bundle_play_test_support.h"
#include "script/clock.h"

namespace {

int Setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::max(1, std::atoi(text)) : fallback;
}

class ClimbBench : public app_test::BundlePlayTest {};

TEST_F(ClimbBench, DinerLevelsOverSeeds) {
  const int seeds = Setting("KX_CLIMB_SEEDS", 10);
  const int first = Setting("KX_CLIMB_FIRST", 1);
  const int last = Setting("KX_CLIMB_LEVELS", app_test::kClimbLevels);
  const char* only = std::getenv("KX_CLIMB_PLAYERS");
  std::vector<app_test::TClimbPlayer> players(std::begin(app_test::kClimbPlayers),
                                              std::end(app_test::kClimbPlayers));
  players.push_back(app_test::kClimbNovice);
  if (const char* pace = std::getenv("KX_CLIMB_PACE")) {
    road_test::TPlayerOptions& slowed = players[1].options;
    slowed.paceFrames = std::max(1, std::atoi(pace));
    slowed.paceSpreadFrames = slowed.paceFrames / 3;
  }
  FW51::TClock::TPlatformTimeHook now(5000);
  std::vector<app_test::TClimbRun> runs;
  for (const app_test::TClimbPlayer& player : players) {
    if (only && std::string(only) != player.name) continue;
    for (int level = first - 1; level < last; ++level) {
      for (int seed = 1; seed <= seeds; ++seed) {
        runs.push_back(
            PlayStoryLevel("diner", level, static_cast<std::uint32_t>(seed), player, now));
        const app_test::TClimbRun& run = runs.back();
        std::printf("%s level %d seed %d: %d of %d (expert %d), %d served, %d lost%s\n",
                    player.name, level + 1, seed, run.result.score, run.result.goal,
                    run.result.expert, run.result.served, run.result.lost,
                    run.over ? "" : ", not over");
        std::fflush(stdout);
      }
    }
  }
  app_test::PrintClimbTable(runs);
}

}  // namespace
