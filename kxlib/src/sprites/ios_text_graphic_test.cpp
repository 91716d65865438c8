/*
 * Checks TIOSTextGraphic by the pixels it leaves in a rendered frame, by its texture and by its
 * traces. DrawFrame renders one graphic at full alpha and scale 1, and the tests then measure the
 * lit area or compare whole images. The inherited lines collect the traced messages, which is how
 * a silent success is told from a failed render.
 */
#include "sprites/ios_text_graphic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/platform.h"
#include "sprites/cached_text_graphic.h"
#include "sprites/ios_text_data.h"
#include "sprites/text_test_support.h"

namespace FW51 {
namespace {

using testing::TScopedLanguage;

constexpr TColor kWhite{1, 1, 1, 1};
// "こんにちは"
constexpr const char* kJapanese = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";

class IOSTextGraphicTest : public testing::TextGLTest {
 protected:
  void TearDown() override {
    // The setting is shared by the whole process, so it is emptied after each test; a font named
    // by one test would otherwise be used by the next.
    TPlatform::SetSetting(TIOSTextGraphic::kFontSetting, "");
    testing::TextGLTest::TearDown();
  }
  kxtest::TImage DrawFrame(TTextGraphic& graphic, TVec2 position = TVec2(10, 10)) {
    return Frame([&] { graphic.Draw(position, -1, 1.0f, 1.0f, nullptr); });
  }
};

// The language decides first: Chinese uses the system font even with the vector test font given.
// In English only a font that cannot be found leads there. Each case expects exactly one of the
// two graphic classes.
TEST_F(IOSTextGraphicTest, TheFactoryTurnsToSystemFontsForSomeLanguagesAndMissingFonts) {
  const struct {
    const char* locale;
    const char* font;
    bool system;
  } cases[] = {
      {"en_GB.UTF-8", "", false},
      {"en_GB.UTF-8", testing::kTestFont, false},
      {"en_GB.UTF-8", "fonts/missing.mvec", true},
      {"ja_JP.UTF-8", "", true},
      {"zh_CN.UTF-8", testing::kTestFont, true},
      {"ko_KR.UTF-8", "", true},
  };
  for (const auto& c : cases) {
    TScopedLanguage language(c.locale);
    auto graphic = TTextGraphic::Create("a", 100, 20, 0, c.font, 12, kWhite, true);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(dynamic_cast<TIOSTextGraphic*>(graphic.get()) != nullptr, c.system)
        << c.locale << " " << c.font;
    EXPECT_EQ(dynamic_cast<TCachedTextGraphic*>(graphic.get()) != nullptr, !c.system);
    EXPECT_EQ(graphic->IsSystemFont(), c.system);
    if (c.system) {
      // The constructor does not keep the name it is given, so even the case with a missing font
      // file reports an empty one.
      EXPECT_EQ(graphic->GetFontName(), str(""));
      EXPECT_EQ(graphic->GetLineCount(), 0);  // no vector layout
    }
  }
}

TEST_F(IOSTextGraphicTest, JapaneseTextDrawsThroughTheSystemFont) {
  TScopedLanguage language("ja_JP.UTF-8");
  auto graphic = TTextGraphic::Create(kJapanese, 200, 40, 0, "", 24, kWhite, true);
  auto* system = dynamic_cast<TIOSTextGraphic*>(graphic.get());
  ASSERT_NE(system, nullptr);
  // The family the system gives for "sans-serif" in Japanese.
  EXPECT_TRUE(TIOSTextData::IsInstalledFont(system->GetSystemFontName()));
  kxtest::TImage image = DrawFrame(*graphic);
  ASSERT_NE(system->GetTexture(), nullptr);
  // The texture has the size of the box, not of the measured text.
  EXPECT_EQ(system->GetTexture()->GetWidth(), 200u);
  TRect ink = LitBounds(image);
  // Five wide characters from the box's top-left corner, inside the box.
  EXPECT_GE(ink.left, 10);
  EXPECT_LT(ink.left, 16);
  // Five characters at 24 pixels come to about 120 if each is as wide as it is high; 90 leaves
  // room for the blank margins. The box itself spans 10 to 210 across and 10 to 50 down.
  EXPECT_GT(ink.right - ink.left, 90);
  EXPECT_LE(ink.right, 210);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 50);
  EXPECT_TRUE(lines.empty());
}

TEST_F(IOSTextGraphicTest, MarkupIsStrippedAndBoldHasNoEffect) {
  TIOSTextGraphic plain("Hello", 100, 30, 0, "", 16, kWhite);
  TIOSTextGraphic marked("<b>Hel</b><i>lo</i>", 100, 30, 0, "", 16, kWhite);
  kxtest::TImage a = DrawFrame(plain);
  kxtest::TImage b = DrawFrame(marked);
  // Makes sure that something was drawn, since two blank images would match as well. The tolerance
  // of 0 below then asks for identical pixels.
  EXPECT_GT(Lit(a), 20);
  EXPECT_TRUE(kxtest::ImagesMatch(b, a, 0, "system_font_markup"));
}

TEST_F(IOSTextGraphicTest, ColourIsCoverageTimesTheTextColour) {
  TIOSTextGraphic graphic("I", 40, 40, 0, "", 40, TColor(1, 0, 0, 1));
  kxtest::TImage image = DrawFrame(graphic);
  TRect ink = LitBounds(image, 16);
  ASSERT_GT(ink.right, ink.left);
  // The middle of the letter's stem is fully covered, so the text colour must appear there
  // unmixed.
  auto middle = image.At((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2);
  EXPECT_GT(middle[0], 240);
  EXPECT_EQ(middle[1], 0);
  EXPECT_EQ(middle[2], 0);
}

TEST_F(IOSTextGraphicTest, EdgesBlendAsPremultipliedCoverage) {
  TIOSTextGraphic graphic("Wo", 60, 40, 0, "", 30, TColor(1, 0.5f, 0.25f, 1));
  // Only blue is present in the background, so red and green show the text's share alone, while
  // blue shows how the two are mixed.
  const TColor background(0, 0, 0.4f, 1);
  // The second round reuses the texture of the first: alpha is applied when drawing and is not
  // part of the picture.
  for (float alpha : {1.0f, 0.5f}) {
    SCOPED_TRACE(alpha);
    const kxtest::TImage image =
        Frame([&] { graphic.Draw(TVec2(10, 10), -1, 1.0f, alpha, nullptr); }, background);
    ASSERT_NE(graphic.GetTexture(), nullptr);
    TColor32* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(graphic.GetTexture()->Lock(&pixels, &pitch, TTexture::kLockRead));
    int edges = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 60; ++x) {
        const TColor32 texel = pixels[y * pitch + x];
        const int coverage = texel.GetAlpha();
        // Only partly covered pixels tell the blend modes apart; nearly clear or nearly full ones
        // would come out much the same either way.
        if (coverage < 48 || coverage > 208) continue;
        ++edges;
        // Colour times coverage, faded by alpha, over what the coverage leaves of the
        // background.
        const double left = 1.0 - alpha * coverage / 255.0;
        // The graphic is drawn at (10, 10) at scale 1, so each texel lands on the frame pixel 10
        // further right and down.
        const auto shown = image.At(10 + x, 10 + y);
        EXPECT_NEAR(shown[0], alpha * texel.GetRed(), 3) << x << "," << y;
        EXPECT_NEAR(shown[1], alpha * texel.GetGreen(), 3) << x << "," << y;
        // With coverage 128 and alpha 0.5 the texel's blue is 32, left is about 0.75, and the sum
        // is 16 + 76 = 92.
        EXPECT_NEAR(shown[2], alpha * texel.GetBlue() + 0.4 * 255 * left, 3) << x << "," << y;
      }
    }
    graphic.GetTexture()->Unlock();
    // Guards against a loop that skipped every pixel and so checked nothing.
    EXPECT_GT(edges, 10);
  }
}

