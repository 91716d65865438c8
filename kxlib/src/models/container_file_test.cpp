#include "models/container_file.h"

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

class ContainerFileTest : public testing::Test {
 protected:
  void SetUp() override {
    TAssetManager::SetInstance(&manager);
    for (const char* name : {"models/chef.dae", "models/robot.f3d", "pack/a.dae.bak", "x.png"}) {
      ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name, "x"));
    }
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }
  void TearDown() override { ClearFileMap(); }

  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

TEST_F(ContainerFileTest, ModelFileNamesMakeContainers) {
  for (const char* name : {"models/chef.dae", "models/robot.f3d", "pack/a.dae.bak"}) {
    std::shared_ptr<TContainerFile> container = TContainerFile::Load(name, false);
    ASSERT_NE(container, nullptr) << name;
    EXPECT_EQ(container->GetState(), TAsset::kNotLoaded);
    EXPECT_EQ(manager.GetAsset(name), container);
    EXPECT_EQ(TContainerFile::Load(name, false), container);  // the second call is a cache hit
    EXPECT_TRUE(container->IsKindOf(TContainerFileImpl::ClassId()));
    EXPECT_TRUE(container->IsKindOf(TAsset::ClassId()));
  }
  EXPECT_EQ(manager.GetCacheEntryCount(), 3u);  // the exact names only
  EXPECT_TRUE(lines.empty());
}

TEST_F(ContainerFileTest, OtherNamesGoThroughTheAssetManager) {
  std::shared_ptr<TContainerFile> container = TContainerFile::Load("models/robot", false);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(manager.GetAsset("models/robot.f3d"), container);
  EXPECT_EQ(manager.GetAsset("models/robot"), container);
  // An asset that is no container, or none at all.
  auto plain = std::make_shared<TAsset>();
  manager.AddAsset("plain", plain, false);
  EXPECT_EQ(TContainerFile::Load("plain", false), nullptr);
  EXPECT_EQ(TContainerFile::Load("missing", false), nullptr);
  EXPECT_EQ(lines.size(), 1u);  // the asset manager's failure line
}

TEST_F(ContainerFileTest, ReadingFailsWithoutAReader) {
  std::shared_ptr<TContainerFile> container = TContainerFile::Load("models/chef.dae", true);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->GetState(), TAsset::kLoadFailed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("models/chef.dae"), std::string::npos);
  EXPECT_EQ(container->GetSubAsset("<Body>"), nullptr);
  EXPECT_EQ(lines.size(), 1u);  // a failed container is not read again
}

TEST_F(ContainerFileTest, SubAssetLookupLoadsTheContainer) {
  std::shared_ptr<TContainerFile> container = TContainerFile::Load("models/robot.f3d", false);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->GetSubAsset("<Arm>"), nullptr);
  EXPECT_EQ(container->GetState(), TAsset::kLoadFailed);
}

TEST_F(ContainerFileTest, TheAssetManagerAsksTheContainerForSubObjects) {
  std::shared_ptr<TContainerFile> container = TContainerFile::Load("models/chef.dae", false);
  ASSERT_NE(container, nullptr);
  // The container has no reader yet, so it holds no objects.
  EXPECT_EQ(manager.LoadAsset("models/chef<Body>", false, false), nullptr);
  EXPECT_EQ(manager.GetAsset("models/chef"), container);
  EXPECT_EQ(manager.GetAsset("models/chef<Body>"), nullptr);
  EXPECT_EQ(container->GetState(), TAsset::kLoadFailed);
  ASSERT_EQ(lines.size(), 1u);  // the container's read failure, once
  EXPECT_EQ(manager.LoadAsset("models/chef<Body>", false, false), nullptr);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace FW51
