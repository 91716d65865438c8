/*
 * Checks the rasteriser by drawing small glyph programs into lockable textures and comparing their
 * pixels. The fixture takes a fresh instance for each test, makes one font unit one pixel and
 * turns copy mode on, so a pixel receives the ramp colour unblended and its alpha shows its
 * coverage. Other tests change scale, style, blending or target to reach one rule at a time. The
 * last two differ: one reads back what the renderer drew on the screen, the other compares the
 * built-in font's glyphs with FreeType's rendering.
 */
#include "sprites/kx_mini_vec_draw.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/renderer.h"
#include "sprites/font_cache.h"
#include "sprites/test_vec_font.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

using testing::TGlyphProgram;
using testing::TLockableTexture;

constexpr TColor kWhite(1, 1, 1, 1);
// Scale that makes one font unit one pixel (four quarter pixels).
constexpr float kPixelScale = 4.0f;

// The arithmetic of SetColor for a colour of alpha 255: entry 7 gives 255 * 128 / 256 = 127.
int AlphaOfEntry(int entry) { return 255 * (entry < 16 ? 16 * (entry + 1) : 255) / 256; }

class MiniVecDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    draw = TKxMiniVecDraw::GetInstance();
    draw->scaleX = draw->scaleY = kPixelScale;
    draw->copyMode = true;
    draw->SetColor(TKxMiniVecDraw::kTextSlot, kWhite, 1.0f);
  }
  // This frees the glyph cache as well. Its entries are found by program address, and a program in
  // a later test may lie at the same address with other bytes.
  void TearDown() override { TKxMiniVecDraw::ReleaseInstance(); }

  // Draws the program with its pen at (x, y) pixels of the target, in one draw.
  void Draw(const std::shared_ptr<TLockableTexture>& target, const TGlyphProgram& program,
            float x, float y) {
    // The pen stays at 0, so the whole offset comes from the origin. EndDraw sends the waiting
    // spans, and the pixels can be checked right after it.
    draw->BeginDraw(x, y, target);
    draw->DrawGlyph(program.bytes.data(), 0, 0);
    draw->EndDraw();
  }

  // Number of pixels with any alpha.
  static int Inked(const TLockableTexture& t, int width, int height) {
    int n = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) n += t.At(x, y).GetAlpha() != 0;
    }
    return n;
  }

  TKxMiniVecDraw* draw = nullptr;
};

TEST_F(MiniVecDrawTest, RampsCarryCoverageInTheirAlpha) {
  draw->SetColor(TKxMiniVecDraw::kTextSlot, TColor(1.0f, 0.5f, 0.0f, 1.0f), 1.0f);
  // A component of 0.5 comes out as 127, the fraction of 127.5 being dropped.
  EXPECT_EQ(draw->GetRampColor(3, 15), TColor32FromRGBA(255, 127, 0, 255));
  EXPECT_EQ(draw->GetRampColor(3, 7).GetAlpha(), 127);
  EXPECT_EQ(draw->GetRampColor(3, 0).GetAlpha(), 15);
  // From entry 16 on the factor is 255 and no longer 256: 255 * 255 / 256 = 254.
  EXPECT_EQ(draw->GetRampColor(3, 16).GetAlpha(), 254);
  EXPECT_EQ(draw->GetRampColor(3, 31).GetAlpha(), 254);
  // The alpha factor scales the colour's alpha first.
  draw->SetColor(TKxMiniVecDraw::kOutlineSlot, TColor(0, 0, 1, 0.5f), 0.5f);
  // Alpha 0.5 becomes 127 and the factor cuts it to 63; entry 7 then holds 63 * 128 / 256 = 31.
  EXPECT_EQ(draw->GetRampColor(0, 15), TColor32FromRGBA(0, 0, 255, 63));
  EXPECT_EQ(draw->GetRampColor(0, 7).GetAlpha(), 31);
  // Slots outside 0 to 255 are ignored.
  draw->SetColor(-1, kWhite, 1.0f);
  draw->SetColor(256, kWhite, 1.0f);
  EXPECT_EQ(draw->GetRampColor(0, 15), TColor32FromRGBA(0, 0, 255, 63));

  // The slots sharing set 2 are checked at 0 and at both ends of the range 2 to 253.
  const struct {
    int slot;
    int set;
  } sets[] = {{255, 0}, {254, 1}, {1, 3}, {0, 2}, {2, 2}, {253, 2}};
  for (const auto& s : sets) EXPECT_EQ(TKxMiniVecDraw::GetRampSet(s.slot), s.set) << s.slot;
}

