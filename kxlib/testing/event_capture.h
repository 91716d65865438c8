#pragma once
// Tests: hears the engine events raised through TPlatformData::SendEvent while it lives, by
// standing in as the game's event callback.
#include <functional>
#include <utility>

#include "platform/platform_main.h"
#include "windows/event.h"

namespace FW51 {

class TScopedEventCapture {
 public:
  explicit TScopedEventCapture(std::function<void(const TEvent& event)> onEvent) {
    Current() = std::move(onEvent);
    TPlatformCallbacks callbacks;
    callbacks.event = [](const TEvent* event) {
      if (Current()) Current()(*event);
      return 0;
    };
    SetUpPlatformMain(0, nullptr, callbacks);
  }
  ~TScopedEventCapture() {
    ResetPlatformMain();
    Current() = nullptr;
  }
  TScopedEventCapture(const TScopedEventCapture&) = delete;
  TScopedEventCapture& operator=(const TScopedEventCapture&) = delete;

 private:
  static std::function<void(const TEvent&)>& Current() {
    static std::function<void(const TEvent&)> onEvent;
    return onEvent;
  }
};

}  // namespace FW51
