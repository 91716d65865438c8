/*
 * Tests loading COLLADA documents from the asset folder into TDaeFile. Small documents written by
 * the tests cover missing and oversized files, wrong roots, partly failing imports and reloading,
 * with the traced lines checked. A character is followed from its lists through the asset manager
 * to a posed and skinned vertex. The last two tests copy files from an installed model package and
 * are skipped where it is missing. Files have to be written and the folder scanned before a
 * container can read them.
 */
#include "models/dae_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "models/3d_effect.h"
#include "models/dae_test_fixtures.h"
#include "models/list_walk.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeletal_animation.h"
#include "models/skeleton.h"
#include "models/skin_mesh.h"
#include "models/skinned_model.h"
#include "render/texture.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;

// Debian's assimp-testmodels, installed by scripts/install-deps when apt knows it.
const fs::path kPackageModels = "/usr/share/assimp/models";
const fs::path kPackageCollada = kPackageModels / "Collada";
// The whole package must load well inside this on the CI machine (2 cores, sanitizers).
constexpr auto kPackageBudget = std::chrono::seconds(30);

class DaeFileTest : public testing::Test {
 protected:
  void SetUp() override { TAssetManager::SetInstance(&manager); }
  // The manager is a member and dies soon after TearDown, so the global instance must not go on
  // pointing at it.
  void TearDown() override {
    ClearFileMap();
    TAssetManager::SetInstance(nullptr);
  }

  // Writes files under the asset folder and makes them visible to the file layer.
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name, bytes));
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A null container
  // stays null through the cast, so callers can check the result themselves.
  std::shared_ptr<TDaeFile> LoadDae(const char* name) {
    std::shared_ptr<TContainerFile> container = TContainerFile::Load(name, true);
    EXPECT_NE(container, nullptr) << name;
    EXPECT_TRUE(container && container->IsKindOf(TDaeFile::ClassId())) << name;
    return std::static_pointer_cast<TDaeFile>(container);
  }

  TAssetManager manager;
  std::vector<std::string> lines;
  // Declared after lines, which it writes to, so the hook is gone before lines is destroyed.
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(DaeFileTest, ClassIdentity) {
  TDaeFile file("models/chef.dae");
  EXPECT_STREQ(file.GetClassName(), "TDaeFile");
  for (const void* id : {TDaeFile::ClassId(), TContainerFileImpl::ClassId(),
                         TContainerFile::ClassId(), TAsset::ClassId()}) {
    EXPECT_TRUE(file.IsKindOf(id));
    EXPECT_TRUE(file.IsA(id));
  }
  EXPECT_FALSE(file.IsKindOf(TMesh::ClassId()));
  EXPECT_EQ(file.GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(file.GetFileName(), str("models/chef.dae"));
}

TEST_F(DaeFileTest, DocumentsWithoutACOLLADARootLoadNothing) {
  const struct {
    const char* name;
    const char* text;
    const char* line;
  } kCases[] = {
      {"models/x.dae", "", "ERROR: Collada File models/x.dae has no root element."},
      {"models/y.dae", "<COLLADA><asset>", "ERROR: Collada File models/y.dae has no root element."},
      {"models/z.dae", "just text", "ERROR: Collada File models/z.dae has no root element."},
      {"models/w.dae", "<collada></collada>",
       "ERROR: Collada File models/w.dae missing 'COLLADA' element."},
  };
  // Empty text, an unclosed element and plain text all end as a missing root; only the last case
  // parses, and it fails because the root's name is compared with its case.
  for (const auto& row : kCases) {
    Write(row.name, row.text);
    lines.clear();
    std::shared_ptr<TDaeFile> file = LoadDae(row.name);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetState(), TAsset::kLoadFailed) << row.name;
    EXPECT_EQ(lines, std::vector<std::string>{row.line});
    // The getters load a container that is not loaded yet; after a failure they have to show empty
    // lists without reading again.
    EXPECT_EQ(file->GetMeshes().Count() + file->GetModels().Count() +
                  file->GetAnimations().Count() + file->GetCameras().Count(),
              0);
    // Not read again.
    EXPECT_FALSE(file->DoLoad());
    EXPECT_EQ(lines.size(), 1u);
  }
}

