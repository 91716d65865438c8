/*
 * Checks how animation libraries become skeletal animations, by importing small documents written
 * as text. The helpers compose a document from the inside out: a library wraps animations, each
 * with its own sources, sampler and channel. Every test imports one document and then looks at the
 * success flag, the channels and length of the resulting animations and, where data is skipped or
 * refused, the traced lines. The time values are chosen so that a channel read by mistake would
 * show in the animation's length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/dae_importer.h"
#include "models/dae_test_fixtures.h"
#include "models/skeletal_animation.h"

namespace FW51 {
namespace {

using daetest::DaeTest;
using daetest::Document;
using daetest::FloatSource;

constexpr const char* kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// An "animation" element with a time source, a matrix source, a sampler and one channel.
std::string Animation(const std::string& id, const std::string& target, const std::string& times,
                      int keys, const std::string& matrices, int matrixCount) {
  // The sources and the sampler take their ids from the animation's id, so several animations can
  // share a document without their references crossing. The two counts are passed apart from the
  // texts, which lets a test declare more values than it writes.
  return "<animation id='" + id + "'>" + FloatSource(id + "-t", times, keys, {"TIME"}) +
         FloatSource(id + "-m", matrices, matrixCount, {"TRANSFORM"}, "float4x4") +
         "<sampler id='" + id + "-s'><input semantic='INPUT' source='#" + id +
         "-t'/><input semantic='OUTPUT' source='#" + id + "-m'/></sampler><channel source='#" + id +
         "-s' target='" + target + "'/></animation>";
}

std::string Library(const std::string& animations) {
  return "<library_animations>" + animations + "</library_animations>";
}

std::vector<TSkeletalAnimation*> Animations(TDaeImporter& importer) {
  std::vector<TSkeletalAnimation*> all;
  ForEachItem(importer.GetAnimations(), [&](std::shared_ptr<TAnimation>& animation) {
    // The pointers are borrowed from the importer's list, so they are good only as long as the
    // importer is. The cast relies on ImportAnimations adding nothing but TSkeletalAnimation.
    all.push_back(static_cast<TSkeletalAnimation*>(animation.get()));
  });
  return all;
}

std::string Keys(int count) {
  std::string text;
  // The line break keeps the last number of one matrix apart from the first of the next. Three
  // keys give 48 numbers.
  for (int i = 0; i < count; ++i) text += std::string(kIdentity) + "\n";
  return text;
}

TEST_F(DaeTest, AWholeMatrixChannelGivesOneKeyPerTime) {
  TDaeImporter& read =
      Import(Document(Library(Animation("a", "Bone1/transform", "0 0.5 1.25", 3, Keys(3), 3))));
  EXPECT_TRUE(read.GetSuccess());
  ASSERT_EQ(Animations(read).size(), 1u);
  TSkeletalAnimation& animation = *Animations(read)[0];
  EXPECT_EQ(animation.GetName(), str("animation"));
  EXPECT_FLOAT_EQ(animation.GetLength(), 1.25f);
  EXPECT_EQ(animation.GetState(), TAsset::kLoaded);
  ASSERT_EQ(animation.GetChannels().size(), 1u);
  const TSkeletalAnimation::TChannel& channel = animation.GetChannels()[0];
  EXPECT_EQ(channel.boneId, str("Bone1"));
  EXPECT_EQ(channel.rotations.size(), 3u);
  EXPECT_EQ(channel.translations.size(), 3u);
  EXPECT_EQ(channel.scales.size(), 3u);
}

TEST_F(DaeTest, KeysAreTakenApartIntoRotationTranslationAndScale) {
  // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both the root of 0.5.
  // These are the z and w of the quaternion expected for the third key.
  const float h = std::sqrt(0.5f);
  TDaeImporter& read = Import(
      Document(Library(Animation("a", "Bone1/matrix", "0 1 2 3", 4,
                                 "1 0 0 0 0 1 0 200 0 0 1 0 0 0 0 1\n"  // translation by 200 in y
                                 "2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1\n"    // scaling by 2
                                 "0 -1 0 0 1 0 0 0 0 0 1 0 0 0 0 1\n"   // a quarter turn about z
                                 "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1",     // nothing at all
                                 4)),
               "0.01"));
  ASSERT_EQ(Animations(read).size(), 1u);
  const TSkeletalAnimation::TChannel& keys = Animations(read)[0]->GetChannels()[0];
  const TQuat identity(0, 0, 0, 1);
  // The matrix holds 200 and the document's unit is 0.01, so the key holds 2.
  EXPECT_FLOAT_EQ(keys.translations[0].y, 2.0f);
  EXPECT_EQ(keys.translations[0].x, 0.0f);
  EXPECT_EQ(keys.scales[0], TVec3(1, 1, 1));
  EXPECT_EQ(keys.rotations[0], identity);
  EXPECT_EQ(keys.scales[1], TVec3(2, 2, 2));
  EXPECT_EQ(keys.rotations[1], identity);
  EXPECT_EQ(keys.translations[1], TVec3(0, 0, 0));
  EXPECT_EQ(keys.scales[2], TVec3(1, 1, 1));
  // The sign of z is left open here; the check that x turns into y settles the direction.
  EXPECT_NEAR(std::fabs(keys.rotations[2].z), h, 1e-6f);
  EXPECT_NEAR(keys.rotations[2].w, h, 1e-6f);
  // The rotation the key gives turns x into y, as the matrix does.
  const TMat4 turned = keys.rotations[2].ToMatrix();
  EXPECT_NEAR(TransformPointColumn(turned, {1, 0, 0}).y, 1.0f, 1e-6f);
  // Rows of zeros have length 0, so the scale is 0, and normalizing them must not bring NaN into
  // the rotation.
  EXPECT_EQ(keys.scales[3], TVec3(0, 0, 0));
  EXPECT_FALSE(std::isnan(keys.rotations[3].w));
}

TEST_F(DaeTest, OnlyWholeMatrixChannelsWithTheirSamplerAreRead) {
  const std::string good = Animation("ok", "Arm/transform", "0 2", 2, Keys(2), 2);
  std::string noSampler = Animation("ns", "Leg/transform", "0 3", 2, Keys(2), 2);
  // The 14 characters are exactly the channel's reference to its sampler. The sampler's own id is
  // written without the hash, so it stays as it was and the channel points to nothing.
  noSampler.replace(noSampler.find("source='#ns-s'"), 14, "source='#zz-s'");
  TDaeImporter& read = Import(
      Document(Library(good + Animation("el", "Arm/transform(0)(3)", "0 9", 2, Keys(2), 2) +
                       Animation("tr", "Arm/translate", "0 9", 2, Keys(2), 2) +
                       Animation("rx", "Arm/rotateX.ANGLE", "0 9", 2, Keys(2), 2) + noSampler +
                       // An animation nested in another is not read.
                       "<animation id='outer'>" +
                       Animation("in", "Hip/transform", "0 9", 2, Keys(2), 2) + "</animation>")));
  // Targets that are not a whole matrix and a missing sampler are passed over in silence: no
  // failure and no trace.
  EXPECT_TRUE(read.GetSuccess());
  ASSERT_EQ(Animations(read).size(), 1u);
  ASSERT_EQ(Animations(read)[0]->GetChannels().size(), 1u);
  EXPECT_EQ(Animations(read)[0]->GetChannels()[0].boneId, str("Arm"));
  // The skipped channels end at 3 or 9, so a length of 2 shows that none of their times were
  // counted.
  EXPECT_FLOAT_EQ(Animations(read)[0]->GetLength(), 2.0f);
  EXPECT_TRUE(lines.empty());
}

TEST_F(DaeTest, EachLibraryMakesOneAnimation) {
  TDaeImporter& read =
      Import(Document(Library(Animation("a", "Arm/transform", "0 1", 2, Keys(2), 2) +
                              Animation("b", "Leg/transform", "0 3", 2, Keys(2), 2)) +
                      Library(Animation("c", "Arm/transform", "0 0.5", 2, Keys(2), 2)) +
                      Library("<animation id='empty'/>")));
  const std::vector<TSkeletalAnimation*> animations = Animations(read);
  // The third library holds an animation without channels and adds nothing to the list.
  ASSERT_EQ(animations.size(), 2u);
  EXPECT_EQ(animations[0]->GetChannels().size(), 2u);
  // The channels end at 1 and 3, and the animation lasts as long as the longer one.
  EXPECT_FLOAT_EQ(animations[0]->GetLength(), 3.0f);
  EXPECT_EQ(animations[1]->GetName(), str("animation"));
  EXPECT_FLOAT_EQ(animations[1]->GetLength(), 0.5f);
}

TEST_F(DaeTest, ChannelsOfTooFewValuesBuildNothing) {
  TDaeImporter& read = Import(Document(Library(
      // Three keys but two matrices.
      Animation("few", "Arm/transform", "0 1 2", 3, Keys(2), 2) +
      // Times shorter than their accessor.
      Animation("short", "Leg/transform", "0 1", 3, Keys(3), 3) +
      // Matrices shorter than theirs.
      Animation("cut", "Hip/transform", "0 1", 2, Keys(1) + "1 0 0", 2) +
      Animation("good", "Neck/transform", "0 1", 2, Keys(2), 2))));
  EXPECT_FALSE(read.GetSuccess());
  ASSERT_EQ(Animations(read).size(), 1u);
  // The good channel comes last, which shows that the three refused before it do not stop the
  // reading.
  ASSERT_EQ(Animations(read)[0]->GetChannels().size(), 1u);
  EXPECT_EQ(Animations(read)[0]->GetChannels()[0].boneId, str("Neck"));
  EXPECT_TRUE(Traced("the channel of Arm in animation few is not built: 2 values for 3 keys"));
  EXPECT_TRUE(Traced("the channel of Leg in animation short is not built: a source holds fewer"));
  EXPECT_TRUE(Traced("the channel of Hip in animation cut is not built: a source holds fewer"));
  // One line for each refused channel and none for the good one.
  EXPECT_EQ(lines.size(), 3u);
}

}  // namespace
}  // namespace FW51
