#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Runs ticks that take workMs each, every one starting when the pacer said; answers the
// average time from one tick's start to the next over the ticks.
double AveragePeriod(TFramePacer& pacer, int ticks, uint32_t workMs, uint32_t start = 1000) {
  uint32_t now = start;
  for (int i = 0; i < ticks; ++i) {
    const uint32_t tickStart = now;
    now += workMs;
    now += pacer.NextDelay(tickStart, now);
  }
  return static_cast<double>(now - start) / ticks;
}

TEST(FramePacerTest, WherePresentingWaitsTheNextTickFollowsAtOnce) {
  TFramePacer pacer;
  pacer.SetDisplay(60, true);
  EXPECT_FALSE(pacer.IsPacing());
  // Ticks of 16 ms (the present waited): 1 ms after each.
  EXPECT_NEAR(AveragePeriod(pacer, 120, 16), 17.0, 1e-9);
  EXPECT_FALSE(pacer.IsPacing());
}

TEST(FramePacerTest, WherePresentingDoesNotWaitTicksKeepTheRefreshRate) {
  const struct {
    int rate;
    double period;
  } cases[] = {{60, 1000.0 / 60},
               {0, 1000.0 / 60},
               {-5, 1000.0 / 60},
               {144, 1000.0 / 144},
               {30, 1000.0 / 30}};
  for (const auto& c : cases) {
    TFramePacer pacer;
    pacer.SetDisplay(c.rate, false);
    EXPECT_TRUE(pacer.IsPacing());
    EXPECT_DOUBLE_EQ(pacer.GetPeriodMs(), c.period) << c.rate;
    // Whole-millisecond waits keep the fractional period on average.
    EXPECT_NEAR(AveragePeriod(pacer, 600, 2), c.period, 0.05) << c.rate;
  }
}

TEST(FramePacerTest, ASlowTickIsNotMadeUpByRushingTheNextOnes) {
  TFramePacer pacer;
  pacer.SetDisplay(60, false);
  uint32_t now = 0;
  now += pacer.NextDelay(0, 2);  // due at 16.7
  // A tick of 100 ms: the next one follows at once, then the rate resumes from there.
  const uint32_t slowStart = now;
  EXPECT_EQ(pacer.NextDelay(slowStart, slowStart + 100), TFramePacer::kMinDelayMs);
  now = slowStart + 101;
  const uint32_t delay = pacer.NextDelay(now, now + 2);
  EXPECT_GE(delay, 14u);
  EXPECT_LE(delay, 15u);
}

TEST(FramePacerTest, ClockWrapIsNoLongPause) {
  TFramePacer pacer;
  pacer.SetDisplay(60, false);
  EXPECT_NEAR(AveragePeriod(pacer, 120, 3, 0xFFFFFF00u), 1000.0 / 60, 0.1);
}

TEST(FramePacerTest, APresentThatClaimsToWaitButDoesNotIsPacedOnceMeasured) {
  TFramePacer pacer;
  pacer.SetDisplay(60, true);
  // Ticks of 2 ms: far faster than the display.
  AveragePeriod(pacer, TFramePacer::kMeasuredTicks + 1, 2);
  EXPECT_TRUE(pacer.IsPacing());
  EXPECT_NEAR(AveragePeriod(pacer, 300, 2, 5000), 1000.0 / 60, 0.1);
  // A new display judges afresh.
  pacer.SetDisplay(75, true);
  EXPECT_FALSE(pacer.IsPacing());
}

TEST(FramePacerTest, ATickThatPresentedNothingIsPacedWherePresentingWaits) {
  TFramePacer pacer;
  pacer.SetDisplay(60, true);
  // Nothing waited for the display: the next tick keeps its period, not 1 ms.
  uint32_t now = 1000;
  for (int i = 0; i < 120; ++i) {
    const uint32_t tickStart = now;
    now += 1;
    now += pacer.NextDelay(tickStart, now, false);
  }
  EXPECT_NEAR(static_cast<double>(now - 1000) / 120, 1000.0 / 60, 0.1);
  // Those ticks say nothing of the display: a present that waits is still trusted.
  EXPECT_FALSE(pacer.IsPacing());
  EXPECT_EQ(pacer.NextDelay(now, now + 16, true), TFramePacer::kMinDelayMs);
}

}  // namespace
