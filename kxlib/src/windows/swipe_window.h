#pragma once
// A window that scrolls itself inside its parent with a swipe gesture (style key "decay": how
// fast a fling slows, 0 for none). The cross-promotion services register it as the window type
// "ScrollingWindow".
#include <memory>

#include "windows/window.h"

namespace FW51 {

class TSwipePositionGesture;

class TSwipeWindow : public TWindow {
 public:
  TSwipeWindow();
  ~TSwipeWindow() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // The base's work first, so the children and any fitting are in place; then the gesture over
  // this window with the parent as its viewport.
  void PostChildrenInit(const TWindowStyle& style) override;

  // The creation function for the window type; its address is the class id.
  static TWindow* Create();
  static const void* ClassId();

  // Null until PostChildrenInit has run.
  const std::shared_ptr<TSwipePositionGesture>& GetGesture() const { return gesture; }

 private:
  std::shared_ptr<TSwipePositionGesture> gesture;
};

}  // namespace FW51
