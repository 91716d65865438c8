/*
 * Checks how bone matrices are built from rest transforms and poses, and how a skeleton survives
 * the trip through its message. The tests construct small skeletons by hand or from a message,
 * change poses through the bone list the skeleton hands out, call UpdatePose and compare global
 * matrices within 1e-5. The constructor already runs one pose update, so a test calls UpdatePose
 * itself just after a change or to see a second pass.
 */
#include "models/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/system.h"
#include "core/f3d/skeleton.pb.h"
#include "models/f3d_test_fixtures.h"

namespace FW51 {
namespace {

using namespace f3dtest;

void ExpectNear(const TMat4& a, const TMat4& b) {
  for (int r = 0; r < 4; ++r) {
    EXPECT_NEAR(a[r].x, b[r].x, 1e-5f) << r;
    EXPECT_NEAR(a[r].y, b[r].y, 1e-5f) << r;
    EXPECT_NEAR(a[r].z, b[r].z, 1e-5f) << r;
    EXPECT_NEAR(a[r].w, b[r].w, 1e-5f) << r;
  }
}

// Sets only the fourth column, the w of rows 0 to 2; the rest of the matrix comes from the default
// constructor.
TMat4 Translation(float x, float y, float z) {
  TMat4 m;
  m[0].w = x;
  m[1].w = y;
  m[2].w = z;
  return m;
}

// A quarter turn about z.
const TQuat kQuarterZ(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));

// The constructor's own update is enough here: the arm lands at (1, 0, 0) + (0, 2, 0) = (1, 2, 0).
TEST(SkeletonTest, UnposedBonesTakeTheirRestMatrices) {
  TSkeleton skeleton("S", {TBone("root", "r", -1, Translation(1, 0, 0)),
                           TBone("arm", "a", 0, Translation(0, 2, 0))});
  EXPECT_FALSE(skeleton.GetBones()[0].HasPose());
  ExpectNear(skeleton.GetBones()[0].GetGlobalMatrix(), Translation(1, 0, 0));
  ExpectNear(skeleton.GetBones()[1].GetGlobalMatrix(), Translation(1, 2, 0));
  EXPECT_EQ(skeleton.FindBoneByName("arm"), 1);
  EXPECT_EQ(skeleton.FindBoneById("a"), 1);
  // Names and ids are looked up in separate maps, so a name does not answer as an id.
  EXPECT_EQ(skeleton.FindBoneById("arm"), -1);
  // A new bone has no pose in every component.
  const TBone bone("b", "b", -1, TMat4::Identity);
  EXPECT_EQ(bone.GetRotation(), TQuat::Lowest);
  EXPECT_EQ(bone.GetScale().z, std::numeric_limits<float>::lowest());
}

TEST(SkeletonTest, APosedRootIgnoresItsScaleAndAPosedChildAppliesIt) {
  TSkeleton skeleton(
      "S", {TBone("root", "r", -1, TMat4::Identity), TBone("arm", "a", 0, TMat4::Identity)});
  std::vector<TBone>& bones = skeleton.GetBones();
  // Had the root applied its scale, the 5s would show on the diagonal of its global matrix.
  bones[0].SetPose(TQuat::Identity, {1, 0, 0}, {5, 5, 5});
  bones[1].SetPose(kQuarterZ, {0, 1, 0}, {2, 3, 4});
  skeleton.UpdatePose();
  ExpectNear(bones[0].GetGlobalMatrix(), Translation(1, 0, 0));
  // The turn about z leaves z alone, so the tip's z is simply 1 x 4; x and y are compared through
  // BoneMatrix, which keeps the turn's direction out of the test.
  const TVec3 tip = TransformPointColumn(bones[1].GetGlobalMatrix(), {1, 1, 1});
  // Scaled (2, 3, 4), turned by the rotation matrix, moved by (0, 1, 0) and then (1, 0, 0).
  const TVec3 expected =
      TransformPointColumn(BoneMatrix(kQuarterZ, {0, 1, 0}), {2, 3, 4}) + TVec3(1, 0, 0);
  EXPECT_NEAR(tip.x, expected.x, 1e-5f);
  EXPECT_NEAR(tip.y, expected.y, 1e-5f);
  EXPECT_NEAR(tip.z, 4.0f, 1e-5f);

  // Without a pose the arm falls back to its identity rest matrix and just follows the root.
  bones[1].ResetPose();
  skeleton.UpdatePose();
  ExpectNear(bones[1].GetGlobalMatrix(), Translation(1, 0, 0));
}

TEST(SkeletonTest, AParentAfterItsChildGivesItsPreviousMatrix) {
  TSkeleton skeleton("S", {TBone("child", "c", 1, Translation(0, 1, 0)),
                           TBone("root", "r", -1, Translation(5, 0, 0))});
  // First update: the root's matrix was still the identity.
  ExpectNear(skeleton.GetBones()[0].GetGlobalMatrix(), Translation(0, 1, 0));
  // The first pass left the root at (5, 0, 0) after the child was done, so this second pass gives
  // the child (5, 0, 0) + (0, 1, 0).
  skeleton.UpdatePose();
  ExpectNear(skeleton.GetBones()[0].GetGlobalMatrix(), Translation(5, 1, 0));
}

TEST(SkeletonTest, RoundTripKeepsNamesParentsAndRestTransformsButNoScale) {
  TMat4 scaled = BoneMatrix(kQuarterZ, {1, 2, 3});
  for (int r = 0; r < 3; ++r) scaled[r].x *= 2;  // scale x by 2
  TSkeleton skeleton("Rig", {TBone("root", "r", -1, BoneMatrix(TQuat::Identity, {0, 0, 1})),
                             TBone("arm", "a", 0, BoneMatrix(kQuarterZ, {4, 5, 6})),
                             TBone("hand", "h", 1, scaled)});
  FwProtoBuf::Skeleton message;
  skeleton.ToMessage(&message);
  EXPECT_EQ(message.name(), "Rig");
  // The root's -1 has to be written, because an absent index reads back as parent 0.
  EXPECT_TRUE(message.bones(0).has_parent_index());
  EXPECT_FALSE(message.bones(1).has_parent_index());  // 0 is not written
  std::shared_ptr<TSkeleton> back = TSkeleton::CreateFromMessage("models/chef", message);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetBones().size(), 3u);
  // Stops before the hand, whose scaled rest matrix is meant to come back different.
  for (int i = 0; i < 2; ++i) {
    const TBone& a = skeleton.GetBones()[i];
    const TBone& b = back->GetBones()[i];
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetId(), b.GetId());
    EXPECT_EQ(a.GetParentIndex(), b.GetParentIndex());
    ExpectNear(a.GetRestMatrix(), b.GetRestMatrix());
  }
  ExpectNear(back->GetBones()[2].GetRestMatrix(), BoneMatrix(kQuarterZ, {1, 2, 3}));
}

