#include "sprites/cached_text_graphic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sprites/text_test_support.h"

namespace FW51 {
namespace {

constexpr TColor kWhite{1, 1, 1, 1};

class CachedTextGraphicTest : public testing::TextGLTest {
 protected:
  std::unique_ptr<TCachedTextGraphic> Make(const str& text, int width = 100, int height = 20) {
    return std::make_unique<TCachedTextGraphic>(text, width, height, 0, testing::kTestFont, 10,
                                                kWhite);
  }
  kxtest::TImage DrawFrame(TCachedTextGraphic& graphic, float scale = 1.0f) {
    return Frame([&] { graphic.Draw(TVec2(10, 10), -1, scale, 1.0f, nullptr); });
  }
};

TEST_F(CachedTextGraphicTest, TheCacheIsTheNextPowerOfTwoOfTheBox) {
  const struct {
    int width, height;
    unsigned cacheWidth, cacheHeight;
  } cases[] = {{100, 20, 128, 32}, {1, 1, 2, 2}, {128, 33, 128, 64}, {0, 0, 2, 2}};
  for (const auto& c : cases) {
    auto graphic = Make("a", c.width, c.height);
    EXPECT_EQ(graphic->GetCacheTexture(), nullptr);
    DrawFrame(*graphic);
    ASSERT_NE(graphic->GetCacheTexture(), nullptr) << c.width;
    EXPECT_EQ(graphic->GetCacheTexture()->GetWidth(), c.cacheWidth) << c.width;
    EXPECT_EQ(graphic->GetCacheTexture()->GetHeight(), c.cacheHeight) << c.width;
  }
}

TEST_F(CachedTextGraphicTest, DrawsTheTextAtThePosition) {
  auto graphic = Make("aaaa");
  kxtest::TImage image = DrawFrame(*graphic);
  // The glyph boxes run from x 11.5 to 19.5 and y 13.5 to 17.5 (baseline 7.5 below the top).
  EXPECT_EQ(testing::TextGLTest::LitBounds(image), TRect(11, 13, 20, 18));
  EXPECT_GE(image.At(15, 15)[0], 250);
  EXPECT_GE(image.At(15, 15)[1], 250);
  EXPECT_GE(image.At(15, 15)[2], 250);
}

TEST_F(CachedTextGraphicTest, AValidCacheIsDrawnWithoutRenderingAgain) {
  auto graphic = Make("aaaa");
  DrawFrame(*graphic);
  auto texture = graphic->GetCacheTexture();
  // Emptied behind the graphic's back: a draw that does not render shows nothing.
  texture->Clear();
  EXPECT_EQ(Lit(DrawFrame(*graphic)), 0);
  // Hovering a link is not part of the cached picture.
  graphic->UpdateHoverLink(TPoint(2, 5));
  EXPECT_EQ(Lit(DrawFrame(*graphic)), 0);
  // Another scale renders again: a smaller one into the same texture, which is large enough;
  // a larger one into a texture of the enlarged box.
  EXPECT_GT(Lit(DrawFrame(*graphic, 0.75f)), 0);
  EXPECT_EQ(graphic->GetCacheTexture(), texture);
  EXPECT_GT(Lit(DrawFrame(*graphic, 2.0f)), 0);
  EXPECT_NE(graphic->GetCacheTexture(), texture);
}

TEST_F(CachedTextGraphicTest, ChangesInvalidateTheCache) {
  const struct {
    const char* what;
    std::function<void(TCachedTextGraphic&)> change;
  } cases[] = {
      {"text", [](TCachedTextGraphic& g) { g.SetText("bbbb"); }},
      {"colour", [](TCachedTextGraphic& g) { g.SetColor(TColor(1, 0, 0, 1)); }},
      {"size", [](TCachedTextGraphic& g) { g.SetSize(12); }},
      {"flags", [](TCachedTextGraphic& g) { g.SetFlags(kTextCenter); }},
      {"line spacing", [](TCachedTextGraphic& g) { g.SetLineSpacing(2); }},
      {"scroll", [](TCachedTextGraphic& g) { g.SetScroll(0.5f); }},
      {"rotation", [](TCachedTextGraphic& g) { g.SetRotation(1.0f, 0, 0); }},
      {"font", [](TCachedTextGraphic& g) { g.SetFont(kDefaultFontFile); }},
  };
  for (const auto& c : cases) {
    auto graphic = Make("aaaa");
    DrawFrame(*graphic);
    graphic->GetCacheTexture()->Clear();
    c.change(*graphic);
    EXPECT_GT(Lit(DrawFrame(*graphic)), 0) << c.what;
  }
}

TEST_F(CachedTextGraphicTest, ReleaseAllCachesMakesTheNextDrawRenderAgain) {
  auto first = Make("aaaa");
  auto second = Make("bbbb");
  EXPECT_EQ(TCachedTextGraphic::GetLiveCount(), 2);
  DrawFrame(*first);
  DrawFrame(*second);
  auto old = first->GetCacheTexture();
  old->Clear();
  TCachedTextGraphic::ReleaseAllCaches();
  EXPECT_EQ(first->GetCacheTexture(), nullptr);
  EXPECT_EQ(second->GetCacheTexture(), nullptr);
  EXPECT_GT(Lit(DrawFrame(*first)), 0);
  EXPECT_NE(first->GetCacheTexture(), nullptr);
  EXPECT_NE(first->GetCacheTexture(), old);
  second.reset();
  EXPECT_EQ(TCachedTextGraphic::GetLiveCount(), 1);
}

TEST_F(CachedTextGraphicTest, AnEmptiedTextClearsTheReusedCache) {
  auto graphic = Make("aaaa");
  DrawFrame(*graphic);
  graphic->SetText("");
  EXPECT_EQ(Lit(DrawFrame(*graphic)), 0);
}

TEST_F(CachedTextGraphicTest, IntoATargetAnOutdatedCacheDrawsStraightIntoIt) {
  auto graphic = Make("a");
  auto target = std::make_shared<testing::TLockableTexture>(32, 24);
  graphic->Draw(TVec2(0, 0), -1, 1.0f, 1.0f, target);
  EXPECT_EQ(graphic->GetCacheTexture(), nullptr);
  EXPECT_EQ(target->At(2, 5).GetAlpha(), 255);
  // With a valid cache the cache is copied through a render target, which this texture is not.
  DrawFrame(*graphic);
  lines.clear();
  graphic->Draw(TVec2(0, 0), -1, 1.0f, 1.0f, target);
  EXPECT_EQ(lines, std::vector<std::string>{"Failed to lock destination texture in "
                                            "TCachedTextGraphic::RenderCacheToTexture"});
}

TEST_F(CachedTextGraphicTest, SixteenBitSurfacesOnRequest) {
  TPlatform::SetSetting("Use16bitTextSurfaces", "1");
  auto graphic = Make("aaaa");
  kxtest::TImage image = DrawFrame(*graphic);
  TPlatform::SetSetting("Use16bitTextSurfaces", "0");
  ASSERT_NE(graphic->GetCacheTexture(), nullptr);
  EXPECT_GE(image.At(15, 15)[0], 240);
}

}  // namespace
}  // namespace FW51

