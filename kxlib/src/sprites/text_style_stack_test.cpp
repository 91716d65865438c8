/*
 * Checks tag reading and stripping against small literal texts. The fixture starts each test from
 * a freshly reset state, and its Parse applies one tag and hands back the report. State carries
 * over from one Parse to the next inside a test, so the order of the calls is part of what is
 * checked. Tests with many similar inputs run through tables, and stripping is tested without any
 * state.
 */
#include "sprites/text_style_stack.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace FW51 {
namespace {

constexpr TColor kBlack(0, 0, 0, 1);
// One step of an 8-bit channel, so 128 * kByte is the value the hex pair 80 stands for.
constexpr float kByte = 1.0f / 255.0f;

// The tolerance absorbs float rounding yet lies far below one channel step of about 0.0039, so a
// colour off by a single step fails.
void ExpectColor(const TColor& actual, const TColor& expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6);
  EXPECT_NEAR(actual.g, expected.g, 1e-6);
  EXPECT_NEAR(actual.b, expected.b, 1e-6);
  EXPECT_NEAR(actual.a, expected.a, 1e-6);
}

class MarkupTest : public ::testing::Test {
 protected:
  // Size 20 differs from the default 16 of TFontStyle, so an inherited size can be told from an
  // unset one.
  MarkupTest() { state.Reset("fonts/body.mvec", 20, kBlack); }

  // Parses the tag at the start of the text; fails the test when none is read.
  TMarkupResult Parse(const str& text) {
    TMarkupResult result;
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value. On failure the default result is returned and the test goes on.
    EXPECT_TRUE(ParseMarkup(state, text, 0, result)) << text;
    return result;
  }

  TTextStyleStack state;
};

// Looks at a stack as constructed, without the Reset the fixture would have done.
TEST(TextStyleStackTest, StartsEmpty) {
  TTextStyleStack s;
  for (const TFontStyle& f : s.fonts) {
    EXPECT_TRUE(f.face.IsEmpty());
    EXPECT_EQ(f.size, 16);
    EXPECT_EQ(f.color, TColor());
  }
  EXPECT_EQ(s.fontDepth, 0);
  EXPECT_EQ(s.alignDepth, 0);
  EXPECT_EQ(s.GetAlignment(), kAlignNone);
  EXPECT_FALSE(s.bold || s.italic || s.underline);
  EXPECT_TRUE(s.linkId.IsEmpty());
  EXPECT_EQ(s.outlineSize, 0.0f);
  EXPECT_EQ(s.track, 0);
}

TEST_F(MarkupTest, ResetStartsAPass) {
  // The tags up to the second Reset move depths, flag, link and outline off their starting values,
  // so the checks below cannot pass on untouched state.
  ASSERT_TRUE(Parse("<font size='30'>").length);
  Parse("<b>");
  Parse("<center>");
  Parse("<a id='x'>");
  Parse("<outline track='wide'>");
  state.Reset("fonts/other.mvec", 12, TColor(1, 1, 1, 1));
  EXPECT_EQ(state.fontDepth, 0);
  EXPECT_EQ(state.GetFont().face, str("fonts/other.mvec"));
  EXPECT_EQ(state.GetFont().size, 12);
  EXPECT_EQ(state.alignDepth, 0);
  EXPECT_EQ(state.GetAlignment(), kAlignNone);
  EXPECT_FALSE(state.bold);
  EXPECT_TRUE(state.linkId.IsEmpty());
  EXPECT_EQ(state.outlineSize, 0.0f);
  EXPECT_EQ(state.track, 0);
}