TEST_F(DaeFileTest, FilesThatCannotBeReadAreTraced) {
  TDaeFile missing("models/none.dae");
  EXPECT_FALSE(missing.DoLoad());
  EXPECT_EQ(missing.GetState(), TAsset::kLoadFailed);
  EXPECT_EQ(lines,
            std::vector<std::string>{"ERROR: Collada File models/none.dae cannot be opened."});

  // One byte over the limit: 32 << 20 is 33554432, so the length is 33554433. The blanks never
  // reach the parser.
  Write("models/big.dae", std::string(TDaeFile::kMaxFileBytes + 1, ' '));
  lines.clear();
  TDaeFile big("models/big.dae");
  EXPECT_FALSE(big.DoLoad());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("models/big.dae has 33554433 bytes, more than 33554432"),
            std::string::npos);
}

TEST_F(DaeFileTest, ACharacterLoadsWithEveryObjectRegistered) {
  Write("models/chef.dae", daetest::CharacterDocument());
  std::shared_ptr<TDaeFile> chef = LoadDae("models/chef.dae");
  ASSERT_NE(chef, nullptr);
  EXPECT_EQ(chef->GetState(), TAsset::kLoaded);
  EXPECT_TRUE(lines.empty()) << lines[0];
  EXPECT_EQ(chef->GetMeshes().Count(), 3);
  EXPECT_EQ(chef->GetModels().Count(), 1);
  EXPECT_EQ(chef->GetAnimations().Count(), 1);
  EXPECT_EQ(chef->GetCameras().Count(), 0);
  // Three meshes, one model and one animation: each object is reached both by its name in the
  // container and by its key in the asset manager.
  for (const char* name : {"body-mesh", "hat-mesh", "body-skin", "Scene", "animation"}) {
    const std::shared_ptr<TAsset> object = chef->FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    const str key = str("models/chef<") + name + ">";
    EXPECT_EQ(manager.GetAsset(key), object) << name;
    EXPECT_EQ(manager.LoadAsset(key, true, false), object) << name;
  }
  EXPECT_TRUE(chef->FindMesh("body-skin")->IsKindOf(TSkinMesh::ClassId()));

  auto model = std::static_pointer_cast<TSkinnedModel>(chef->FindModel("Scene"));
  ASSERT_NE(model->GetSkeleton(), nullptr);
  EXPECT_EQ(model->GetSkeleton()->GetBones().size(), 3u);  // Root, Arm and the Hat node
  std::vector<TModel::TModelMeshData> parts;
  ForEachItem(model->GetMeshData(), [&](TModel::TModelMeshData& part) { parts.push_back(part); });
  // In the order of the nodes: the hat below the arm first.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].mesh, chef->FindMesh("hat-mesh"));
  EXPECT_EQ(parts[0].text, str("Hat"));
  EXPECT_EQ(parts[1].mesh, chef->FindMesh("body-skin"));
  EXPECT_EQ(parts[1].text, str("Body"));

  // The skin's texture comes from beside the model file, sampled as its sampler says.
  auto skin = std::static_pointer_cast<T3dEffect>(parts[1].effect);
  ASSERT_NE(skin, nullptr);
  ASSERT_NE(skin->GetTexture(), nullptr);
  EXPECT_EQ(skin->GetTexture()->GetName(), str("models/textures/wood.png"));
  EXPECT_EQ(skin->GetTextureFilter(), 1);
  EXPECT_EQ(skin->GetWrapS(), 2);
  EXPECT_EQ(skin->GetWrapT(), 1);
  auto felt = std::static_pointer_cast<T3dEffect>(parts[0].effect);
  ASSERT_NE(felt, nullptr);
  EXPECT_EQ(felt->GetShadeModel(), T3dEffect::kShadeFlat);

  auto animation = std::static_pointer_cast<TSkeletalAnimation>(chef->FindAnimation("animation"));
  EXPECT_FLOAT_EQ(animation->GetLength(), 1.25f);
  // The last key: a quarter turn about z, one unit up.
  TQuat rotation;
  TVec3 translation;
  TVec3 scale;
  // The sample is taken right at the length of 1.25, so the last key itself has to be included.
  ASSERT_TRUE(animation->Sample("Arm", 1.25f, rotation, translation, scale));
  EXPECT_FLOAT_EQ(translation.y, 1.0f);

  // Posed so, the arm carries the vertex it alone moves; the root's stays.
  TSkeleton& skeleton = *model->GetSkeleton();
  // Bone 1 is Arm, after Root. The order matters: the pose is set on the bone, UpdatePose carries
  // it through the skeleton, and Skin then computes the vertices read below.
  skeleton.GetBones()[1].SetPose(rotation, translation, scale);
  skeleton.UpdatePose();
  auto body = std::static_pointer_cast<TSkinMesh>(chef->FindMesh("body-skin"));
  body->Skin(skeleton);
  const TNormalTexturedVertex* skinned = body->GetNormalTexturedVertices();
  // A counter-clockwise quarter turn takes (1, 0) to (0, 1), and one unit up makes it (0, 2). The
  // tolerance allows for rounding in the rotation; vertex 0 does not move and is compared exactly.
  EXPECT_NEAR(skinned[3].x, 0.0f, 1e-6f);
  EXPECT_NEAR(skinned[3].y, 2.0f, 1e-6f);
  EXPECT_EQ(skinned[0].x, 0.0f);
  EXPECT_EQ(skinned[0].y, 0.0f);
}

