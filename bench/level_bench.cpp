// The simulation's speed: the replay's command log plays levels 3 and 4 of the fixture
// restaurant headless, a 20 ms step a frame, several times; the figure is simulated seconds per
// wall second (steps x 0.02 s over the time the runs took). A run of the test harness, so it
// runs as a test program does (its own temporary folders, null art); it is run by hand, never
// by CTest: see docs/tools.md for the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "game/testing/replay_test_support.h"

namespace {

// Runs to time; KX_LEVEL_BENCH_RUNS changes it.
constexpr int kDefaultRuns = 5;

class LevelBench : public replay_test::ReplayTest {};

TEST_F(LevelBench, SimulatedSecondsPerWallSecond) {
  std::vector<replay_test::TLogCommand> log;
  ASSERT_TRUE(replay_test::ParseLog(FixtureText(replay_test::kLog), log));
  const char* runsText = std::getenv("KX_LEVEL_BENCH_RUNS");
  const int runs = runsText ? std::max(1, std::atoi(runsText)) : kDefaultRuns;
  // One run first, so files and caches are warm.
  const int steps = Play({20}, replay_test::kCosmeticSeed, &log).steps;
  ASSERT_GT(steps, 0);
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run < runs; ++run) {
    ASSERT_EQ(Play({20}, replay_test::kCosmeticSeed, &log).steps, steps);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double simulated = static_cast<double>(steps) * runs * 0.02;
  std::printf("level_bench: %d runs of %d steps (%.1f simulated s) in %.3f wall s: %.0f simulated s per wall s\n",
              runs, steps, simulated, wall, simulated / wall);
}

}  // namespace