TEST(SkeletonTest, AParentThatIsNoBoneMakesARoot) {
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  FwProtoBuf::Skeleton message;
  message.set_name("Rig");
  FillSkeletonBone(message.add_bones(), "root", "r", -1, {1, 0, 0});
  FillSkeletonBone(message.add_bones(), "stray", "s", 7, {0, 1, 0});
  FillSkeletonBone(message.add_bones(), "default", "d", 0, {0, 0, 1});
  message.mutable_bones(2)->clear_parent_index();  // absent: parent 0, not a root
  std::shared_ptr<TSkeleton> skeleton = TSkeleton::CreateFromMessage("", message);
  EXPECT_EQ(skeleton->GetBones()[1].GetParentIndex(), -1);
  ExpectNear(skeleton->GetBones()[1].GetGlobalMatrix(), Translation(0, 1, 0));
  EXPECT_EQ(skeleton->GetBones()[2].GetParentIndex(), 0);
  ExpectNear(skeleton->GetBones()[2].GetGlobalMatrix(), Translation(1, 0, 1));
  // One line exactly: neither the explicit -1 nor the absent index is reported.
  EXPECT_EQ(lines, std::vector<std::string>{"TSkeleton Rig: bone stray names parent 7, which is "
                                            "no bone of the skeleton; it is a root"});
  // Bones handed over directly are guarded the same way.
  TSkeleton direct("D", {TBone("a", "a", 3, Translation(2, 0, 0))});
  ExpectNear(direct.GetBones()[0].GetGlobalMatrix(), Translation(2, 0, 0));
}

}  // namespace
}  // namespace FW51
