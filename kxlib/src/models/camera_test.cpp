/*
 * Checks a camera's class identity, its state after construction and its way through a Camera
 * message and back, including a message without a transform.
 */
#include "models/camera.h"

#include <gtest/gtest.h>

#include "core/f3d/camera.pb.h"
#include "render/f3d_conversions.h"
#include "models/mesh.h"

namespace FW51 {
namespace {

TEST(CameraTest, ClassIdentity) {
  std::shared_ptr<TCamera> camera = TCamera::Create("Cam");
  // The pointer is a TCamera, but the virtual call names the class that Create really made.
  EXPECT_STREQ(camera->GetClassName(), "TCameraImpl");
  EXPECT_TRUE(camera->IsKindOf(TCameraImpl::ClassId()));
  EXPECT_TRUE(camera->IsKindOf(TCamera::ClassId()));
  EXPECT_TRUE(camera->IsA(TAsset::ClassId()));
  EXPECT_FALSE(camera->IsKindOf(TMesh::ClassId()));
  EXPECT_EQ(camera->GetState(), TAsset::kLoaded);
  EXPECT_EQ(camera->GetTransform(), TMat4::Identity);
}

TEST(CameraTest, WithoutAMatrixTheTransformIsAllZeros) {
  FwProtoBuf::Camera message;
  message.set_name("Cam");
  std::shared_ptr<TCamera> camera = TCameraImpl::CreateFromMessage("models/chef", message);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetName(), str("Cam"));
  // A new camera starts with the identity, so zeros show that the absent matrix was written over
  // it.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(camera->GetTransform()[i], TVec4());
}

TEST(CameraTest, RoundTrip) {
  TMat4 view = TMat4::Identity;
  view[0].w = 3;  // as the file has it: no transposition
  view[3] = TVec4(1, 2, 3, 1);
  std::shared_ptr<TCamera> camera = TCamera::Create("Front");
  camera->SetTransform(view);
  FwProtoBuf::Camera message;
  camera->ToMessage(&message);
  // The test matrix is not symmetric: a transposed message would carry 1 here, the x of view[3],
  // instead of 3.
  EXPECT_EQ(message.transform().elements_0_3().w(), 3.0f);
  std::shared_ptr<TCamera> back = TCameraImpl::CreateFromMessage("", message);
  EXPECT_EQ(back->GetName(), str("Front"));
  EXPECT_EQ(back->GetTransform(), view);
}

}  // namespace
}  // namespace FW51
