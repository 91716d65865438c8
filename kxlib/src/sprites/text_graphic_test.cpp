#include "sprites/text_graphic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "sprites/font_cache.h"
#include "sprites/text_test_support.h"

namespace FW51 {
namespace {

using testing::TLockableTexture;

constexpr TColor kRed{1, 0, 0, 1};

// Widths below follow the test font at size 10: a line of n characters is 1 + 2n pixels wide
// (its pen ends at 4 + 8n quarter pixels), and a line wraps once round(pen + 4) passes
// 4 x the box width.
class TextGraphicTest : public testing::TextTest {
 protected:
  std::unique_ptr<TTextGraphic> Make(const str& text, int width = 100, int height = 100,
                                     int flags = 0, int size = 10) {
    return std::make_unique<TTextGraphic>(text, width, height, flags, testing::kTestFont, size,
                                          kRed, false);
  }

  // The first and last character index of each run of each line.
  static std::vector<std::vector<std::pair<int, int>>> Runs(const TTextGraphic& graphic) {
    std::vector<std::vector<std::pair<int, int>>> result;
    for (const auto& line : graphic.GetLines()) {
      auto& runs = result.emplace_back();
      for (const TTextRun& run : line->runs) runs.emplace_back(run.first, run.last);
    }
    return result;
  }
};

using RunList = std::vector<std::vector<std::pair<int, int>>>;

TEST_F(TextGraphicTest, AnEmptyTextHasNoLines) {
  auto graphic = Make("", 100, 40, kTextMiddle);
  EXPECT_EQ(graphic->GetLineCount(), 0);
  EXPECT_EQ(graphic->GetBlockHeight(), 0);
  EXPECT_EQ(graphic->GetTextBounds(1.0f), TRect(0, 20, 0, 20));
  EXPECT_EQ(graphic->GetLinkAt(TPoint(1, 20)), str(""));
}

TEST_F(TextGraphicTest, RunsCarryTheFontsMetrics) {
  auto graphic = Make("aaaa");
  ASSERT_EQ(graphic->GetLineCount(), 1);
  const TTextLine& line = *graphic->GetLines()[0];
  ASSERT_EQ(line.runs.size(), 1u);
  const TTextRun& run = line.runs[0];
  EXPECT_FLOAT_EQ(run.scale, 8.0f);
  EXPECT_EQ(run.baseline, 30);  // 8 x (0.75 margin + 3 ascent)
  EXPECT_EQ(line.height, 10);
  EXPECT_EQ(line.baseline, 30);
  EXPECT_EQ(run.startX, 0);
  EXPECT_EQ(run.endX, 9);
  EXPECT_FLOAT_EQ(line.offsetFraction, 1.5f);  // the first glyph's pixel in, plus a half
  EXPECT_EQ(graphic->GetTextBounds(1.0f), TRect(1, 0, 10, 10));
  EXPECT_EQ(graphic->GetTextBounds(2.0f), TRect(3, 0, 21, 20));
}

TEST_F(TextGraphicTest, WrapsAtTheLastSpaceAndBetweenCharactersOfLongWords) {
  const struct {
    const char* text;
    int width;
    RunList runs;
  } cases[] = {
      // The space that overflows is the break; it is not drawn.
      {"aaaa bbbb cc dd", 20, {{{0, 8}}, {{10, 14}}}},
      // Two spaces: the break uses the last one, the first stays on its line.
      {"aa  bbbbbb", 12, {{{0, 2}}, {{4, 8}}, {{9, 9}}}},
      // No space: the word breaks before the character that does not fit.
      {"abcdefgh", 8, {{{0, 2}}, {{3, 5}}, {{6, 7}}}},
      // A box narrower than one character still keeps one on each line, after a tag too.
      {"abc", 2, {{{0, 0}}, {{1, 1}}, {{2, 2}}}},
      {"<b>ab", 2, {{{0, -1}, {3, 3}}, {{4, 4}}}},
  };
  for (const auto& c : cases) {
    auto graphic = Make(c.text, c.width);
    EXPECT_EQ(Runs(*graphic), c.runs) << c.text;
  }
}

TEST_F(TextGraphicTest, AParagraphEndsOnOneWordOnlyWhereTheLineBeforeCannotGiveItASecond) {
  const struct {
    const char* text;
    int width;
    RunList runs;
  } cases[] = {
      // "cccc" would end alone: "bbbb" joins it.
      {"aaaa bbbb cccc", 20, {{{0, 3}}, {{5, 13}}}},
      // "bbb cccccc" is wider than the box: the last word stays alone.
      {"aaaaa bbb cccccc", 20, {{{0, 8}}, {{10, 15}}}},
      // A line break ends the paragraph: its one word was never wrapped there.
      {"aaaa bbbb\ncccc", 20, {{{0, 8}}, {{10, 13}}}},
      // Each paragraph is kept company on its own.
      {"aaaa bbbb cccc\naaaa bbbb cccc", 20,
       {{{0, 3}}, {{5, 13}}, {{15, 18}}, {{20, 28}}}},
      // Without wrapping nothing moves.
      {"aaaa bbbb cccc", 0, {{{0, 13}}}},
  };
  for (const auto& c : cases) {
    auto graphic = c.width > 0 ? Make(c.text, c.width) : Make(c.text, 20, 100, kTextNoWrap);
    EXPECT_EQ(Runs(*graphic), c.runs) << c.text;
    // What the graphic holds and shows is the text as given.
    EXPECT_EQ(graphic->GetText(), str(c.text)) << c.text;
  }
}

TEST_F(TextGraphicTest, BreaksLinesAtLineFeedsAndBreakTags) {
  auto graphic = Make("a<br pad='6'>b\nc<br><br>d</p>e");
  EXPECT_EQ(Runs(*graphic),
            (RunList{{{0, 0}}, {{13, 13}}, {{15, 15}}, {{20, 19}}, {{24, 24}}, {{29, 29}}}));
  std::vector<int> heights;
  for (const auto& line : graphic->GetLines()) heights.push_back(line->height);
  // The pad grows its line; a break tag alone gives a line of the font's size.
  EXPECT_EQ(heights, (std::vector<int>{16, 10, 10, 10, 10, 10}));
  EXPECT_EQ(graphic->GetBlockHeight(), 66);
}

TEST_F(TextGraphicTest, ASoftHyphenShowsOnlyWhereTheLineBreaks) {
  const str text = "aaa\xC2\xAD" "bbb";
  auto wide = Make(text, 100);
  EXPECT_EQ(Runs(*wide), (RunList{{{0, 2}, {4, 6}}}));
  EXPECT_EQ(wide->GetLines()[0]->runs[1].startX, 7);  // it takes no room
  auto narrow = Make(text, 12);
  EXPECT_EQ(Runs(*narrow), (RunList{{{0, 3}}, {{4, 6}}}));
  EXPECT_EQ(narrow->GetLines()[0]->runs[0].endX, 9);  // with the hyphen
}

TEST_F(TextGraphicTest, TagsAfterTheBreakAreReadAgainFromTheStateAtTheBreak) {
  // The font tag after the break point is read on the second line and pushes its size once;
  // the dropped run's size does not count for the first line.
  auto font = Make("aaaa <font size='20'>bbbbb</font>c", 24);
  ASSERT_EQ(font->GetLineCount(), 2);
  EXPECT_EQ(font->GetLines()[0]->height, 10);
  EXPECT_EQ(font->GetLines()[1]->height, 20);
  EXPECT_EQ(font->GetLines()[1]->runs.back().size, 10);  // after "</font>": back to the base
  // A bold tag after the break does not make the moved word bold.
  auto bold = Make("aaaa bbbb<b>cc", 20);
  ASSERT_EQ(bold->GetLineCount(), 2);
  const auto& second = bold->GetLines()[1]->runs;
  ASSERT_EQ(second.size(), 2u);
  EXPECT_FALSE(second[0].bold);
  EXPECT_TRUE(second[1].bold);
  EXPECT_EQ(second[0].first, 5);
}

TEST_F(TextGraphicTest, AlignsLinesByFlagsAndAlignmentTags) {
  const struct {
    int flags;
    int offsetX;
    float fraction;
  } cases[] = {
      {0, 0, 1.5f},
      {kTextCenter, 50, -3.0f},  // -9 / 2 + 1.5
      {kTextRight, 99, -7.5f},
      {kTextCenter | kTextRight, 50, -3.0f},
  };
  for (const auto& c : cases) {
    auto graphic = Make("aaaa", 100, 100, c.flags);
    EXPECT_EQ(graphic->GetLines()[0]->offsetX, c.offsetX) << c.flags;
    EXPECT_FLOAT_EQ(graphic->GetLines()[0]->offsetFraction, c.fraction) << c.flags;
  }
  // The line's width holds its outline allowance (2 quarter pixels a glyph and 2 more for the
  // first) and the outline's width before the first glyph's ink: a right-aligned line's
  // glyphs end at the box's edge whatever its outline and length, and its bounds reach past it
  // by the outline that the first glyph's move takes in.
  const struct {
    const char* text;
    int right;
  } rightAligned[] = {{"aaaa", 100},
                      {"<outline color='0000ff' size='1'>aaaa</outline>", 101},
                      {"<outline color='0000ff' size='3'>a</outline>", 103}};
  for (const auto& c : rightAligned) {
    auto graphic = Make(c.text, 100, 100, kTextRight);
    EXPECT_EQ(graphic->GetLines()[0]->offsetX, 99) << c.text;
    EXPECT_EQ(graphic->GetTextBounds(1.0f).right, c.right) << c.text;
  }
  auto outlined = Make("<outline color='0000ff' size='1'>aaaa</outline>", 100, 100, kTextRight);
  EXPECT_FLOAT_EQ(outlined->GetLines()[0]->offsetFraction, -9.5f);  // -trunc(46 / 4) + 1.5
  // A centre tag ends its line, aligned as before, and centres the lines after it.
  auto tagged = Make("aa<center>bb</center>cc");
  ASSERT_EQ(tagged->GetLineCount(), 3);
  EXPECT_EQ(tagged->GetLines()[0]->offsetX, 0);
  EXPECT_EQ(tagged->GetLines()[1]->offsetX, 50);
  EXPECT_FLOAT_EQ(tagged->GetLines()[1]->offsetFraction, -1.0f);
  EXPECT_EQ(tagged->GetLines()[2]->offsetX, 0);
}

TEST_F(TextGraphicTest, PlacesTheBlockByTheVerticalFlags) {
  const struct {
    int flags;
    int top;
    float offset;
  } cases[] = {{0, 0, 0.0f}, {kTextMiddle, 50, -10.0f}, {kTextBottom, 100, -20.0f}};
  for (const auto& c : cases) {
    auto graphic = Make("a\nb", 100, 100, c.flags);
    EXPECT_EQ(graphic->GetBlockTop(), c.top);
    EXPECT_FLOAT_EQ(graphic->GetBlockOffset(), c.offset);
    EXPECT_EQ(graphic->GetTextBounds(1.0f).top, c.top + static_cast<int>(c.offset));
    EXPECT_EQ(graphic->GetTextBounds(1.0f).bottom, c.top + static_cast<int>(c.offset) + 20);
  }
}

TEST_F(TextGraphicTest, AutoshrinkDropsOnePixelAtATimeAndWarnsOnce) {
  const struct {
    const char* text;
    int width, height, flags;
    int size;
  } cases[] = {
      // Too tall: 7 is the largest size whose line fits 7 pixels.
      {"aaaa", 100, 7, kTextAutoShrink, 7},
      // Too wide without wrapping: at 7 the line is 15 pixels, at 8 it is 17.
      {"aaaaaaaaaa", 15, 100, kTextAutoShrink | kTextNoWrap, 7},
      // Nothing fits: it stops at 1.
      {"aaaa", 100, 0, kTextAutoShrink, 1},
  };
  for (const auto& c : cases) {
    lines.clear();
    auto graphic = Make(c.text, c.width, c.height, c.flags);
    EXPECT_EQ(graphic->GetSize(), c.size) << c.text;
    EXPECT_EQ(graphic->GetRequestedSize(), 10);
    EXPECT_EQ(lines, std::vector<std::string>{"WARNING: '" + std::string(c.text) +
                                              "' was autoshrink-ed from 10 to " +
                                              std::to_string(c.size) +
                                              ". Fix your line height."});
  }
  // Without the flag the text overflows and nothing is said.
  lines.clear();
  auto plain = Make("aaaa", 100, 7, 0);
  EXPECT_EQ(plain->GetSize(), 10);
  EXPECT_TRUE(lines.empty());
}

TEST_F(TextGraphicTest, FindsTheLinkUnderAPoint) {
  // Runs: "ab " to x 7, the link "cd" from 7 to 11, " ef" after; the line starts 1.5 in.
  auto graphic = Make("ab <a id='shop'>cd</a> ef");
  const struct {
    TPoint point;
    const char* link;
  } cases[] = {
      {{9, 5}, "shop"}, {{12, 0}, "shop"}, {{8, 5}, ""},  {{13, 5}, ""},
      {{10, 10}, ""},   {{10, -1}, ""},    {{-5, 5}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graphic->GetLinkAt(c.point), str(c.link)) << c.point.x << "," << c.point.y;
  }
  EXPECT_TRUE(graphic->UpdateHoverLink(TPoint(10, 5)));
  EXPECT_EQ(graphic->GetHoverLink(), str("shop"));
  EXPECT_FALSE(graphic->UpdateHoverLink(TPoint(11, 5)));
  EXPECT_TRUE(graphic->UpdateHoverLink(std::nullopt));
  EXPECT_EQ(graphic->GetHoverLink(), str(""));
}

TEST_F(TextGraphicTest, MissingCharactersComeFromTheDefaultFontOrAreSkipped) {
  // 'Q' is not in the test font but in the default font; U+E000 is in neither.
  auto graphic = Make("aQ\xEE\x80\x80" "a");
  ASSERT_EQ(graphic->GetLineCount(), 1);
  const auto& runs = graphic->GetLines()[0]->runs;
  ASSERT_EQ(runs.size(), 3u);
  const TVecFont* test = &GetFont(testing::kTestFont);
  const TVecFont* fallback = &GetFont(kDefaultFontFile);
  EXPECT_EQ(runs[0].font, test);
  EXPECT_EQ(runs[1].font, fallback);
  EXPECT_EQ(runs[1].primaryFont, test);
  EXPECT_EQ(runs[1].first, 1);
  EXPECT_EQ(runs[1].last, 2);  // the missing character rides along, without width
  EXPECT_EQ(runs[2].font, test);
  EXPECT_TRUE(graphic->HasGlyph('a', false));
  EXPECT_FALSE(graphic->HasGlyph('Q', false));
  EXPECT_TRUE(graphic->HasGlyph('Q', true));
  EXPECT_FALSE(graphic->HasGlyph(0xE000, true));
}

TEST_F(TextGraphicTest, ItalicShiftsThePenByAThirdOfDescentOrAscent) {
  // Upright: 4 + 3 x 8 = 28 quarter pixels. Turning italic adds 8/3 (descent), back adds 8.
  auto upright = Make("abc");
  auto slanted = Make("a<i>b</i>c");
  EXPECT_EQ(upright->GetLines()[0]->runs.back().endX, 7);
  EXPECT_EQ(slanted->GetLines()[0]->runs.back().endX, 9);
  EXPECT_TRUE(slanted->GetLines()[0]->runs[1].italic);
}

TEST_F(TextGraphicTest, SettersLayOutOnlyWhenSomethingChanged) {
  auto graphic = Make("aaaa");
  auto first = graphic->GetLines()[0];
  graphic->SetText("aaaa");
  graphic->SetColor(kRed);
  graphic->SetSize(10);
  graphic->SetFlags(0);
  graphic->SetRotation(0.0f, 0, 0);
  graphic->SetFont(testing::kTestFont);
  graphic->SetLineSpacing(3);
  EXPECT_EQ(graphic->GetLines()[0], first);
  graphic->SetColor(TColor(0, 1, 0, 1));
  EXPECT_NE(graphic->GetLines()[0], first);
  EXPECT_EQ(graphic->GetLines()[0]->runs[0].color, TColor(0, 1, 0, 1));
  graphic->SetSize(20);
  EXPECT_EQ(graphic->GetLines()[0]->height, 20);
  graphic->SetFont("");
  EXPECT_EQ(graphic->GetFontName(), str(kBuiltinFontName));
}

TEST_F(TextGraphicTest, RotationSnapsToUnturnedAndTurnsByDegrees) {
  auto graphic = Make("a");
  graphic->SetRotation(0.001f, 4, 5);
  EXPECT_EQ(graphic->GetRotationCos(), 1.0f);
  EXPECT_EQ(graphic->GetRotationSin(), 0.0f);
  graphic->SetRotation(90.0f, 0, 0);
  EXPECT_NEAR(graphic->GetRotation(), 1.5707963f, 1e-6);
}

TEST_F(TextGraphicTest, TheLastPageStartsWhereTheLinesStopFitting) {
  auto graphic = Make("a\nb\nc\nd\ne", 100, 25);
  EXPECT_EQ(graphic->GetLastPageLine(1.0f), 3);
  EXPECT_EQ(graphic->GetLastPageLine(0.5f), 0);
  graphic->SetLineSpacing(5);
  EXPECT_EQ(graphic->GetLastPageLine(1.0f), 4);
}

// Drawing into a texture in memory, accumulating as the cached kinds do. At size 10 the 'a'
// box covers x 1.5 to 3.5 and y 3.5 to 7.5 (baseline 7.5).
class TextDrawTest : public TextGraphicTest {
 protected:
  TLockableTexture& Draw(TTextGraphic& graphic, int clip = -1, float scale = 1.0f) {
    graphic.SetRenderToTextureMode();
    graphic.Draw(TVec2(0, 0), clip, scale, 1.0f, target);
    return *target;
  }
  static int Alpha(const TLockableTexture& t, int x, int y) { return t.At(x, y).GetAlpha(); }
  static int Inked(const TLockableTexture& t) {
    int inked = 0;
    for (TColor32 p : t.pixels) inked += p.GetAlpha() > 0;
    return inked;
  }

