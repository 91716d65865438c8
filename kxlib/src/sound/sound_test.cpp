#include "sound/sound.h"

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

class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    TAssetManager::SetInstance(&manager);
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/audio/click.ogg", "x"));
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }
  void TearDown() override { ClearFileMap(); }

  std::vector<std::string> lines;
  TPlatformData::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

TEST_F(SoundTest, OptionsAreCutFromTheName) {
  const struct {
    const char* name;
    int type;
    bool inMemory;
  } cases[] = {
      {"audio/click.ogg", 0, false},         {"audio/click.ogg?group=1", 1, false},
      {"audio/click.ogg?inmemory", 0, true}, {"audio/click.ogg?group=2,inmemory", 2, true},
      {"audio/click.ogg?group=x", 0, false},
  };
  for (const auto& c : cases) {
    std::shared_ptr<TSound> sound = TSound::Get(c.name, false);
    ASSERT_NE(sound, nullptr) << c.name;
    EXPECT_EQ(sound->GetName(), str("audio/click.ogg"));
    EXPECT_EQ(sound->GetType(), c.type) << c.name;
    EXPECT_EQ(sound->IsInMemory(), c.inMemory) << c.name;
    EXPECT_EQ(sound->GetState(), TAsset::kNotLoaded);
  }
}

TEST_F(SoundTest, SharedUnderItsFullName) {
  std::shared_ptr<TSound> plain = TSound::Get("audio/click.ogg", false);
  std::shared_ptr<TSound> grouped = TSound::Get("audio/click.ogg?group=0", false);
  EXPECT_NE(plain, grouped);  // two entries for one file
  EXPECT_EQ(TSound::Get("audio/click.ogg", false), plain);
  EXPECT_EQ(manager.GetAsset("audio/click.ogg?group=0"), grouped);
  EXPECT_EQ(manager.GetAsset("audio/click"), nullptr);  // sounds get no extra names
  EXPECT_EQ(manager.GetCacheEntryCount(), 2u);
}

TEST_F(SoundTest, MissingOrEmptyNameGivesNull) {
  EXPECT_EQ(TSound::Get("", false), nullptr);
  EXPECT_EQ(TSound::Get("audio/none.ogg?inmemory", true), nullptr);
  EXPECT_TRUE(lines.empty());
}

TEST_F(SoundTest, LoadFailsWithoutADataSource) {
  std::shared_ptr<TSound> sound = TSound::Get("audio/click.ogg", true);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetState(), TAsset::kLoadFailed);
  EXPECT_EQ(lines, std::vector<std::string>{"TSound Loader: No valid sound file found: "
                                            "audio/click.ogg"});
  EXPECT_STREQ(sound->GetClassName(), "TSound");
  EXPECT_TRUE(sound->IsKindOf(TSound::ClassId()));
  EXPECT_TRUE(sound->IsKindOf(TAsset::ClassId()));
}

TEST_F(SoundTest, AssetManagerMakesSoundsUnloaded) {
  std::shared_ptr<TAsset> asset = manager.LoadAsset("audio/click", false, false);
  ASSERT_NE(asset, nullptr);
  ASSERT_TRUE(asset->IsKindOf(TSound::ClassId()));
  EXPECT_EQ(asset->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(manager.GetAsset("audio/click.ogg"), asset);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace FW51
