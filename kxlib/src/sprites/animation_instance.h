#pragma once
// One playing use of an animation, timed in milliseconds of a pausable clock. Times are the
// clock's unsigned milliseconds; elapsed time is measured from the start time and held while
// the instance is paused. Main thread only.
#include <cstdint>
#include <memory>

namespace FW51 {

class TAnimation;
class TClock;

class TAnimationInstance : public std::enable_shared_from_this<TAnimationInstance> {
 public:
  // Without a clock the instance makes its own and starts it. Elapsed time starts at 0 now.
  TAnimationInstance(std::shared_ptr<TAnimation> animation, std::shared_ptr<TClock> clock);
  TAnimationInstance(const TAnimationInstance&) = delete;
  TAnimationInstance& operator=(const TAnimationInstance&) = delete;
  virtual ~TAnimationInstance();

  // Re-anchors the start when the clock went back below it; the clock's time.
  virtual uint32_t Update();
  // Seconds since the start within 0 and the animation's length; 0 before the start and
  // without an animation.
  virtual float GetPosition();
  // Replaces the animation; times stay.
  virtual void SetAnimation(const std::shared_ptr<TAnimation>& animation);
  // Replaces the clock (null: a new started clock of the instance's own); times stay and are
  // read against the new clock.
  virtual void SetClock(const std::shared_ptr<TClock>& clock);
  virtual void SetPaused(bool paused);
  // Seconds since the start, up to the pause while paused; not limited by the length.
  virtual float GetElapsed();
  // Elapsed time becomes the seconds (a negative value counts as 0).
  virtual void Seek(float seconds);
  // Keeps the elapsed milliseconds in the start time, resumes and drops the animation.
  virtual void Stop();

  const std::shared_ptr<TAnimation>& GetAnimation() const { return animation; }
  const std::shared_ptr<TClock>& GetClock() const { return clock; }
  bool IsPaused() const { return paused; }
  uint32_t GetStartTime() const { return startTime; }
  uint32_t GetPauseTime() const { return pauseTime; }

 protected:
  uint32_t ClockTime() const;
  // GetElapsed in whole milliseconds, without a round trip through float seconds.
  uint32_t GetElapsedMilliseconds() const;

  std::shared_ptr<TAnimation> animation;
  uint32_t startTime = 0;
  // Its own flag: a pause that begins at clock time 0 is a pause too.
  bool paused = false;
  uint32_t pauseTime = 0;
  std::shared_ptr<TClock> clock;
};

// Seconds to whole milliseconds, truncated and clamped into 0 to 2^32 - 1 (NaN gives 0).
uint32_t SecondsToMilliseconds(double seconds);

}  // namespace FW51
