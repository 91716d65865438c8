/*
 * Reads the wall clock and formats or compares local time. Every reading first looks at one
 * process-wide hooked time, so while a THook lives the whole class answers from that fixed moment.
 */
#include "core/wall_clock.h"

#include <string>

namespace FW51 {
namespace {

constexpr size_t kMaxTimeBytes = 63;
constexpr const char kCompactPattern[] = "%Y%m%d%H%M";

std::optional<std::time_t> gHookedNow;

bool LocalNow(std::tm& local) {
  const std::time_t now = TWallClock::GetTime();
  return localtime_r(&now, &local) != nullptr;
}

}  // namespace

double TWallClock::GetEpochSeconds() {
  if (gHookedNow) return static_cast<double>(*gHookedNow);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::time_t TWallClock::GetTime() { return gHookedNow ? *gHookedNow : std::time(nullptr); }

str TWallClock::FormatLocalTime(const str& format) {
  std::tm local{};
  if (!LocalNow(local)) return str();
  char buffer[kMaxTimeBytes + 1];
  // strftime answers 0 when the text and its terminator do not fit, so a result over 63 bytes
  // comes back empty.
  const size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
  return str(buffer, static_cast<int>(length));
}

str TWallClock::GetTimeStamp() {
  std::tm local{};
  char buffer[32];
  if (!LocalNow(local) || !asctime_r(&local, buffer)) return str();
  return str(buffer);
}

bool TWallClock::IsLocalTimeBetween(const str& from, const str& to) {
  const std::string now = FormatLocalTime(kCompactPattern).c_str();
  const std::string first(from.c_str(), static_cast<size_t>(from.ByteLength()));
  const std::string last(to.c_str(), static_cast<size_t>(to.ByteLength()));
  // Digits run from year to minute, so text order is time order. Each bound is compared only to
  // its own length, both ends included: "202405" as the last bound covers all of May 2024, and an
  // empty bound sets no limit.
  if (first > now.substr(0, first.size())) return false;
  return last >= now.substr(0, last.size());
}

TWallClock::THook::THook(std::time_t now) : previous(gHookedNow) { gHookedNow = now; }

// Restores what the constructor saved, so hooks must end in reverse order.
TWallClock::THook::~THook() { gHookedNow = previous; }

void TWallClock::THook::Set(std::time_t now) { gHookedNow = now; }

}  // namespace FW51
