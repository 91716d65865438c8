#include "script/anim_task.h"

#include <utility>

namespace FW51 {
namespace {

// A task more than this late is resynchronised instead of catching up.
constexpr int32_t kMaxLateness = 1000;

// a - b on the wrapping millisecond clock, without signed overflow.
int32_t TimeDiff(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t TimeAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

TAnimTask::TAnimTask(std::shared_ptr<TClock> clock) : clock(std::move(clock)) {
  dueTime = GetTime();
}

int TAnimTask::GetTime() const {
  return static_cast<int>(clock ? clock->GetTime() : TClock::GetPlatformTime());
}

int TAnimTask::Schedule(int newDelay, int mode) {
  delay = newDelay;
  relative = false;
  catchUp = false;
  const int now = GetTime();
  const int from = dueTime == kNotScheduled ? now : dueTime;
  switch (mode) {
    case kEveryPass:
      delay = 0;
      dueTime = from;
      break;
    case kAfterRun:
      relative = true;
      dueTime = TimeAdd(now, delay);
      break;
    case kPeriodic:
      dueTime = TimeAdd(from, delay);
      break;
    case kCatchUp:
      catchUp = true;
      dueTime = TimeAdd(from, delay);
      break;
    default:
      break;
  }
  return dueTime;
}

void TAnimTask::Unschedule() {
  dueTime = kNotScheduled;
  drawPass = false;
}

int TAnimTask::GetTimeSinceDue() const {
  if (dueTime == kNotScheduled) return -1;
  return TimeDiff(GetTime(), dueTime);
}

void TAnimTask::SetClock(std::shared_ptr<TClock> newClock) {
  if (dueTime == kNotScheduled) {
    clock = std::move(newClock);
    return;
  }
  const int remaining = TimeDiff(dueTime, GetTime());
  clock = std::move(newClock);
  dueTime = TimeAdd(GetTime(), remaining);
}

bool TAnimTask::IsDue(int pass) {
  if (pass == kDrawPass) return drawPass;
  if (dueTime == kNotScheduled) return false;
  return TimeDiff(GetTime(), dueTime) >= 0;
}

bool TAnimTask::DoTask() {
  const int now = GetTime();
  if (TimeDiff(now, dueTime) > kMaxLateness) dueTime = now;
  bool result;
  do {
    // Advanced before the run, so that Run may schedule the task anew.
    dueTime = TimeAdd(delay, relative ? now : dueTime);
    result = Run();
    // Catching up needs a positive delay, or the due time would never pass now. A task that
    // Run unscheduled reads as 0xffffffff and never catches up.
  } while (result && catchUp && delay > 0 &&
           static_cast<uint32_t>(dueTime) < static_cast<uint32_t>(now));
  return result;
}

}  // namespace FW51
