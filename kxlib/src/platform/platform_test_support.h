#pragma once
// Helpers of the shell's tests: engine callbacks that record the events they get.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform_main.h"
#include "windows/event.h"

namespace FW51::shell_testing {

// A copy of an engine event as the event callback saw it (the touch list copied out).
struct TSeenEvent {
  int type = 0;
  int code = 0;
  str text;
  std::vector<TEvent::TTouchInfo> touches;
  int modifiers = 0;
  int x = 0;
  int y = 0;
};

// While it lives, the callback table holds an event callback that records every event; the
// table and command line are emptied when it ends.
class TEventRecorder {
 public:
  TEventRecorder() {
    gEvents = &events;
    TPlatformCallbacks callbacks;
    callbacks.event = &Record;
    SetUpPlatformMain(0, nullptr, callbacks);
  }
  ~TEventRecorder() {
    ResetPlatformMain();
    gEvents = nullptr;
  }
  TEventRecorder(const TEventRecorder&) = delete;
  TEventRecorder& operator=(const TEventRecorder&) = delete;

  // The types seen, in order.
  std::vector<int> Types() const {
    std::vector<int> types;
    for (const TSeenEvent& e : events) types.push_back(e.type);
    return types;
  }

  std::vector<TSeenEvent> events;

  static TSeenEvent Copy(const TEvent& event) {
    TSeenEvent seen{event.type, event.code, event.text, {}, event.modifiers, event.x, event.y};
    if (event.touches) {
      TIteratorHolder<TEvent::TTouchInfo> it;
      event.touches->GetIterator(it);
      while (it->HasMore()) seen.touches.push_back(*it->Next());
    }
    return seen;
  }

 private:
  static int Record(const TEvent* event) {
    if (gEvents) gEvents->push_back(Copy(*event));
    return 0;
  }
  static inline std::vector<TSeenEvent>* gEvents = nullptr;
};

}  // namespace FW51::shell_testing