TEST_F(MarkupTest, OnlyATagWithItsClosingBracketIsRead) {
  TMarkupResult result;
  // A marker value that shows whether a refused call wrote to the result.
  result.length = 99;
  // The refusals in turn: no "<" at the index, three texts without a ">" after it, an index past
  // the end, and a negative one.
  EXPECT_FALSE(ParseMarkup(state, "a<b>", 0, result));
  EXPECT_FALSE(ParseMarkup(state, "x < 3", 2, result));
  EXPECT_FALSE(ParseMarkup(state, "<b", 0, result));
  EXPECT_FALSE(ParseMarkup(state, "<", 0, result));
  EXPECT_FALSE(ParseMarkup(state, "<b>", 5, result));
  EXPECT_FALSE(ParseMarkup(state, "<b>", -3, result));
  EXPECT_EQ(result.length, 99);  // untouched
  EXPECT_FALSE(state.bold);
  EXPECT_TRUE(ParseMarkup(state, "a<b>c", 1, result));
  EXPECT_EQ(result.length, 3);
  EXPECT_TRUE(state.bold);
}

TEST_F(MarkupTest, TagNamesAreReadAfterNormalising) {
  // The rows share one state and are ordered so that each flips its flag from the value it had
  // before; a tag that did nothing would fail its row.
  const struct {
    const char* tag;
    bool TTextStyleStack::*flag;
    bool on;
  } cases[] = {
      {"<B>", &TTextStyleStack::bold, true},       {"</b>", &TTextStyleStack::bold, false},
      {"< bold >", &TTextStyleStack::bold, true},  {"</ B>", &TTextStyleStack::bold, false},
      {"<I>", &TTextStyleStack::italic, true},     {"</i>", &TTextStyleStack::italic, false},
      {"<u>", &TTextStyleStack::underline, true},  {"</U >", &TTextStyleStack::underline, false},
      {"<\xC3\xA9i>", &TTextStyleStack::italic, true},  // characters above 127 are dropped
  };
  for (const auto& c : cases) {
    Parse(c.tag);
    EXPECT_EQ(state.*c.flag, c.on) << c.tag;
  }
}

TEST_F(MarkupTest, LengthCountsCharactersThroughTheBracket) {
  // The é is two bytes but one character, so the tag measures 21, not 22. It survives in the face
  // because it comes after "=".
  EXPECT_EQ(Parse("<font face='f\xC3\xA9.mvec'>x").length, 21);
  EXPECT_EQ(state.GetFont().face, str("f\xC3\xA9.mvec"));
  EXPECT_EQ(Parse("<zoom tag='1'>rest").length, 14);
  // The depth of 1 comes from the font tag above.
  EXPECT_EQ(state.fontDepth, 1);  // an unknown tag is consumed and changes nothing
}

TEST_F(MarkupTest, BreaksAndPad) {
  TMarkupResult br = Parse("<br pad='6'>");
  EXPECT_TRUE(br.lineBreak);
  EXPECT_EQ(br.pad, 6);
  TMarkupResult plain = Parse("<br>");
  EXPECT_TRUE(plain.lineBreak);
  EXPECT_EQ(plain.pad, 0);
  TMarkupResult p = Parse("</p>");
  EXPECT_TRUE(p.lineBreak);
  EXPECT_FALSE(Parse("<p>").lineBreak);  // no such tag
  EXPECT_TRUE(Parse("<cursor>").caret);
  EXPECT_FALSE(Parse("<b>").caret);
}

TEST_F(MarkupTest, FontTagsPushAndPop) {
  Parse("<font size='30' color='#00ff00'>");
  EXPECT_EQ(state.fontDepth, 1);
  EXPECT_EQ(state.GetFont().size, 30);
  ExpectColor(state.GetFont().color, TColor(0, 1, 0, 1));
  EXPECT_EQ(state.GetFont().face, str("fonts/body.mvec"));  // kept from below
  Parse("<font face='fonts/Title.mvec'>");
  EXPECT_EQ(state.GetFont().face, str("fonts/Title.mvec"));  // written as it was
  EXPECT_EQ(state.GetFont().size, 30);
  // Both pushed entries are closed here, which brings back the fixture's size 20; the further
  // closing tag below finds only entry 0 and must leave it.
  Parse("</font>");
  Parse("</font>");
  EXPECT_EQ(state.fontDepth, 0);
  EXPECT_EQ(state.GetFont().size, 20);
  Parse("</font>");
  EXPECT_EQ(state.fontDepth, 0);
}

