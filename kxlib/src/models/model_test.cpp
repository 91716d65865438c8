/*
 * Checks that a model draws its parts in order with their own effects and that parts survive a
 * trip through the protobuf message. The drawing test uses meshes that record the world matrix and
 * effect in force at each draw, so it inspects those records instead of pixels. The message test
 * needs an installed asset manager, because parts name their meshes by text and are resolved
 * against what is registered under the container name.
 */
#include "models/model.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/asset_manager.h"
#include "models/3d_effect.h"
#include "models/camera.h"
#include "core/f3d/model.pb.h"
#include "models/f3d_test_fixtures.h"
#include "models/inking_effect.h"
#include "models/mesh.h"
#include "render/effect.h"
#include "render/renderer.h"
#include "testing/gl_recorder.h"

namespace FW51 {
namespace {

using namespace f3dtest;

// Marks the model loaded by hand, so the tests run on the given parts without any file being read.
// The transform is the identity.
std::shared_ptr<TModelImpl> Loaded(const char* name, TModel::TParts& parts) {
  auto model = std::make_shared<TModelImpl>(name, parts, TMat4::Identity);
  model->SetState(TAsset::kLoaded);
  return model;
}

TEST(ModelTest, ClassIdentity) {
  TModel::TParts none;
  std::shared_ptr<TModelImpl> model = Loaded("M", none);
  EXPECT_STREQ(model->GetClassName(), "TModelImpl");
  EXPECT_TRUE(model->IsKindOf(TModel::ClassId()));
  EXPECT_TRUE(model->IsKindOf(TAsset::ClassId()));
  EXPECT_FALSE(model->IsKindOf(TMesh::ClassId()));
  EXPECT_EQ(model->GetIdentityMatrix(), TMat4::Identity);
}

TEST(ModelTest, DrawingPutsEachPartUnderItsEffectAndRestoresTheWorld) {
  kxtest::TGLRecorder recorder;
  TRenderer* renderer = TRenderer::GetInstance();
  TMat4 before = TMat4::Identity;
  // A translation makes this matrix differ from both the identity and the one passed to Draw, so a
  // missing restore would show.
  before[3] = TVec4(1, 2, 3, 1);
  renderer->SetWorldMatrix(before);
  auto body = std::make_shared<TRecordingMesh>("Body");
  auto hat = std::make_shared<TRecordingMesh>("Hat");
  auto lit = std::make_shared<T3dEffect>();
  TModel::TParts parts;
  parts.PushBack({body, "", lit, false});
  parts.PushBack({hat, "", nullptr, false});
  // The same mesh appears twice, differing in effect and flag, so that the lookup by name below
  // has two candidates to choose from.
  parts.PushBack({body, "", nullptr, true});
  std::shared_ptr<TModelImpl> model = Loaded("M", parts);
  TMat4 world = TMat4::Identity;
  world[0].x = 2;
  TPoseSource pose;
  model->Draw(model->GetMeshData(), pose, world);
  ASSERT_EQ(body->draws.size(), 2u);
  ASSERT_EQ(hat->draws.size(), 1u);
  EXPECT_EQ(body->draws[0].world, world);  // replaced, the model transform not multiplied in
  EXPECT_EQ(body->draws[0].effect, lit);
  EXPECT_EQ(hat->draws[0].effect, nullptr);
  EXPECT_EQ(renderer->GetWorldMatrix(), before);

  // Without parts nothing is drawn, yet the renderer must still end with the world matrix it had.
  TModel::TParts empty;
  model->Draw(empty, pose, world);
  EXPECT_EQ(renderer->GetWorldMatrix(), before);

  EXPECT_EQ(model->FindMeshData("Body"), model->GetMeshData().Front());
  EXPECT_FALSE(model->FindMeshData("Body")->flag);  // the first of the two
  EXPECT_EQ(model->FindMeshData("Coat"), nullptr);
  TRenderer::DeleteInstance();
}

TEST(ModelTest, PartsReadFromAMessageNeedRegisteredMeshes) {
  TAssetManager manager;
  TAssetManager::SetInstance(&manager);
  FwProtoBuf::Mesh bodyMessage;
  FillTriangle(&bodyMessage, "Body");
  // Nothing adds this mesh to the manager by hand: creating it from the message is what lets the
  // part lookup find it.
  const std::shared_ptr<TMesh> body = TMeshImpl::CreateFromMessage("models/chef", bodyMessage);
  const std::shared_ptr<TCamera> camera = TCamera::Create("Cam");
  // Registered under the name the first part asks for, so that lookup meets an asset that is no
  // mesh.
  manager.AddAsset("models/chef<Cam>", camera, false);

  FwProtoBuf::Model message;
  // Of these four parts, "Cam" is no mesh and "Missing" is not registered, which leaves the two
  // "Body" parts, indices 1 and 3.
  for (const char* name : {"Cam", "Body", "Missing", "Body"}) {
    message.add_parts()->set_mesh_name(name);
  }
  FwProtoBuf::Effect* effect = message.mutable_parts(1)->mutable_effect();
  // Calling the mutable accessor is enough to mark a submessage present; no field of it has to be
  // set.
  effect->mutable_effect_3d();
  effect->mutable_next_pass()->mutable_inking_effect();
  message.mutable_parts(3)->mutable_effect()->mutable_basic_effect();  // refused: no effect
  TModel::TParts parts;
  TModelImpl::ReadMeshData(parts, "models/chef", message);
  ASSERT_EQ(parts.Count(), 2);
  const TModel::TModelMeshData& first = *parts.Front();
  EXPECT_EQ(first.mesh, body);
  ASSERT_NE(first.effect, nullptr);
  EXPECT_TRUE(first.effect->IsKindOf(T3dEffect::ClassId()));
  ASSERT_NE(first.effect->GetNextPass(), nullptr);
  EXPECT_TRUE(first.effect->GetNextPass()->IsKindOf(TInkingEffect::ClassId()));
  // A refused effect costs the part only its effect, not its place in the list.
  EXPECT_EQ(parts.Back()->effect, nullptr);

  std::shared_ptr<TModelImpl> model = Loaded("Chef", parts);
  FwProtoBuf::Model written;
  model->ToMessage(&written);
  EXPECT_EQ(written.name(), "Chef");
  EXPECT_EQ(written.transform().elements_12_15().w(), 1.0f);
  ASSERT_EQ(written.parts_size(), 2);
  EXPECT_TRUE(written.parts(0).effect().has_effect_3d());
  EXPECT_TRUE(written.parts(0).effect().next_pass().has_inking_effect());
  EXPECT_FALSE(written.parts(1).has_effect());
  // Reading the written message again uses the same container name, so the mesh names resolve to
  // the same registered assets.
  TModel::TParts back;
  TModelImpl::ReadMeshData(back, "models/chef", written);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back.Front()->effect->GetNextPass()->IsKindOf(TInkingEffect::ClassId()));
  // The manager is a local object, so the global pointer is cleared before it goes out of scope.
  TAssetManager::SetInstance(nullptr);
}

}  // namespace
}  // namespace FW51
