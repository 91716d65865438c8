/*
 * Creates nested folders, replaces files in one call and reads them back up to a limit, reporting
 * failure as false or, for a file that will not open, as an empty string.
 */
#include "core/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/atomic_file.h"

namespace FW51 {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

}  // namespace

bool MakePrivateFolders(const std::string& folder) {
  if (folder.empty()) return false;
  // Starting at index 1 skips a leading slash: "/a/b" makes "/a", then "/a/b" once find gives npos
  // and substr takes the whole path.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // A folder that already exists passes and keeps the mode it has.
    if (mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

bool StorePrivateFile(const std::string& path, const std::string& text) {
  // A replaced file keeps its mode; one of the player's own is never readable by others.
  return WriteFileAtomically(path, text, kFileMode) && chmod(path.c_str(), kFileMode) == 0;
}

std::string ReadFileText(const std::string& path, size_t maxBytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::string();
  std::string text;
  std::vector<char> buffer(4096);
  while (text.size() < maxBytes) {
    const size_t want = std::min(buffer.size(), maxBytes - text.size());
    const size_t got = std::fread(buffer.data(), 1, want, file);
    text.append(buffer.data(), got);
    // A short read is end of file or an error; either way the bytes gathered so far are returned.
    if (got < want) break;
  }
  std::fclose(file);
  return text;
}

}  // namespace FW51
