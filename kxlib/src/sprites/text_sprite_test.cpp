/*
 * Checks the text sprite in two stages. The first tests inspect state without drawing: offsets,
 * the graphic's settings, class ids, bounds and hits. The drawing tests render a frame and measure
 * the lit pixels, so they cover how alignment, rotation, scale and visibility combine in Draw.
 */
#include "sprites/text_sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "sprites/text_graphic.h"
#include "sprites/text_test_support.h"

namespace FW51 {
namespace {

constexpr TColor kRed{1, 0, 0, 1};
const TDrawParams kOrigin(TVec2(0, 0), 1.0f, 1.0f, 0);

class TextSpriteTest : public testing::TextTest {};

TEST_F(TextSpriteTest, AlignmentPicksThePointOfTheBoxAtThePosition) {
  // The mixed cases pin the precedence: centre with right gives x 100, not 200, and middle with
  // bottom gives y 20, not 40. The sizes halve exactly, so the offsets can be compared without a
  // tolerance.
  const struct {
    int flags;
    TVec2 offset;
  } cases[] = {
      {0, {0, 0}},           {kTextCenter | kTextBottom, {100, 40}},
      {kTextRight, {200, 0}}, {kTextCenter | kTextRight, {100, 0}},
      {kTextMiddle, {0, 20}}, {kTextMiddle | kTextBottom, {0, 20}},
  };
  for (const auto& c : cases) {
    auto sprite = TTextSprite::Create(200, 40, c.flags, "", 12, kRed, 0);
    EXPECT_EQ(sprite->GetAlignmentOffset(), c.offset) << c.flags;
    EXPECT_EQ(sprite->GetTextGraphic().GetFlags(), c.flags);
  }
}

TEST_F(TextSpriteTest, CreateSetsTheGraphicsColourFontAndSize) {
  // The empty font name must leave the built-in font in place, while the size and colour are still
  // applied.
  auto plain = TTextSprite::Create(100, 20, 0, "", 14, kRed, 3);
  EXPECT_EQ(plain->GetLayer(), 3);
  EXPECT_EQ(plain->GetTextGraphic().GetFontName(), str(kBuiltinFontName));
  EXPECT_EQ(plain->GetTextGraphic().GetSize(), 14);
  EXPECT_EQ(plain->GetTextGraphic().GetColor(), kRed);
  auto named = TTextSprite::Create(100, 20, 0, testing::kTestFont, 10, kRed, 0);
  EXPECT_EQ(named->GetTextGraphic().GetFontName(), str(testing::kTestFont));
  named->SetText("ab");
  EXPECT_EQ(named->GetTextGraphic().GetText(), str("ab"));
  EXPECT_STREQ(named->ClassName(), "TTextSprite");
  EXPECT_TRUE(named->IsKindOf(TTextSprite::ClassId()));
  EXPECT_TRUE(named->IsA(TSprite::ClassId()));
  // The relation holds one way only: a text sprite is a TSprite, but a plain TSprite does not
  // answer to the text sprite's id.
  EXPECT_FALSE(TSprite::Create(0)->IsKindOf(TTextSprite::ClassId()));
}

TEST_F(TextSpriteTest, OnlyTheTextureGivesBoundsAndHits) {
  auto sprite = TTextSprite::Create(100, 20, 0, "", 12, kRed, 0);
  sprite->SetText("wide text");
  // The text is set but there is no texture yet, so the bounds stay empty and no point can hit.
  EXPECT_EQ(sprite->GetBounds(kOrigin, -1), TSprite::kEmptyBounds);
  EXPECT_FALSE(sprite->HitTest(5, 5, kOrigin, 0, -1));
  sprite->SetTexture(std::make_shared<testing::TLockableTexture>(10, 10));
  sprite->GetParams().flags = TDrawParams::kUseRegistration;
  EXPECT_EQ(sprite->GetBounds(kOrigin, -1), TRect(0, 0, 10, 10));
  sprite->SetVisible(false);
  // Hiding the sprite stops Draw but not HitTest, which never asks for visibility.
  EXPECT_TRUE(sprite->HitTest(5, 5, kOrigin, 0, -1));
  // The right edge is exclusive: x 10 is already outside a rectangle running from 0 to 10.
  EXPECT_FALSE(sprite->HitTest(10, 5, kOrigin, 0, -1));
}

class TextSpriteDrawTest : public testing::TextGLTest {};

TEST_F(TextSpriteDrawTest, BottomCentreAlignmentPutsTheBoxBottomCentreAtThePosition) {
  // "aaaa" at size 10 in the test font: 9 pixels of line, centred, on the box's last line.
  auto sprite = TTextSprite::Create(200, 40, kTextCenter | kTextBottom, testing::kTestFont, 10,
                                    kRed, 0);
  sprite->SetText("aaaa");
  sprite->SetPosition(TVec2(160, 100));
  TRect ink = LitBounds(Frame([&] { sprite->Draw(kOrigin, -1); }));
  // The ink runs from x 157 to 165 and y 93.5 to 97.5: centred on 160 (plus the line's
  // one-pixel lead-in), its baseline 2.5 pixels above the box's bottom at 100.
  EXPECT_EQ(ink, TRect(157, 93, 165, 98));
  // Unaligned, the same text hangs from the position instead.
  auto plain = TTextSprite::Create(200, 40, 0, testing::kTestFont, 10, kRed, 0);
  plain->SetText("aaaa");
  plain->SetPosition(TVec2(160, 100));
  // With a zero offset the box's top left corner is at (160, 100), so the ink lies to the right of
  // and below that point. The aligned box above has its corner at (60, 60) instead, 100 left and
  // 40 up.
  EXPECT_EQ(LitBounds(Frame([&] { plain->Draw(kOrigin, -1); })), TRect(161, 103, 170, 108));
}

TEST_F(TextSpriteDrawTest, FollowsTheTreesRotationScaleAndVisibility) {
  auto parent = TSprite::Create(0);
  auto sprite = TTextSprite::Create(200, 40, kTextCenter | kTextBottom, testing::kTestFont, 10,
                                    kRed, 0);
  sprite->SetText("aaaa");
  // The sprite keeps its own default placement; the parent alone is moved, turned and scaled, so
  // the results show what is inherited through the tree.
  parent->AddChild(sprite);
  parent->SetPosition(TVec2(160, 100));
  parent->GetParams().matrix.Rotate(static_cast<float>(M_PI / 2));
  TRect turned = LitBounds(Frame([&] { parent->Draw(kOrigin, -1); }));
  // Draw passes the angle in degrees, but the graphic reports it in radians. The tolerance absorbs
  // the float conversions between the two.
  EXPECT_NEAR(sprite->GetTextGraphic().GetRotation(), M_PI / 2, 1e-5);
  // A quarter turn: the line now runs downward, left of the position.
  EXPECT_GT(turned.bottom - turned.top, turned.right - turned.left);
  parent->GetParams().matrix = TMat3();
  parent->GetParams().matrix.Scale(2.0f);
  // Set again after the matrix has been replaced and scaled, so that neither step decides where
  // the anchor lands.
  parent->SetPosition(TVec2(160, 100));
  TRect doubled = LitBounds(Frame([&] { parent->Draw(kOrigin, -1); }));
  // Draw sets the rotation anew on each visible frame, so the quarter turn from the previous frame
  // must not linger.
  EXPECT_EQ(sprite->GetTextGraphic().GetRotation(), 0.0f);
  // The line is 9 pixels wide at scale 1, so about 18 is expected; 15 leaves room for how the
  // edges fall on pixels.
  EXPECT_GE(doubled.right - doubled.left, 15);
  sprite->SetVisible(false);
  // The parent has neither text nor texture, so once the child is hidden nothing may be lit.
  EXPECT_EQ(Lit(Frame([&] { parent->Draw(kOrigin, -1); })), 0);
}

}  // namespace
}  // namespace FW51
