// The kept local notifications, "notifications.xml" in the user's data folder, written by an
// earlier run and read at the next start: the input is served as that file. Beyond "no
// crash": taking the due notifications loses none, and whatever is left reads back as the
// notifications that were not due, in their order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/system.h"
#include "platform/local_notifications.h"

using namespace FW51;

namespace {

// Plain storage, so that it outlives every destructor run before the exit handler.
char gRoot[4096];

void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(gRoot, ec);
}

// A scratch user folder, found through KX_USER_DIR.
const char* Setup() {
  if (gRoot[0]) return gRoot;
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  const std::string pattern = (base / "kxnotificationsfuzz-XXXXXX").string();
  if (pattern.size() >= sizeof gRoot) std::abort();
  pattern.copy(gRoot, pattern.size());
  if (!mkdtemp(gRoot)) std::abort();
  std::atexit(RemoveScratch);
  setenv("KX_USER_DIR", gRoot, 1);
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  return gRoot;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

bool SameNotification(const TLocalNotifications::TNotification& a,
                      const TLocalNotifications::TNotification& b) {
  return a.fireTime == b.fireTime && a.body == b.body && a.userInfo == b.userInfo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string root = Setup();
  const std::string path = root + "/notifications.xml";
  WriteFile(path, data, size);

  const std::vector<TLocalNotifications::TNotification> kept =
      TLocalNotifications::GetScheduledNotifications();
  const int64_t now = std::time(nullptr);
  const std::vector<TLocalNotifications::TNotification> due =
      TLocalNotifications::TakeDueNotifications();
  const std::vector<TLocalNotifications::TNotification> left =
      TLocalNotifications::GetScheduledNotifications();
  if (due.size() + left.size() != kept.size()) __builtin_trap();
  if (!due.empty()) {
    // What was left is every notification that was not due, in the order it was kept (those at
    // the second the clock may have turned over are not judged).
    std::vector<TLocalNotifications::TNotification> later;
    for (const auto& notification : kept) {
      if (notification.fireTime > now + 1) later.push_back(notification);
    }
    size_t at = 0;
    for (const auto& notification : left) {
      if (notification.fireTime <= now + 1) continue;
      if (at >= later.size() || !SameNotification(notification, later[at])) __builtin_trap();
      ++at;
    }
    if (at != later.size()) __builtin_trap();
  }
  std::remove(path.c_str());
  return 0;
}
