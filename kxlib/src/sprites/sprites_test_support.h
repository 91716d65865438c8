#pragma once
// Test support of the sprite and animation tests: the test's own folders as the file map, an
// asset manager, trace capture, and animation files written into the test's folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "core/system.h"
#include "sprites/animated_texture.h"
#include "testing/test_support.h"

namespace FW51::testing {

class SpritesTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    TAssetManager::SetInstance(&manager);
    TPlatform::SetSetting(TAnimatedTexture::kOldScriptSetting, "0");
    TAnimatedTexture::ForgetOldScriptSetting();
  }
  void TearDown() override {
    TAssetManager::SetInstance(nullptr);
    TAnimatedTexture::ForgetOldScriptSetting();
    FileSystemTest::TearDown();
  }

  // The setting "animreadoldscript", read again from now on.
  static void SetOldScript(bool on) {
    TPlatform::SetSetting(TAnimatedTexture::kOldScriptSetting, on ? "1" : "0");
    TAnimatedTexture::ForgetOldScriptSetting();
  }

  // Writes a file under the asset folder (or, for "user:" and "cache:" names, under those
  // folders) and rebuilds the file map.
  static void Write(const std::string& name, const std::string& bytes) {
    const struct {
      std::string_view prefix;
      std::string folder;
    } roots[] = {{"user:", kxtest::UserDir()}, {"cache:", kxtest::CacheDir()}};
    std::string path = kxtest::AssetDir() + "/" + name;
    for (const auto& root : roots) {
      if (name.rfind(root.prefix, 0) == 0)
        path = root.folder + "/" + name.substr(root.prefix.size());
    }
    ASSERT_TRUE(kxtest::WriteFile(path, bytes)) << name;
    ClearFileMap();
    BuildFileMap();
  }

  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

}  // namespace FW51::testing