TEST_F(MarkupTest, FontColorOfEightDigitsCarriesAlpha) {
  Parse("<font color='ff000080'>");
  ExpectColor(state.GetFont().color, TColor(1, 0, 0, 128 * kByte));
  // Hex 80 is 128 of 255, about 0.502, within one step of a half.
  EXPECT_NEAR(state.GetFont().color.a, 0.5f, kByte);
  Parse("<font color='#ff000080'>");  // nine characters: RRGGBB of the low 24 bits
  ExpectColor(state.GetFont().color, TColor(0, 0, 128 * kByte, 1));
  // Double quotes and capital digits are accepted as well: A0, B0 and C0 are 160, 176 and 192.
  Parse("<font color=\"A0B0C0\">");
  ExpectColor(state.GetFont().color, TColor(160 * kByte, 176 * kByte, 192 * kByte, 1));
  // The tag still pushes an entry, so the colour seen is the one copied from the tag before.
  Parse("<font color=red>");  // no quotes: no attribute
  ExpectColor(state.GetFont().color, TColor(160 * kByte, 176 * kByte, 192 * kByte, 1));
  // Unlike the unquoted value, this one is present; its first letter is no hex digit, so the
  // number stays 0 and the colour becomes black.
  Parse("<font color='nothex'>");
  ExpectColor(state.GetFont().color, TColor(0, 0, 0, 1));
}

TEST_F(MarkupTest, NestingPastTheStacksIsCountedNotStored) {
  // Of the 40 font tags 31 are stored in entries 1 to 31 and 9 are only counted, so the current
  // size stays 31.
  for (int i = 1; i <= 40; ++i) {
    Parse(str::Format("<font size='%d'>", i));
    Parse("<center>");
  }
  EXPECT_EQ(state.fontDepth, TTextStyleStack::kDepth - 1);
  EXPECT_EQ(state.GetFont().size, 31);
  EXPECT_EQ(state.alignDepth, TTextStyleStack::kDepth - 1);
  for (int i = 0; i < 9; ++i) Parse("</font>");
  EXPECT_EQ(state.GetFont().size, 31);  // the nine tags past the stack closed first
  Parse("</font>");
  EXPECT_EQ(state.GetFont().size, 30);
  // More closing tags than remain open, 30 fonts and 40 alignments, to show that depths and
  // counters stop at 0 and do not go negative.
  for (int i = 0; i < 100; ++i) {
    Parse("</font>");
    Parse("</center>");
  }
  EXPECT_EQ(state.fontDepth, 0);
  EXPECT_EQ(state.alignDepth, 0);
  EXPECT_EQ(state.fontOverflow, 0);
  EXPECT_EQ(state.alignOverflow, 0);
}

TEST_F(MarkupTest, AlignmentTags) {
  // Each row builds on the one before. The last closes an alignment that is no longer open: the
  // depth stays 0, yet the tag still reports an alignment.
  const struct {
    const char* tag;
    int alignment;
    int depth;
  } cases[] = {{"<center>", kAlignCenter, 1}, {"<left>", kAlignLeft, 2},
               {"<right>", kAlignRight, 3},   {"</right>", kAlignLeft, 2},
               {"</left>", kAlignCenter, 1},  {"</center>", kAlignNone, 0},
               {"</center>", kAlignNone, 0}};
  for (const auto& c : cases) {
    EXPECT_TRUE(Parse(c.tag).alignment) << c.tag;
    EXPECT_EQ(state.GetAlignment(), c.alignment) << c.tag;
    EXPECT_EQ(state.alignDepth, c.depth) << c.tag;
  }
  EXPECT_FALSE(Parse("<b>").alignment);
}

