#include "core/system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

using FW51::TSystem;

namespace {

using TSteady = std::chrono::steady_clock;

// A sleep far longer than a test may take: only a skipped one lets the test finish.
constexpr int kLongSleepMs = 600000;

TEST(SleepSkipTest, SkipsTheSleepsOfItsOwnThreadAndTheClockMovesOnByThem) {
  const uint32_t before = TSystem::GetMilliseconds();
  {
    TSystem::TSleepSkip skip;
    {
      TSystem::TSleepSkip nested;
      TSystem::Sleep(kLongSleepMs);
    }
    TSystem::Sleep(kLongSleepMs);
    EXPECT_GE(TSystem::GetMilliseconds() - before, 2u * kLongSleepMs);

    // Another thread still sleeps the time it asks for.
    const auto start = TSteady::now();
    std::thread([] { TSystem::Sleep(30); }).join();
    EXPECT_GE(TSteady::now() - start, std::chrono::milliseconds(30));
  }
  const uint32_t after = TSystem::GetMilliseconds();
  EXPECT_GE(after - before, 2u * kLongSleepMs) << "the skipped time is never given back";

  const auto start = TSteady::now();
  TSystem::Sleep(30);
  EXPECT_GE(TSteady::now() - start, std::chrono::milliseconds(30)) << "sleeps again once it ends";
}

}  // namespace
