/*
 * Tests the model container at two levels. The parse tests feed bytes straight to the static
 * parser, some encoded by hand so that field numbers and wire types are checked independently of
 * the generated classes. The fixture tests write real asset files, load them through the container
 * interface, and then check three things together: the container's lists, the asset manager's
 * registrations and the captured trace lines.
 */
#include "models/f3d_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/system.h"
#include "models/camera.h"
#include "models/f3d_test_fixtures.h"
#include "models/list_walk.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skin_mesh.h"
#include "models/skinned_model.h"
#include "sprites/animation.h"

namespace FW51 {
namespace {

using namespace f3dtest;

bool ParseBytes(const std::string& bytes, FwProtoBuf::F3dFile& file) {
  return TF3dFile::Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file);
}

// Raw protocol-buffers encoding, to check field numbers and wire types against the format.
std::string Varint(uint64_t value) {
  // Emits seven bits at a time, lowest first, with the high bit set while more bytes follow: 300
  // gives 0xAC 0x02. The loop tests at the end so that 0 still gives one byte.
  std::string out;
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value);
  return out;
}
std::string Tag(int field, int wireType) {
  // The low three bits hold the wire type and the rest the field number: field 3 with type 0 gives
  // 24, or 0x18.
  return Varint(static_cast<uint64_t>(field << 3 | wireType));
}
std::string VarintField(int field, uint64_t value) { return Tag(field, 0) + Varint(value); }
std::string FloatField(int field, float value) {
  // Wire type 5 is a fixed four-byte value in little-endian order. The bytes are copied as they
  // lie in memory, so this helper needs a little-endian host.
  std::string out = Tag(field, 5);
  out.append(reinterpret_cast<const char*>(&value), 4);
  return out;
}
std::string Nested(int field, const std::string& bytes) {
  // Wire type 2 is a length followed by that many bytes, and serves strings, nested messages and
  // packed number lists alike.
  return Tag(field, 2) + Varint(bytes.size()) + bytes;
}
std::string Vec3Bytes(float x, float y, float z) {
  return FloatField(1, x) + FloatField(2, y) + FloatField(3, z);
}

TEST(F3dParseTest, TheFieldNumbersAreThoseOfTheFormat) {
  const std::string vertex = Nested(1, Vec3Bytes(1, 2, 3)) + Nested(4, VarintField(1, 0xFF00FF00u));
  // Field 4 is written as a packed list with one element, the index 0, hence the single index
  // expected below. The values 2 and 4 for fields 3 and 5 must read as POSITION_COLOR_TEXCOORD and
  // LINES.
  const std::string mesh = Nested(1, "A") + Nested(2, vertex) + VarintField(3, 2) +
                           Nested(4, Varint(0)) + VarintField(5, 4);
  // The cast gives -1 the sign-extended 64-bit form in which protobuf writes negative int32
  // values.
  const std::string bone = Nested(1, "b") + Nested(2, "id") + VarintField(3, uint64_t(-1)) +
                           VarintField(4, 9) + Nested(5, Vec3Bytes(4, 5, 6));
  // The skeleton, field 3, is written ahead of the part, field 2, which a parser has to accept
  // because fields may come in any order.
  const std::string model = Nested(1, "M") + Nested(3, Nested(1, "S") + Nested(2, bone)) +
                            Nested(2, Nested(1, "A") + VarintField(2, 1) + Nested(4, "b"));
  const std::string channel = Nested(1, "id") + Nested(3, Vec3Bytes(7, 8, 9));
  const std::string animation = Nested(1, "Walk") + Nested(2, channel) + FloatField(3, 2.5f);
  const std::string bytes =
      Nested(1, animation) + Nested(2, Nested(1, "Cam")) + Nested(3, mesh) + Nested(5, model);
  FwProtoBuf::F3dFile file;
  ASSERT_TRUE(ParseBytes(bytes, file));
  ASSERT_EQ(file.meshes_size(), 1);
  const FwProtoBuf::Mesh& m = file.meshes(0);
  EXPECT_EQ(m.name(), "A");
  EXPECT_EQ(m.vertex_format(), FwProtoBuf::POSITION_COLOR_TEXCOORD);
  EXPECT_EQ(m.primitive(), FwProtoBuf::LINES);
  EXPECT_EQ(m.vertices(0).position().z(), 3.0f);
  EXPECT_EQ(m.vertices(0).color().argb(), 0xFF00FF00u);
  EXPECT_EQ(m.indices_size(), 1);
  EXPECT_EQ(file.cameras(0).name(), "Cam");
  const FwProtoBuf::Skeleton_Bone& b = file.models(0).skeleton().bones(0);
  EXPECT_EQ(b.parent_index(), -1);  // a ten-byte varint, read back as 32 bits
  EXPECT_EQ(b.translation().y(), 5.0f);
  EXPECT_EQ(file.models(0).parts(0).text(), "b");
  EXPECT_TRUE(file.models(0).parts(0).flag());
  EXPECT_EQ(file.skeletal_animations(0).duration(), 2.5f);
  EXPECT_EQ(file.skeletal_animations(0).channels(0).translations(0).x(), 7.0f);
}

