/*
 * Gives a window its own swipe gesture once its children are initialised, taking the decay from
 * the style and the parent as the viewport to scroll in.
 */
#include "windows/swipe_window.h"

#include <limits>

#include "script/window_style.h"
#include "windows/swipe_position_gesture.h"

namespace FW51 {
namespace {

constexpr const char kKeyDecay[] = "decay";

}  // namespace

TSwipeWindow::TSwipeWindow() = default;

TSwipeWindow::~TSwipeWindow() = default;

TWindow* TSwipeWindow::Create() { return new TSwipeWindow(); }

const void* TSwipeWindow::ClassId() { return reinterpret_cast<const void*>(&TSwipeWindow::Create); }

const char* TSwipeWindow::ClassName() const { return "TSwipeWindow"; }

bool TSwipeWindow::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TSwipeWindow::IsA(const void* classId) const { return IsKindOf(classId); }

void TSwipeWindow::PostChildrenInit(const TWindowStyle& style) {
  TWindow::PostChildrenInit(style);
  const auto decay = static_cast<float>(style.GetNumber(kKeyDecay, 0));
  constexpr float kNoLimit = std::numeric_limits<float>::max();
  // The gesture computes its scale from both sizes right here, so this window and its parent must
  // already have their final sizes; resizing either later does not change the scroll range.
  gesture =
      std::make_shared<TSwipePositionGesture>(this, GetParent(), decay, TVec2(kNoLimit, kNoLimit));
}

}  // namespace FW51
