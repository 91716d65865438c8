/*
 * Tests the model containers from the name that makes one to the objects it hands out. The fixture
 * installs its own asset manager and writes files holding a single x, so a container can be made
 * from a name alone while reading it fails. The tests follow a request through name, container,
 * first read and sub-object lookup, and count the traced lines to tell a read from a remembered
 * failure. Lists, finders and registering are checked on a container with built-in objects and on
 * a real .f3d file.
 */
#include "models/container_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/system.h"
#include "models/camera.h"
#include "models/dae_file.h"
#include "models/f3d_file.h"
#include "models/f3d_test_fixtures.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeletal_animation.h"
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
    // The scan comes after the writes because the file layer learns of the files here; a file
    // written later needs a scan of its own, as in the twins test.
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }
  void TearDown() override { ClearFileMap(); }

  // The hook writes into lines, so lines is declared before it and outlives it. The manager comes
  // last and is destroyed first, while both still stand.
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

TEST_F(ContainerFileTest, AFileTheReaderCannotReadFails) {
  std::shared_ptr<TContainerFile> container = TContainerFile::Load("models/chef.dae", true);
  // Load gives the container even though its file could not be read; a caller learns of the
  // failure from the state.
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
  // The null alone would not show a read, as an unread container could answer the same; the change
  // from kNotLoaded to kLoadFailed does.
  EXPECT_EQ(container->GetSubAsset("<Arm>"), nullptr);
  EXPECT_EQ(container->GetState(), TAsset::kLoadFailed);
}

TEST_F(ContainerFileTest, TheAssetManagerAsksTheContainerForSubObjects) {
  std::shared_ptr<TContainerFile> container = TContainerFile::Load("models/chef.dae", false);
  ASSERT_NE(container, nullptr);
  // The file is no COLLADA document, so the container holds no objects.
  EXPECT_EQ(manager.LoadAsset("models/chef<Body>", false, false), nullptr);
  // After the request for the sub-object the container is found under the part of the name before
  // the "<", although the file is chef.dae.
  EXPECT_EQ(manager.GetAsset("models/chef"), container);
  EXPECT_EQ(manager.GetAsset("models/chef<Body>"), nullptr);
  EXPECT_EQ(container->GetState(), TAsset::kLoadFailed);
  ASSERT_EQ(lines.size(), 1u);  // the container's read failure, once
  EXPECT_TRUE(container->IsKindOf(TDaeFile::ClassId()));
  // Asking again goes back to the same failed container, which answers without reading, so the
  // line count stays at one.
  EXPECT_EQ(manager.LoadAsset("models/chef<Body>", false, false), nullptr);
  EXPECT_EQ(lines.size(), 1u);
}

// The table shows the order of the cuts: x.f3d.dae loses .dae and then .f3d, leaving x, while
// x.dae.f3d has no .dae at its end when that is looked for and loses only .f3d, leaving x.dae. A
// .dae in the middle, as in a.dae.bak, stays.
TEST(ContainerBaseNameTest, TheNameWithoutOptionsSubObjectAndModelExtension) {
  const struct {
    const char* file;
    const char* base;
  } kCases[] = {{"models/chef.f3d", "models/chef"},
                {"models/chef.dae", "models/chef"},
                {"chef.f3d?lowpoly<x>", "chef"},
                {"models/chef<Body>.f3d", "models/chef"},
                {"pack/a.dae.bak", "pack/a.dae.bak"},
                {"x.f3d.dae", "x"},
                {"x.dae.f3d", "x.dae"},
                {"models/chef", "models/chef"}};
  for (const auto& row : kCases) {
    EXPECT_EQ(TContainerFileImpl(row.file).GetBaseName(), str(row.base)) << row.file;
  }
}