TEST_F(MiniVecDrawTest, FullCoverageIsEntry15AndHalfCoverageEntry7) {
  auto target = std::make_shared<TLockableTexture>(24, 16, 3);
  TGlyphProgram program;
  // y is negative above the pen, so with the pen at (4, 10) the square covers x 4 to 7 and y 6 to
  // 9. The second shape lands on x 10 and 11 in row 9, the third on x 14; each covers 8 of the 16
  // samples of its pixels, one as two full rows and the other as two full columns.
  program.Fill(1)
      .Rect(0, -4, 4, 0)       // four whole pixels square
      .Rect(6, -0.5f, 8, 0)    // the lower half of two pixels
      .Rect(10, -4, 10.5f, 0)  // the left half of a column
      .End();
  Draw(target, program, 4, 10);
  // The whole texture is compared, so ink outside the three shapes fails the test too.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      int alpha = 0;
      if (x >= 4 && x < 8 && y >= 6 && y < 10) alpha = AlphaOfEntry(15);
      if ((x == 10 || x == 11) && y == 9) alpha = AlphaOfEntry(7);
      if (x == 14 && y >= 6 && y < 10) alpha = AlphaOfEntry(7);
      EXPECT_EQ(target->At(x, y).GetAlpha(), alpha) << x << "," << y;
    }
  }
  EXPECT_EQ(target->At(5, 7), TColor32FromRGBA(255, 255, 255, 255));
  EXPECT_EQ(AlphaOfEntry(15), 255);
  EXPECT_EQ(AlphaOfEntry(7), 127);
}

TEST_F(MiniVecDrawTest, QuarterPixelPhasesMoveTheGlyph) {
  TGlyphProgram bar;
  bar.Fill(1).Rect(0, -1, 1, 0).End();
  // At x = 2.75 the bar starts at phase 3: pixel 2 keeps one quarter column, 4 samples, which is
  // entry 3 and alpha 255 * 64 / 256 = 63. Pixel 3 gets the other 12 samples, entry 11 and alpha
  // 191.
  const struct {
    float x;
    int pen;  // quarter pixels
    int left, leftAlpha, rightAlpha;
  } cases[] = {{2.0f, 0, 2, 255, 0},     {2.5f, 0, 2, 127, 127}, {2.0f, 2, 2, 127, 127},
               {2.25f, 1, 2, 127, 127}, {2.75f, 0, 2, 63, 191},  {-0.5f, 12, 2, 127, 127}};
  // Origin and pen add up: 2.25 with a pen of 1 lands at 2.5, and so does -0.5 with a pen of 12,
  // where the origin's phase is negative before the pen is added.
  for (const auto& c : cases) {
    auto target = std::make_shared<TLockableTexture>(8, 4);
    draw->BeginDraw(c.x, 3.0f, target);
    draw->DrawGlyph(bar.bytes.data(), c.pen, 0);
    draw->EndDraw();
    EXPECT_EQ(target->At(c.left, 2).GetAlpha(), c.leftAlpha) << c.x << " " << c.pen;
    EXPECT_EQ(target->At(c.left + 1, 2).GetAlpha(), c.rightAlpha) << c.x << " " << c.pen;
    EXPECT_EQ(Inked(*target, 8, 4), (c.leftAlpha != 0) + (c.rightAlpha != 0));
  }
}

