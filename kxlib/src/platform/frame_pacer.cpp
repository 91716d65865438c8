#include "platform/frame_pacer.h"

#include <cmath>

void TFramePacer::SetDisplay(int refreshRate, bool presentWaits) {
  const double period = 1000.0 / (refreshRate > 0 ? refreshRate : kDefaultRefreshRate);
  if (period == mPeriodMs && presentWaits == mPresentWaits) return;
  mPeriodMs = period;
  mPresentWaits = presentWaits;
  mPresentTooFast = false;
  mMeasured = -1;
  mHasDue = false;
}

void TFramePacer::Measure(uint32_t tickStartMs) {
  if (!mPresentWaits || mPresentTooFast) return;
  if (mMeasured < 0) {
    mMeasureStartMs = tickStartMs;
    mMeasured = 0;
    return;
  }
  if (++mMeasured < kMeasuredTicks) return;
  const double average = static_cast<double>(tickStartMs - mMeasureStartMs) / mMeasured;
  if (average < mPeriodMs / 2.0) mPresentTooFast = true;
  mMeasured = -1;
}

uint32_t TFramePacer::NextDelay(uint32_t tickStartMs, uint32_t nowMs, bool presented) {
  if (presented) {
    Measure(tickStartMs);
  } else {
    // Ticks spaced by the pacer say nothing of how long presenting waits.
    mMeasured = -1;
  }
  if (!IsPacing() && presented) {
    mHasDue = false;
    return kMinDelayMs;
  }
  // The last due time relative to this tick's start (differences survive the clock's wrap).
  double due = mHasDue ? mDueMs - static_cast<int32_t>(tickStartMs - mDueBaseMs) : 0.0;
  // A tick more than a period late (a slow frame, a pause) starts the count anew.
  if (!mHasDue || due < -mPeriodMs) due = 0.0;
  due += mPeriodMs;
  mDueBaseMs = tickStartMs;
  mDueMs = due;
  mHasDue = true;
  const double wait = due - static_cast<int32_t>(nowMs - tickStartMs);
  if (wait <= kMinDelayMs) return kMinDelayMs;
  return static_cast<uint32_t>(std::lround(wait));
}