// The system font's picture is drawn as one texture: at scale 2 it is the scale-1 drawing
// enlarged, sampled between pixel centres as the GL samples the texture.
TEST_F(IOSTextGraphicTest, AtScaleTwoTheTextIsItsScaleOneDrawingEnlarged) {
  for (int flags : {0, kTextRight | kTextBottom, kTextCenter | kTextMiddle}) {
    SCOPED_TRACE(flags);
    TIOSTextGraphic graphic("Tip 5", 120, 50, flags, "", 20, TColor(1, 0.9f, 0.3f, 1));
    const kxtest::TImage atOne = DrawFrame(graphic, TVec2(10, 10));
    // The position doubles along with the scale: enlarging the whole first frame moves its (10,
    // 10) to (20, 20) and makes the 120 x 50 box 240 x 100.
    const kxtest::TImage atTwo =
        Frame([&] { graphic.Draw(TVec2(20, 20), -1, 2.0f, 1.0f, nullptr); });
    ASSERT_GT(Lit(atOne), 20);
    // Inside the quad (20, 20)-(260, 120) less its outermost pixels, where the GL holds the
    // edge texel and the enlargement mixes in the background.
    const kxtest::TImage enlarged = kxtest::Crop(kxtest::Enlarge(atOne, 2, true), 21, 21, 238, 98);
    EXPECT_TRUE(kxtest::ImagesMatch(kxtest::Opaque(kxtest::Crop(atTwo, 21, 21, 238, 98)),
                                    kxtest::Opaque(enlarged), 4,
                                    "system_font_scaled_" + std::to_string(flags)));
  }
}