  std::shared_ptr<TLockableTexture> target = std::make_shared<TLockableTexture>(32, 24);
};

TEST_F(TextDrawTest, DrawsGlyphsAtTheLinesBaseline) {
  auto graphic = Make("a");
  TLockableTexture& t = Draw(*graphic);
  EXPECT_EQ(t.At(2, 5), TColor32::TColor32FromRGBA(255, 0, 0, 255));
  EXPECT_EQ(Alpha(t, 1, 5), 127);  // half covered
  EXPECT_EQ(Alpha(t, 2, 3), 127);
  EXPECT_EQ(Alpha(t, 2, 8), 0);
  EXPECT_EQ(Alpha(t, 5, 5), 0);
  EXPECT_EQ(Inked(t), 15);
}

TEST_F(TextDrawTest, ClipsLinesAndIgnoresNegativeScales) {
  const struct {
    int clip;
    float scale;
    bool inked;
  } cases[] = {{-1, 1.0f, true}, {10, 1.0f, true}, {9, 1.0f, false},
               {20, 2.0f, true}, {19, 2.0f, false}, {-1, -1.0f, false}, {-1, 0.0f, false}};
  for (const auto& c : cases) {
    target->Fill(0);
    auto graphic = Make("a");
    EXPECT_EQ(Inked(Draw(*graphic, c.clip, c.scale)) > 0, c.inked) << c.clip << " " << c.scale;
  }
}

TEST_F(TextDrawTest, ScrollStartsAtTheFirstVisibleLine) {
  auto graphic = Make("a\nb");
  graphic->SetScroll(1.0f);
  TLockableTexture& t = Draw(*graphic);
  // The second line is drawn where the first was.
  EXPECT_EQ(Alpha(t, 2, 5), 255);
  EXPECT_EQ(Alpha(t, 2, 15), 0);
}

TEST_F(TextDrawTest, OutlinesUnderlinesAndCaretsAddInk) {
  auto plain = Make("aa");
  const int base = Inked(Draw(*plain));
  const struct {
    const char* text;
    TPoint inked;  // a pixel only the decoration reaches
  } cases[] = {
      {"<outline color='0000ff' size='1'>aa", {7, 5}},
      {"<u>aa</u>", {3, 9}},
      {"aa<cursor>", {5, 8}},
  };
  for (const auto& c : cases) {
    target->Fill(0);
    auto graphic = Make(c.text);
    TLockableTexture& t = Draw(*graphic);
    EXPECT_GT(Inked(t), base) << c.text;
    EXPECT_GT(Alpha(t, c.inked.x, c.inked.y), 0) << c.text;
  }
  target->Fill(0);
  Draw(*plain);
  for (const auto& c : cases) EXPECT_EQ(Alpha(*target, c.inked.x, c.inked.y), 0) << c.text;
  // The outline is in its own colour behind the text, and inside the box on the left too: the
  // first glyph's ink starts a pixel further in, where the outline ends.
  target->Fill(0);
  auto outlined = Make("<outline color='0000ff' size='1'>aa");
  Draw(*outlined);
  EXPECT_EQ(Alpha(*target, 0, 5), 0);
  EXPECT_EQ(target->At(1, 5).GetBlue(), 255);
  EXPECT_EQ(target->At(3, 5), TColor32::TColor32FromRGBA(255, 0, 0, 255));
  EXPECT_EQ(target->At(7, 5).GetBlue(), 255);
}

TEST_F(TextDrawTest, BoldThickensTheGlyphsByTheSize) {
  // At scale 4 the bold stroke is 10 x 4 x 0.0125 = 0.5 pixel; the box starts at x 6.
  target = std::make_shared<TLockableTexture>(64, 40);
  auto plain = Make("a");
  EXPECT_EQ(Alpha(Draw(*plain, -1, 4.0f), 5, 20), 0);
  target->Fill(0);
  auto bold = Make("<b>a</b>");
  EXPECT_GT(Alpha(Draw(*bold, -1, 4.0f), 5, 20), 0);
  EXPECT_EQ(target->At(8, 20), TColor32::TColor32FromRGBA(255, 0, 0, 255));
}

TEST_F(TextDrawTest, AHoveredLinkDrawsInItsLinkColour) {
  auto graphic = Make("<a id='go' color='00ff00'>a</a>");
  Draw(*graphic);
  EXPECT_EQ(target->At(2, 5), TColor32::TColor32FromRGBA(255, 0, 0, 255));
  ASSERT_TRUE(graphic->UpdateHoverLink(TPoint(3, 5)));
  target->Fill(0);
  Draw(*graphic);
  EXPECT_EQ(target->At(2, 5), TColor32::TColor32FromRGBA(0, 255, 0, 255));
}

}  // namespace
}  // namespace FW51