namespace FW51 {
namespace {

// At scale 2 a text is its scale-1 drawing enlarged about its position: tab stops, the
// alignment in its box and its cache all grow with it. Compared at the scale-1 resolution (the
// scale-2 drawing's pixels averaged in squares of 2), so that the half-covered edges of the
// scale-1 boxes compare fairly with the sharp ones at scale 2.
TEST_F(CachedTextGraphicTest, AtScaleTwoTheTextIsItsScaleOneDrawingEnlarged) {
  const struct {
    const char* name;
    const char* text;
    int flags;
  } cases[] = {
      {"left", "aaaa bb\nW g", 0},
      {"tabs", "ab<tab pos='30'>cd<tab pos='60'>e\nx<tab pos='40'>yy", 0},
      {"right", "aaa\nbbbbbb\nc", kTextRight},
      {"right_tabs", "a<tab pos='20'>bb\ncc", kTextRight | kTextBottom},
      {"centre", "aaaa\nbb", kTextCenter | kTextMiddle},
      {"bottom", "aa bb cc", kTextCenter | kTextBottom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto one = std::make_unique<TCachedTextGraphic>(c.text, 100, 40, c.flags, testing::kTestFont,
                                                    10, kWhite);
    auto two = std::make_unique<TCachedTextGraphic>(c.text, 100, 40, c.flags, testing::kTestFont,
                                                    10, kWhite);
    const kxtest::TImage atOne = Frame([&] { one->Draw(TVec2(12, 8), -1, 1.0f, 1.0f, nullptr); });
    const kxtest::TImage atTwo = Frame([&] { two->Draw(TVec2(24, 16), -1, 2.0f, 1.0f, nullptr); });
    ASSERT_GT(Lit(atOne), 20);
    // The box at scale 2 covers 200 x 80 pixels from (24, 16): all of it within the frame.
    const kxtest::TImage region = kxtest::Crop(atOne, 0, 0, kWidth / 2, kHeight / 2);
    EXPECT_TRUE(kxtest::ImagesMatch(kxtest::Opaque(kxtest::Shrink(atTwo, 2)),
                                    kxtest::Opaque(region), 24,
                                    std::string("scaled_text_") + c.name));
    // Nothing of the scale-2 text is cut off: its ink spans twice the scale-1 ink.
    const TRect inkOne = LitBounds(atOne, 16);
    const TRect inkTwo = LitBounds(atTwo, 16);
    EXPECT_NEAR(inkTwo.left, 2 * inkOne.left, 2);
    EXPECT_NEAR(inkTwo.right, 2 * inkOne.right, 2);
    EXPECT_NEAR(inkTwo.top, 2 * inkOne.top, 2);
    EXPECT_NEAR(inkTwo.bottom, 2 * inkOne.bottom, 2);
  }
}

TEST_F(CachedTextGraphicTest, AboveScaleOneTheCacheHoldsTheEnlargedBox) {
  auto graphic = Make("aaaa", 100, 20);
  DrawFrame(*graphic, 2.0f);
  ASSERT_NE(graphic->GetCacheTexture(), nullptr);
  EXPECT_EQ(graphic->GetCacheTexture()->GetWidth(), 256u);
  EXPECT_EQ(graphic->GetCacheTexture()->GetHeight(), 64u);
  // Below scale 1 the box's own cache is enough.
  auto small = Make("aaaa", 100, 20);
  DrawFrame(*small, 0.5f);
  EXPECT_EQ(small->GetCacheTexture()->GetWidth(), 128u);
}

TEST_F(CachedTextGraphicTest, ACacheLargerThanTheDeviceAllowsIsReportedAndTried) {
  const int largest = TTexture::GetMaxTextureSize();
  ASSERT_GT(largest, 0);
  auto graphic = Make("a", largest + 1, 10);
  DrawFrame(*graphic);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "TCachedTextGraphic needs a larger cache (" +
                               std::to_string(largest * 2) +
                               "x16) than device can create.  Not yet implemented.");
  // The texture layer refuses it with its own line; the text then draws nothing.
  EXPECT_EQ(graphic->GetCacheTexture(), nullptr);
}

}  // namespace
}  // namespace FW51
