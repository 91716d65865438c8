// Where the museum's busts come to rest over many seeds: its first day played in the headless
// harness on each seed of the session's generator (which picks the table each bust is thrown
// at), every table seated and every spill showing, nobody picking a bust up, each bust at rest
// checked whenever one lands or moves (bust_test_support.h). Prints a line a seed and the table
// of busts thrown, most at rest at once, checks and faults by rule, then every fault; fails when
// any seed has one. One seed is the test BundleBustsTest of game_sim_tests.
// Settings: KX_BUST_SEEDS the seeds, "n" for 1 to n or "a-b" (default 1-20); KX_BUST_SECONDS the
// seconds of the day played (default 260, by when every group of the day has come).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/seed_range.h"
#include "game/testing/bust_test_support.h"

namespace {

constexpr int kDefaultSeeds = 20;
constexpr int kDefaultSeconds = 260;

class BustBench : public bust_test::BustFloorTest {};

TEST_F(BustBench, TheMuseumsFirstDayOverSeeds) {
  const auto [first, last] = bench::SeedRange("KX_BUST_SEEDS", kDefaultSeeds);
  const char* seconds = std::getenv("KX_BUST_SECONDS");
  const int played = seconds ? std::max(1, std::atoi(seconds)) : kDefaultSeconds;
  std::vector<bust_test::TBustDay> days;
  for (int seed = first; seed <= last; ++seed) {
    days.push_back(PlayDay(static_cast<std::uint32_t>(seed), played));
    CloseGame();
    std::printf("seed %d: %d thrown, %d at rest at most, %d faults\n", seed, days.back().thrown,
                days.back().mostAtRest, static_cast<int>(days.back().faults.size()));
    std::fflush(stdout);
  }
  std::printf("\n%s\n", bust_test::DayHeader().c_str());
  std::string rule = "|---|---|---|---|";
  for (int k = 0; k < static_cast<int>(bust_test::ERule::kCount); ++k) rule += "---|";
  std::printf("%s\n", rule.c_str());
  int faulty = 0;
  for (const bust_test::TBustDay& day : days) {
    std::printf("%s\n", bust_test::DayLine(day).c_str());
    faulty += day.faults.empty() ? 0 : 1;
  }
  for (const bust_test::TBustDay& day : days) {
    if (!day.faults.empty())
      std::printf("\nseed %u:\n%s", day.seed, bust_test::FaultList(day.faults).c_str());
  }
  EXPECT_EQ(faulty, 0) << "seeds with a bust at rest where it must not lie";
}

}  // namespace