TEST_F(MiniVecDrawTest, AGlyphIsRasterisedOncePerPhaseAndStyle) {
  TGlyphProgram program;
  program.Fill(1).Rect(0, -3, 2, 0).Move(0, 0).Curve(1, -2, 2, 0).End();
  auto first = std::make_shared<TLockableTexture>(16, 8);
  auto second = std::make_shared<TLockableTexture>(16, 8);
  Draw(first, program, 2, 5);
  EXPECT_EQ(draw->GetRasterisedCount(), 1);
  Draw(second, program, 9, 6);  // other whole pixels, the same phase: replayed
  EXPECT_EQ(draw->GetRasterisedCount(), 1);
  // The two origins differ by 7 pixels across and 1 down. The loop stops at 7 both ways so that
  // the shifted reads stay inside the second texture.
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) EXPECT_EQ(first->At(x, y), second->At(x + 7, y + 1)) << x << y;
  }
  EXPECT_GT(Inked(*first, 16, 8), 0);

  draw->BeginDraw(2, 5, first);
  // 4 and -8 quarter pixels are one pixel right and two up, so both phases are still 0.
  draw->DrawGlyph(program.bytes.data(), 4, -8);  // whole pixels again
  EXPECT_EQ(draw->GetRasterisedCount(), 1);
  draw->DrawGlyph(program.bytes.data(), 1, 0);  // another phase
  EXPECT_EQ(draw->GetRasterisedCount(), 2);
  // Here the vertical phase alone differs from the first draw.
  draw->DrawGlyph(program.bytes.data(), 0, 3);
  EXPECT_EQ(draw->GetRasterisedCount(), 3);
  draw->EndDraw();
  // Every field of the style is part of the key.
  auto restyle = [&](auto change) {
    change();
    draw->BeginDraw(2, 5, first);
    draw->DrawGlyph(program.bytes.data(), 0, 0);
    draw->EndDraw();
  };
  int count = draw->GetRasterisedCount();
  restyle([&] { draw->scaleX = 3.0f; });
  restyle([&] { draw->scaleY = 3.0f; });
  restyle([&] { draw->strokeWidth[0] = 1.0f; });
  restyle([&] { draw->strokeWidth[1] = 1.0f; });
  restyle([&] { draw->italic = true; });
  restyle([&] { draw->rotationSin = 0.5f; });
  restyle([&] { draw->rotationCos = 0.5f; });
  EXPECT_EQ(draw->GetRasterisedCount(), count + 7);
  restyle([] {});
  EXPECT_EQ(draw->GetRasterisedCount(), count + 7);

  // A new instance starts with an empty cache.
  TKxMiniVecDraw::ReleaseInstance();
  // The fixture's draw pointer went with the old instance, so the new one has to be fetched
  // through GetInstance.
  EXPECT_EQ(TKxMiniVecDraw::GetInstance()->GetRasterisedCount(), 0);
}

TEST_F(MiniVecDrawTest, ReplayedGlyphsTakeTheCurrentColour) {
  TGlyphProgram program;
  program.Fill(1).Rect(0, -2, 2, 0).End();
  auto target = std::make_shared<TLockableTexture>(8, 4);
  Draw(target, program, 1, 2);
  EXPECT_EQ(target->At(1, 0), TColor32FromRGBA(255, 255, 255, 255));
  draw->SetColor(TKxMiniVecDraw::kTextSlot, TColor(1, 0, 0, 0.5f), 1.0f);
  Draw(target, program, 4, 2);
  // Span records hold a ramp set and an entry, not a colour, so the second draw shows the new red
  // without being rasterised again.
  EXPECT_EQ(draw->GetRasterisedCount(), 1);
  EXPECT_EQ(target->At(4, 0), TColor32FromRGBA(255, 0, 0, 127));
}

TEST_F(MiniVecDrawTest, EvenOddFillAndLayers) {
  auto target = std::make_shared<TLockableTexture>(16, 16);
  TGlyphProgram ring;
  // Both rectangles use slot 1 in the same pass, so the inner edges switch the colour off and then
  // on again.
  ring.Fill(1).Rect(0, -8, 8, 0).Rect(2, -6, 6, -2).End();
  Draw(target, ring, 0, 8);
  EXPECT_EQ(target->At(1, 4).GetAlpha(), 255);
  EXPECT_EQ(target->At(4, 4).GetAlpha(), 0);  // the inner contour cuts a hole
  EXPECT_EQ(Inked(*target, 16, 16), 64 - 16);

  // The first colour defined replaces the text colour (slot 1); a second layer is drawn above
  // the first and counts its slots from the colours defined before it.
  target = std::make_shared<TLockableTexture>(16, 16);
  TGlyphProgram layered;
  // One colour is defined when the layer starts, so the blue becomes slot 2 and the layer's
  // Fill(1) means slot 2. Without that base the inner square would come out green.
  layered.Color(0, 255, 0).Fill(1).Rect(0, -8, 8, 0)
      .Layer().Color(0, 0, 255).Fill(1).Rect(2, -6, 6, -2).End();
  Draw(target, layered, 0, 8);
  EXPECT_EQ(target->At(1, 4), TColor32FromRGBA(0, 255, 0, 255));
  EXPECT_EQ(target->At(4, 4), TColor32FromRGBA(0, 0, 255, 255));
  // Unlike the ring's inner contour, the second layer covers the first and cuts no hole, so all 8
  // by 8 pixels are inked.
  EXPECT_EQ(Inked(*target, 16, 16), 64);
}