TEST_F(MarkupTest, Links) {
  // A blue font, so that a link colour taken from the font differs from both the fixture's black
  // and the link's own red.
  Parse("<font color='0000ff'>");
  Parse("<a id='shop' color='ff0000'>");
  EXPECT_EQ(state.linkId, str("shop"));
  ExpectColor(state.linkColor, TColor(1, 0, 0, 1));
  Parse("</a>");
  EXPECT_TRUE(state.linkId.IsEmpty());
  // Closing a link sets its colour to the current font's, not back to the empty colour Reset
  // gives.
  ExpectColor(state.linkColor, TColor(0, 0, 1, 1));
  Parse("<a id='more'>");  // no colour: the font's
  EXPECT_EQ(state.linkId, str("more"));
  ExpectColor(state.linkColor, TColor(0, 0, 1, 1));
  // The search is by substring over the whole tag: "color" is found inside the id first, and
  // its value runs from the id's closing quote: "color=", read as the hex digit c.
  Parse("<a id='color' color='00ff00'>");
  EXPECT_EQ(state.linkId, str("color"));
  ExpectColor(state.linkColor, TColor(0, 0, 12 * kByte, 1));
}

TEST_F(MarkupTest, Outline) {
  Parse("<outline>");
  EXPECT_EQ(state.outlineSize, 2.0f);
  ExpectColor(state.outlineColor, TColor());  // transparent until one is set
  EXPECT_EQ(state.track, 0);
  // Sets every value away from its default, so the tags that follow show which ones they keep.
  Parse("<outline color='ffffff' size='5' track='wide'>");
  EXPECT_EQ(state.outlineSize, 5.0f);
  ExpectColor(state.outlineColor, TColor(1, 1, 1, 1));
  EXPECT_EQ(state.track, 1);
  Parse("<outline track='tight'>");  // other values leave the track
  EXPECT_EQ(state.track, 1);
  ExpectColor(state.outlineColor, TColor(1, 1, 1, 1));
  Parse("<outline track='narrow'>");
  EXPECT_EQ(state.track, 0);
  Parse("</outline>");
  EXPECT_EQ(state.outlineSize, 0.0f);
  ExpectColor(state.outlineColor, TColor());
  EXPECT_EQ(state.track, 0);
}

TEST_F(MarkupTest, TabsInQuarterPixels) {
  EXPECT_EQ(Parse("<tab pos='40'>").tabPosition, 160);
  EXPECT_EQ(Parse("<tab>").tabPosition, 0);
  // The number is first held to INT_MAX, then to a quarter of it before being multiplied by 4,
  // giving 2147483644.
  EXPECT_EQ(Parse("<tab pos='99999999999'>").tabPosition, INT_MAX / 4 * 4);
}

TEST_F(MarkupTest, LongTagsAreCutWhenNormalised) {
  // "<font" takes 5 of the 128 characters kept with the "<", so 123 of the filler follow and the
  // size attribute is cut off.
  std::string filler(200, 'x');
  Parse(str(("<font " + filler + " size='40'>").c_str()));
  EXPECT_EQ(state.GetFont().size, 20);  // the attribute lay past the 127 characters kept
  // The name was still read, so an entry is pushed that merely repeats the font below it.
  EXPECT_EQ(state.fontDepth, 1);
}

TEST(StripMarkupTest, RemovesTagsOnly) {
  // In "<<b>>" the first "<" pairs with the first ">", which removes "<<b>" and leaves a lone ">".
  // The literals with é are split before "d", since a hex escape would otherwise take in that
  // letter as a further digit.
  const struct {
    const char* text;
    const char* stripped;
  } cases[] = {
      {"<b>Hello</b> world", "Hello world"},
      {"Score > 10 <b>x</b>", "Score > 10 x"},
      {"a < b", "a < b"},
      {"<b>open <", "open <"},
      {"tail >", "tail >"},
      {"<font color='ff0000'>r\xC3\xA9" "d</font>", "r\xC3\xA9" "d"},
      {"<<b>>", ">"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripMarkup(c.text), str(c.stripped)) << c.text;
}

}  // namespace
}  // namespace FW51
