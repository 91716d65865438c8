#include "core/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace FW51 {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr const char kTempSuffix[] = ".tmp";

}  // namespace

bool MakePrivateFolders(const std::string& folder) {
  if (folder.empty()) return false;
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

bool StorePrivateFile(const std::string& path, const std::string& text) {
  const std::string temp = path + kTempSuffix;
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
  if (fd < 0) return false;
  // A temporary file left by an earlier run may carry a wider mode.
  bool written = fchmod(fd, kFileMode) == 0;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t count = write(fd, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    if (written) done += static_cast<size_t>(count);
  }
  written = written && fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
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
    if (got < want) break;
  }
  std::fclose(file);
  return text;
}

}  // namespace FW51
