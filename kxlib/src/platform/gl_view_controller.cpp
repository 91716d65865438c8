/*
 * Turns touches and mouse positions given in GL view coordinates into engine events and hands them
 * to TPlatformData::SendEvent. A batch of touches runs through BuildTouchList, which moves the
 * timestamps onto the engine clock, drops those inside the ignore window and converts the
 * positions. Pointer events share ViewToScreen with the touches, so a mouse and a finger at one
 * point give the same screen position. The ignore time belongs to the controller, while the touch
 * clock is shared by the whole process.
 */
#include "platform/gl_view_controller.h"

#include <cmath>

#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "script/clock.h"

namespace FW51 {
namespace {

constexpr double kIgnoreWindowSeconds = 0.05;
constexpr double kClockJumpSeconds = 10.0;
constexpr double kNoIgnoreTime = -1.0;

// Half the difference, taken as an integer, truncated toward zero.
int HalfOffset(int32_t render, int32_t size) {
  // For example, 1024 against 960 gives 32, and a difference of 5 gives 2.
  return static_cast<int>(static_cast<float>(render - size) * 0.5f);
}

// The scale of the display kind: dual resolution (high) doubles positions.
float ViewScale() {
  return TIPhoneDisplay::GetDisplayKind() == TIPhoneDisplay::kKindDualHigh ? 2.0f : 1.0f;
}

}  // namespace

TPoint ViewToScreen(float x, float y, float scale, const TPlatform::TDisplayMode& mode) {
  // A mode that was never set has no margin to take off, so the point is only scaled.
  const bool hasMode = mode.width != -1 && mode.renderWidth != TPlatform::TDisplayMode::kUnset;
  const int ox = hasMode ? HalfOffset(mode.renderWidth, mode.width) : 0;
  const int oy = hasMode ? HalfOffset(mode.renderHeight, mode.height) : 0;
  // The margin goes before the cast: 2.5 with a margin of 32 is -29.5 and becomes -29, where
  // truncating first would give -30.
  return TPoint(static_cast<int>(scale * x - static_cast<float>(ox)),
                static_cast<int>(scale * y - static_cast<float>(oy)));
}

std::shared_ptr<TTouchList> BuildTouchList(const std::vector<TSystemTouch>& touches,
                                           double ignoreTime, float scale,
                                           const TPlatform::TDisplayMode& mode, double now,
                                           TTouchClock& clock) {
  auto list = std::make_shared<TTouchList>();
  for (const TSystemTouch& touch : touches) {
    if (!clock.anchored) {
      // The first touch is taken to happen now: a stamp of 5 s at engine time 100 s gives an
      // offset of 95 s.
      clock.offset = now - touch.timestamp;
      clock.anchored = true;
    }
    // The distance is measured from the last accepted touch, so a pause of more than 10 s between
    // touches also re-anchors the clock.
    if (std::fabs(clock.lastAccepted - (touch.timestamp + clock.offset)) > kClockJumpSeconds) {
      clock.offset = now - touch.timestamp;
      // This changes the parameter only: the window stays lifted for the rest of this batch, and
      // the controller's own ignore time is kept.
      ignoreTime = kNoIgnoreTime;
    }
    const double stamp = touch.timestamp + clock.offset;
    // A dropped touch leaves lastAccepted alone, and a stamp exactly at the end of the window is
    // kept.
    if (ignoreTime != kNoIgnoreTime && stamp < ignoreTime + kIgnoreWindowSeconds) continue;
    clock.lastAccepted = stamp;
    TEvent::TTouchInfo info;
    info.id = touch.id;
    info.time = static_cast<unsigned>(stamp * 1000.0);
    info.phase = touch.phase;
    // The one conversion between the render surface and the screen mode.
    info.deviceX = static_cast<int>(scale * touch.x);
    info.deviceY = static_cast<int>(scale * touch.y);
    const TPoint screen = ViewToScreen(touch.x, touch.y, scale, mode);
    info.x = screen.x;
    info.y = screen.y;
    list->PushBack(info);
  }
  return list;
}

}  // namespace FW51

namespace {

TGLViewController* gController = nullptr;

}  // namespace

TGLViewController::TGLViewController() { gController = this; }

TGLViewController::~TGLViewController() {
  // A controller created later has already taken the pointer over, and it must stay registered
  // when an older one goes.
  if (gController == this) gController = nullptr;
}

TGLViewController* TGLViewController::getInstance() { return gController; }

FW51::TTouchClock& TGLViewController::GetTouchClock() {
  static FW51::TTouchClock clock;
  return clock;
}

void TGLViewController::ignoreTouchesPriorToNow() {
  mIgnoreTouchesPriorToTime = FW51::TClock::GetPlatformTime() / 1000.0;
}

void TGLViewController::HandleTouches(const std::vector<FW51::TSystemTouch>& touches) {
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  if (!platform) return;
  const float scale = FW51::ViewScale();
  const double now = FW51::TClock::GetPlatformTime() / 1000.0;
  std::shared_ptr<FW51::TTouchList> list = FW51::BuildTouchList(
      touches, mIgnoreTouchesPriorToTime, scale, platform->GetScreenMode(), now, GetTouchClock());
  if (list->IsEmpty()) return;
  FW51::TEvent event;
  event.type = FW51::TEvent::kTouches;
  event.touches = list;
  FW51::TPlatformData::SendEvent(event);
}

void TGLViewController::HandlePointer(int type, float x, float y, int code) {
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  if (!platform) return;
  const FW51::TPoint screen =
      FW51::ViewToScreen(x, y, FW51::ViewScale(), platform->GetScreenMode());
  FW51::TEvent event;
  event.type = type;
  event.code = code;
  event.x = screen.x;
  event.y = screen.y;
  FW51::TPlatformData::SendEvent(event);
}

void TGLViewController::SendPointerGone() {
  if (!FW51::TPlatform::GetInstance()) return;
  FW51::TEvent event;
  event.type = FW51::TEvent::kPointerGone;
  FW51::TPlatformData::SendEvent(event);
}

// The touch is built by hand instead of through BuildTouchList, so neither the ignore window nor
// the touch clock can affect it or be changed by it.
void TGLViewController::SendCancelTouch() {
  auto list = std::make_shared<FW51::TTouchList>();
  FW51::TEvent::TTouchInfo cancel;
  cancel.id = kCancelTouchId;
  cancel.phase = FW51::TEvent::TTouchInfo::kCancelled;
  list->PushBack(cancel);
  FW51::TEvent event;
  event.type = FW51::TEvent::kTouches;
  event.touches = list;
  FW51::TPlatformData::SendEvent(event);
}
