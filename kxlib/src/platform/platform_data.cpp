#include "platform/platform_data.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace FW51 {
namespace {

// The sink's state lives on the heap and is never freed, so threads that still log while the
// process exits never meet a destroyed lock or hook.
struct TSink {
  std::mutex mutex;
  std::function<void(std::string_view)> hook;
};

TSink& Sink() {
  static TSink* sink = new TSink;
  return *sink;
}

// The clock: steady time of the first reading, and the largest value answered so far.
constexpr int64_t kNoBase = INT64_MIN;
std::atomic<int64_t> gClockBaseNs{kNoBase};
std::atomic<int64_t> gClockLastMs{0};

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr const char* kLanguageVariables[] = {"LC_ALL", "LANG"};
constexpr const char kDefaultLanguage[] = "en";
constexpr size_t kMaxLanguageBytes = 32;
constexpr size_t kMaxTimeBytes = 63;

// The language code of a locale value ("fr_FR.UTF-8" -> "fr"); none for unset, empty, "C",
// "POSIX" or anything that is not plain letters (the code ends up in file paths).
std::optional<std::string> LanguageOf(const char* value) {
  if (!value) return std::nullopt;
  std::string_view locale(value);
  std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
  if (code.empty() || code.size() > kMaxLanguageBytes) return std::nullopt;
  std::string lower;
  for (char c : code) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) return std::nullopt;
    lower.push_back(static_cast<char>(c | 0x20));
  }
  if (lower == "c" || lower == "posix") return std::nullopt;
  return lower;
}

}  // namespace

void TPlatformData::DebugOut(const str& text) {
  std::string line(text.c_str(), static_cast<size_t>(text.ByteLength()));
  line.push_back('\n');
  TSink& sink = Sink();
  std::lock_guard<std::mutex> lock(sink.mutex);
  if (sink.hook) {
    sink.hook(std::string_view(line.data(), line.size() - 1));
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

TPlatformData::TDebugOutHook::TDebugOutHook(std::function<void(std::string_view)> hook) {
  TSink& sink = Sink();
  std::lock_guard<std::mutex> lock(sink.mutex);
  mPrevious = std::exchange(sink.hook, std::move(hook));
}

TPlatformData::TDebugOutHook::~TDebugOutHook() {
  TSink& sink = Sink();
  std::lock_guard<std::mutex> lock(sink.mutex);
  sink.hook = std::move(mPrevious);
}

uint32_t TPlatformData::GetMilliseconds() {
  const int64_t now = SteadyNs();
  int64_t base = gClockBaseNs.load();
  // The first reading fixes the origin; a thread that loses the race gets the winner's.
  if (base == kNoBase && gClockBaseNs.compare_exchange_strong(base, now)) base = now;
  int64_t elapsed = std::max<int64_t>(0, (now - base) / 1000000);
  // Never answer less than another thread already got.
  int64_t last = gClockLastMs.load();
  while (elapsed > last && !gClockLastMs.compare_exchange_weak(last, elapsed)) {
  }
  elapsed = std::max(elapsed, last);
  return static_cast<uint32_t>(elapsed);
}

void TPlatformData::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

str TPlatformData::FormatTime(const str& format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return str();
  char buffer[kMaxTimeBytes + 1];
  const size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
  return str(buffer, static_cast<int>(length));
}

str TPlatformData::GetLanguage() {
  for (const char* variable : kLanguageVariables) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      // A set variable decides, as it does for the C library.
      std::optional<std::string> code = LanguageOf(value);
      return code ? str(code->c_str()) : str(kDefaultLanguage);
    }
  }
  return str(kDefaultLanguage);
}

}  // namespace FW51
