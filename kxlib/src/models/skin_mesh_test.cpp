/*
 * Checks skinning from start to finish: weighted positions and normals, influences without a bone,
 * the cached name mapping, coloured vertices, and the message round trip. Most tests build a skin
 * over a few points with Influence, pose it with the two-bone Rig and read back the skinned
 * vertices. Bone A only moves and bone B only turns, so a result shows which bone acted. Expected
 * turns are computed through BoneMatrix, so no test fixes the turn's direction. The message tests
 * install a local asset manager and remove it again before they end.
 */
#include "models/skin_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/asset_manager.h"
#include "core/f3d/skin.pb.h"
#include "models/f3d_test_fixtures.h"
#include "models/skeleton.h"

namespace FW51 {
namespace {

using namespace f3dtest;
using TInfluence = TSkinMesh::TInfluence;

const TQuat kQuarterZ(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));

void ExpectNear(const TVec3& a, const TVec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TVec3 PositionOf(const TNormalTexturedVertex& v) { return {v.x, v.y, v.z}; }
TVec3 NormalOf(const TNormalTexturedVertex& v) { return {v.nx, v.ny, v.nz}; }

// Fills the leading influences, four at most. Entries not given keep their defaults, which are
// weight 0 from the second on, so a list of one or more ends where it should.
TInfluence Influence(std::vector<std::pair<uint16_t, float>> entries) {
  TInfluence influence;
  for (size_t k = 0; k < entries.size(); ++k) {
    influence.bones[k] = entries[k].first;
    influence.weights[k] = entries[k].second;
  }
  return influence;
}

// Lit vertices at the given points, normals (0, 0, 1), as one triangle list.
std::shared_ptr<TMesh> Inner(const std::vector<TVec3>& points) {
  std::vector<TNormalTexturedVertex> vertices;
  std::vector<uint16_t> indices;
  for (const TVec3& p : points) {
    // Each point gets its own index, so there are as many indices as vertices.
    indices.push_back(static_cast<uint16_t>(vertices.size()));
    vertices.push_back({p.x, p.y, p.z, 0, 0, 1, 0.5f, 0.5f});
  }
  return std::make_shared<TMeshImpl>("Inner", vertices, indices, 4);
}

// Bones "A" (id "a") moved by (10, 0, 0) and "B" (id "b") turned a quarter about z.
std::shared_ptr<TSkeleton> Rig(const char* name = "Rig") {
  auto rig = std::make_shared<TSkeleton>(
      name, std::vector<TBone>{TBone("A", "a", -1, BoneMatrix(TQuat::Identity, {10, 0, 0})),
                               TBone("B", "b", -1, BoneMatrix(kQuarterZ, {0, 0, 0}))});
  return rig;
}

TEST(SkinMeshTest, VerticesFollowTheirWeightedBones) {
  TSkinMesh skin("Skin", Inner({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}),
                 {Influence({{0, 1}}), Influence({{1, 1}}), Influence({{0, 0.25f}, {1, 0.75f}})},
                 {TMat4::Identity, TMat4::Identity}, {"A", "B"});
  EXPECT_STREQ(skin.GetClassName(), "TSkinMesh");
  EXPECT_TRUE(skin.IsKindOf(TMesh::ClassId()));
  EXPECT_EQ(skin.GetState(), TAsset::kLoaded);
  const std::shared_ptr<TSkeleton> rig = Rig();
  skin.Skin(*rig);
  const TNormalTexturedVertex* out = skin.GetNormalTexturedVertices();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(skin.GetColorTexturedVertices(), nullptr);
  // The bone matrices equal the skinning matrices here, as the inverse bind matrices are the
  // identity.
  const TVec3 turned = TransformPointColumn(BoneMatrix(kQuarterZ, {}), {1, 0, 0});
  ExpectNear(PositionOf(out[0]), {11, 0, 0});
  ExpectNear(PositionOf(out[1]), turned);
  // A quarter of bone A's result (1 + 10 = 11 in x) plus three quarters of bone B's.
  ExpectNear(PositionOf(out[2]), TVec3(11, 0, 0) * 0.25f + turned * 0.75f);
  ExpectNear(NormalOf(out[0]), {0, 0, 1});
  EXPECT_EQ(out[2].u, 0.5f);  // texture coordinates as copied
  // The inner mesh's indices and primitive.
  EXPECT_EQ(skin.GetIndexCount(), 3);
  EXPECT_EQ(skin.GetPrimitive(), 4);
  EXPECT_EQ(skin.GetVertexCount(), 3);
}

TEST(SkinMeshTest, NormalsTurnWithTheBoneAndStayUnitLength) {
  // The normal starts with length 3, so a result of length 1 shows that Skin brings it to unit
  // length.
  std::vector<TNormalTexturedVertex> vertices = {{0, 0, 0, 3, 0, 0, 0, 0}};
  auto inner = std::make_shared<TMeshImpl>("Inner", vertices, std::vector<uint16_t>{}, 1);
  // Two skin bones may carry the same name; both halves then follow the skeleton's bone B and add
  // up to one full turn.
  TSkinMesh skin("Skin", inner, {Influence({{0, 0.5f}, {1, 0.5f}})},
                 {TMat4::Identity, TMat4::Identity}, {"B", "B"});
  skin.Skin(*Rig());
  const TVec3 normal = NormalOf(skin.GetNormalTexturedVertices()[0]);
  ExpectNear(normal, TransformPointColumn(BoneMatrix(kQuarterZ, {}), {1, 0, 0}));
  EXPECT_NEAR(normal.Length(), 1.0f, 1e-6f);
}

TEST(SkinMeshTest, InfluencesOnNoBoneKeepTheBindPose) {
  // Vertex 0 has the default record (no bone, weight 1); vertex 1 names a position past the
  // two bone records; vertex 2 has no record at all; vertex 3 mixes a real bone with none.
  TSkinMesh skin("Skin", Inner({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}),
                 {
                     TInfluence(),
                     Influence({{2, 1}}),
                 },
                 {TMat4::Identity, TMat4::Identity}, {"A", "B"});
  const std::shared_ptr<TSkeleton> rig = Rig();
  skin.Skin(*rig);
  const TNormalTexturedVertex* out = skin.GetNormalTexturedVertices();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(PositionOf(out[i]), {1, 2, 3});
    ExpectNear(NormalOf(out[i]), {0, 0, 1});
  }
  TSkinMesh mixed("Mixed", Inner({{1, 2, 3}}), {Influence({{0, 0.5f}, {TSkinMesh::kNoBone, 0.5f}})},
                  {TMat4::Identity}, {"A"});
  mixed.Skin(*rig);
  // Half of the moved point (11, 2, 3) plus half of the bind pose (1, 2, 3).
  ExpectNear(PositionOf(mixed.GetNormalTexturedVertices()[0]), {6, 2, 3});
  // The first weight of 0 ends the influences.
  TSkinMesh cut("Cut", Inner({{1, 2, 3}}), {Influence({{0, 0}, {1, 1}})}, {TMat4::Identity}, {"A"});
  cut.Skin(*rig);
  ExpectNear(PositionOf(cut.GetNormalTexturedVertices()[0]), {0, 0, 0});
}

TEST(SkinMeshTest, BoneNamesAreMatchedOncePerSkeletonName) {
  TSkinMesh skin("Skin", Inner({{0, 0, 0}}), {Influence({{0, 1}})}, {TMat4::Identity}, {"Missing"});
  // A temporary skeleton is enough, because the skin keeps only its name and the matched bone
  // positions.
  skin.Skin(*Rig());
  // A name the skeleton lacks binds to its first bone.
  ExpectNear(PositionOf(skin.GetNormalTexturedVertices()[0]), {10, 0, 0});
  // Kept to show at the end that later skinning reuses the same vertex array.
  const TNormalTexturedVertex* first = skin.GetNormalTexturedVertices();

  TSkinMesh byName("ByName", Inner({{0, 0, 0}}), {Influence({{0, 1}})}, {TMat4::Identity}, {"B"});
  byName.Skin(*Rig());
  // Bone B turns about the origin, where this vertex lies, so it stays put; bone A would have
  // moved it to (10, 0, 0).
  ExpectNear(PositionOf(byName.GetNormalTexturedVertices()[0]), {0, 0, 0});
  // Another skeleton of the same name, bones swapped: the mapping made for the name stays.
  auto swapped = std::make_shared<TSkeleton>(
      "Rig", std::vector<TBone>{TBone("B", "b", -1, BoneMatrix(TQuat::Identity, {0, 7, 0})),
                                TBone("A", "a", -1, TMat4::Identity)});
  byName.Skin(*swapped);
  // The cached position for B is 1, which now holds the unmoved A. A fresh match would have given
  // (0, 7, 0).
  ExpectNear(PositionOf(byName.GetNormalTexturedVertices()[0]), {0, 0, 0});
  // A skeleton of another name is matched anew.
  auto other = std::make_shared<TSkeleton>("Other", swapped->GetBones());
  byName.Skin(*other);
  ExpectNear(PositionOf(byName.GetNormalTexturedVertices()[0]), {0, 7, 0});
  // A skeleton without bones moves nothing.
  const TSkeleton bare("Bare", {});
  // The missing name is still mapped to position 0, but there is no bone 0, so the identity
  // applies. The vertex returns to its bind pose instead of keeping the earlier (10, 0, 0).
  skin.Skin(bare);
  ExpectNear(PositionOf(skin.GetNormalTexturedVertices()[0]), {0, 0, 0});
  EXPECT_EQ(skin.GetNormalTexturedVertices(), first);  // the copy is kept
}

TEST(SkinMeshTest, ColouredVerticesMoveAndKeepTheirColours) {
  std::vector<TColorTexturedVertex> vertices = {{1, 0, 0, 0xFF112233u, 0.5f, 0.5f}};
  auto inner = std::make_shared<TMeshImpl>("Inner", vertices, std::vector<uint16_t>{}, 1);
  TSkinMesh skin("Skin", inner, {Influence({{0, 1}})}, {TMat4::Identity}, {"A"});
  skin.Skin(*Rig());
  EXPECT_EQ(skin.GetNormalTexturedVertices(), nullptr);
  const TColorTexturedVertex& out = skin.GetColorTexturedVertices()[0];
  // Compared exactly, since 1 + 10 has no rounding in a float.
  EXPECT_EQ(out.x, 11.0f);
  EXPECT_EQ(out.color, 0xFF112233u);
  EXPECT_EQ(out.u, 0.5f);
}

TEST(SkinMeshTest, MessagesRegisterTheSkinAndItsMeshAndRoundTrip) {
  TAssetManager manager;
  // Set before the skin is made, so that the lookups below find what was registered along the way.
  TAssetManager::SetInstance(&manager);
  FwProtoBuf::Skin message;
  message.set_name("Skin1");
  FillTriangle(message.mutable_mesh(), "Body1");
  FwProtoBuf::Skin_VertexSkinData* first = message.add_vertex_weights();
  for (uint32_t bone : {1u, 0u, 1u, 0u, 1u}) first->add_bone_indices(bone);  // a fifth is dropped
  for (float weight : {0.5f, 0.25f, 0.125f, 0.125f, 1.0f}) first->add_weights(weight);
  FwProtoBuf::Skin_VertexSkinData* second = message.add_vertex_weights();
  second->add_bone_indices(70000);  // no such position: no bone
  second->add_bone_indices(1);      // without a weight: 0
  second->add_weights(1.0f);
  message.add_bone_names("A");
  message.add_bone_names("B");
  TMat4 inverseBind = TMat4::Identity;
  // The w of row 1 is the y translation; in the message it is the w of elements_4_7, checked
  // below.
  inverseBind[1].w = -1;
  TMat4ToMat4(TMat4::Identity, message.add_inverse_bind_matrices());
  TMat4ToMat4(inverseBind, message.add_inverse_bind_matrices());

  std::shared_ptr<TMesh> mesh = TSkinMesh::CreateFromMessage("models/chef", message);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(manager.GetAsset("models/chef<Skin1>"), mesh);
  auto& skin = static_cast<TSkinMesh&>(*mesh);
  EXPECT_EQ(manager.GetAsset("models/chef<Body1>"), skin.GetInnerMesh());
  // The message has two records for three vertices; the constructor adds the third.
  ASSERT_EQ(skin.GetInfluences().size(), 3u);
  // The fourth influence is the last one kept, bone 0 at 0.125; the four kept weights add up to 1.
  EXPECT_EQ(skin.GetInfluences()[0].bones[3], 0);
  EXPECT_EQ(skin.GetInfluences()[0].weights[3], 0.125f);
  EXPECT_EQ(skin.GetInfluences()[1].bones[0], TSkinMesh::kNoBone);
  EXPECT_EQ(skin.GetInfluences()[1].weights[1], 0.0f);
  EXPECT_EQ(skin.GetInfluences()[2].bones[0], TSkinMesh::kNoBone);  // no record: default

  FwProtoBuf::Skin written;
  skin.ToMessage(&written);
  EXPECT_EQ(written.name(), "Skin1");
  EXPECT_EQ(written.mesh().name(), "Body1");
  EXPECT_EQ(written.bone_names_size(), 2);
  EXPECT_EQ(written.inverse_bind_matrices(1).elements_4_7().w(), -1.0f);
  // The added default record is written out like the others.
  ASSERT_EQ(written.vertex_weights_size(), 3);
  EXPECT_EQ(written.vertex_weights(0).bone_indices_size(), 4);
  EXPECT_EQ(written.vertex_weights(1).weights_size(), 1);  // only the influences in use
  // Another container name keeps these objects apart from the ones registered above.
  std::shared_ptr<TMesh> back = TSkinMesh::CreateFromMessage("copy", written);
  ASSERT_NE(back, nullptr);
  const std::shared_ptr<TSkeleton> rig = Rig();
  skin.Skin(*rig);
  static_cast<TSkinMesh&>(*back).Skin(*rig);
  // Equal positions after skinning show that the influences, names and matrices came through
  // together, including the vertices bound to no bone.
  for (int i = 0; i < 3; ++i) {
    ExpectNear(PositionOf(back->GetNormalTexturedVertices()[i]),
               PositionOf(skin.GetNormalTexturedVertices()[i]));
  }
  // The manager is local to the test, so the global pointer must not outlast it.
  TAssetManager::SetInstance(nullptr);
}

TEST(SkinMeshTest, ASkinWhoseMeshCannotBeMadeMakesNothing) {
  TAssetManager manager;
  TAssetManager::SetInstance(&manager);
  FwProtoBuf::Skin message;
  message.set_name("Hollow");
  message.mutable_mesh()->set_name("NoVertices");
  EXPECT_EQ(TSkinMesh::CreateFromMessage("models/chef", message), nullptr);
  // The inner mesh is made first and its failure ends the work, so neither object is registered.
  EXPECT_EQ(manager.GetCacheEntryCount(), 0u);
  TAssetManager::SetInstance(nullptr);
}

}  // namespace
}  // namespace FW51