TEST(F3dParseTest, AZeroByteFileHasFiveEmptyLists) {
  FwProtoBuf::F3dFile file;
  // A null pointer is allowed here because the size is 0; DoLoad may pass the same for an empty
  // file.
  ASSERT_TRUE(TF3dFile::Parse(nullptr, 0, file));
  EXPECT_EQ(file.skeletal_animations_size() + file.cameras_size() + file.meshes_size() +
                file.skins_size() + file.models_size(),
            0);
}

// Each case removes one required field at a different depth: the name of the second of two meshes,
// the position of one vertex inside a skin's mesh, and one component of a camera's matrix. Reusing
// the target message is fine, as Parse clears it first.
TEST(F3dParseTest, MissingRequiredFieldsFailTheWholeFile) {
  FwProtoBuf::F3dFile unnamed;
  FillTriangle(unnamed.add_meshes(), "A");
  FillTriangle(unnamed.add_meshes(), "B");
  unnamed.mutable_meshes(1)->clear_name();
  FwProtoBuf::F3dFile file;
  EXPECT_FALSE(ParseBytes(Serialize(unnamed), file));

  FwProtoBuf::F3dFile positionless;
  FillTriangle(positionless.add_skins()->mutable_mesh(), "Inner");
  positionless.mutable_skins(0)->set_name("Skin");
  positionless.mutable_skins(0)->mutable_mesh()->mutable_vertices(2)->clear_position();
  EXPECT_FALSE(ParseBytes(Serialize(positionless), file));

  FwProtoBuf::F3dFile halfVector;
  halfVector.add_cameras()->set_name("Cam");
  TMat4ToMat4(TMat4::Identity, halfVector.mutable_cameras(0)->mutable_transform());
  halfVector.mutable_cameras(0)->mutable_transform()->mutable_elements_8_11()->clear_w();
  EXPECT_FALSE(ParseBytes(Serialize(halfVector), file));
}

