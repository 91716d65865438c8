#pragma once
// The calendar clock: the current time in seconds since 1970 and texts of the local time. Every
// reader of the calendar time goes through it, so a test that holds a TWallClock::THook sets
// the time everywhere at once.
#include <ctime>
#include <optional>

#include "core/str.h"

namespace FW51 {

class TWallClock {
 public:
  // Seconds since 1970 (UTC), with the fraction of the current second.
  static double GetEpochSeconds();
  // Whole seconds since 1970.
  static std::time_t GetTime();
  // The local time through strftime; "" when the result would pass 63 bytes.
  static str FormatLocalTime(const str& format);
  // The local time as the C library's asctime writes it: 24 characters and a line break.
  static str GetTimeStamp();
  // The local time as "%Y%m%d%H%M" compared with each text over the text's length: false when
  // from is greater, else whether to is greater or equal. A date given to the day therefore
  // covers the whole of that day at either end.
  static bool IsLocalTimeBetween(const str& from, const str& to);

  // While it lives the clock reads this time (seconds since 1970) instead of the system's.
  // Tests only; main thread; hooks nest.
  class THook {
   public:
    explicit THook(std::time_t now);
    ~THook();
    THook(const THook&) = delete;
    THook& operator=(const THook&) = delete;
    void Set(std::time_t now);

   private:
    std::optional<std::time_t> previous;
  };
};

}  // namespace FW51
