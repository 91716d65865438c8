#pragma once
// Test support: every test runs with its own temporary user, common, cache and asset folders
// (KX_USER_DIR, KX_COMMON_DIR, KX_CACHE_DIR, KX_ASSET_DIR point at them).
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

}  // namespace kxtest
