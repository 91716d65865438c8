/*
 * Elapsed time is never stored here: it is the clock's time minus startTime, or pauseTime minus
 * startTime during a pause. Pausing, seeking and stopping therefore work by moving those two
 * anchors. The subtraction is unsigned, so it wraps when the clock reads less than startTime,
 * until Update re-anchors.
 */
#include "sprites/animation_instance.h"

#include <algorithm>
#include <cmath>

#include "script/clock.h"
#include "sprites/animation.h"

namespace FW51 {
namespace {

std::shared_ptr<TClock> StartedClock() {
  std::shared_ptr<TClock> clock = TClock::Create();
  clock->Start();
  return clock;
}

}  // namespace

uint32_t SecondsToMilliseconds(double seconds) {
  const double milliseconds = seconds * 1000.0;
  // The negated test also catches NaN, whose conversion to an integer would be undefined.
  if (!(milliseconds > 0.0)) return 0;
  return static_cast<uint32_t>(std::min(milliseconds, 4294967295.0));
}

TAnimationInstance::TAnimationInstance(std::shared_ptr<TAnimation> animation,
                                       std::shared_ptr<TClock> clock)
    : animation(std::move(animation)), clock(clock ? std::move(clock) : StartedClock()) {
  // Set in the body because startTime is declared before clock and would be initialised before it.
  startTime = ClockTime();
}

TAnimationInstance::~TAnimationInstance() {
  clock.reset();
  animation.reset();
}

uint32_t TAnimationInstance::ClockTime() const { return clock->GetTime(); }

uint32_t TAnimationInstance::Update() {
  const uint32_t now = ClockTime();
  // Compared as signed: seeking to 3 s at clock time 1000 wraps the start to -2000, which must
  // stay.
  if (static_cast<int32_t>(now) < static_cast<int32_t>(startTime)) startTime = now;
  return now;
}

float TAnimationInstance::GetPosition() {
  const uint32_t now = ClockTime();
  if (!animation || now < startTime) return 0.0f;
  const float seconds = static_cast<float>((now - startTime) / 1000.0);
  // The inner max keeps a negative length from putting clamp's upper bound below its lower one,
  // which is undefined.
  return std::clamp(seconds, 0.0f, std::max(0.0f, animation->GetLength()));
}

void TAnimationInstance::SetAnimation(const std::shared_ptr<TAnimation>& value) {
  animation = value;
}

void TAnimationInstance::SetClock(const std::shared_ptr<TClock>& value) {
  clock = value ? value : StartedClock();
}

void TAnimationInstance::SetPaused(bool pause) {
  if (pause == paused) return;
  if (pause) {
    pauseTime = ClockTime();
    paused = true;
    return;
  }
  // Shifts the start by the pause's length: start 0, paused at 300, resumed at 1300 gives start
  // 1000 and still 300 elapsed.
  startTime += ClockTime() - pauseTime;
  pauseTime = 0;
  paused = false;
}

uint32_t TAnimationInstance::GetElapsedMilliseconds() const {
  return (paused ? pauseTime : ClockTime()) - startTime;
}

float TAnimationInstance::GetElapsed() {
  return static_cast<float>(GetElapsedMilliseconds() / 1000.0);
}

void TAnimationInstance::Seek(float seconds) {
  const uint32_t now = ClockTime();
  startTime = seconds < 0.0f ? now : now - SecondsToMilliseconds(seconds);
  // A paused instance measures up to pauseTime, so that has to move along with the start.
  if (paused) pauseTime = now;
}

void TAnimationInstance::Stop() {
  // Must come before the pause fields are cleared, as the elapsed time depends on them.
  startTime = GetElapsedMilliseconds();
  pauseTime = 0;
  paused = false;
  animation.reset();
}

}  // namespace FW51