TEST_F(MiniVecDrawTest, SlotsAboveOneShareARampSet) {
  auto target = std::make_shared<TLockableTexture>(16, 8);
  TGlyphProgram program;
  // Red goes to slot 1, which has a ramp set to itself; green and blue go to slots 2 and 3, which
  // share set 2.
  program.Color(255, 0, 0).Color(0, 255, 0).Color(0, 0, 255)
      .Fill(2).Rect(0, -2, 2, 0)
      .Fill(3).Rect(4, -2, 6, 0)
      .Fill(0).Second(1).Rect(8, -2, 10, 0)  // the second slot serves when the fill slot is 0
      .Fill(0).Second(0).Rect(12, -2, 14, 0)  // slot 0: no colour
      .End();
  Draw(target, program, 0, 4);
  // The program is interpreted to its end before the first span goes out, so slot 2 is drawn with
  // set 2 as the blue left it.
  EXPECT_EQ(target->At(1, 3), TColor32FromRGBA(0, 0, 255, 255));  // the last one defined
  EXPECT_EQ(target->At(5, 3), TColor32FromRGBA(0, 0, 255, 255));
  EXPECT_EQ(target->At(9, 3), TColor32FromRGBA(255, 0, 0, 255));
  EXPECT_EQ(target->At(13, 3).GetAlpha(), 0);
}

TEST_F(MiniVecDrawTest, AGlyphWithAThirdLayerDrawsNothing) {
  auto target = std::make_shared<TLockableTexture>(8, 8);
  TGlyphProgram program;
  // The pass is 2 at the start and 3 in the second layer. The third makes Interpret return false,
  // and the edges gathered so far are thrown away, so not even the first rectangle appears.
  program.Fill(1).Rect(0, -2, 2, 0).Layer().Fill(1).Rect(2, -2, 4, 0).Layer().Fill(1)
      .Rect(4, -2, 6, 0).End();
  Draw(target, program, 0, 4);
  EXPECT_EQ(Inked(*target, 8, 8), 0);
  TGlyphProgram unknown;
  unknown.Fill(1).Rect(0, -2, 2, 0).Op(42).Rect(2, -2, 4, 0).End();  // stops at the unknown
  Draw(target, unknown, 0, 4);
  // An unknown opcode ends the program like the normal end does, so the 2 by 2 square before it is
  // kept.
  EXPECT_EQ(Inked(*target, 8, 8), 4);
}

TEST_F(MiniVecDrawTest, ItalicLeansAndRotationTurns) {
  TGlyphProgram bar;
  bar.Fill(1).Rect(0, -9, 1, 0).End();
  draw->italic = true;
  auto target = std::make_shared<TLockableTexture>(8, 12);
  Draw(target, bar, 1, 10);
  // x - y / 3: the bottom row moves a little, the top row (y -9 to -8) about 2.8 pixels right.
  EXPECT_GT(target->At(1, 9).GetAlpha(), 180);
  EXPECT_EQ(target->At(1, 1).GetAlpha(), 0);
  // With the pen at x 1, the bar's left edge in this row runs from about 3.7 to 4 and its right
  // edge from about 4.7 to 5, which puts most of the ink in pixel 4.
  EXPECT_GT(target->At(4, 1).GetAlpha(), 100);

  draw->italic = false;
  draw->rotationCos = 0.0f;
  draw->rotationSin = 1.0f;  // a quarter turn: (x, y) becomes (-y, x)
  target = std::make_shared<TLockableTexture>(12, 4);
  // The bar, 1 wide and 9 high, now lies on its side in the row below the pen and covers x 1 to 9.
  Draw(target, bar, 1, 1);
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(target->At(x, 1).GetAlpha(), x >= 1 && x < 10 ? 255 : 0) << x;
    EXPECT_EQ(target->At(x, 2).GetAlpha(), 0) << x;
  }
}

