/*
 * Checks skinned models from pose blending up to drawing and message round trips. The blend tests
 * call BlendPose directly on a two-bone rig with one-key animations, so expected values can be
 * worked out by hand. The draw tests add a renderer over recorded GL calls and look at the world
 * matrix each part was drawn with, or at the skinned vertices. The last test builds models from
 * messages and needs an asset manager installed while it runs.
 */
#include "models/skinned_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/system.h"
#include "core/f3d/model.pb.h"
#include "models/f3d_test_fixtures.h"
#include "models/list_walk.h"
#include "models/mesh.h"
#include "models/skeletal_animation.h"
#include "models/skeleton.h"
#include "models/skin_mesh.h"
#include "render/effect.h"
#include "render/renderer.h"
#include "script/clock.h"
#include "sprites/animation_instance.h"
#include "testing/gl_recorder.h"

namespace FW51 {
namespace {

using namespace f3dtest;

// A quarter turn about z: a quaternion holds the half angle, and the sine and cosine of 45 degrees
// are both sqrt(0.5).
const TQuat kQuarterZ(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));

void ExpectNear(const TVec3& a, const TVec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Bone matrices keep the translation in the last column, hence the w of the first three rows. The
// renderer's world matrices below keep it in row 3 instead.
TVec3 Translation(const TMat4& m) { return {m[0].w, m[1].w, m[2].w}; }

// A one-key animation of the bone "arm".
std::shared_ptr<TSkeletalAnimation> Hold(const TQuat& rotation, const TVec3& translation,
                                         const TVec3& scale = {1, 1, 1}) {
  TSkeletalAnimation::TChannel channel;
  channel.boneId = "arm";
  // With a single key in each track there is nothing to interpolate, so the sampled pose is the
  // one passed in.
  channel.rotations = {rotation};
  channel.translations = {translation};
  channel.scales = {scale};
  return std::make_shared<TSkeletalAnimation>("Hold", std::vector{channel}, 1.0f);
}

// Counts its updates.
class TCountedInstance : public TAnimationInstance {
 public:
  using TAnimationInstance::TAnimationInstance;
  uint32_t Update() override {
    ++updates;
    return TAnimationInstance::Update();
  }
  int updates = 0;
};

// The instance is made as a TCountedInstance even for a null animation, which is what makes the
// static_casts to that type in the tests valid.
TBlendedInstance Blend(std::shared_ptr<TAnimation> animation, float weight) {
  return {std::make_shared<TCountedInstance>(std::move(animation), nullptr), weight};
}

// The arm is a child of the root, which rests at z = 1. The arm's own rest offset of y = 2 shows
// up in no blended result, because a pose replaces the rest matrix and is not added to it.
TSkeleton Rig() {
  return TSkeleton("Rig", {TBone("Root", "root", -1, BoneMatrix(TQuat::Identity, {0, 0, 1})),
                           TBone("Arm", "arm", 0, BoneMatrix(TQuat::Identity, {0, 2, 0}))});
}

class SkinnedModelTest : public testing::Test {
 protected:
  TClock::TPlatformTimeHook time{1000};
};

TEST_F(SkinnedModelTest, WeightedInstancesBlendTheirPoses) {
  TSkeleton rig = Rig();
  TPoseSource pose;
  pose.PushBack(Blend(Hold(TQuat::Identity, {4, 0, 0}), 1.0f));
  pose.PushBack(Blend(Hold(TQuat::Identity, {0, 8, 0}, {3, 3, 3}), 3.0f));
  TSkinnedModel::BlendPose(rig, pose);
  const TBone& arm = rig.GetBones()[1];
  ASSERT_TRUE(arm.HasPose());
  // Weights 1 and 3 total 4, so x is 4 * 1 / 4 = 1 and y is 8 * 3 / 4 = 6. The scale is (1 * 1 + 3
  // * 3) / 4 = 2.5.
  ExpectNear(arm.GetTranslation(), {1, 6, 0});
  ExpectNear(arm.GetScale(), {2.5f, 2.5f, 2.5f});
  // No instance samples the root: it keeps no pose, so its rest matrix applies.
  EXPECT_FALSE(rig.GetBones()[0].HasPose());
  rig.UpdatePose();
  // The root's rest offset (0, 0, 1) is added to the arm's blended (1, 6, 0).
  ExpectNear(Translation(arm.GetGlobalMatrix()), {1, 6, 1});
}

TEST_F(SkinnedModelTest, AnInstanceOfWeightZeroNeitherUpdatesNorCounts) {
  TSkeleton rig = Rig();
  TPoseSource pose;
  // Three ways to take no part follow: a weight of zero, an instance without an animation and a
  // null instance. The last two have weight 1, so it is not the weight that keeps them out.
  pose.PushBack(Blend(Hold(TQuat::Identity, {4, 0, 0}), 0.0f));
  pose.PushBack(Blend(nullptr, 1.0f));  // no animation: takes no part
  pose.PushBack({nullptr, 1.0f});
  TSkinnedModel::BlendPose(rig, pose);
  EXPECT_EQ(static_cast<TCountedInstance&>(*pose.Front()->instance).updates, 0);
  EXPECT_FALSE(rig.GetBones()[1].HasPose());
  pose.Front()->weight = 2.0f;
  TSkinnedModel::BlendPose(rig, pose);
  // The count is 1 and not 2, since the first blend passed the instance over while its weight was
  // zero.
  EXPECT_EQ(static_cast<TCountedInstance&>(*pose.Front()->instance).updates, 1);
  ExpectNear(rig.GetBones()[1].GetTranslation(), {4, 0, 0});
  // Once no instance samples it again, the bone falls back to its rest matrix.
  pose.Front()->weight = 0.0f;
  TSkinnedModel::BlendPose(rig, pose);
  EXPECT_FALSE(rig.GetBones()[1].HasPose());
}

TEST_F(SkinnedModelTest, OppositeQuaternionsOfOneRotationBlendToIt) {
  TSkeleton rig = Rig();
  TPoseSource pose;
  pose.PushBack(Blend(Hold(kQuarterZ, {}), 1.0f));
  // Without the turn into the first quaternion's hemisphere these two would add up to zero and
  // leave no rotation to normalize.
  pose.PushBack(Blend(Hold(-1.0f * kQuarterZ, {}), 1.0f));
  TSkinnedModel::BlendPose(rig, pose);
  const TQuat r = rig.GetBones()[1].GetRotation();
  // The components can be compared directly, sign included, because the blend stays on the side of
  // the first instance.
  EXPECT_NEAR(r.z, kQuarterZ.z, 1e-6f);
  EXPECT_NEAR(r.w, kQuarterZ.w, 1e-6f);
}

class SkinnedModelDrawTest : public SkinnedModelTest {
 protected:
  // TearDown runs before the fixture's members are destroyed, so the renderer goes while the
  // recorder and the output hook still exist.
  void TearDown() override { TRenderer::DeleteInstance(); }

  kxtest::TGLRecorder recorder;
  std::vector<std::string> lines;
  // Declared after lines, and so destroyed before it: the hook never writes to a vector that is
  // gone.
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(SkinnedModelDrawTest, APartAttachedToABoneMovesWithIt) {
  TRenderer* renderer = TRenderer::GetInstance();
  TMat4 outside = TMat4::Identity;
  // A matrix that differs from the model's world, so that the check at the end can tell whether
  // Draw put the renderer's matrix back.
  outside[3] = TVec4(0, 0, -7, 1);
  renderer->SetWorldMatrix(outside);

  auto attached = std::make_shared<TRecordingMesh>();
  auto loose = std::make_shared<TRecordingMesh>();
  auto effect = std::make_shared<TEffect>();
  TModel::TParts parts;
  // The three parts cover a known bone, no bone and an unknown id. The first and third share one
  // mesh, which therefore records two draws, in part order.
  parts.PushBack({attached, "arm", effect, false});
  parts.PushBack({loose, "", nullptr, true});
  parts.PushBack({attached, "nobone", nullptr, false});
  const TSkeleton rig = Rig();
  auto model = std::make_shared<TSkinnedModel>("Chef", std::make_shared<TSkeleton>(rig), parts,
                                               TMat4::Identity);
  EXPECT_EQ(model->GetIdentityMatrix(), TMat4::Identity);
  TPoseSource pose;
  pose.PushBack(Blend(Hold(TQuat::Identity, {5, 0, 0}), 1.0f));
  TMat4 world = TMat4::Identity;
  world[3] = TVec4(100, 0, 0, 1);
  model->Draw(model->GetMeshData(), pose, world);

  ASSERT_EQ(attached->draws.size(), 2u);
  ASSERT_EQ(loose->draws.size(), 1u);
  // The arm at (5, 0, 1) in the model, then the model's world; row vectors.
  EXPECT_EQ(TransformPoint({0, 0, 0}, attached->draws[0].world), TVec3(105, 0, 1));
  // This part is drawn right after the attached one, so it also shows that the bone's matrix was
  // taken off again.
  EXPECT_EQ(loose->draws[0].world, world);
  EXPECT_EQ(attached->draws[1].world, world);  // an id the skeleton lacks: no attachment
  EXPECT_EQ(attached->draws[0].effect, effect);
  EXPECT_EQ(loose->draws[0].effect, nullptr);  // a part without effect makes none current
  EXPECT_EQ(renderer->GetWorldMatrix(), outside);
  // The model's own skeleton is posed, not the one it was made from.
  EXPECT_TRUE(model->GetSkeleton()->GetBones()[1].HasPose());
  EXPECT_FALSE(rig.GetBones()[1].HasPose());
}

TEST_F(SkinnedModelDrawTest, SkinMeshPartsAreSkinnedBeforeTheyDraw) {
  TRenderer::GetInstance();
  // One vertex at the origin with no indices is enough: after skinning, its position is simply
  // where the bone has carried it.
  std::vector<TNormalTexturedVertex> vertices = {{0, 0, 0, 0, 0, 1, 0, 0}};
  auto inner = std::make_shared<TMeshImpl>("Inner", vertices, std::vector<uint16_t>{}, 1);
  TSkinMesh::TInfluence onArm;
  // The index counts in the skin mesh's own bone list, where 0 is "Arm", and not in the skeleton,
  // where 0 is the root. Following the root would put the vertex at (0, 0, 1) instead of (5, 0,
  // 1).
  onArm.bones[0] = 0;
  auto skin =
      std::make_shared<TSkinMesh>("Skin", inner, std::vector{onArm},
                                  std::vector<TMat4>{TMat4::Identity}, std::vector<str>{"Arm"});
  TModel::TParts parts;
  parts.PushBack({skin, "", nullptr, false});
  auto model = std::make_shared<TSkinnedModel>("Chef", std::make_shared<TSkeleton>(Rig()), parts,
                                               TMat4::Identity);
  TPoseSource pose;
  pose.PushBack(Blend(Hold(TQuat::Identity, {5, 0, 0}), 1.0f));
  model->Draw(model->GetMeshData(), pose, TMat4::Identity);
  const TNormalTexturedVertex& out = skin->GetNormalTexturedVertices()[0];
  EXPECT_EQ(TVec3(out.x, out.y, out.z), TVec3(5, 0, 1));
  // Outside a 2D block the renderer refuses to draw, and says so.
  EXPECT_EQ(lines, std::vector<std::string>{
                       "DrawIndexedVertices called when not in Begin2d or Begin3d state"});
}

TEST_F(SkinnedModelTest, MessagesBuildOnlyModelsWithASkeleton) {
  TAssetManager manager;
  // The manager lives on this test's stack, so the instance pointer is set back to null at the
  // end, before the manager is destroyed.
  TAssetManager::SetInstance(&manager);
  FwProtoBuf::Mesh body;
  FillTriangle(&body, "Body");
  // The asset manager's entries are weak: the test holds the mesh as a container would.
  const std::shared_ptr<TMesh> mesh = TMeshImpl::CreateFromMessage("models/chef", body);
  ASSERT_NE(mesh, nullptr);

  FwProtoBuf::Model message;
  message.set_name("Chef");
  FwProtoBuf::Model_MeshData* part = message.add_parts();
  part->set_mesh_name("Body");
  part->set_text("arm");
  part->set_flag(true);
  part->mutable_effect()->mutable_abstract_effect()->set_depth_test(true);
  // No mesh of this name is registered. The part is dropped without failing the model, which is
  // why one part is counted below.
  message.add_parts()->set_mesh_name("Missing");
  EXPECT_EQ(TSkinnedModel::CreateFromMessage("models/chef", message), nullptr);
  EXPECT_EQ(TModelImpl::CreateFromMessage("models/chef", message), nullptr);

  message.mutable_skeleton()->set_name("Rig");
  FillSkeletonBone(message.mutable_skeleton()->add_bones(), "Root", "root", -1, {0, 0, 1});
  std::shared_ptr<TModel> model = TSkinnedModel::CreateFromMessage("models/chef", message);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(manager.GetAsset("models/chef<Chef>"), model);
  EXPECT_STREQ(model->GetClassName(), "TSkinnedModel");
  EXPECT_TRUE(model->IsKindOf(TModelImpl::ClassId()));
  EXPECT_TRUE(model->IsKindOf(TModel::ClassId()));
  EXPECT_EQ(model->GetState(), TAsset::kLoaded);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(model->GetTransform()[i], TVec4());  // absent: zeros
  ASSERT_EQ(model->GetMeshData().Count(), 1);

  // Writing the model out and building another from the result checks ToMessage and
  // CreateFromMessage against each other: a field lost on either side shows up in the checks on
  // the message or on the second model.
  FwProtoBuf::Model written;
  model->ToMessage(&written);
  EXPECT_EQ(written.name(), "Chef");
  EXPECT_EQ(written.skeleton().bones(0).bone_id(), "root");
  ASSERT_EQ(written.parts_size(), 1);
  EXPECT_EQ(written.parts(0).mesh_name(), "Body");
  EXPECT_EQ(written.parts(0).text(), "arm");
  EXPECT_TRUE(written.parts(0).flag());
  EXPECT_TRUE(written.parts(0).effect().abstract_effect().depth_test());
  std::shared_ptr<TModel> back = TSkinnedModel::CreateFromMessage("models/chef", written);
  ASSERT_NE(back, nullptr);
  const TModel::TModelMeshData* read = back->FindMeshData("Body");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->text, str("arm"));
  EXPECT_TRUE(read->flag);
  ASSERT_NE(read->effect, nullptr);
  EXPECT_TRUE(read->effect->GetDepthTest());
  EXPECT_EQ(static_cast<TSkinnedModel&>(*back).GetSkeleton()->GetBones().size(), 1u);
  TAssetManager::SetInstance(nullptr);
}

}  // namespace
}  // namespace FW51
