#pragma once
// When the next frame tick is due. Where presenting waits for the display (vsync), a tick
// follows the last one at once and the present step sets the pace; where it does not (an
// offscreen driver, vsync refused, or a driver that accepts vsync and still returns at once),
// and after a tick that drew nothing, ticks are spaced by the display's refresh period, so a
// still screen does not tick as fast as the machine can.
#include <cstdint>

class TFramePacer {
 public:
  // The rate ticks keep when nothing else paces them.
  static constexpr int kDefaultRefreshRate = 60;
  // The shortest wait between two ticks, in ms.
  static constexpr uint32_t kMinDelayMs = 1;
  // Ticks measured before presenting that claims to wait is judged by its pace.
  static constexpr int kMeasuredTicks = 30;

  // The display's refresh rate in Hz (0 or less: unknown, 60) and whether its present step
  // waits for it.
  void SetDisplay(int refreshRate, bool presentWaits);

  // The wait in ms from now until the next tick, after a tick that started at tickStartMs;
  // both times on one millisecond clock. A tick that presented nothing had no display to wait
  // for, so the next one keeps the refresh period.
  uint32_t NextDelay(uint32_t tickStartMs, uint32_t nowMs, bool presented = true);

  // True when ticks are spaced by the refresh period.
  bool IsPacing() const { return !mPresentWaits || mPresentTooFast; }
  double GetPeriodMs() const { return mPeriodMs; }

 private:
  // Judges whether a present that claims to wait really does: ticks that come at less than
  // half the period, on average, show that it does not.
  void Measure(uint32_t tickStartMs);

  double mPeriodMs = 1000.0 / kDefaultRefreshRate;
  bool mPresentWaits = false;
  bool mPresentTooFast = false;
  // When the next paced tick is due, fractions kept, so that whole-millisecond waits keep the
  // rate on average.
  uint32_t mDueBaseMs = 0;
  double mDueMs = 0.0;  // after mDueBaseMs
  bool mHasDue = false;
  // Measuring.
  uint32_t mMeasureStartMs = 0;
  int mMeasured = -1;
};