TEST_F(MiniVecDrawTest, StrokesAreRoundCappedAroundEverySegment) {
  // The limits are exclusive: widths of exactly 2 and 4 still take the smaller cap.
  EXPECT_EQ(TKxMiniVecDraw::GetCapPointCount(1.0f), 6);
  EXPECT_EQ(TKxMiniVecDraw::GetCapPointCount(2.0f), 6);
  EXPECT_EQ(TKxMiniVecDraw::GetCapPointCount(2.5f), 10);
  EXPECT_EQ(TKxMiniVecDraw::GetCapPointCount(4.0f), 10);
  EXPECT_EQ(TKxMiniVecDraw::GetCapPointCount(4.5f), 14);

  // A lone segment has no fill, only its stroke: 2 pixels either side, in the bold slot.
  draw->SetColor(TKxMiniVecDraw::kBoldSlot, TColor(0, 0, 1, 1), 1.0f);
  draw->strokeWidth[1] = 2.0f;
  TGlyphProgram line;
  line.Fill(1).Move(0, 0).Line(10, 0).End();
  auto target = std::make_shared<TLockableTexture>(20, 10);
  // With the pen at (4, 5) the stroke covers rows 3 to 6 and, caps included, x 2 to 15.
  Draw(target, line, 4, 5);
  EXPECT_EQ(target->At(9, 3), TColor32FromRGBA(0, 0, 255, 255));
  EXPECT_EQ(target->At(9, 6), TColor32FromRGBA(0, 0, 255, 255));
  EXPECT_EQ(target->At(9, 2).GetAlpha(), 0);
  EXPECT_EQ(target->At(9, 7).GetAlpha(), 0);
  EXPECT_GT(target->At(2, 4).GetAlpha(), 0);  // the caps reach 2 pixels past the ends
  EXPECT_EQ(target->At(1, 4).GetAlpha(), 0);
  EXPECT_GT(target->At(15, 4).GetAlpha(), 0);
  EXPECT_EQ(target->At(16, 4).GetAlpha(), 0);

  // An outline around a filled square: the fill stays above it.
  draw->strokeWidth[1] = 0.0f;
  draw->strokeWidth[0] = 1.0f;
  draw->SetColor(TKxMiniVecDraw::kOutlineSlot, TColor(0, 1, 0, 1), 1.0f);
  draw->SetColor(TKxMiniVecDraw::kTextSlot, TColor(1, 0, 0, 1), 1.0f);
  TGlyphProgram square;
  square.Fill(1).Rect(0, -6, 6, 0).End();
  target = std::make_shared<TLockableTexture>(12, 12);
  Draw(target, square, 3, 9);
  EXPECT_EQ(target->At(5, 5), TColor32FromRGBA(255, 0, 0, 255));   // inside
  // The stroke reaches one pixel inwards as well, but the fill is a higher pass and hides that
  // half.
  EXPECT_EQ(target->At(3, 5), TColor32FromRGBA(255, 0, 0, 255));   // inside, by the edge
  EXPECT_EQ(target->At(2, 5), TColor32FromRGBA(0, 255, 0, 255));   // the outline ring
  EXPECT_EQ(target->At(9, 5), TColor32FromRGBA(0, 255, 0, 255));
  EXPECT_EQ(target->At(5, 2), TColor32FromRGBA(0, 255, 0, 255));
  EXPECT_EQ(target->At(1, 5).GetAlpha(), 0);
  EXPECT_EQ(target->At(10, 5).GetAlpha(), 0);
}

TEST_F(MiniVecDrawTest, BlendModes) {
  draw->SetColor(TKxMiniVecDraw::kTextSlot, TColor(1, 0, 0, 0.5f), 1.0f);  // alpha 127
  TGlyphProgram pixel;
  pixel.Fill(1).Rect(0, -1, 1, 0).End();
  // Plain blending mixes the colours and keeps the target's alpha: red 127 * 255 / 255 = 127 and
  // blue 128 * 255 / 255 = 128. Accumulating onto alpha 200 gives a total of 327, red 127 * 255 /
  // 327 = 99, blue 200 * 255 / 327 = 155 and an alpha held at 255. The last case sets both flags,
  // and accumulating wins.
  const struct {
    bool copy, accumulate;
    TColor32 before, after;
  } cases[] = {
      {false, false, TColor32FromRGBA(0, 0, 255, 255), TColor32FromRGBA(127, 0, 128, 255)},
      {false, false, TColor32FromRGBA(0, 0, 255, 10), TColor32FromRGBA(127, 0, 128, 10)},
      {true, false, TColor32FromRGBA(0, 0, 255, 255), TColor32FromRGBA(255, 0, 0, 127)},
      {false, true, TColor32FromRGBA(0, 0, 255, 100), TColor32FromRGBA(142, 0, 112, 227)},
      {false, true, TColor32FromRGBA(0, 0, 255, 200), TColor32FromRGBA(99, 0, 155, 255)},
      {true, true, TColor32FromRGBA(0, 0, 255, 0), TColor32FromRGBA(255, 0, 0, 127)},
  };
  // The blend flags are not part of the glyph key, so from the second case on the glyph is
  // replayed and only BlendSpan acts differently.
  for (const auto& c : cases) {
    draw->copyMode = c.copy;
    draw->accumulateMode = c.accumulate;
    auto target = std::make_shared<TLockableTexture>(2, 2);
    target->Fill(c.before);
    Draw(target, pixel, 0, 1);
    EXPECT_EQ(target->At(0, 0), c.after) << c.copy << c.accumulate;
    // The glyph is one pixel wide, so its right-hand neighbour must keep the old colour.
    EXPECT_EQ(target->At(1, 0), c.before);
  }
  // Accumulating a colour without alpha changes nothing.
  draw->SetColor(TKxMiniVecDraw::kTextSlot, TColor(1, 0, 0, 0), 1.0f);
  auto target = std::make_shared<TLockableTexture>(2, 2);
  target->Fill(TColor32FromRGBA(1, 2, 3, 4));
  Draw(target, pixel, 0, 1);
  EXPECT_EQ(target->At(0, 0), TColor32FromRGBA(1, 2, 3, 4));
}

