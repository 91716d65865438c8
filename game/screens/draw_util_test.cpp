/*
 * Checks the draw parameters that each helper hands on, using test textures that record their
 * draws. The rows of the matrix are read one by one: the first two are the scaled and turned axes,
 * the third is the position with a 1 at its end. A helper that changed an argument, or filled a
 * field nobody asked for, would show in the recorded values.
 */
#include "game/screens/draw_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "render/draw_params.h"
#include "render/test_texture.h"
#include "sprites/animated_sprite.h"

namespace {

using FW51::TColor;
using FW51::TDrawParams;
using FW51::TRect;
using FW51::TVec2;
using FW51::TVec3;
using FW51::testing::TTestTexture;

// The small tolerance is needed for the turned cases: the cosine of a quarter turn in float is
// about -4e-8 and not 0, and the scale multiplies that error.
void ExpectRow(const TVec3& row, float x, float y, float z, const char* what) {
  EXPECT_NEAR(row.x, x, 1e-6) << what;
  EXPECT_NEAR(row.y, y, 1e-6) << what;
  EXPECT_NEAR(row.z, z, 1e-6) << what;
}

// These fields are compared exactly because a draw without optional arguments must leave them
// untouched. Matrix, alpha and flags are left to the caller.
void ExpectDefaults(const TDrawParams& params) {
  EXPECT_EQ(params.registration, TVec2(0, 0));
  EXPECT_EQ(params.tint.r, 1.0f);
  EXPECT_EQ(params.tint.g, 1.0f);
  EXPECT_EQ(params.tint.b, 1.0f);
  EXPECT_EQ(params.tint.a, 1.0f);
  EXPECT_EQ(params.sourceRect, TRect());
}

TEST(DrawUtil, TintedScalesAlongTheAxesAndPassesTheRestThrough) {
  auto texture = TTestTexture::Make(8, 8);
  TDrawUtil::DrawTextureTinted(texture, TVec2(30, 40), 0.5f, 2.0f, 0.5f, 0.0f, nullptr, nullptr,
                               0x11, nullptr);
  ASSERT_EQ(texture->draws.size(), 1u);
  const TDrawParams& plain = texture->draws[0];
  // Different factors for the two axes show that x and y are not swapped.
  ExpectRow(plain.matrix[0], 2.0f, 0.0f, 0.0f, "x axis");
  ExpectRow(plain.matrix[1], 0.0f, 0.5f, 0.0f, "y axis");
  ExpectRow(plain.matrix[2], 30.0f, 40.0f, 1.0f, "position");
  EXPECT_EQ(plain.alpha, 0.5f);
  EXPECT_EQ(plain.flags, 0x11) << "the flags as given, no bit added";
  ExpectDefaults(plain);

  const TVec2 registration(3, 4);
  const TColor tint(0.25f, 0.5f, 0.75f, 1.0f);
  const TRect source(1, 2, 5, 6);
  // All optional arguments at once, with scale 3 along x only. The turned x axis carries the 3 and
  // the turned y axis stays at length 1, which proves that the scale comes before the turn.
  TDrawUtil::DrawTextureTinted(
      texture, TVec2(0, 0), 1.0f, 3.0f, 1.0f, std::numbers::pi_v<float> / 2, &registration, &tint,
      TDrawParams::kUseSourceRect | TDrawParams::kUseRegistration, &source);
  ASSERT_EQ(texture->draws.size(), 2u);
  const TDrawParams& full = texture->draws[1];
  ExpectRow(full.matrix[0], 0.0f, 3.0f, 0.0f, "turned x axis");
  ExpectRow(full.matrix[1], -1.0f, 0.0f, 0.0f, "turned y axis");
  EXPECT_EQ(full.registration, registration);
  EXPECT_EQ(full.tint.g, 0.5f);
  EXPECT_EQ(full.sourceRect, source);
  EXPECT_EQ(full.flags, TDrawParams::kUseSourceRect | TDrawParams::kUseRegistration);
}

TEST(DrawUtil, DrawTextureScalesUniformlyThenTurns) {
  auto texture = TTestTexture::Make(8, 8);
  TDrawUtil::DrawTexture(texture, TVec2(5, 6), 0.75f, 2.0f, 0.0f, nullptr, 2);
  TDrawUtil::DrawTexture(texture, TVec2(5, 6), 1.0f, 2.0f, 1.5707964f, nullptr, 0);
  const TVec2 registration(7, 8);
  // The registration point must arrive even though the matrix is left at its plain form, and the
  // flags must stay the bare 8.
  TDrawUtil::DrawTexture(texture, TVec2(0, 0), 1.0f, 1.0f, 0.0f, &registration, 8);
  ASSERT_EQ(texture->draws.size(), 3u);

  const TDrawParams& plain = texture->draws[0];
  ExpectRow(plain.matrix[0], 2.0f, 0.0f, 0.0f, "x axis");
  ExpectRow(plain.matrix[1], 0.0f, 2.0f, 0.0f, "y axis");
  ExpectRow(plain.matrix[2], 5.0f, 6.0f, 1.0f, "position");
  EXPECT_EQ(plain.alpha, 0.75f);
  EXPECT_EQ(plain.flags, 2);
  ExpectDefaults(plain);

  // A quarter turn: the linear part becomes scale x ((0, 1), (-1, 0)).
  const TDrawParams& turned = texture->draws[1];
  ExpectRow(turned.matrix[0], 0.0f, 2.0f, 0.0f, "turned x axis");
  ExpectRow(turned.matrix[1], -2.0f, 0.0f, 0.0f, "turned y axis");
  ExpectRow(turned.matrix[2], 5.0f, 6.0f, 1.0f, "position stays");
  EXPECT_EQ(turned.registration, TVec2(0, 0));

  EXPECT_EQ(texture->draws[2].registration, registration);
  EXPECT_EQ(texture->draws[2].flags, 8);
}

TEST(DrawUtil, DrawAtTakesCoordinatesAndTheSpriteDrawsItsTreeThere) {
  auto texture = TTestTexture::Make(8, 8);
  TDrawUtil::DrawTextureAt(texture, 12, 13, 0.5f, 3.0f, std::numbers::pi_v<float>, 1);
  ASSERT_EQ(texture->draws.size(), 1u);
  // Half a turn negates both axes: a scale of 3 gives -3 on the diagonal, while the position row
  // is not turned.
  ExpectRow(texture->draws[0].matrix[0], -3.0f, 0.0f, 0.0f, "half turn");
  ExpectRow(texture->draws[0].matrix[1], 0.0f, -3.0f, 0.0f, "half turn");
  ExpectRow(texture->draws[0].matrix[2], 12.0f, 13.0f, 1.0f, "position");
  EXPECT_EQ(texture->draws[0].flags, 1);

  auto sprite = FW51::TAnimatedSprite::Create(0);
  auto own = TTestTexture::Make(4, 4);
  auto child = FW51::TAnimatedSprite::Create(0);
  auto childTexture = TTestTexture::Make(4, 4);
  sprite->SetTexture(own);
  child->SetTexture(childTexture);
  // The child has a texture of its own, so its recorded draw can only come from the sprite walking
  // down its tree.
  sprite->AddChild(child);
  TDrawUtil::DrawAnimatedSpriteAt(sprite, 20, 30, 0.5f, 2.0f, 0.0f, 0);
  ASSERT_EQ(own->draws.size(), 1u);
  ExpectRow(own->draws[0].matrix[0], 2.0f, 0.0f, 0.0f, "sprite scale");
  ExpectRow(own->draws[0].matrix[2], 20.0f, 30.0f, 1.0f, "sprite position");
  EXPECT_FLOAT_EQ(own->draws[0].alpha, 0.5f);
  EXPECT_EQ(childTexture->draws.size(), 1u) << "the whole tree is drawn";
}

// There is nothing to compare here: the test passes when all four helpers return without touching
// the null pointer.
TEST(DrawUtil, NothingToDrawIsIgnored) {
  TDrawUtil::DrawTexture(nullptr, TVec2(0, 0), 1, 1, 0, nullptr, 0);
  TDrawUtil::DrawTextureTinted(nullptr, TVec2(0, 0), 1, 1, 1, 0, nullptr, nullptr, 0, nullptr);
  TDrawUtil::DrawTextureAt(nullptr, 0, 0, 1, 1, 0, 0);
  TDrawUtil::DrawAnimatedSpriteAt(nullptr, 0, 0, 1, 1, 0, 0);
}

}  // namespace