TEST(F3dParseTest, ValuesOutsideAnEnumReadAsItsFirstValue) {
  // vertex_format 7 and blend_mode 0 are dropped.
  const std::string vertex = Nested(1, Vec3Bytes(0, 0, 0));
  const std::string mesh = Nested(1, "A") + Nested(2, vertex) + VarintField(3, 7);
  // Field 1 is the abstract layer with blend mode 0; field 6 is an inking layer that holds an
  // empty 3D layer in its own field 1.
  const std::string effect = Nested(1, VarintField(4, 0)) + Nested(6, Nested(1, ""));
  const std::string part = Nested(1, "A") + Nested(3, effect);
  FwProtoBuf::F3dFile file;
  ASSERT_TRUE(ParseBytes(Nested(3, mesh) + Nested(5, Nested(2, part)), file));
  // The parser sets an unknown enum number aside with the unknown fields, so the field counts as
  // unset and its getter returns the default.
  EXPECT_FALSE(file.meshes(0).has_vertex_format());
  EXPECT_EQ(file.meshes(0).vertex_format(), FwProtoBuf::POSITION_NORMAL_TEXCOORD);
  const FwProtoBuf::Effect& read = file.models(0).parts(0).effect();
  EXPECT_EQ(read.abstract_effect().blend_mode(), FwProtoBuf::BLEND_KEEP);
  EXPECT_TRUE(read.inking_effect().has_effect_3d());  // read, and ignored by the engine
  // A bone without parent index has parent 0; a Color without argb is transparent black.
  FwProtoBuf::Skeleton_Bone bone;
  EXPECT_EQ(bone.parent_index(), 0);
  EXPECT_EQ(FwProtoBuf::Material().diffuse().argb(), 0u);
}

TEST(F3dParseTest, NestingIsLimitedToSixtyFourLevels) {
  // The model, its part and the first effect use three levels and each pass adds one, so a chain
  // of 50 ends at level 53 and one of 70 at level 73, on either side of the limit of 64.
  auto chain = [](int depth) {
    FwProtoBuf::F3dFile file;
    FwProtoBuf::Model* model = file.add_models();
    FwProtoBuf::Model_MeshData* part = model->add_parts();
    part->set_mesh_name("A");
    FwProtoBuf::Effect* at = part->mutable_effect();
    for (int i = 0; i < depth; ++i) {
      at->mutable_abstract_effect()->set_depth_test(true);
      at = at->mutable_next_pass();
    }
    return Serialize(file);
  };
  FwProtoBuf::F3dFile file;
  EXPECT_TRUE(ParseBytes(chain(50), file));
  EXPECT_FALSE(ParseBytes(chain(70), file));
}

TEST(F3dParseTest, BrokenEncodingsFail) {
  FwProtoBuf::F3dFile valid;
  FillTriangle(valid.add_meshes(), "Body");
  const std::string bytes = Serialize(valid);
  FwProtoBuf::F3dFile file;
  ASSERT_TRUE(ParseBytes(bytes, file));
  // The file consists of one mesh field, so any cut falls inside that field and leaves it
  // incomplete. The loop starts at 1 because zero bytes would be a valid file.
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(ParseBytes(bytes.substr(0, cut), file)) << cut;
  }
  EXPECT_FALSE(ParseBytes(Tag(9, 6), file));                // wire type 6
  EXPECT_FALSE(ParseBytes(Tag(9, 7), file));                // wire type 7
  // The mesh before it is complete and the stray tag merely stops the merge, so it is the
  // ConsumedEntireMessage check in Parse that catches this.
  EXPECT_FALSE(ParseBytes(bytes + Tag(6, 4), file));        // an end-group at the top
  // Eleven bytes with the high bit set run past the ten that a varint may have.
  EXPECT_FALSE(ParseBytes(std::string(11, '\xFF'), file));  // a malformed varint
  // Unknown fields, groups included, are skipped.
  EXPECT_TRUE(
      ParseBytes(bytes + VarintField(12, 5) + Tag(13, 3) + VarintField(1, 2) + Tag(13, 4), file));
  // Larger than the limit: refused before anything is read.
  EXPECT_FALSE(TF3dFile::Parse(reinterpret_cast<const uint8_t*>(bytes.data()),
                               TF3dFile::kMaxFileBytes + 1, file));
}

// Gives each test its own asset manager and a record of the trace lines. Tests write a file first,
// then load it, because the file layer sees a new asset only after its map has been rebuilt.
class F3dFileTest : public testing::Test {
 protected:
  void SetUp() override { TAssetManager::SetInstance(&manager); }
  void TearDown() override { ClearFileMap(); }

