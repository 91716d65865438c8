/*
 * Decides for one window whether a touch is a tap or a swipe, and passes it on as mouse calls or
 * to a swipe gesture. OnTouchBegan checks that the window may take the touch, readies the gesture
 * and sends a mouse down. OnTouchChanged then asks IsSwipe at each move and routes the move and
 * the later release accordingly. The steps share the swiping flag, the smoothed velocity and the
 * time of the last move, so they rely on the touch having begun here.
 */
#include "services/tap_swipe_gesture.h"

#include <cmath>
#include <utility>

#include "platform/coordinate_scaling.h"
#include "windows/modal_window.h"
#include "windows/swipe_gesture.h"
#include "windows/window.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

using TInfo = TEvent::TTouchInfo;

// These values are unscaled and are used only through Thresholds. The first two are distances from
// where the touch started, the third a speed per second.
constexpr int kTapRadius = 10;
constexpr int kSwipeLimit = 860;
constexpr int kMinimumSpeed = 20;
// The smoothing keeps 0.85 of the old speed per 16.66 ms.
constexpr double kKeptPerFrame = 0.85;
constexpr double kFrameMs = 16.66;

struct TThresholds {
  int tapRadius;
  int swipeLimit;
  int minimumSpeed;
};

// The scaling is done once, at the first call, so the coordinate scale has to be set by then; a
// later change has no effect here.
const TThresholds& Thresholds() {
  static const TThresholds thresholds{ScaleCoordinate(kTapRadius), ScaleCoordinate(kSwipeLimit),
                                      ScaleCoordinate(kMinimumSpeed)};
  return thresholds;
}

}  // namespace

TTapSwipeGesture::TTapSwipeGesture(TWindow* targetWindow,
                                   std::shared_ptr<TSwipeGesture> swipeGesture,
                                   bool restrictToParent, bool localPoints)
    : swipeGesture(std::move(swipeGesture)),
      targetWindow(targetWindow),
      restrictToParent(restrictToParent),
      localPoints(localPoints) {
  // The gesture leaves the dispatcher so that it gets its touches through this handler and not a
  // second time directly.
  if (this->swipeGesture) TTouchDispatcher::GetInstance()->RemoveHandler(this->swipeGesture.get());
}

TTapSwipeGesture::~TTapSwipeGesture() = default;

const void* TTapSwipeGesture::ClassId() {
  // The function's own address serves as the id, which sets this class apart without a list of
  // ids.
  return reinterpret_cast<const void*>(&TTapSwipeGesture::ClassId);
}

const char* TTapSwipeGesture::ClassName() const { return "TTapSwipeGesture"; }

bool TTapSwipeGesture::IsKindOf(const void* classId) const {
  return classId == ClassId() || TTouchHandler::IsKindOf(classId);
}

bool TTapSwipeGesture::IsA(const void* classId) const { return classId == ClassId(); }

int TTapSwipeGesture::GetTapRadius() { return Thresholds().tapRadius; }
int TTapSwipeGesture::GetSwipeLimit() { return Thresholds().swipeLimit; }
int TTapSwipeGesture::GetMinimumSpeed() { return Thresholds().minimumSpeed; }

TPoint TTapSwipeGesture::PointOf(const TTrackedTouch& touch) const {
  // Device-relative windows take the point on the render surface, as buttons do.
  TPoint point = targetWindow && targetWindow->HasFlags(TWindow::kFlagDeviceRelative)
                     ? GetTouchDevicePoint(touch)
                     : TPoint(touch.x, touch.y);
  if (localPoints && targetWindow) targetWindow->GlobalToLocal(point);
  return point;
}

template <class TCall>
bool TTapSwipeGesture::Pass(TCall call) {
  // The earlier value is put back rather than false, so a nested call does not end the mark of the
  // outer one.
  const bool was = std::exchange(passing, true);
  const bool result = call();
  passing = was;
  return result;
}