TEST_F(MiniVecDrawTest, SpansAreClippedToTheTarget) {
  TGlyphProgram wide;
  // With the pen at (0, 4) this covers x -3 to 29 and rows -16 to 3, so it runs over the left,
  // right and top edges of the texture.
  wide.Fill(1).Rect(-3, -20, 30, 0).End();
  // The last argument adds 4 pixels of padding to each row, which is why rows lie 12 apart in the
  // buffer below.
  auto target = std::make_shared<TLockableTexture>(8, 6, 4);
  target->Fill(TColor32FromRGBA(9, 9, 9, 9));
  draw->BeginDraw(0, 4, target);
  draw->DrawGlyph(wide.bytes.data(), 0, 0);
  draw->EndDraw();
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 12; ++x) {
      TColor32 expected = x < 8 && y < 4 ? TColor32FromRGBA(255, 255, 255, 255)
                                         : TColor32FromRGBA(9, 9, 9, 9);
      EXPECT_EQ(target->pixels[y * 12 + x], expected) << x << "," << y;  // padding untouched
    }
  }
}

TEST_F(MiniVecDrawTest, GlyphsReachAtMost1600PixelsFromTheirPosition) {
  draw->scaleX = draw->scaleY = 40.0f;  // one font unit is ten pixels
  TGlyphProgram wide;
  // The shape is 5000 pixels wide and 2 high. With the pen at 1700, a reach of 1600 leaves pixels
  // 100 to 3299.
  wide.Fill(1).Rect(-250, -0.2f, 250, 0).End();
  auto across = std::make_shared<TLockableTexture>(3400, 2);
  Draw(across, wide, 1700, 2);
  EXPECT_EQ(across->At(99, 1).GetAlpha(), 0);
  EXPECT_EQ(across->At(100, 1).GetAlpha(), 255);
  EXPECT_EQ(across->At(3299, 1).GetAlpha(), 255);
  EXPECT_EQ(across->At(3300, 1).GetAlpha(), 0);

  TGlyphProgram tall;
  // The same cut in the other direction runs through different code: AddEdge shortens the edges to
  // the band of sub-scanlines, while sideways AddCoverage trims each stretch.
  tall.Fill(1).Rect(0, -250, 0.2f, 250).End();
  auto down = std::make_shared<TLockableTexture>(2, 3400);
  Draw(down, tall, 0, 1700);
  EXPECT_EQ(down->At(0, 99).GetAlpha(), 0);
  EXPECT_EQ(down->At(0, 100).GetAlpha(), 255);
  EXPECT_EQ(down->At(0, 3299).GetAlpha(), 255);
  EXPECT_EQ(down->At(0, 3300).GetAlpha(), 0);
}

TEST_F(MiniVecDrawTest, ExtremeStateDrawsSafely) {
  TGlyphProgram program;
  program.Fill(1).Rect(-256, -256, 255, 255).Move(0, 0).Curve(255, -256, -256, 255).End();
  auto target = std::make_shared<TLockableTexture>(16, 16);
  // Zero flattens the glyph, the huge values overflow in the transform, and infinity and NaN must
  // be caught before anything is converted to an int.
  const float values[] = {0.0f, -4.0f, 1e30f, -1e30f, INFINITY, NAN, 1e-30f};
  for (float v : values) {
    draw->scaleX = v;
    draw->scaleY = 1.0f;
    draw->strokeWidth = {v, 1.0f};
    draw->rotationSin = v;
    draw->BeginDraw(v, -v, target);
    // The pen is held at its limits here, far outside the target; the next draw repeats the glyph
    // at a pen of 0.
    draw->DrawGlyph(program.bytes.data(), INT32_MAX, INT32_MIN);
    draw->DrawGlyph(program.bytes.data(), 0, 0);
    draw->DrawGlyph(nullptr, 0, 0);
    draw->EndDraw();
  }
  // There is no expected picture: the test passes when every value has run to the end.
  SUCCEED();
}