TEST_F(DaeFileTest, APartlyBrokenDocumentKeepsWhatItBuilt) {
  // The added lines group goes before the first closing mesh tag, a replacement of zero characters
  // being an insertion. Its index 0 is valid, but 8 is past the last of eight positions, which is
  // 7.
  std::string text = daetest::CubeDocument();
  // A second group with an index past the eight positions.
  text.replace(text.find("</mesh>"), 0,
               "<lines count='1'><input offset='0' semantic='VERTEX' source='#box-vertices'/>"
               "<p>0 8</p></lines>");
  Write("models/box.dae", text);
  std::shared_ptr<TDaeFile> box = LoadDae("models/box.dae");
  ASSERT_NE(box, nullptr);
  // The first group still gives the mesh and its model, and both stay in the lists; the state
  // tells that something is missing.
  EXPECT_EQ(box->GetState(), TAsset::kLoadFailed);
  EXPECT_EQ(box->GetMeshes().Count(), 1);
  EXPECT_EQ(box->GetModels().Count(), 1);
  EXPECT_NE(manager.GetAsset("models/box<box>"), nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Collada models/box: a lines group of geometry box is not built: index 8 lies outside "
            "a source of 8 elements");
}

TEST_F(DaeFileTest, ReloadingReadsTheFileAgain) {
  Write("models/box.dae", daetest::CubeDocument());
  std::shared_ptr<TDaeFile> box = LoadDae("models/box.dae");
  ASSERT_EQ(box->GetMeshes().Count(), 1);
  // DoLoad answers from the state unless that is kNotLoaded, so a fresh read needs the state set
  // back first. The count of one checks that objects are not appended to those of an earlier read.
  box->Load();
  EXPECT_EQ(box->GetState(), TAsset::kLoaded);
  EXPECT_EQ(box->GetMeshes().Count(), 1);
}

// The package's file as a lower-case ".dae" file of the asset folder; false without it.
bool CopyFromPackage(const fs::path& from, const std::string& assetName) {
  std::string bytes;
  // Nothing is written unless the read succeeded. The caller has to scan the folder before the
  // copy can be loaded.
  return kxtest::ReadFile(from.string(), bytes) &&
         kxtest::WriteFile(kxtest::AssetDir() + "/" + assetName, bytes);
}

