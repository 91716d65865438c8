// The small XML configuration files read at start-up: the input is served as the asset
// folder's "settings.xml" (read by TPlatform::StartUp, every element a setting, a cheat code
// deciphered with the key it may give), as "textureflags.xml" (read by the same start-up) and as
// an analytics events file. Beyond "no crash": the cheat mode setting is always "0" or "1".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/file.h"
#include "core/platform.h"
#include "core/system.h"
#include "platform/analytics_game_state_handler.h"
#include "platform/engine_platform.h"

using namespace FW51;

namespace {

constexpr const char kEventsFile[] = "fuzz/analytics_events.xml";

// Plain storage, so that it outlives every destructor run before the exit handler.
char gRoot[4096];

void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(gRoot, ec);
}

// A scratch resource folder: "assets/settings.xml" is found through the asset root
// (KX_ASSET_DIR), "::assets/textureflags.xml" relative to the current folder.
const char* Setup() {
  if (gRoot[0]) return gRoot;
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  const std::string pattern = (base / "kxsettingsfuzz-XXXXXX").string();
  if (pattern.size() >= sizeof gRoot) std::abort();
  pattern.copy(gRoot, pattern.size());
  if (!mkdtemp(gRoot)) std::abort();
  std::atexit(RemoveScratch);
  const std::string root = gRoot;
  std::filesystem::create_directories(root + "/assets", ec);
  std::filesystem::create_directories(root + "/user", ec);
  if (ec) std::abort();
  setenv("KX_ASSET_DIR", (root + "/assets").c_str(), 1);
  SetFolderRoots((root + "/user").c_str(), "", "", "");
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  return gRoot;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string root = Setup();
  WriteFile(root + "/assets/settings.xml", data, size);
  WriteFile(root + "/assets/textureflags.xml", data, size);
  TPlatform::ClearSettings();
  // The resource folder is current while the game runs; libFuzzer's own paths may be relative.
  char previous[4096];
  if (!getcwd(previous, sizeof previous) || chdir(root.c_str()) != 0) std::abort();
  TEnginePlatform::StartUp();
  if (chdir(previous) != 0) std::abort();
  const str cheatMode = TPlatform::GetSetting("cheatmode", "0");
  if (cheatMode != str("0") && cheatMode != str("1")) __builtin_trap();

  AddMemoryFile(kEventsFile, data, static_cast<unsigned>(size));
  (void)TAnalyticsGameStateHandler::CreateFromEventsFile(kEventsFile);
  AddMemoryFile(kEventsFile, nullptr, 0);
  std::error_code ec;
  std::filesystem::remove_all(root + "/user", ec);
  std::filesystem::create_directories(root + "/user", ec);
  return 0;
}