TEST_F(MiniVecDrawTest, TargetsAreLockedOnceAndUnlockedAtTheEnd) {
  TGlyphProgram pixel;
  pixel.Fill(1).Rect(0, -1, 1, 0).End();
  auto first = std::make_shared<TLockableTexture>(4, 4);
  auto second = std::make_shared<TLockableTexture>(4, 4);
  first->Fill(TColor32FromRGBA(1, 1, 1, 1));
  draw->clearOnLock = true;
  draw->BeginDraw(0, 1, first);
  EXPECT_EQ(first->At(3, 3), TColor32());  // cleared
  draw->DrawGlyph(pixel.bytes.data(), 0, 0);
  draw->BeginDraw(1, 2, first);  // moves the origin only
  draw->DrawGlyph(pixel.bytes.data(), 0, 0);
  // A single entry shows that the second BeginDraw neither locked nor cleared the texture again.
  EXPECT_EQ(first->lockModes, std::vector<int>{TTexture::kLockWrite});
  draw->clearOnLock = false;
  second->Fill(TColor32FromRGBA(1, 1, 1, 1));
  draw->BeginDraw(2, 3, second);  // finishes the first
  EXPECT_FALSE(first->locked);
  EXPECT_EQ(first->unlocks, 1);
  // Both glyphs were still waiting in the vertex buffer when the target changed, so the switch has
  // to write them before it unlocks.
  EXPECT_EQ(first->At(0, 0).GetAlpha(), 255);
  EXPECT_EQ(first->At(1, 1).GetAlpha(), 255);
  EXPECT_EQ(second->lockModes, std::vector<int>{TTexture::kLockReadWrite});
  EXPECT_EQ(second->At(3, 3), TColor32FromRGBA(1, 1, 1, 1));  // kept
  draw->DrawGlyph(pixel.bytes.data(), 0, 0);
  TKxMiniVecDraw::ReleaseInstance();  // while locked: unlocked, spans not sent
  EXPECT_FALSE(second->locked);
  EXPECT_EQ(second->unlocks, 1);

  // A target that refuses the lock draws nothing and is not unlocked.
  draw = TKxMiniVecDraw::GetInstance();
  auto refusing = std::make_shared<TLockableTexture>(4, 4);
  refusing->refuseLock = true;
  draw->BeginDraw(0, 1, refusing);
  draw->DrawGlyph(pixel.bytes.data(), 0, 0);
  draw->EndDraw();
  EXPECT_EQ(refusing->unlocks, 0);
  EXPECT_EQ(Inked(*refusing, 4, 4), 0);
}

TEST_F(MiniVecDrawTest, ManySpansAreSentInBatches) {
  // 200 rows of 3 spans each: more than one buffer of vertices.
  TGlyphProgram comb;
  comb.Fill(1).Rect(0, -200, 1, 0).Rect(2, -200, 3, 0).Rect(4, -200, 5, 0).End();
  auto target = std::make_shared<TLockableTexture>(8, 220);
  Draw(target, comb, 1, 210);
  // The buffer holds 128 spans, so 600 take four flushes on the way and a fifth in EndDraw for the
  // last 88. A span lost between two batches would lower this count.
  EXPECT_EQ(Inked(*target, 8, 220), 600);
}

TEST_F(MiniVecDrawTest, DrawsTheScreenThroughTheRenderer) {
  // Declared first, so the context is still there when the renderer is deleted below.
  kxtest::TScopedGLContext context(32, 32);
  ASSERT_TRUE(context.IsValid());
  TRenderer* renderer = TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(TRect(0, 0, 32, 32));
  renderer->PushClipRect(TRect(0, 0, 32, 32));
  ASSERT_TRUE(renderer->BeginDraw());
  {
    TBegin2dGuard in2d(renderer->Begin2d());
    ASSERT_TRUE(in2d);
    draw->copyMode = false;
    draw->SetColor(TKxMiniVecDraw::kTextSlot, TColor(1, 0, 0, 1), 1.0f);
    TGlyphProgram square;
    square.Fill(1).Rect(0, -8, 8, 0).End();
    draw->BeginDraw(4, 12, nullptr);
    draw->DrawGlyph(square.bytes.data(), 0, 0);
    // The square's eight spans wait in the vertex buffer until this call, so it has to come while
    // the 2D guard is still open.
    draw->EndDraw();
  }
  renderer->EndDraw();
  kxtest::TImage image = kxtest::ReadPixels(0, 0, 32, 32, true);
  TRenderer::DeleteInstance();
  // With the pen at (4, 12) the square covers 4 to 11 both ways, so (8, 8) lies well inside it and
  // (20, 20) outside.
  auto [r, g, b, a] = image.At(8, 8);
  EXPECT_GT(r, 200);
  EXPECT_LT(g, 40);
  auto outside = image.At(20, 20);
  EXPECT_LT(outside[0], 40);
}

