/*
 * Runs TIOSTextData against the fonts installed on the machine: the name lists, the font lookup,
 * the measured size and the grey bitmap. The fixture's Draw takes the same path as real callers:
 * it makes a font, lets that call measure the text, and hands the measured size to the drawing
 * call. InkOf then reduces a bitmap to the bounds and sum of its lit pixels, so the tests compare
 * where and how much was drawn instead of exact glyph pixels.
 */
#include "sprites/ios_text_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sprites/text_test_support.h"

namespace FW51 {
namespace {

// DejaVu Sans and Droid Sans Fallback are installed with the build's packages.
constexpr const char* kFamily = "DejaVu Sans";

// The bounds start inside out, so the first lit pixel replaces all four through min and max. A
// bitmap without ink keeps right and bottom at -1; a sum of 0 tells that the bounds mean nothing.
struct TInk {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  long sum = 0;
};

TInk InkOf(const std::vector<uint8_t>& data, int width, int height) {
  TInk ink;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int v = data[static_cast<size_t>(y) * width + x];
      // The faintest anti-aliased edge counts as ink, so the bounds can reach a little beyond the
      // solid strokes.
      if (v == 0) continue;
      ink.sum += v;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

class IOSTextDataTest : public ::testing::Test {
 protected:
  // The text drawn into a width x height bitmap with the alignment.
  std::vector<uint8_t> Draw(const str& text, int width, int height, int alignment = 0,
                            const str& font = kFamily, unsigned size = 16) {
    // Filled by createFontWithName with the measured block, which the drawing call needs to place
    // the text by the alignment flags.
    TVec2 dimension(-1, -1);
    auto handle = data.createFontWithName(font, size, text, static_cast<float>(width),
                                          static_cast<float>(height), &dimension);
    std::vector<uint8_t> bitmap(static_cast<size_t>(width) * height, 0);
    EXPECT_NE(handle, nullptr) << font.c_str();
    // EXPECT_NE records the failure but goes on, so a blank bitmap is returned before the null
    // handle is used.
    if (!handle) return bitmap;
    EXPECT_TRUE(data.createCGBitmapWithString(text, *handle, TColor(1, 1, 1, 1), alignment,
                                              static_cast<float>(width), static_cast<float>(height),
                                              dimension, bitmap.data()));
    return bitmap;
  }

  TIOSTextData data;
};

TEST_F(IOSTextDataTest, ListsFamiliesAndTheirFonts) {
  std::vector<str> families = TIOSTextData::GetFamilyNames();
  EXPECT_NE(std::find(families.begin(), families.end(), str(kFamily)), families.end());
  std::vector<str> fonts = TIOSTextData::GetFontNames(kFamily);
  EXPECT_NE(std::find(fonts.begin(), fonts.end(), str("DejaVuSans")), fonts.end());
  EXPECT_TRUE(TIOSTextData::IsInstalledFont(kFamily));
  EXPECT_TRUE(TIOSTextData::IsInstalledFont("DejaVuSans-Bold"));
  EXPECT_FALSE(TIOSTextData::IsInstalledFont("MarkerFelt-Wide"));
  EXPECT_FALSE(TIOSTextData::IsInstalledFont("dejavu sans"));  // names compare exactly
  EXPECT_FALSE(TIOSTextData::IsInstalledFont(""));
  EXPECT_EQ(TIOSTextData::GetDefaultFamily(), str(kFamily));
}

// The default family follows the device's language at each call, whichever language the
// first call was made in.
TEST_F(IOSTextDataTest, TheDefaultFamilyFollowsTheLanguageOfTheMoment) {
  // The second round asks for Japanese after English has been answered, so a family remembered
  // from an earlier call would fail here. The inner block ends the Japanese scope before the
  // English one starts.
  for (int round = 0; round < 2; ++round) {
    {
      testing::TScopedLanguage language("ja_JP.UTF-8");
      EXPECT_EQ(TIOSTextData::GetDefaultFamily(), str("Droid Sans Fallback"));
    }
    testing::TScopedLanguage language("en_GB.UTF-8");
    EXPECT_EQ(TIOSTextData::GetDefaultFamily(), str(kFamily));
  }
}

TEST_F(IOSTextDataTest, AFontThatIsNotInstalledIsNone) {
  TVec2 dimension(-1, -1);
  EXPECT_EQ(data.createFontWithName("MarkerFelt-Wide", 16, "a", 100, 20, &dimension), nullptr);
  // The -1 values are still there because a failed lookup leaves the dimension alone.
  EXPECT_EQ(dimension, TVec2(-1, -1));
  // An installed family at pixel size 0 gives no font either.
  EXPECT_EQ(data.createFontWithName(kFamily, 0, "a", 100, 20, &dimension), nullptr);
  EXPECT_NE(data.createFontWithName("DejaVuSans-Bold", 16, "a", 100, 20, &dimension), nullptr);
}

TEST_F(IOSTextDataTest, MeasuresTextBrokenAtWordsWithinTheRect) {
  TVec2 one, two, empty;
  auto font = data.createFontWithName(kFamily, 16, "wide words", 1000, 100, &one);
  ASSERT_NE(font, nullptr);
  EXPECT_GT(one.x, 40.0f);
  EXPECT_GT(one.y, 10.0f);
  // Narrower than the two words: they go on two lines.
  data.createFontWithName(kFamily, 16, "wide words", one.x - 5, 100, &two);
  EXPECT_LT(two.x, one.x);
  // Lines have one common height whatever their letters, so two lines measure exactly twice one;
  // the line feed checks below rest on the same rule.
  EXPECT_FLOAT_EQ(two.y, 2 * one.y);
  // A line feed breaks too; only lines that fit the rect count.
  TVec2 fed, cut;
  data.createFontWithName(kFamily, 16, "a\nb\nc", 1000, 100, &fed);
  EXPECT_FLOAT_EQ(fed.y, 3 * one.y);
  // Room for two lines and one pixel more: the third line would need 3 * one.y, so it is left out
  // of the measured height.
  data.createFontWithName(kFamily, 16, "a\nb\nc", 1000, one.y * 2 + 1, &cut);
  EXPECT_FLOAT_EQ(cut.y, 2 * one.y);
  data.createFontWithName(kFamily, 16, "", 1000, 100, &empty);
  EXPECT_EQ(empty, TVec2(0, 0));
}

TEST_F(IOSTextDataTest, PlacesTheBlockByTheAlignmentFlags) {
  constexpr int kW = 120, kH = 60;
  TInk left = InkOf(Draw("Hi", kW, kH), kW, kH);
  TInk centred = InkOf(Draw("Hi", kW, kH, 1 | 4), kW, kH);
  TInk corner = InkOf(Draw("Hi", kW, kH, 2 | 8), kW, kH);
  ASSERT_GT(left.sum, 0);
  EXPECT_LT(left.left, 4);
  EXPECT_LT(left.top, 8);
  // Equal sums show that alignment only moves the block: nothing is cut off or drawn with other
  // coverage.
  EXPECT_EQ(centred.sum, left.sum);
  // The measured block is centred, not the ink, and blank space around the letters shifts the
  // ink's middle a little. In a 120 wide box the middle may lie from 57 to 63.
  EXPECT_NEAR((centred.left + centred.right) / 2.0, kW / 2.0, 3.0);
  EXPECT_NEAR((centred.top + centred.bottom) / 2.0, kH / 2.0, 4.0);
  EXPECT_GT(corner.right, kW - 6);
  EXPECT_GT(corner.bottom, kH - 12);
}

TEST_F(IOSTextDataTest, CutsTextAtTheRectsEdges) {
  constexpr int kW = 40, kH = 12;
  TInk ink = InkOf(Draw("many words that cannot all fit here", kW, kH), kW, kH);
  EXPECT_GT(ink.sum, 0);
  EXPECT_LT(ink.bottom, kH);
  // A font without a face has to be refused before any pixel is written, as the data pointer is
  // null here too.
  EXPECT_FALSE(data.createCGBitmapWithString("a", TSystemFont(nullptr, 16), TColor(), 0, 10, 10,
                                             TVec2(5, 5), nullptr));
}

TEST_F(IOSTextDataTest, CharactersTheFontLacksComeFromAnotherFont) {
  // DejaVu Sans has no kana; the fallback font draws them, not the missing-glyph box.
  constexpr int kW = 120, kH = 30;
  TInk kana = InkOf(Draw("\xE3\x81\x82\xE3\x81\x84", kW, kH, 0, kFamily, 20), kW, kH);
  TInk missing = InkOf(Draw("\xEE\x80\x80\xEE\x80\x80", kW, kH, 0, kFamily, 20), kW, kH);
  EXPECT_GT(kana.sum, 0);
  // Two missing characters give two boxes; the same sum for the kana would suggest that they were
  // drawn as those boxes as well.
  EXPECT_NE(kana.sum, missing.sum);
}

}  // namespace
}  // namespace FW51
