/*
 * Drives a launched application delegate by pushing SDL events and pumping after each, so that an
 * event is handled before the call returns. Points go from logical to window coordinates on the
 * way in, and the captured engine events go on to the touch dispatcher or the window manager. The
 * GL context is taken after launch and given back before the delegate and then the display go.
 */
#include "testing/shell_input.h"

#include "platform/app_delegate.h"
#include "platform/gl_view.h"
#include "platform/gl_view_controller.h"
#include "platform/iphone_display.h"
#include "testing/gl_context.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_manager.h"

namespace kxtest {

TShellInput::TShellInput()
    : capture([](const FW51::TEvent& event) {
        if (event.type == FW51::TEvent::kTouches) {
          if (event.touches) FW51::TTouchDispatcher::GetInstance()->Dispatch(*event.touches);
          return;
        }
        if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance())
          manager->HandleEvent(event);
      }) {
  TGLView::PinDriver();
  // A fresh clock, so that nothing an earlier instance left in it carries over.
  TGLViewController::GetTouchClock() = FW51::TTouchClock();
  delegate = std::make_unique<TAppDelegate>();
  delegate->didFinishLaunching({});
  // Without a view there is no context to take; the caller learns of it through IsValid.
  if (!IsValid()) return;
  TIPhoneDisplay::AcquireGLContext();
  // What the system said of the new window (shown, focused) is handled first.
  Pump();
}

TShellInput::~TShellInput() {
  if (IsValid()) TIPhoneDisplay::ReleaseGLContext();
  delegate.reset();
  TIPhoneDisplay::Destroy();
}

bool TShellInput::IsValid() const {
  return delegate && delegate->mView && !delegate->IsTerminated();
}

// With a mode 800 wide shown 1600 wide from left 100, x = 10 becomes 100 + 10 * 1600 / 800 = 120.
// The point comes back unchanged when there is no mode or view, or a size is not positive, which
// also keeps the divisors above zero.
FW51::TPoint TShellInput::WindowPoint(const FW51::TPoint& point) {
  const TGLView* view = TGLView::getInstance();
  const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  const FW51::TPlatform::TDisplayMode* mode = display ? display->GetScreenMode() : nullptr;
  const FW51::TRect frame = view ? view->GetFrameRect() : FW51::TRect();
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  if (!mode || mode->renderWidth <= 0 || mode->renderHeight <= 0 || width <= 0 || height <= 0)
    return point;
  return FW51::TPoint(frame.left + point.x * width / mode->renderWidth,
                      frame.top + point.y * height / mode->renderHeight);
}

void TShellInput::Pump() { delegate->PumpEvents(); }

void TShellInput::Press(const FW51::TPoint& point) {
  const FW51::TPoint at = WindowPoint(point);
  PushMouseButton(true, at.x, at.y);
  Pump();
}

void TShellInput::Move(const FW51::TPoint& point) {
  const FW51::TPoint at = WindowPoint(point);
  PushMouseMotion(at.x, at.y, true);
  Pump();
}

void TShellInput::Release(const FW51::TPoint& point) {
  const FW51::TPoint at = WindowPoint(point);
  PushMouseButton(false, at.x, at.y);
  Pump();
}

void TShellInput::Finger(int phase, const FW51::TPoint& point) {
  const FW51::TPoint at = WindowPoint(point);
  PushFinger(phase, at.x, at.y);
  Pump();
}

void TShellInput::Wheel(const FW51::TPoint& point, int notches) {
  const FW51::TPoint at = WindowPoint(point);
  PushMouseWheel(at.x, at.y, notches);
  Pump();
}

void TShellInput::LoseFocus() {
  PushWindowFocus(false);
  Pump();
}

void TShellInput::Leave() {
  PushWindowLeave();
  Pump();
}

}  // namespace kxtest
