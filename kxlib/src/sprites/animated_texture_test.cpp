#include "sprites/animated_texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "platform/platform_data.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

class AnimatedTextureTest : public testing::Test {
 protected:
  void SetUp() override { TAssetManager::SetInstance(&manager); }
  void TearDown() override { ClearFileMap(); }

  static void MakeFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name, "x")) << name;
    }
    ClearFileMap();
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }

  std::vector<std::string> lines;
  TPlatformData::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

TEST_F(AnimatedTextureTest, ResolveName) {
  MakeFiles({"anims/walk.xml", "anims/walk.ani", "anims/run.ani", "anims/old.anm"});
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Anims/Walk", "anims/walk.xml"},
      {"anims/run", "anims/run.ani"},
      {"anims/walk.ani?norotate", "anims/walk.ani?norotate"},
      {"anims/walk.xml?Mask=A", "anims/walk.xml?Mask=A"},  // options keep their case
      {"anims/none", ""},
      {"anims/old.anm", ""},  // looked for as old.anm.xml, then old.anm.ani
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TAnimatedTexture::ResolveName(c.name), str(c.expected)) << c.name;
  }
}

TEST_F(AnimatedTextureTest, GetSharesOneTextureUnderItsNames) {
  MakeFiles({"anims/walk.xml"});
  std::shared_ptr<TAsset> texture = TAnimatedTexture::Get("Anims/Walk", false);
  ASSERT_NE(texture, nullptr);
  ASSERT_TRUE(texture->IsKindOf(TAnimatedTexture::ClassId()));
  EXPECT_TRUE(texture->IsKindOf(TAsset::ClassId()));
  EXPECT_STREQ(texture->GetClassName(), "TAnimatedTexture");
  EXPECT_EQ(TAnimatedTexture::Get("anims/walk.xml", false), texture);
  EXPECT_EQ(manager.GetAsset("anims/walk"), texture);
  EXPECT_EQ(texture->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(TAnimatedTexture::Get("anims/none", false), nullptr);
  EXPECT_TRUE(lines.empty());
}

TEST_F(AnimatedTextureTest, OptionsAreRead) {
  MakeFiles({"anims/walk.ani"});
  std::shared_ptr<TAsset> asset =
      TAnimatedTexture::Get("anims/walk.ani?norotate,image=sheet.png,useframename", false);
  ASSERT_NE(asset, nullptr);
  auto texture = std::static_pointer_cast<TAnimatedTexture>(asset);
  EXPECT_TRUE(texture->IsRotationDisabled());
  EXPECT_TRUE(texture->GetData().useFrameNames);
  EXPECT_EQ(texture->GetData().imageName, str("sheet.png"));
  EXPECT_EQ(texture->GetName(), str("anims/walk.ani?norotate,image=sheet.png,useframename"));
  EXPECT_EQ(manager.GetAsset("anims/walk.ani"), asset);
  EXPECT_EQ(texture->GetFrameCount(), 0);
}

TEST_F(AnimatedTextureTest, LoadingFailsWithoutAReader) {
  MakeFiles({"anims/walk.xml"});
  std::shared_ptr<TAsset> texture = TAnimatedTexture::Get("anims/walk", true);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetState(), TAsset::kLoadFailed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("anims/walk.xml"), std::string::npos);
  // proxyload: not handed over for loading.
  lines.clear();
  std::shared_ptr<TAsset> proxy = TAnimatedTexture::Create("anims/walk.xml?proxyload", true);
  EXPECT_EQ(proxy->GetState(), TAsset::kNotLoaded);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace FW51
