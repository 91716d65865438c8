#include "sprites/cached_text_graphic.h"

#include <gtest/gtest.h>

#include <memory>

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
  // Another scale renders again, into the same texture, which is large enough.
  EXPECT_GT(Lit(DrawFrame(*graphic, 2.0f)), 0);
  EXPECT_EQ(graphic->GetCacheTexture(), texture);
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
