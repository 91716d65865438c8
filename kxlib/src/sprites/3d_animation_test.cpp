#include "sprites/3d_animation.h"

#include <gtest/gtest.h>

#include <memory>

namespace FW51 {
namespace {

// Answers one pose for the bone "arm".
class TStill : public T3dAnimation {
 public:
  TStill() : T3dAnimation("Still") {}
  bool Sample(const str& boneId, float, TQuat& rotation, TVec3& translation,
              TVec3& scale) const override {
    // The outputs stay untouched for other bones, as the base class asks.
    if (boneId != str("arm")) return false;
    rotation = TQuat::Identity;
    translation = TVec3(1, 2, 3);
    scale = TVec3(1, 1, 1);
    return true;
  }
  float GetFrameRate() const override { return 0.0f; }
  float GetLength() const override { return 1.0f; }
};

// An animation that stands for another one.
class TStandIn : public TAnimation {
 public:
  explicit TStandIn(std::shared_ptr<TAnimation> inner) : TAnimation("StandIn"), mInner(inner) {}
  std::shared_ptr<TAnimation> GetInnerAnimation() const override { return mInner; }
  float GetLength() const override { return 1.0f; }

 private:
  std::shared_ptr<TAnimation> mInner;
};

TEST(ThreeDAnimationTest, ClassIdentity) {
  const TStill still;
  EXPECT_STREQ(still.GetClassName(), "T3dAnimation");
  for (const void* id : {T3dAnimation::ClassId(), TAnimation::ClassId(), TAsset::ClassId()}) {
    EXPECT_TRUE(still.IsKindOf(id));
    EXPECT_TRUE(still.IsA(id));
  }
}

TEST(ThreeDAnimationTest, FoundThroughTheAnimationsThatStandForIt) {
  auto still = std::make_shared<TStill>();
  EXPECT_EQ(T3dAnimation::Find(still), still);
  auto standIn = std::make_shared<TStandIn>(std::make_shared<TStandIn>(still));
  // IsKindOf looks through both wrappers to the TStill, while IsA judges the outer object alone;
  // Find relies on that difference.
  EXPECT_TRUE(standIn->IsKindOf(T3dAnimation::ClassId()));
  EXPECT_FALSE(standIn->IsA(T3dAnimation::ClassId()));
  EXPECT_EQ(T3dAnimation::Find(standIn), still);
  // A chain that ends in null and a null start both leave Find's loop without a match.
  EXPECT_EQ(T3dAnimation::Find(std::make_shared<TStandIn>(nullptr)), nullptr);
  EXPECT_EQ(T3dAnimation::Find(nullptr), nullptr);
}

}  // namespace
}  // namespace FW51