// The converted DejaVu Sans drawn by the rasteriser against FreeType's own rendering of the
// TrueType outlines, every glyph of the built-in font at 32 pixels to the em. Sampling at a
// quarter pixel leaves each edge pixel up to an eighth of coverage (32 of 255) off, so thin
// glyphs (dashes) differ most on average; a glyph moved by a quarter pixel, a wrong fill or a
// broken converter pushes the figures far past these bounds.
TEST_F(MiniVecDrawTest, ConvertedGlyphsMatchFreeType) {
  constexpr int kPixels = 32;
  // The picture has to hold each glyph around the pen at (32, 64); the range check in the copy
  // loop fails if one reaches past it.
  constexpr int kSize = 96;
  constexpr int kPenX = 32;
  constexpr int kPenY = 64;
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, KX_DEJAVU_SANS, 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, kPixels), 0);

  TVecFont& font = GetFont(kBuiltinFontName);
  // One em is 64 font units; kPixels pixels are 4 * kPixels quarter pixels.
  draw->scaleX = draw->scaleY = 4.0f * kPixels / 64.0f;
  double sumOfMeans = 0.0;
  int compared = 0;
  for (int i = 0; i < font.GetGlyphCount(); ++i) {
    const uint32_t code = font.GetCode(i);
    // Hinting would pull FreeType's outlines towards the pixel grid, while the rasteriser draws
    // its outlines unhinted.
    ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0) << code;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    std::vector<int> expected(kSize * kSize, 0);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      for (unsigned x = 0; x < bitmap.width; ++x) {
        int px = kPenX + face->glyph->bitmap_left + static_cast<int>(x);
        // bitmap_top counts upwards from the baseline while rows run downwards, hence the
        // subtraction.
        int py = kPenY - face->glyph->bitmap_top + static_cast<int>(y);
        ASSERT_TRUE(px >= 0 && px < kSize && py >= 0 && py < kSize) << code;
        expected[py * kSize + px] = bitmap.buffer[y * bitmap.pitch + x];
      }
    }
    auto target = std::make_shared<TLockableTexture>(kSize, kSize);
    draw->BeginDraw(kPenX, kPenY, target);
    draw->DrawGlyph(font.GetGlyphProgram(i), 0, 0);
    draw->EndDraw();

    long difference = 0;
    long ink = 0;
    long expectedInk = 0;
    int inked = 0;
    int largest = 0;
    for (int p = 0; p < kSize * kSize; ++p) {
      // With white text and copy mode the alpha is the coverage itself, on the same 0 to 255 scale
      // as FreeType's grey values.
      const int actual = target->pixels[p].GetAlpha();
      difference += std::abs(actual - expected[p]);
      largest = std::max(largest, std::abs(actual - expected[p]));
      ink += actual;
      expectedInk += expected[p];
      // A pixel counts when either picture has ink there, so empty background does not thin out
      // the mean and ink missing from one side still shows.
      inked += actual != 0 || expected[p] != 0;
    }
    if (inked == 0) continue;  // the spaces
    ++compared;
    const double mean = static_cast<double>(difference) / inked;
    sumOfMeans += mean;
    // The mean bounds the error over the glyph, the largest difference catches a single bad spot,
    // and the total ink catches a glyph that is too heavy or too light throughout.
    EXPECT_LT(mean, 22.0) << "U+" << std::hex << code;
    EXPECT_LE(largest, 100) << "U+" << std::hex << code;
    EXPECT_LT(std::abs(ink - expectedInk), expectedInk / 10) << "U+" << std::hex << code;
  }
  // Guards against a run that succeeds only because nearly all glyphs came out empty and were
  // skipped.
  EXPECT_GT(compared, 300);
  EXPECT_LT(sumOfMeans / compared, 8.0);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace FW51
