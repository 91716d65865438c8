#pragma once
// Test fixture of the file layer: a fresh file map over the test's own folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/file.h"
#include "testing/test_support.h"

namespace FW51::testing {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileMap();
    ParseExclusionList("-*", 1);
    SetFirstPeek(false);
    const TFolderRoots roots = GetDefaultFolderRoots();
    SetFolderRoots(roots.user, roots.common, roots.desktop, roots.cache);
    SetAssetRoot(roots.assets);
  }
  void TearDown() override {
    ClearFileMap();
    ParseExclusionList("-*", 1);
  }

  static std::string Asset(const std::string& relative) {
    return kxtest::AssetDir() + "/" + relative;
  }
  static std::string User(const std::string& relative) {
    return kxtest::UserDir() + "/" + relative;
  }
  static std::string Cache(const std::string& relative) {
    return kxtest::CacheDir() + "/" + relative;
  }

  // The whole content of a virtual file, or "<closed>" when it cannot be opened.
  static std::string ReadAll(const str& path) {
    TFile file;
    if (!file.Open(path, kFileModeRead)) return "<closed>";
    std::string out(static_cast<size_t>(file.GetLength()), '\0');
    out.resize(static_cast<size_t>(std::max(0, file.Read(out.data(), out.size()))));
    return out;
  }
};

}  // namespace FW51::testing