// A container whose "file" is a fixed set of objects, one camera and one mesh named "Twin".
class TFixedContainer : public TContainerFileImpl {
 public:
  TFixedContainer() : TContainerFileImpl("fixed/box.dae") {}
  bool DoLoad() override {
    ++reads;
    cameras.PushBack(TCamera::Create("Twin"));
    auto mesh = std::make_shared<TMeshImpl>("Twin", std::vector<TNormalTexturedVertex>(1),
                                            std::vector<uint16_t>{}, 1);
    meshes.PushBack(mesh);
    meshes.PushBack(std::make_shared<TMeshImpl>("Solo", std::vector<TNormalTexturedVertex>(1),
                                                std::vector<uint16_t>{}, 1));
    animations.PushBack(std::make_shared<TSkeletalAnimation>(
        "Walk", std::vector<TSkeletalAnimation::TChannel>{}, 1.0f));
    // Nothing here sets the state; the test below finds kLoaded after this true, so the code that
    // calls DoLoad sets it.
    return true;
  }
  int reads = 0;
};

TEST_F(ContainerFileTest, ListsAndFindersReadTheFileFirst) {
  auto box = std::make_shared<TFixedContainer>();
  EXPECT_EQ(box->GetMeshes().Count(), 2);
  EXPECT_EQ(box->reads, 1);
  EXPECT_EQ(box->GetState(), TAsset::kLoaded);
  // A camera comes before a mesh of the same name.
  EXPECT_EQ(box->FindObject("Twin"), box->FindCamera("Twin"));
  EXPECT_EQ(box->FindObject("Solo"), box->FindMesh("Solo"));
  EXPECT_EQ(box->FindObject("Walk"), box->FindAnimation("Walk"));
  EXPECT_EQ(box->FindObject("twin"), nullptr);  // names compare exactly
  EXPECT_EQ(box->FindModel("Solo"), nullptr);
  EXPECT_EQ(box->GetSubAsset("<Solo>"), box->FindMesh("Solo"));
  EXPECT_EQ(box->GetSubAsset("Solo"), box->FindMesh("Solo"));
  EXPECT_EQ(box->reads, 1);

  // Registering: every list, cameras included; a later object of one name wins the entry.
  box->RegisterObjects();
  // Cameras are registered before meshes, so the mesh takes the shared entry, whereas FindObject
  // prefers the camera.
  EXPECT_EQ(manager.GetAsset("fixed/box<Twin>"), box->FindMesh("Twin"));
  EXPECT_EQ(manager.GetAsset("fixed/box<Walk>"), box->FindAnimation("Walk"));
  // Four objects under three names, Twin, Solo and Walk; the box was made directly and has no
  // entry of its own.
  EXPECT_EQ(manager.GetCacheEntryCount(), 3u);
}

TEST_F(ContainerFileTest, TwoMeshesOfOneNameFindTheFirstAndRegisterTheLast) {
  FwProtoBuf::F3dFile file;
  // The first mesh is a triangle and the second a set of points, so the primitive tells which of
  // the two was found.
  f3dtest::FillTriangle(file.add_meshes(), "Body");
  f3dtest::FillMesh(file.add_meshes(), "Body", {{0, 0, 0}}, {}, FwProtoBuf::POINTS);
  ASSERT_TRUE(f3dtest::WriteAsset("models/twins.f3d", f3dtest::Serialize(file)));
  ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  std::shared_ptr<TContainerFile> loaded = TContainerFile::Load("models/twins.f3d", false);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetState(), TAsset::kNotLoaded);
  auto& twins = static_cast<TContainerFileImpl&>(*loaded);
  std::shared_ptr<TMesh> first = twins.FindMesh("Body");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPrimitive(), 4);
  std::shared_ptr<TAsset> registered = manager.GetAsset("models/twins<Body>");
  ASSERT_NE(registered, nullptr);
  EXPECT_NE(registered, first);
  // A second load while the first is held is the same container, not read again.
  EXPECT_EQ(TContainerFile::Load("models/twins.f3d", true), loaded);
  // The first mesh is still held, so one built by another read could not have its address; an
  // equal pointer means the list was not rebuilt.
  EXPECT_EQ(twins.FindMesh("Body"), first);
}

}  // namespace
}  // namespace FW51
