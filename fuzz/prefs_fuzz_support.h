#pragma once
// What the two preferences fuzz targets share: a scratch user folder for the whole run, the
// fixed cipher settings the seed corpora were made with, and the round-trip check.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/encrypt.h"
#include "core/file.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/system.h"

namespace prefs_fuzz {

// The key of the seed corpora (full key: "encryption" selects it).
constexpr const char kKey[] = "TmVsbyB0YWJsZSBzdG9yZWQtZGF0YSBrZXkgZm9yIHRlc3RzIG9ubHkh";

// Plain storage, so that it outlives every destructor run before the exit handler.
inline char gRoot[4096];

inline void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(gRoot, ec);
}

// Makes the scratch user folder once and silences the trace output for the run.
inline std::string UserFolder() {
  if (!gRoot[0]) {
    // Every save syncs its file: in memory that costs nothing.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    const std::string pattern = (base / "kxprefsfuzz-XXXXXX").string();
    if (pattern.size() >= sizeof gRoot) std::abort();
    pattern.copy(gRoot, pattern.size());
    if (!mkdtemp(gRoot)) std::abort();
    std::atexit(RemoveScratch);
    FW51::SetFolderRoots(gRoot, "", "", "");
    static FW51::TSystem::TDebugOutHook quiet([](std::string_view) {});
  }
  return gRoot;
}

inline void UseKey(bool on) {
  FW51::TPlatform::ClearSettings();
  FW51::TPlatform::SetSetting(FW51::kEncryptionSetting, FW51::kEncryptionFullKey);
  if (on) FW51::TPlatform::SetSetting("encryptionkey", kKey);
}

// Puts the bytes in place as "user:prefs.dat", with no backup left from an earlier input.
inline void WritePrefsFile(const uint8_t* data, size_t size) {
  const std::string folder = UserFolder();
  std::error_code ec;
  std::filesystem::remove(folder + "/prefs.dat.bak", ec);
  FILE* file = std::fopen((folder + "/prefs.dat").c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

// Reads every value of the current install key through the accessors.
inline void ReadEverything(FW51::TPrefs& prefs) {
  const auto& stores = prefs.GetStores();
  const auto current = stores.find(prefs.GetInstallKey());
  if (current == stores.end()) std::abort();
  for (size_t section = 0; section < current->second.size(); ++section) {
    const int user = static_cast<int>(section) - 1;
    for (const auto& [name, value] : current->second[section]) {
      prefs.GetString(name, "", user);
      prefs.GetInt(name, 0, user);
      if (prefs.GetBinary(name, nullptr, 0, user) != static_cast<int>(value.size())) std::abort();
    }
  }
  if (prefs.GetUserCount() !=
      (current->second.empty() ? 0 : static_cast<int>(current->second.size()) - 1)) {
    std::abort();
  }
}

// A store saved and loaded again holds exactly what it held.
inline void CheckReloadGivesTheSameStores(const FW51::TPrefs& saved) {
  FW51::TPrefs again(false);
  if (!(again.GetStores() == saved.GetStores()) ||
      !(again.GetInstallKey() == saved.GetInstallKey())) {
    std::abort();
  }
}

}  // namespace prefs_fuzz