  // Writes the bytes as an asset file and makes them visible to the file layer.
  void Write(const std::string& name, const std::string& bytes) {
    // A failed assertion here leaves only this helper; the test goes on and then fails at its own
    // checks.
    ASSERT_TRUE(WriteAsset(name, bytes));
    ClearFileMap();
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }

  // A container whose file could not be read is still returned, so tests can look at its failed
  // state. Null means that there was no container or that it was of another kind.
  std::shared_ptr<TF3dFile> LoadF3d(const std::string& name) {
    std::shared_ptr<TContainerFile> container = TContainerFile::Load(name.c_str(), true);
    if (!container || !container->IsKindOf(TF3dFile::ClassId())) return nullptr;
    return std::static_pointer_cast<TF3dFile>(container);
  }

  static std::vector<str> MeshNames(TContainerFileImpl& container) {
    std::vector<str> names;
    ForEachItem(container.GetMeshes(),
                [&](std::shared_ptr<TMesh>& mesh) { names.push_back(mesh->GetName()); });
    return names;
  }

  // Holds one object of each kind, plus entries that must not come through: a part naming the
  // unknown mesh "Nothing" and the model "Plain", which has no skeleton.
  static FwProtoBuf::F3dFile Chef() {
    FwProtoBuf::F3dFile file;
    FillTriangle(file.add_meshes(), "Body");
    FwProtoBuf::Camera* camera = file.add_cameras();
    camera->set_name("Cam");
    TMat4ToMat4(TMat4::Identity, camera->mutable_transform());
    FwProtoBuf::Skin* skin = file.add_skins();
    skin->set_name("Skin1");
    FillTriangle(skin->mutable_mesh(), "Body1");
    // One bone name goes with one inverse bind matrix; the name is that of the skeleton's only
    // bone.
    skin->add_bone_names("Root");
    TMat4ToMat4(TMat4::Identity, skin->add_inverse_bind_matrices());
    FwProtoBuf::Model* model = file.add_models();
    model->set_name("Chef");
    FillSkeletonBone(model->mutable_skeleton()->add_bones(), "Root", "root", -1, {0, 0, 0});
    model->mutable_skeleton()->set_name("Skeleton");
    for (const char* part : {"Body", "Skin1", "Nothing"}) model->add_parts()->set_mesh_name(part);
    FwProtoBuf::Model* plain = file.add_models();
    plain->set_name("Plain");
    plain->add_parts()->set_mesh_name("Body");
    FwProtoBuf::SkeletalAnimation* walk = file.add_skeletal_animations();
    walk->set_name("Walk");
    return file;
  }

  // Declared before the hook, whose callback writes to it: members are destroyed in reverse order,
  // so the hook is gone before the lines are.
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

TEST_F(F3dFileTest, ObjectsAreRegisteredUnderTheContainersBaseName) {
  Write("models/chef.f3d", Serialize(Chef()));
  std::shared_ptr<TF3dFile> chef = LoadF3d("models/chef.f3d");
  ASSERT_NE(chef, nullptr);
  EXPECT_EQ(chef->GetState(), TAsset::kLoaded);
  EXPECT_STREQ(chef->GetClassName(), "TF3dFile");
  EXPECT_TRUE(chef->IsKindOf(TContainerFileImpl::ClassId()));
  EXPECT_TRUE(chef->IsA(TContainerFile::ClassId()));

  for (const char* name : {"models/chef<Body>", "models/chef<Body1>", "models/chef<Skin1>",
                           "models/chef<Chef>", "models/chef<Walk>"}) {
    EXPECT_NE(manager.GetAsset(name), nullptr) << name;
  }
  EXPECT_EQ(manager.GetAsset("models/chef<Cam>"), nullptr);
  EXPECT_EQ(manager.GetAsset("models/chef<Plain>"), nullptr);  // no skeleton, no model
  std::shared_ptr<TCamera> camera = chef->FindCamera("Cam");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetTransform(), TMat4::Identity);
  // The skin's inner mesh "Body1" is registered with the manager, as checked above, yet the
  // container lists only the skin itself.
  EXPECT_EQ(MeshNames(*chef), (std::vector<str>{"Body", "Skin1"}));
  EXPECT_EQ(chef->GetModels().Count(), 1);
  EXPECT_EQ(chef->GetAnimations().Count(), 1);

