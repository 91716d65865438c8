/*
 * Checks the asset map against a real asset manager and a captured debug trace. The fixture
 * installs its own manager as the global instance before each test and collects the traced lines,
 * so a test can check what was reported as well as what is held. The tests cover lifetime, loading
 * by name, and failure with and without a manager.
 */
#include "core/asset_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/system.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

class AssetMapTest : public testing::Test {
 protected:
  void SetUp() override { TAssetManager::SetInstance(&manager); }
  void TearDown() override { ClearFileMap(); }

  std::vector<std::string> lines;
  // Declared after lines, because members die in reverse order: the hook is gone before the vector
  // it appends to.
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

TEST_F(AssetMapTest, KeepsGivenAssetsAliveUntilCleared) {
  TAssetMap map;
  auto asset = std::make_shared<TAsset>();
  std::weak_ptr<TAsset> watch = asset;
  map.AddAsset("ui\\button.png", asset);
  // From here the map has the only strong reference, so watch shows whether the map alone keeps
  // the asset alive.
  asset.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(map.Find("ui/button.png"), watch.lock());
  EXPECT_EQ(map.Find("ui\\button.png"), watch.lock());
  EXPECT_EQ(map.GetCount(), 1u);
  map.Clear();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(map.GetCount(), 0u);
}

TEST_F(AssetMapTest, LoadsNamesThroughTheAssetManager) {
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/anims/walk.xml", "x"));
  ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  TAssetMap map;
  map.AddAsset("anims\\walk");
  std::shared_ptr<TAsset> asset = map.Find("anims/walk");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(manager.GetAsset("anims/walk"), asset);
  EXPECT_EQ(asset->GetState(), TAsset::kNotLoaded);  // not loaded by the map
  EXPECT_TRUE(lines.empty());
}

TEST_F(AssetMapTest, FailureIsTracedUnlessQuiet) {
  TAssetMap map;
  map.AddAsset("missing", nullptr, true);
  ASSERT_EQ(lines.size(), 1u);  // the asset manager's own line
  lines.clear();
  map.AddAsset("a\\missing");
  ASSERT_EQ(lines.size(), 2u);
  // The manager's own line comes first; the map's follows and shows the key with "/" in place of
  // "\".
  EXPECT_EQ(lines[1], "TAssetMap::AddAsset: Error loading a/missing");
  EXPECT_EQ(map.GetCount(), 0u);
}

TEST_F(AssetMapTest, WithoutAnAssetManagerNothingLoads) {
  // With no manager there is no manager line either, so the map's line stands alone.
  TAssetManager::SetInstance(nullptr);
  TAssetMap map;
  map.AddAsset("missing", nullptr, false);
  EXPECT_EQ(lines, std::vector<std::string>{"TAssetMap::AddAsset: Error loading missing"});
}

}  // namespace
}  // namespace FW51
