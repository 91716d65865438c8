#include "windows/swipe_position_gesture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "windows/window.h"

namespace FW51 {
namespace {

// Position units per pixel: 1 / (content - viewport) when the content is larger, else 0.
float AxisScale(int content, int viewport) {
  const int64_t range = static_cast<int64_t>(content) - viewport;
  return range > 0 ? 1.0f / static_cast<float>(range) : 0.0f;
}

TVec2 Scale(const TWindow* window, const TWindow* container) {
  if (!window || !container) return TVec2();
  return TVec2(AxisScale(window->GetWidth(), container->GetWidth()),
               AxisScale(window->GetHeight(), container->GetHeight()));
}

TWindow* ContainerOf(TWindow* window, TWindow* container) {
  if (container) return container;
  return window ? window->GetParent() : nullptr;
}

// The content's offset for a position on one axis; the current one when the axis cannot move.
// Rounded to the nearest pixel: truncating would turn float error (-59.99998) into a lost pixel
// on every move, and the content would creep away from the finger.
int Offset(float position, float scale, int current) {
  if (scale == 0.0f) return current;
  const double offset = std::round(static_cast<double>(-position / scale));
  if (!std::isfinite(offset)) return current;
  return static_cast<int>(std::clamp(offset, double{INT32_MIN}, double{INT32_MAX}));
}

}  // namespace

TSwipePositionGesture::TSwipePositionGesture(TWindow* window, TWindow* container, float decay,
                                             const TVec2& maxStep)
    : TSwipeGesture(Scale(window, ContainerOf(window, container)), decay, maxStep),
      window(window),
      container(ContainerOf(window, container)) {}

const void* TSwipePositionGesture::ClassId() {
  return reinterpret_cast<const void*>(&TSwipePositionGesture::ClassId);
}

const char* TSwipePositionGesture::ClassName() const { return "TSwipePositionGesture"; }

bool TSwipePositionGesture::IsKindOf(const void* classId) const {
  return classId == ClassId() || TSwipeGesture::IsKindOf(classId);
}

bool TSwipePositionGesture::IsA(const void* classId) const { return IsKindOf(classId); }

void TSwipePositionGesture::SetPosition(const TVec2& position) {
  if (!window) return;
  const TRect rect = window->GetRect();
  window->SetPosition(Offset(position.x, scale.x, rect.left),
                      Offset(position.y, scale.y, rect.top));
}

TVec2 TSwipePositionGesture::GetPosition() {
  if (!window) return TVec2();
  const TRect rect = window->GetRect();
  return TVec2(scale.x * static_cast<float>(-rect.left), scale.y * static_cast<float>(-rect.top));
}

}  // namespace FW51
