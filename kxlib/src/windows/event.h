#pragma once
// The engine event record: made by the platform shell, handed by the game's event callback to
// the touch dispatcher (touches) or the window manager (everything else).
#include <cstdint>
#include <memory>

#include "core/kx_vector_list.h"
#include "core/str.h"

namespace FW51 {

struct TEvent {
  // Event types.
  static constexpr int kScriptResume = 0;
  static constexpr int kPointerDown = 1;
  static constexpr int kPointerButton = 2;
  static constexpr int kPointerUp = 3;
  static constexpr int kPointerMove = 4;
  static constexpr int kPointerGone = 5;
  static constexpr int kPointerQuery = 6;
  static constexpr int kKeyDown = 7;
  static constexpr int kKeyUp = 8;
  static constexpr int kChar = 9;
  static constexpr int kActivation = 12;
  static constexpr int kTouches = 14;
  static constexpr int kMemoryWarning = 15;
  static constexpr int kUrlFailed = 16;
  static constexpr int kUrlOpened = 17;
  static constexpr int kNotificationLaunch = 18;
  static constexpr int kInitDone = 20;
  static constexpr int kHandleOpenUrl = 21;
  static constexpr int kOpenUrl = 22;

  // One touch of a touch event.
  struct TTouchInfo {
    // Phases.
    static constexpr int kBegan = 0;
    static constexpr int kMoved = 1;
    static constexpr int kEnded = 2;
    static constexpr int kCancelled = 3;

    int id = 0;         // the same for every event of one finger's touch
    unsigned time = 0;  // milliseconds on the platform clock
    int phase = kBegan;
    int x = 0;  // screen coordinates
    int y = 0;
    // The point on the render surface, which the shell has before it takes off half the margin
    // between the render size and the screen mode's size: the point of device-relative
    // windows. An event made without one (kNoDevicePoint) has no margin: the screen point.
    static constexpr int kNoDevicePoint = INT32_MIN;
    int deviceX = kNoDevicePoint;
    int deviceY = kNoDevicePoint;
  };

  // Codes of kPointerButton: a notch of the mouse's wheel, one event each.
  static constexpr int kWheelUp = 4;
  static constexpr int kWheelDown = 5;

  int type = kScriptResume;
  // Key code (7, 8), code point (9), the button (2), activity (12: 1 active, 0 inactive), 1 for
  // 20.
  int code = 0;
  // Pointer position in screen coordinates (1-4, 6).
  int x = 0;
  int y = 0;
  // Key modifiers (7).
  static constexpr int kModifierShift = 1;
  static constexpr int kModifierControl = 2;
  static constexpr int kModifierAlt = 4;
  int modifiers = 0;
  // The touches of a touch event; empty otherwise.
  std::shared_ptr<TKxVectorList<TTouchInfo>> touches;
  // The URL of 21 and 22; the notification's text of 18 (empty for a launch without one).
  str text;

  // True for the types that carry a pointer position.
  static constexpr bool IsPointerType(int type) {
    return type == kPointerDown || type == kPointerButton || type == kPointerUp ||
           type == kPointerMove || type == kPointerQuery;
  }
};

}  // namespace FW51
