/*
 * Drives clocks with exact times through a platform time hook, so no test has to wait. Each test
 * creates its hook before its clocks and then advances it by hand.
 */
#include "script/clock.h"

#include <gtest/gtest.h>

namespace FW51 {
namespace {

TEST(ClockTest, NewClockIsPausedAtZero) {
  TClock::TPlatformTimeHook now(1234);
  auto clock = TClock::Create();
  EXPECT_TRUE(clock->IsPaused());
  EXPECT_FALSE(clock->IsStarted());
  now.Advance(500);
  EXPECT_EQ(clock->GetTime(), 0u);
  EXPECT_STREQ(clock->ClassName(), "TClock");
  EXPECT_TRUE(clock->IsKindOf(TClock::ClassId()));
  EXPECT_TRUE(clock->IsA(TClock::ClassId()));
  EXPECT_FALSE(clock->IsKindOf(nullptr));
}

TEST(ClockTest, PauseCutsThePauseOutOfTheClockTime) {
  TClock::TPlatformTimeHook now(1000);
  auto clock = TClock::Create();
  clock->Start();
  EXPECT_EQ(clock->GetTime(), 0u);
  now.Advance(5000);
  EXPECT_FALSE(clock->Pause());
  EXPECT_TRUE(clock->Pause());  // already paused: nothing changes
  now.Advance(2000);
  EXPECT_EQ(clock->GetTime(), 5000u);
  clock->Start();
  EXPECT_EQ(clock->GetTime(), 5000u);
  now.Advance(100);
  EXPECT_EQ(clock->GetTime(), 5100u);
  // A second pause adds to the first.
  clock->Pause();
  now.Advance(700);
  clock->Start();
  now.Advance(50);
  // 7850 ms have passed on the platform, 2000 and 700 of them paused, which leaves 5150.
  EXPECT_EQ(clock->GetTime(), 5150u);
}

TEST(ClockTest, StartOnARunningClockChangesNothing) {
  TClock::TPlatformTimeHook now(0);
  auto clock = TClock::Create();
  clock->Start();
  now.Advance(300);
  clock->Start();
  EXPECT_EQ(clock->GetTime(), 300u);
}

TEST(ClockTest, ResetReadsZeroUntilStarted) {
  TClock::TPlatformTimeHook now(10);
  auto clock = TClock::Create();
  clock->Start();
  now.Advance(4000);
  EXPECT_TRUE(clock->Reset());
  EXPECT_TRUE(clock->IsPaused());
  now.Advance(1000);
  EXPECT_EQ(clock->GetTime(), 0u);
  // Reset leaves the clock marked as started, so this start resumes from 0 and cuts out the 1000
  // ms since the reset.
  clock->Start();
  now.Advance(250);
  EXPECT_EQ(clock->GetTime(), 250u);
}

TEST(ClockTest, SetTimeKeepsThePausedState) {
  TClock::TPlatformTimeHook now(100);
  auto running = TClock::Create();
  running->Start();
  now.Advance(50);
  running->SetTime(9000);
  now.Advance(10);
  EXPECT_EQ(running->GetTime(), 9010u);

  auto paused = TClock::Create();
  // Started once beforehand, because a first start would set the time to 0 and lose the 42.
  paused->Start();
  paused->Pause();
  paused->SetTime(42);
  now.Advance(10);
  EXPECT_EQ(paused->GetTime(), 42u);
  paused->Start();
  now.Advance(8);
  EXPECT_EQ(paused->GetTime(), 50u);
}

TEST(ClockTest, CountsAcrossThePlatformClockWrap) {
  TClock::TPlatformTimeHook now(0xFFFFFF00u);
  auto clock = TClock::Create();
  clock->Start();
  // The platform time wraps to 0x100; unsigned subtraction of the start time 0xFFFFFF00 still
  // gives 0x200.
  now.Advance(0x200);
  EXPECT_EQ(clock->GetTime(), 0x200u);
}

TEST(ClockTest, TimeHooksNest) {
  TClock::TPlatformTimeHook outer(5);
  {
    // The inner hook remembers the outer one and puts it back when the block ends.
    TClock::TPlatformTimeHook inner(77);
    EXPECT_EQ(TClock::GetPlatformTime(), 77u);
  }
  EXPECT_EQ(TClock::GetPlatformTime(), 5u);
}

}  // namespace
}  // namespace FW51
