/*
 * Draws a spinner of eight white dots in a ring, one leading and the rest fading behind it. The
 * constructor centres its square on the screen, and startAnimating may move it. The animation has
 * no state of its own: the leading dot follows from the platform clock. Draw notes which dot led,
 * and HasMoved compares that with the clock to tell whether a redraw would look different.
 */
#include "platform/activity_indicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "core/color.h"
#include "platform/iphone_display.h"
#include "render/renderer.h"
#include "script/clock.h"

namespace FW51 {
namespace {

constexpr float kHalfSizeInPoints = 18.0f;
constexpr int kDots = 8;
constexpr uint32_t kStepMs = 100;

// The brightest dot: one on every kStepMs of the platform clock.
int LeadDot() { return static_cast<int>(TClock::GetPlatformTime() / kStepMs % kDots); }

// Half the side: trunc(content scale x 18).
int HalfSide() { return static_cast<int>(TIPhoneDisplay::GetContentScale() * kHalfSizeInPoints); }

}  // namespace

ActivityIndicator::ActivityIndicator() {
  const int half = HalfSide();
  // For example, with this kind, a content scale of 2 and a 640 x 960 screen, half is 36: left is
  // (320 - 36) / 2 = 142, top is (480 - 36) / 2 = 222 and the side is 36.
  const float f = TIPhoneDisplay::GetDisplayKind() == TIPhoneDisplay::kKindDualHigh ? 0.5f : 1.0f;
  int renderWidth = 0;
  int renderHeight = 0;
  if (const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance()) {
    std::tie(renderWidth, renderHeight) = display->GetScreenSize();
  }
  const auto scaled = [f](int value) { return static_cast<int>(f * static_cast<float>(value)); };
  const int left = scaled(renderWidth / 2 - half);
  const int top = scaled(renderHeight / 2 - half);
  const int side = scaled(2 * half);
  mBounds = TRect(left, top, left + side, top + side);
}

void ActivityIndicator::startAnimating(int style, int x, int y) {
  (void)style;
  // Only -1 for both keeps the current bounds, which may come from an earlier call; otherwise x
  // and y are the new centre.
  if (x != -1 || y != -1) {
    const int half = HalfSide();
    mBounds = TRect(x - half, y - half, x + half, y + half);
  }
  mAnimating = true;
}

void ActivityIndicator::stopAnimating() { mAnimating = false; }

void ActivityIndicator::Draw() const {
  TRenderer* renderer = TRenderer::FindInstance();
  if (!mAnimating || !renderer) return;
  const int side = mBounds.right - mBounds.left;
  if (side <= 0) return;
  const float centreX = static_cast<float>(mBounds.left) + static_cast<float>(side) / 2.0f;
  const float centreY = static_cast<float>(mBounds.top) + static_cast<float>(side) / 2.0f;
  // A side of 36 gives dots of 6 and a radius of 15, so the ring's outer edge just touches the
  // bounds.
  const int dot = std::max(2, side / 6);
  const float radius = static_cast<float>(side - dot) / 2.0f;
  const int lead = LeadDot();
  mDrawnLead = lead;
  for (int i = 0; i < kDots; ++i) {
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kDots;
    const int x = static_cast<int>(std::lround(centreX + radius * std::sin(angle))) - dot / 2;
    const int y = static_cast<int>(std::lround(centreY - radius * std::cos(angle))) - dot / 2;
    // The leading dot is opaque; the ones behind it fade.
    const int behind = (lead - i + kDots) % kDots;
    const float alpha = 1.0f - static_cast<float>(behind) / kDots;
    renderer->FillRect(TRect(x, y, x + dot, y + dot), TColor(1.0f, 1.0f, 1.0f, alpha), nullptr);
  }
}

bool ActivityIndicator::HasMoved() const { return mAnimating && LeadDot() != mDrawnLead; }

}  // namespace FW51
