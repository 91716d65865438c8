/*
 * Tests sampling, odd lengths, class identity and the message round trip of skeletal animations.
 * The keys are built so that a sampled value reveals the key position it came from, which lets the
 * expectations be worked out by hand as time multiplied by rate. Sample's outputs start from
 * marker values, so a test can tell a written result from an untouched one.
 */
#include "models/skeletal_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/asset_manager.h"
#include "core/f3d/skeletalanimation.pb.h"
#include "models/f3d_test_fixtures.h"

namespace FW51 {
namespace {

using namespace f3dtest;

// Key i: translation (i, 0, 0), scale (1, 1, i), rotation about z by i * 10 degrees.
TSkeletalAnimation::TChannel Keys(const char* boneId, int count) {
  TSkeletalAnimation::TChannel channel;
  channel.boneId = boneId;
  for (int i = 0; i < count; ++i) {
    // A quaternion stores half the angle, hence 5 degrees per key for a turn of 10.
    const float half = static_cast<float>(i) * 5.0f * 3.14159265f / 180.0f;
    channel.rotations.emplace_back(0.0f, 0.0f, std::sin(half), std::cos(half));
    // Translation x and scale z both equal the key index, so a sampled 1.5 means halfway between
    // keys 1 and 2.
    channel.translations.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    channel.scales.emplace_back(1.0f, 1.0f, static_cast<float>(i));
  }
  return channel;
}

// The nines mark outputs that were never written. They also differ from key 9, whose translation
// is (9, 0, 0).
struct TSample {
  TQuat rotation{9, 9, 9, 9};
  TVec3 translation{9, 9, 9};
  TVec3 scale{9, 9, 9};
};

TSample SampleAt(const TSkeletalAnimation& animation, float time, const char* bone = "arm") {
  TSample s;
  // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns a
  // value. The time is printed on failure.
  EXPECT_TRUE(animation.Sample(bone, time, s.rotation, s.translation, s.scale)) << time;
  return s;
}

TEST(SkeletalAnimationTest, TenKeysOverTwoSeconds) {
  // The single-key channel comes first to show that it is passed over for the rate: 10 keys / 2 s
  // = 5.
  const TSkeletalAnimation walk("Walk", {Keys("leg", 1), Keys("arm", 10)}, 2.0f);
  EXPECT_EQ(walk.GetFrameRate(), 5.0f);  // the first channel with two keys
  EXPECT_EQ(walk.GetLength(), 2.0f);

  // 0.3 s * 5 = 1.5, between keys 1 and 2.
  const TSample between = SampleAt(walk, 0.3f);
  EXPECT_NEAR(between.translation.x, 1.5f, 1e-5f);
  EXPECT_NEAR(between.scale.z, 1.5f, 1e-5f);
  const TQuat expected =
      TQuat::Slerp(Keys("arm", 10).rotations[1], Keys("arm", 10).rotations[2], 0.5f);
  EXPECT_NEAR(between.rotation.z, expected.z, 1e-5f);
  EXPECT_NEAR(between.rotation.w, expected.w, 1e-5f);

  // 1.9 s is still inside the length, but 1.9 * 5 = 9.5 lies past the last key, 9. The later times
  // are first cut to 2 s.
  for (float late : {1.9f, 2.0f, 5.0f, std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(SampleAt(walk, late).translation, TVec3(9, 0, 0)) << late;
  }
  EXPECT_EQ(SampleAt(walk, -1.0f).translation, TVec3(0, 0, 0));
  // NaN does not compare below the length, so it is treated as the end and not as the start.
  EXPECT_EQ(SampleAt(walk, std::nanf("")).translation, TVec3(9, 0, 0));
  // A single key answers at every time.
  EXPECT_EQ(SampleAt(walk, 1.3f, "leg").translation, TVec3(0, 0, 0));

  TSample untouched;
  EXPECT_FALSE(
      walk.Sample("tail", 0.5f, untouched.rotation, untouched.translation, untouched.scale));
  EXPECT_EQ(untouched.translation, TVec3(9, 9, 9));
  EXPECT_EQ(untouched.rotation, TQuat(9, 9, 9, 9));
}

TEST(SkeletalAnimationTest, ALengthOfZeroOrNoFiniteRateSamplesKeyZero) {
  // Four keys divided by either zero give an infinite rate, NaN gives NaN, and the smallest
  // denormal overflows to infinity.
  for (float length : {0.0f, -0.0f, std::nanf(""), std::numeric_limits<float>::denorm_min()}) {
    SCOPED_TRACE(length);
    const TSkeletalAnimation still("Still", {Keys("arm", 4)}, length);
    for (float time : {0.0f, 0.5f, 10.0f}) {
      const TSample s = SampleAt(still, time);
      EXPECT_EQ(s.translation, TVec3(0, 0, 0));
    }
  }
  // A channel without keys drives nothing.
  TSkeletalAnimation::TChannel none;
  none.boneId = "arm";
  const TSkeletalAnimation empty("Empty", {none}, 1.0f);
  TSample s;
  // The bone is known here, unlike "tail" above, but without keys the answer is the same.
  EXPECT_FALSE(empty.Sample("arm", 0.5f, s.rotation, s.translation, s.scale));
}

TEST(SkeletalAnimationTest, ClassIdentity) {
  auto walk = std::make_shared<TSkeletalAnimation>(
      "Walk", std::vector<TSkeletalAnimation::TChannel>{}, 1.0f);
  EXPECT_STREQ(walk->GetClassName(), "TSkeletalAnimation");
  // Runs up the whole chain of base classes, as each class passes an unknown id on to its parent.
  for (const void* id : {TSkeletalAnimation::ClassId(), T3dAnimation::ClassId(),
                         TAnimation::ClassId(), TAsset::ClassId()}) {
    EXPECT_TRUE(walk->IsKindOf(id));
    EXPECT_TRUE(walk->IsA(id));
  }
  EXPECT_EQ(walk->GetState(), TAsset::kLoaded);
  EXPECT_EQ(T3dAnimation::Find(walk), walk);
  EXPECT_EQ(T3dAnimation::Find(nullptr), nullptr);
}

TEST(SkeletalAnimationTest, MessagesRoundTripAndRegister) {
  TAssetManager manager;
  TAssetManager::SetInstance(&manager);
  FwProtoBuf::SkeletalAnimation message;
  message.set_name("Wave");
  message.set_duration(1.5f);
  FillChannel(message.add_channels(), "arm", {TQuat::Identity, TQuat(0, 0, 1, 0)},
              {{1, 2, 3}, {4, 5, 6}}, {{1, 1, 1}, {2, 2, 2}});
  // Too few translations and scales: the missing keys read as zero.
  FillChannel(message.add_channels(), "leg", {TQuat::Identity, TQuat::Identity}, {{7, 7, 7}}, {});
  // The constructor fills "leg" up to two translations and two scales, one per rotation.
  std::shared_ptr<TSkeletalAnimation> wave =
      TSkeletalAnimation::CreateFromMessage("models/chef", message);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(manager.GetAsset("models/chef<Wave>"), wave);
  EXPECT_EQ(wave->GetLength(), 1.5f);
  // The end of the animation picks key 1, the one filled in, so the result is zero and not the
  // given (7, 7, 7).
  EXPECT_EQ(SampleAt(*wave, 1.5f, "leg").translation, TVec3(0, 0, 0));
  EXPECT_EQ(SampleAt(*wave, 1.5f, "leg").scale, TVec3(0, 0, 0));

  FwProtoBuf::SkeletalAnimation written;
  wave->Export(&written);
  EXPECT_EQ(written.name(), "Wave");
  EXPECT_EQ(written.duration(), 1.5f);
  ASSERT_EQ(written.channels_size(), 2);
  EXPECT_EQ(written.channels(0).bone_name(), "arm");
  EXPECT_EQ(written.channels(0).translations(1).z(), 6.0f);
  EXPECT_EQ(written.channels(0).rotations(1).xyzw().z(), 1.0f);
  // The message had no scales for this bone; the two written are the filled-in zeros.
  EXPECT_EQ(written.channels(1).scales_size(), 2);
  // Another kind of message is left alone.
  FwProtoBuf::Vec3 other;
  // The type name differs, so Export must return before its cast.
  wave->Export(&other);
  EXPECT_FALSE(other.has_x());
  // Clears the global pointer while the local manager still exists.
  TAssetManager::SetInstance(nullptr);
}

}  // namespace
}  // namespace FW51
