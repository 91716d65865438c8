/*
 * Tests the helpers that strip and merge the words after "?" in an asset name, and the way Load
 * and Reload reach DoLoad. Without a manager the asset runs DoLoad itself; with one, and once a
 * shared pointer owns the asset, the call goes through the manager's LoadHook. Two small
 * subclasses count calls so that the tests can tell these routes apart.
 */
#include "core/asset.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/asset_manager.h"

namespace FW51 {
namespace {

TEST(AssetNameTest, StripAssetParams) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"a.png", "a.png"}, {"a.png?mipmap", "a.png"}, {"a?b?c", "a"}, {"?x", ""}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripAssetParams(c.name), str(c.expected)) << c.name;
  }
}

// Words from the name and from extra end up sorted, with duplicates and empty words dropped: "y,x"
// with "x,z" gives "x,y,z", and "x,,y" with "y" gives "x,y". When no word remains, the "?" goes
// too.
TEST(AssetNameTest, AddAssetParamsMergesSortedWords) {
  const struct {
    const char* name;
    const char* extra;
    const char* expected;
  } cases[] = {
      {"a.png?y,x", "x,z", "a.png?x,y,z"},
      {"walk.xml", "slow,proxyload", "walk.xml?proxyload,slow"},
      {"a.png", "", "a.png"},
      {"a.png?", "", "a.png"},
      {"a?b?c", "", "a?b,c"},  // a further "?" also separates
      {"a.png?x,,y", "y", "a.png?x,y"},
      {"a", "?q", "a?q"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddAssetParams(c.name, c.extra), str(c.expected)) << c.name << " + " << c.extra;
  }
}

// Counts the DoLoad calls and returns what succeed says, so a test can choose between a loaded and
// a failed asset.
class TCountingAsset : public TAsset {
 public:
  bool DoLoad() override {
    ++loads;
    return succeed;
  }
  int loads = 0;
  bool succeed = true;
};

TEST(AssetTest, BaseClassIdentityAndHooks) {
  TAsset asset;
  EXPECT_STREQ(asset.GetClassName(), "TAsset");
  EXPECT_TRUE(asset.IsKindOf(TAsset::ClassId()));
  EXPECT_TRUE(asset.IsA(TAsset::ClassId()));
  EXPECT_FALSE(asset.IsKindOf(nullptr));
  EXPECT_EQ(asset.GetState(), TAsset::kNotLoaded);
  EXPECT_FALSE(asset.DoLoad());
  asset.Load();
  EXPECT_EQ(asset.GetState(), TAsset::kLoadFailed);
}

TEST(AssetTest, LoadsWithoutAnAssetManager) {
  // An instance left set would send the loads through its hook, so the test stops here instead of
  // measuring the wrong route.
  ASSERT_EQ(TAssetManager::GetInstance(), nullptr);
  auto asset = std::make_shared<TCountingAsset>();
  asset->Reload(false);
  EXPECT_EQ(asset->loads, 0);
  EXPECT_EQ(asset->GetState(), TAsset::kNotLoaded);
  asset->Load();
  EXPECT_EQ(asset->loads, 1);
  EXPECT_TRUE(asset->IsLoaded());
  asset->succeed = false;
  // A second Load calls DoLoad again although the asset is already loaded, and the failure
  // replaces the loaded state.
  asset->Load();
  EXPECT_EQ(asset->GetState(), TAsset::kLoadFailed);
}

// Records the hook calls it is given.
class THookRecordingManager : public TAssetManager {
 public:
  void LoadHook(const std::shared_ptr<TAsset>& asset, bool doLoad) override {
    ++hooks;
    lastDoLoad = doLoad;
    lastAsset = asset.get();
    // The base hook does the actual loading or marking; the state checks in the test depend on
    // this call.
    TAssetManager::LoadHook(asset, doLoad);
  }
  int hooks = 0;
  bool lastDoLoad = false;
  // Compared for identity only; it does not keep the asset alive.
  const TAsset* lastAsset = nullptr;
};

TEST(AssetTest, LoadAndReloadGoThroughTheManagersHook) {
  THookRecordingManager manager;
  TAssetManager::SetInstance(&manager);
  auto asset = std::make_shared<TCountingAsset>();
  asset->Load();
  EXPECT_EQ(manager.hooks, 1);
  EXPECT_TRUE(manager.lastDoLoad);
  EXPECT_EQ(manager.lastAsset, asset.get());
  EXPECT_TRUE(asset->IsLoaded());

  // Reload(false) only marks the asset.
  asset->Reload(false);
  EXPECT_EQ(manager.hooks, 2);
  EXPECT_FALSE(manager.lastDoLoad);
  EXPECT_EQ(asset->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(asset->loads, 1);

  // An asset no shared pointer owns yet loads itself.
  TCountingAsset loose;
  loose.Load();
  EXPECT_EQ(manager.hooks, 2);
  EXPECT_TRUE(loose.IsLoaded());
}

}  // namespace
}  // namespace FW51
