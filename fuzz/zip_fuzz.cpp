// Extracts the input as a zip archive into a scratch cache folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/file.h"

namespace {

constexpr const char* kArchiveName = "fuzz/input.zip";

// Scratch roots for the whole run, removed at exit. The path is plain storage so that it
// outlives every destructor run before the exit handler.
char gRoot[4096];

void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(gRoot, ec);
}

const char* ScratchRoot() {
  if (gRoot[0]) return gRoot;
  const std::string pattern =
      (std::filesystem::temp_directory_path() / "kxzipfuzz-XXXXXX").string();
  if (pattern.size() >= sizeof gRoot) abort();
  pattern.copy(gRoot, pattern.size());
  if (!mkdtemp(gRoot)) abort();
  atexit(RemoveScratch);
  const std::string root = gRoot;
  FW51::SetFolderRoots((root + "/user").c_str(), "", "", (root + "/cache").c_str());
  return gRoot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = ScratchRoot();
  FW51::AddMemoryFile(kArchiveName, data, static_cast<unsigned>(size));
  FW51::UnzipFile(kArchiveName, "cache:out/");
  FW51::AddMemoryFile(kArchiveName, nullptr, 0);
  // Whatever was written must lie below the destination.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != "cache" && name != "user") abort();
  }
  for (const auto& entry : std::filesystem::directory_iterator(root + "/cache", ec)) {
    if (entry.path().filename() != "out") abort();
  }
  std::filesystem::remove_all(root + "/cache", ec);
  std::filesystem::remove_all(root + "/user", ec);
  return 0;
}
