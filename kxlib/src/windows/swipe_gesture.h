#pragma once
// Swipe gestures: a touch handler that turns one finger's movement into a position from 0 to 1
// on each axis and, when the finger is lifted while moving, keeps the position moving with a
// velocity that decays over time (a fling). What the position means is up to a subclass.
// When a swipe comes to rest the gesture posts kSwipeEndEvent to the game's event bus.
#include <deque>
#include <memory>

#include "core/vec.h"
#include "windows/event.h"
#include "windows/touch_dispatcher.h"

namespace FW51 {

class TSwipeTask;

class TSwipeGesture : public TTouchHandler {
 public:
  // Posted (every other field zero) when a swipe comes to rest.
  static constexpr int kSwipeEndEvent = 1000027;
  // Touches older than this leave the history from which the release velocity is measured.
  static constexpr int kHistoryMs = 100;

  // Where gestures post their end event: the game installs its event bus at start-up. Without
  // one the event is dropped.
  using TEventPoster = void (*)(const TEvent& event);
  static void SetEventPoster(TEventPoster poster);

  // scale: position units per pixel on each axis (0: the axis never moves); decay: the fraction
  // of the fling velocity lost per millisecond, 0 for no fling (kept within 0 .. 1); maxStep:
  // upper bound of one tracking step in position units. Registers with the touch dispatcher.
  TSwipeGesture(const TVec2& scale, float decay, const TVec2& maxStep);
  // Stops a running fling.
  ~TSwipeGesture() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // Claims any touch while not already following a finger.
  bool OnTouchBegan(TTrackedTouch* touch) override;
  // Follows the owned touch; false once it ended, which releases it.
  bool OnTouchChanged(TTrackedTouch* touch) override;
  // Moves the content as a finger moved by these pixels would move it (the mouse's drag and
  // wheel), within its bounds; a fling stops.
  void ScrollBy(const TVec2& pixels);
  // The position, each component in 0 .. 1.
  virtual void SetPosition(const TVec2& position) = 0;
  virtual TVec2 GetPosition() = 0;

  static const void* ClassId();

  // Following a finger. A handler that feeds this gesture may clear it.
  bool IsActive() const { return active; }
  void ClearActive() { active = false; }
  bool IsFlinging() const;
  const TVec2& GetScale() const { return scale; }
  float GetDecay() const { return decay; }

 protected:
  // One update of the followed touch (previous: the update before it): moves the position with
  // the finger, keeps the history and, at the end of the touch, starts a fling or reports the
  // rest. Answers whether the gesture still follows the touch; the end event is its last act.
  bool Track(const TTrackedTouch& touch, const TTrackedTouch& previous);
  void StartFling(const TVec2& velocity);
  // The release velocity in pixels per millisecond, measured over the history.
  TVec2 ReleaseVelocity() const;
  static void PostEndEvent();

  TTrackedTouch lastTouch;
  bool active = false;
  std::shared_ptr<TSwipeTask> flingTask;
  TVec2 scale;
  TVec2 maxStep;
  float decay = 0.0f;
  std::deque<TTrackedTouch> history;

 private:
  friend class TSwipeTask;
  // Moves the position by the step, each component kept within 0 .. 1.
  void MoveBy(const TVec2& step);
};

}  // namespace FW51