  // The model's parts are the registered meshes; a part naming none is left out.
  std::shared_ptr<TModel> model = chef->FindModel("Chef");
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->IsKindOf(TSkinnedModel::ClassId()));
  // Three parts were written and two remain, Body and Skin1.
  EXPECT_EQ(model->GetMeshData().Count(), 2);
  ASSERT_NE(model->FindMeshData("Skin1"), nullptr);
  EXPECT_TRUE(model->FindMeshData("Skin1")->mesh->IsKindOf(TSkinMesh::ClassId()));
  // The asset manager's sub-object syntax finds them too, cameras included.
  EXPECT_EQ(manager.LoadAsset("models/chef<Body>", false, false), chef->FindMesh("Body"));
  EXPECT_EQ(chef->GetSubAsset("<Cam>"), camera);
  // Dropping the model without a skeleton and the part without a mesh leaves no trace line.
  EXPECT_TRUE(lines.empty());
}

TEST_F(F3dFileTest, ZeroBytesLoadWithEmptyLists) {
  Write("models/empty.f3d", "");
  std::shared_ptr<TF3dFile> empty = LoadF3d("models/empty.f3d");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetState(), TAsset::kLoaded);
  EXPECT_TRUE(empty->GetCameras().IsEmpty());
  EXPECT_TRUE(empty->GetMeshes().IsEmpty());
  EXPECT_TRUE(empty->GetModels().IsEmpty());
  EXPECT_TRUE(empty->GetAnimations().IsEmpty());
  EXPECT_TRUE(lines.empty());
}

TEST_F(F3dFileTest, ABadFileRegistersNothing) {
  FwProtoBuf::F3dFile unnamed = Chef();
  // The added mesh has no name, so a required field is missing although the rest of the file is
  // complete.
  unnamed.add_meshes()->add_vertices()->mutable_position();
  const std::string valid = Serialize(Chef());
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {{"models/unnamed.f3d", Serialize(unnamed)},
                {"models/cut.f3d", valid.substr(0, valid.size() - 3)}};
  for (const auto& bad : kCases) {
    SCOPED_TRACE(bad.name);
    // Cleared for each case, so that the count below stands for exactly one trace line per failed
    // load.
    lines.clear();
    Write(bad.name, bad.bytes);
    std::shared_ptr<TF3dFile> container = LoadF3d(bad.name);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetState(), TAsset::kLoadFailed);
    EXPECT_TRUE(container->GetMeshes().IsEmpty());
    EXPECT_EQ(manager.GetCacheEntryCount(), 1u);  // the container alone
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(bad.name), std::string::npos);
    // Asked again, it answers from its state.
    EXPECT_FALSE(container->DoLoad());
    // The failed container stays in the cache, so it is removed here; otherwise the next case
    // would count two entries.
    manager.RemoveAsset(bad.name);
  }
}

TEST_F(F3dFileTest, AMissingFileFails) {
  // Built directly instead of through the manager, so nothing but the container's own loading is
  // involved.
  auto missing = std::make_shared<TF3dFile>("models/missing.f3d");
  missing->Load();
  EXPECT_EQ(missing->GetState(), TAsset::kLoadFailed);
  EXPECT_EQ(lines, std::vector<std::string>{"TF3dFile: cannot open models/missing.f3d"});
  auto unnamed = std::make_shared<TF3dFile>("");
  // An empty name is turned down before any file is opened, which is why the state stays
  // kNotLoaded rather than kLoadFailed.
  EXPECT_FALSE(unnamed->DoLoad());
  EXPECT_EQ(unnamed->GetState(), TAsset::kNotLoaded);
}

