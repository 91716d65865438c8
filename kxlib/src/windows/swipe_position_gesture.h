#pragma once
// A swipe gesture that scrolls a window inside its container: position 0 puts the content's
// left (top) edge at the container's, position 1 its right (bottom) edge.
#include "windows/swipe_gesture.h"

namespace FW51 {

class TWindow;

class TSwipePositionGesture : public TSwipeGesture {
 public:
  // A null container is the window's parent. On an axis where the content is not larger than
  // the container the scale is 0 and the content never moves. The scale is fixed here.
  TSwipePositionGesture(TWindow* window, TWindow* container, float decay, const TVec2& maxStep);

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  void SetPosition(const TVec2& position) override;
  TVec2 GetPosition() override;

  static const void* ClassId();

  TWindow* GetWindow() const { return window; }
  TWindow* GetContainer() const { return container; }

 private:
  TWindow* window;
  TWindow* container;
};

}  // namespace FW51