bool TTapSwipeGesture::OnTouchBegan(TTrackedTouch* touch) {
  // Cleared before any check, so that even a refused touch leaves no swipe behind from the touch
  // before.
  swiping = false;
  if (!touch || !targetWindow || touch->phase != TInfo::kBegan) return false;
  TWindowManager* windows = TWindowManager::GetInstance();
  // A disabled window, or one that does not belong to the modal window on top, refuses the touch
  // before anything is sent.
  if (!targetWindow->HasFlags(TWindow::kFlagEnabled) || !windows ||
      targetWindow->GetModalParent() != windows->GetTopModal()) {
    return false;
  }
  const TPoint point = PointOf(*touch);
  if (restrictToParent) {
    TWindow* parent = targetWindow->GetParent();
    if (!parent) return false;
    TPoint local = point;
    // The parent converts from global coordinates, so a point already made local to the window has
    // to go back first.
    if (localPoints) targetWindow->LocalToGlobal(local);
    parent->GlobalToLocal(local);
    const TRect area = parent->GetLocalRect();
    // The right and bottom edges lie outside: with a right edge of 100, x = 99 is accepted and x =
    // 100 refused.
    if (local.x < 0 || local.x >= area.right || local.y < 0 || local.y >= area.bottom) {
      return false;
    }
  }
  lastMoveTime = static_cast<uint32_t>(touch->time);
  if (swipeGesture) {
    // Every touch starts the swipe gesture afresh, also after one the window refused.
    swipeGesture->ClearActive();
    swipeGesture->OnTouchBegan(touch);
  }
  const bool taken = Pass([&] { return targetWindow->OnMouseDown(point); });
  // The gesture was started before the window had its say, so a refusal has to undo that.
  if (!taken && swipeGesture) swipeGesture->ClearActive();
  return taken;
}

bool TTapSwipeGesture::OnTouchChanged(TTrackedTouch* touch) {
  if (!touch || !targetWindow) return false;
  const TPoint point = PointOf(*touch);
  switch (touch->phase) {
    case TInfo::kBegan:
      return Pass([&] { return targetWindow->OnMouseDown(point); });
    case TInfo::kMoved:
      if (IsSwipe(*touch)) {
        swiping = true;
        // Without an active gesture the move is reported as not handled, and the window does not
        // see it either.
        if (!swipeGesture || !swipeGesture->IsActive()) return false;
        Pass([&] { return targetWindow->OnMouseLeave(); });
        return swipeGesture->OnTouchChanged(touch);
      }
      return Pass([&] { return targetWindow->OnMouseMove(point); });
    case TInfo::kEnded: {
      // The flag decides here, not the current speed: a finger that swiped and then slowed down
      // still ends a swipe and does not click the window.
      if (swiping && swipeGesture) return swipeGesture->OnTouchChanged(touch);
      const bool result = Pass([&] { return targetWindow->OnMouseUp(point); });
      // After a tap the gesture is still active from the start of the touch and has to be stopped.
      if (swipeGesture) swipeGesture->ClearActive();
      return result;
    }
    case TInfo::kCancelled:
      // No release follows: the pressed look goes now, and a swipe stops where it is.
      Pass([&] { return targetWindow->OnMouseLeave(); });
      if (swipeGesture && swipeGesture->IsActive()) swipeGesture->OnTouchChanged(touch);
      if (swipeGesture) swipeGesture->ClearActive();
      return false;
    default:
      return false;
  }
}

// Also updates the smoothed velocity and the last move time, so it should run once for each move.
// Distances and speeds are compared as squares, which needs no root: a move of 30 by 40 gives
// 2500, against 100 for an unscaled tap radius of 10.
bool TTapSwipeGesture::IsSwipe(const TTrackedTouch& touch) {
  const TThresholds& limits = Thresholds();
  const float dx = static_cast<float>(touch.startX) - static_cast<float>(touch.x);
  const float dy = static_cast<float>(touch.startY) - static_cast<float>(touch.y);
  const float distance = dx * dx + dy * dy;
  if (distance < static_cast<float>(limits.tapRadius * limits.tapRadius)) return false;
  if (distance > static_cast<float>(limits.swipeLimit * limits.swipeLimit)) return false;

  const uint32_t now = static_cast<uint32_t>(touch.time);
  // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 5 is 11 ms.
  const float dt = static_cast<float>(now - lastMoveTime);
  lastMoveTime = now;
  // Two moves at the same time give no speed: the smoothed speed stays.
  if (dt > 0.0f) {
    const TVec2 step(static_cast<float>(touch.previousX) - static_cast<float>(touch.x),
                     static_cast<float>(touch.previousY) - static_cast<float>(touch.y));
    const TVec2 speed(step.x / dt * 1000.0f, step.y / dt * 1000.0f);
    // The share kept depends on the time passed, so the smoothing does not hinge on how often
    // moves arrive: 16.66 ms keep 0.85 and 33.32 ms keep 0.7225. From rest, a step speed of 500
    // over 16.66 ms gives 75, which passes an unscaled minimum of 20.
    const auto kept =
        static_cast<float>(std::pow(kKeptPerFrame, static_cast<double>(dt) / kFrameMs));
    velocity = TVec2(velocity.x * kept + speed.x * (1.0f - kept),
                     velocity.y * kept + speed.y * (1.0f - kept));
  }
  const float speedSquared = velocity.x * velocity.x + velocity.y * velocity.y;
  return speedSquared >= static_cast<float>(limits.minimumSpeed * limits.minimumSpeed);
}

}  // namespace FW51