TEST_F(F3dFileTest, ReadingAgainReplacesTheObjects) {
  Write("models/chef.f3d", Serialize(Chef()));
  std::shared_ptr<TF3dFile> chef = LoadF3d("models/chef.f3d");
  ASSERT_NE(chef, nullptr);
  EXPECT_TRUE(chef->DoLoad());  // loaded: answers at once
  // Keeping this pointer holds the old mesh in memory, so the new mesh cannot get the same address
  // and the comparison below really shows a rebuilt object.
  const std::shared_ptr<TMesh> first = chef->FindMesh("Body");
  // Unlike DoLoad on a loaded container, Load reads the file again.
  chef->Load();
  EXPECT_EQ(chef->GetState(), TAsset::kLoaded);
  EXPECT_EQ(MeshNames(*chef), (std::vector<str>{"Body", "Skin1"}));
  EXPECT_EQ(chef->GetModels().Count(), 1);
  EXPECT_NE(chef->FindMesh("Body"), first);
  // The registration must follow the rebuild: the name now leads to the new mesh, not to the one
  // still held in first.
  EXPECT_EQ(manager.GetAsset("models/chef<Body>"), chef->FindMesh("Body"));
}

TEST_F(F3dFileTest, OptionsInTheNameAreNotPartOfTheFile) {
  Write("models/chef.f3d", Serialize(Chef()));
  std::shared_ptr<TF3dFile> chef = LoadF3d("models/chef.f3d?lowpoly");
  ASSERT_NE(chef, nullptr);
  EXPECT_EQ(chef->GetState(), TAsset::kLoaded);
  // Both the options and the extension are gone from the base name, so objects are registered just
  // as they are without options.
  EXPECT_EQ(chef->GetBaseName(), str("models/chef"));
  EXPECT_NE(manager.GetAsset("models/chef<Body>"), nullptr);
}

TEST_F(F3dFileTest, ObjectsThatCannotBeBuiltAreLeftOut) {
  FwProtoBuf::F3dFile file;
  FillTriangle(file.add_meshes(), "Good");
  // This mesh has a name but no vertices; it parses, and is then left out when the objects are
  // built.
  file.add_meshes()->set_name("Empty");
  FillTriangle(file.add_meshes(), "Odd");
  file.mutable_meshes(2)->set_vertex_format(FwProtoBuf::POSITION_NORMAL);
  FillTriangle(file.add_meshes(), "Outside");
  // A triangle has vertices 0 to 2, so index 3 is the first one outside.
  file.mutable_meshes(3)->add_indices(3);
  FwProtoBuf::Skin* hollow = file.add_skins();
  hollow->set_name("Hollow");
  hollow->mutable_mesh()->set_name("NoVertices");
  Write("models/mixed.f3d", Serialize(file));
  std::shared_ptr<TF3dFile> mixed = LoadF3d("models/mixed.f3d");
  ASSERT_NE(mixed, nullptr);
  // One unusable object does not fail the file: the container counts as loaded and keeps the good
  // mesh.
  EXPECT_EQ(mixed->GetState(), TAsset::kLoaded);
  EXPECT_EQ(MeshNames(*mixed), std::vector<str>{"Good"});
  EXPECT_EQ(manager.GetAsset("models/mixed<Hollow>"), nullptr);
  // The list is compared whole, so it also shows that "Empty" and "Hollow" are left out without a
  // trace line.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "TMeshImpl : Attempt to create a mesh with unknown vertex type 3",
                       "TMeshImpl : mesh Outside has index 3 outside its 3 vertices; no mesh"}));
}

}  // namespace
}  // namespace FW51
