#pragma once
// Test support: every test runs with its own temporary user, common, cache and asset folders
// (KX_USER_DIR, KX_COMMON_DIR, KX_CACHE_DIR, KX_ASSET_DIR point at them).
#include <sys/resource.h>

#include <string>

namespace kxtest {

// Folders of the running test; they exist for the whole test and are removed after it.
const std::string& TempRoot();
std::string UserDir();
std::string CommonDir();
std::string CacheDir();
std::string AssetDir();

// Absolute path of a file under the source tree (read-only), e.g. "kxlib/src/core/testdata/x.xml".
std::string SourcePath(const std::string& relative);

// Folder under the build tree where tests may leave artefacts for a person to look at.
std::string ArtifactDir();

// Writes bytes to a file, creating its folders; returns false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; returns false when it cannot be read.
bool ReadFile(const std::string& path, std::string& out);

// While it lives, writes past the size fail (EFBIG) in the whole process, even for root: the
// way a test makes a save fail.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit mSaved{};
  void (*mHandler)(int) = nullptr;
};

}  // namespace kxtest
