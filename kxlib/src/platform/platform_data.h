#pragma once
// The platform data of the operating-system side. The log sink, the engine clock, the sleep,
// the local time and the language keep only process-wide state, so they work before any
// platform data object exists.
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/str.h"

namespace FW51 {

class TPlatformData {
 public:
  // The engine's log sink: writes the text and a newline to the standard error stream as one
  // whole line and flushes it; safe from any thread. A null text writes only the newline.
  static void DebugOut(const str& text);

  // While it lives, every line the sink writes goes to the function instead of the standard
  // error stream (without its newline), one call per line under the sink's lock, so the
  // function must not log itself. Tests use it to read exact trace texts. Hooks nest: the
  // previous one comes back when this one ends.
  class TDebugOutHook {
   public:
    explicit TDebugOutHook(std::function<void(std::string_view line)> hook);
    ~TDebugOutHook();
    TDebugOutHook(const TDebugOutHook&) = delete;
    TDebugOutHook& operator=(const TDebugOutHook&) = delete;

   private:
    std::function<void(std::string_view)> mPrevious;
  };

  // Engine milliseconds: 0 at the first reading in the process, from a monotonic clock, never
  // going backwards whichever thread reads it; wraps after about 49 days.
  static uint32_t GetMilliseconds();
  // Suspends the calling thread; nothing for 0 or less.
  static void Sleep(int milliseconds);
  // The current local time through strftime; "" when the result would pass 63 bytes.
  static str FormatTime(const str& format);
  // The user's language code from LC_ALL, else LANG ("fr_FR.UTF-8" gives "fr"); "en" when
  // neither names one.
  static str GetLanguage();
};

}  // namespace FW51
