#pragma once
// The touch handler of the more-games list: one finger either taps (presses, moves and
// releases reach the window as pointer calls, in screen coordinates or, asked for, in the
// window's own as the window manager gives them) or swipes (a swipe
// gesture that the handler alone feeds scrolls the window). A move is a swipe while the finger
// is farther than the tap radius from its start, not farther than the swipe limit, and its
// smoothed speed reaches the minimum swipe speed. A cancelled touch (the window lost the focus)
// drops the window's pressed look and ends the swipe where it is.
#include <cstdint>
#include <memory>

#include "core/vec.h"
#include "windows/touch_dispatcher.h"

namespace FW51 {

class TSwipeGesture;
class TWindow;

class TTapSwipeGesture : public TTouchHandler {
 public:
  // Registers with the touch dispatcher and takes the swipe gesture off it. With
  // restrictToParent, touches outside the window's parent are refused. With localPoints, the
  // pointer calls take points in the window's own coordinates.
  TTapSwipeGesture(TWindow* targetWindow, std::shared_ptr<TSwipeGesture> swipeGesture,
                   bool restrictToParent, bool localPoints = false);
  ~TTapSwipeGesture() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  bool OnTouchBegan(TTrackedTouch* touch) override;
  bool OnTouchChanged(TTrackedTouch* touch) override;
  // Whether this move of the touch is a swipe; updates the smoothed speed.
  bool IsSwipe(const TTrackedTouch& touch);

  static const void* ClassId();

  // The thresholds in pixels (and pixels per second), scaled for the screen once per process.
  static int GetTapRadius();
  static int GetSwipeLimit();
  static int GetMinimumSpeed();

  const TVec2& GetVelocity() const { return velocity; }
  bool IsSwiping() const { return swiping; }
  // True while a finger's press, move, release or leave is being handed to the window: the
  // window tells a finger from the mouse by it.
  bool IsPassingTouch() const { return passing; }

 private:
  // The touch's point in the coordinates the target window's pointer calls take.
  TPoint PointOf(const TTrackedTouch& touch) const;
  // Runs the target window's pointer call with IsPassingTouch true.
  template <class TCall>
  bool Pass(TCall call);

  std::shared_ptr<TSwipeGesture> swipeGesture;
  TWindow* targetWindow;
  uint32_t lastMoveTime = 0;
  TVec2 velocity{0.0f, 0.0f};
  bool swiping = false;
  bool restrictToParent;
  bool localPoints;
  bool passing = false;
};

}  // namespace FW51