namespace FW51 {
namespace {

// A paragraph of the converted default font, wrapped, with bold and outlined words, drawn on
// the screen as the game draws its texts; reviewed by eye and kept as a PNG.
class TextParagraphTest : public testing::TextGLTest {};

TEST_F(TextParagraphTest, MatchesTheReviewedImage) {
  auto graphic = TTextGraphic::Create(
      "Welcome to the <b>grand opening</b>! Seat every guest, take the orders and "
      "<outline color='c03020' size='2'>serve them fast</outline> to earn a <b>big</b> tip.",
      300, 140, kTextCenter, kDefaultFontFile, 22, TColor(1, 1, 0.85f, 1), true);
  ASSERT_GE(graphic->GetLineCount(), 3);
  kxtest::TImage image = Frame([&] { graphic->Draw(TVec2(10, 10), -1, 1.0f, 1.0f, nullptr); },
                               TColor(0.1f, 0.15f, 0.3f, 1));
  EXPECT_TRUE(kxtest::ImageMatchesPng(
      image, kxtest::SourcePath("kxlib/src/sprites/testdata/text_paragraph.png"), 8,
      "text_paragraph"));
}

}  // namespace
}  // namespace FW51

namespace FW51 {
namespace {

// Texts of different lengths in one box, plain and outlined, at scale 1 and enlarged, drawn on
// the screen as the game draws its labels and read back: the lit pixels show where each ends.
class TextAlignmentTest : public testing::TextGLTest {
 protected:
  static constexpr int kBoxLeft = 20;
  static constexpr int kBoxTop = 20;
  static constexpr int kBoxWidth = 180;
  static constexpr int kBoxHeight = 40;