TEST_F(DaeFileTest, TheTriangulatedCubeOfTheTestModels) {
  const fs::path cube = kPackageCollada / "cube_triangulate.dae";
  if (!fs::exists(cube)) {
    GTEST_SKIP() << cube << " is missing: install Debian's assimp-testmodels "
                 << "(scripts/install-deps does when apt knows it)";
  }
  ASSERT_TRUE(CopyFromPackage(cube, "models/cube.dae"));
  ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  std::shared_ptr<TDaeFile> file = LoadDae("models/cube.dae");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetState(), TAsset::kLoaded);

  std::shared_ptr<TMesh> mesh = AsMesh(manager.GetAsset("models/cube<box-lib>"));
  ASSERT_NE(mesh, nullptr);
  // Each of the 8 corners belongs to 3 faces with different normals, giving 8 * 3 = 24 vertices; 6
  // faces of 2 triangles take 6 * 2 * 3 = 36 indices.
  EXPECT_EQ(mesh->GetVertexCount(), 24);
  EXPECT_EQ(mesh->GetIndexCount(), 36);
  const TNormalTexturedVertex* vertices = mesh->GetNormalTexturedVertices();
  ASSERT_NE(vertices, nullptr);
  for (int i = 0; i < mesh->GetVertexCount(); ++i) {
    for (float coordinate : {vertices[i].x, vertices[i].y, vertices[i].z}) {
      EXPECT_TRUE(coordinate == 0.5f || coordinate == -0.5f) << i << ": " << coordinate;
    }
  }

  std::shared_ptr<TAsset> asset = manager.GetAsset("models/cube<VisualSceneNode>");
  ASSERT_NE(asset, nullptr);
  ASSERT_TRUE(asset->IsKindOf(TSkinnedModel::ClassId()));
  TModel& model = static_cast<TModel&>(*asset);
  ASSERT_EQ(model.GetMeshData().Count(), 1);
  TModel::TModelMeshData& part = *model.GetMeshData().Front();
  EXPECT_EQ(part.text, str("Box"));
  EXPECT_EQ(part.mesh, mesh);
  auto effect = std::dynamic_pointer_cast<T3dEffect>(part.effect);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetMaterial().diffuse, TColor(0.137255f, 0.403922f, 0.870588f, 1.0f));
  EXPECT_EQ(effect->GetMaterial().shininess, 16.0f);
}

TEST_F(DaeFileTest, EveryCOLLADAFileOfTheTestModelsLoadsOrFails) {
  if (!fs::is_directory(kPackageModels)) {
    GTEST_SKIP() << kPackageModels << " is missing: install Debian's assimp-testmodels "
                 << "(scripts/install-deps does when apt knows it)";
  }
  std::vector<fs::path> documents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kPackageModels)) {
    std::string extension = entry.path().extension().string();
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (entry.is_regular_file() && extension == ".dae") documents.push_back(entry.path());
  }
  // The directory iterator gives no fixed order; sorting gives a document the same number in each
  // run over the same package.
  std::sort(documents.begin(), documents.end());
  ASSERT_FALSE(documents.empty());

  std::vector<std::string> names;
  for (size_t i = 0; i < documents.size(); ++i) {
    // The number keeps documents of equal stem in different folders apart, also when they differ
    // only in case: number 0 with the stem Cube becomes package/0_cube.dae.
    std::string name = "package/" + std::to_string(i) + "_" + documents[i].stem().string() + ".dae";
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    names.push_back(name);
    ASSERT_TRUE(CopyFromPackage(documents[i], names.back()));
  }
  ScanAssetFolder(kxtest::AssetDir().c_str(), ".");

  const auto start = std::chrono::steady_clock::now();
  int loaded = 0;
  for (size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE(documents[i].string());
    std::shared_ptr<TDaeFile> file = LoadDae(names[i].c_str());
    ASSERT_NE(file, nullptr);
    const int state = file->GetState();
    // A document may fail, but it must have been tried: kNotLoaded is not accepted.
    EXPECT_TRUE(state == TAsset::kLoaded || state == TAsset::kLoadFailed) << state;
    if (state == TAsset::kLoaded) ++loaded;
    manager.ReleaseAll();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  RecordProperty("documents", static_cast<int>(documents.size()));
  RecordProperty("loaded", loaded);
  RecordProperty(
      "milliseconds",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  EXPECT_LT(elapsed, kPackageBudget);
  // Without this a reader that failed on every document would pass.
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace FW51
