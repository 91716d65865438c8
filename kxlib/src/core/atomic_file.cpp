/*
 * Saves whole files by writing a hidden temporary file beside the target and renaming it into
 * place, and clears away temporaries that killed saves left. Both jobs meet at the folder lock: a
 * save takes it, waiting if need be, before its temporary exists, and the cleanup deletes only
 * while holding the same lock. They also share the name pattern, so IsAtomicWriteLeftover has to
 * follow any change to how the temporary's name is built.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/file.h"

namespace FW51 {
namespace {

// ".<name>.tmp-XXXXXX": hidden, and told apart from every file the engine writes on purpose.
constexpr std::string_view kTempInfix = ".tmp-";
// mkostemp needs a template ending in six X characters and fills them in.
constexpr size_t kTempRandomChars = 6;

// Closes the descriptor when it goes.
class TFd {
 public:
  explicit TFd(int fd) : fd(fd) {}
  ~TFd() {
    if (fd >= 0) close(fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd; }
  // Closes now; false when closing reported an error (a write that failed late).
  bool Close() {
    const int old = fd;
    // Cleared before closing, so the destructor cannot close the same number again when it may
    // already belong to another open file.
    fd = -1;
    return old < 0 || close(old) == 0;
  }

 private:
  int fd;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes; the rest goes round again.
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// LOCK_EX alone waits for the holder; with LOCK_NB added a held lock returns false at once.
bool LockFolder(int fd, int how = LOCK_EX) {
  while (flock(fd, how) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& nativePath, std::string_view bytes, mode_t mode) {
  const size_t slash = nativePath.rfind('/');
  // "save.dat" gives the folder ".", "/save.dat" gives "/" and "a/b.dat" gives "a". A path ending
  // in "/" has an empty name and is refused.
  const std::string folder =
      slash == std::string::npos ? std::string(".") : nativePath.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
  if (name.empty()) return false;

  TFd folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.Get() < 0 || !LockFolder(folderFd.Get())) return false;

  // A replaced file keeps its mode; the lock is released when folderFd closes.
  struct stat existing {};
  const mode_t fileMode =
      stat(nativePath.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : mode;

  std::string temp =
      folder + "/." + name + std::string(kTempInfix) + std::string(kTempRandomChars, 'X');
  // mkostemp writes the chosen name into its argument, so it needs a writable, null-terminated
  // buffer.
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  TFd fd(mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.Get() < 0) return false;
  temp.assign(pattern.data());

  // mkostemp creates the file with its own mode, hence the fchmod. The sync has to precede the
  // rename, or a crash could leave the new name on data that never reached the disk.
  bool ok = fchmod(fd.Get(), fileMode) == 0 && WriteAll(fd.Get(), bytes) && fsync(fd.Get()) == 0;
  // Close stands first so that it runs even after a failed step.
  ok = fd.Close() && ok;
  ok = ok && rename(temp.c_str(), nativePath.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename is a change to the folder, so the folder needs its own sync to get it onto the
  // disk.
  fsync(folderFd.Get());
  return true;
}

bool WriteFileAtomically(const str& path, std::string_view bytes, mode_t mode) {
  const str native = PrepareWritePath(path);
  if (native.IsEmpty()) return false;
  return WriteFileAtomically(std::string(native.c_str(), native.ByteLength()), bytes, mode);
}

bool IsAtomicWriteLeftover(std::string_view fileName) {
  // The 2 stands for the leading dot and at least one character of the file name, so the shortest
  // match has 2 + 5 + 6 = 13 characters.
  if (fileName.size() < 2 + kTempInfix.size() + kTempRandomChars || fileName.front() != '.') {
    return false;
  }
  // ".prefs.dat.tmp-a1B2c3" has 21 characters, so the infix is expected at 21 - 6 - 5 = 10.
  const size_t infix = fileName.size() - kTempRandomChars - kTempInfix.size();
  return fileName.substr(infix, kTempInfix.size()) == kTempInfix;
}

int RemoveAtomicWriteLeftovers(const std::string& nativeFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(nativeFolder, error)) return 0;
  int removed = 0;
  // The walk does not yield its own root, so the root is put in by hand. Folders are collected
  // before anything is deleted, and symlinked ones are left out.
  std::vector<fs::path> folders{fs::path(nativeFolder)};
  for (auto it = fs::recursive_directory_iterator(nativeFolder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) folders.push_back(it->path());
  }
  for (const fs::path& folder : folders) {
    // A save holds the folder's lock while its temporary file exists, so under the lock every
    // temporary file is a leftover; a busy folder waits for the next start.
    TFd folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Get() < 0 || !LockFolder(folderFd.Get(), LOCK_EX | LOCK_NB)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename().string();
      if (IsAtomicWriteLeftover(name) && entry.is_regular_file(error) &&
          unlink(entry.path().c_str()) == 0) {
        ++removed;
      }
    }
  }
  return removed;
}

}  // namespace FW51