  // The lit pixels of the text drawn alone in the box (right and bottom exclusive).
  TRect DrawnBounds(const char* digits, int outline, int flags, float scale) {
    const str markup =
        outline > 0 ? Format("<outline color='c03020' size='%d'>%s</outline>", outline, digits)
                    : str(digits);
    auto graphic = TTextGraphic::Create(markup, kBoxWidth, kBoxHeight, flags | kTextMiddle,
                                        kDefaultFontFile, 28, TColor(1, 1, 1, 1), true);
    kxtest::TImage image =
        Frame([&] { graphic->Draw(TVec2(kBoxLeft, kBoxTop), -1, scale, 1.0f, nullptr); });
    return LitBounds(image);
  }
};

TEST_F(TextAlignmentTest, RightAlignedTextsEndTogetherAndCentredOnesShareTheirCentre) {
  const char* const texts[] = {"1", "500", "2468"};
  for (int outline : {0, 2, 3}) {
    for (float scale : {1.0f, 1.5f}) {
      SCOPED_TRACE(Format("outline %d, scale %.1f", outline, scale).c_str());
      const float boxRight = kBoxLeft + scale * kBoxWidth;
      const float boxCentre = kBoxLeft + scale * kBoxWidth / 2.0f;
      std::vector<int> rights;
      std::vector<float> centres;
      for (const char* text : texts) {
        const TRect right = DrawnBounds(text, outline, kTextRight, scale);
        ASSERT_LT(right.left, right.right) << text << " drew nothing";
        rights.push_back(right.right);
        // Inside the box, against its right edge (the ink stops half a pixel in, short of its
        // last glyph's side bearing).
        EXPECT_LE(right.right, boxRight) << text;
        EXPECT_GE(right.right, boxRight - 3.0f * scale - 1.0f) << text;

        const TRect centred = DrawnBounds(text, outline, kTextCenter, scale);
        centres.push_back((centred.left + centred.right) / 2.0f);
        // Outlined or not, a centred line's pixels share the box's centre (the ink starts a
        // pixel in, its outline's width further for an outlined line).
        EXPECT_NEAR(centres.back(), boxCentre, scale) << text;

        // A left-aligned line keeps its outline inside the box.
        const TRect left = DrawnBounds(text, outline, 0, scale);
        EXPECT_GE(left.left, kBoxLeft) << text;
        EXPECT_LE(left.left, kBoxLeft + scale * (2.0f + outline)) << text;
      }
      // Where the text's pixels end is sub-pixel, so enlarged ends may differ by a pixel more.
      const auto [rightLeast, rightMost] = std::minmax_element(rights.begin(), rights.end());
      EXPECT_LE(*rightMost - *rightLeast, std::ceil(scale))
          << "right edges from " << *rightLeast << " to " << *rightMost;
      const auto [centreLeast, centreMost] = std::minmax_element(centres.begin(), centres.end());
      EXPECT_LE(*centreMost - *centreLeast, 1.0f)
          << "centres from " << *centreLeast << " to " << *centreMost;
    }
  }
}

TEST_F(TextAlignmentTest, AnEnlargedOutlineIsEnlargedWithItsText) {
  for (int outline : {2, 3}) {
    for (float scale : {1.0f, 1.5f, 2.0f}) {
      // The outline stands as far above the glyphs' tops as its size, enlarged.
      const TRect plain = DrawnBounds("500", 0, kTextCenter, scale);
      const TRect outlined = DrawnBounds("500", outline, kTextCenter, scale);
      EXPECT_NEAR(plain.top - outlined.top, outline * scale, 1.0f)
          << "outline " << outline << ", scale " << scale;
      EXPECT_NEAR(outlined.bottom - plain.bottom, outline * scale, 1.0f)
          << "outline " << outline << ", scale " << scale;
    }
  }
}

}  // namespace
}  // namespace FW51