TEST_F(IOSTextGraphicTest, RendersAgainOnlyWhenTextColourFontOrSizeChange) {
  TIOSTextGraphic graphic("abc", 100, 30, 0, "", 16, kWhite);
  DrawFrame(graphic);
  // Holding the pointer keeps the old texture alive, so a new one cannot get the same address and
  // pass for it.
  auto first = graphic.GetTexture();
  ASSERT_NE(first, nullptr);
  graphic.SetFlags(kTextCenter);  // the picture keeps its alignment
  DrawFrame(graphic);
  EXPECT_EQ(graphic.GetTexture(), first);
  graphic.SetText("abd");
  DrawFrame(graphic);
  EXPECT_NE(graphic.GetTexture(), first);
  auto second = graphic.GetTexture();
  graphic.SetSize(18);
  DrawFrame(graphic);
  EXPECT_NE(graphic.GetTexture(), second);
}

TEST_F(IOSTextGraphicTest, TheSettingNamesTheFontWhenTheGraphicsIsNotInstalled) {
  TIOSTextGraphic graphic("abc", 100, 30, 0, "", 16, kWhite);
  TPlatform::SetSetting(TIOSTextGraphic::kFontSetting, "DejaVu Serif");
  EXPECT_EQ(graphic.GetSystemFontName(), str("DejaVu Serif"));
  // An installed font name on the graphic goes before the setting, which still holds DejaVu Serif
  // here.
  graphic.SetFont("DejaVuSans-Bold");
  EXPECT_EQ(graphic.GetSystemFontName(), str("DejaVuSans-Bold"));
  graphic.SetFont("NoSuchFont");
  EXPECT_EQ(graphic.GetSystemFontName(), str("DejaVu Serif"));
  // A setting naming a font that is not installed leaves nothing to draw, and says so.
  TPlatform::SetSetting(TIOSTextGraphic::kFontSetting, "MarkerFelt-Wide");
  // This is the graphic's first draw, so the null texture below comes from the failed render and
  // not from an earlier state.
  EXPECT_EQ(Lit(DrawFrame(graphic)), 0);
  EXPECT_EQ(graphic.GetTexture(), nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "TIOSTextGraphic - Can't find the texture for this text [abc]"});
  // An empty text draws nothing and says nothing.
  lines.clear();
  // Draw returns on an empty text before it looks at the texture, so the missing one from above is
  // not traced again.
  graphic.SetText("");
  DrawFrame(graphic);
  EXPECT_TRUE(lines.empty());
}

TEST_F(IOSTextGraphicTest, TurnsEitherWayAboutTheTopLeft) {
  TIOSTextGraphic graphic("HHHH", 100, 30, 0, "", 16, kWhite);
  TRect upright = LitBounds(DrawFrame(graphic, TVec2(150, 80)));
  EXPECT_GE(upright.left, 150);
  EXPECT_GE(upright.top, 80);
  graphic.SetRotation(-90.0f, 0, 0);
  TRect turned = LitBounds(DrawFrame(graphic, TVec2(150, 80)));
  // A quarter turn back: the line runs upward from the position.
  EXPECT_LE(turned.bottom, 81);
  // Reaching more than 30 pixels above the position shows that the text's length now runs upward,
  // as the box is only 30 high. That height in turn limits the width checked next.
  EXPECT_LT(turned.top, 80 - 30);
  EXPECT_LE(turned.right - turned.left, 30);
}

}  // namespace
}  // namespace FW51
