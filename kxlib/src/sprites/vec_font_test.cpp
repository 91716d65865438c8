/*
 * Builds small vector font files in memory with BuildFontFile, spoils chosen bytes in some of
 * them, and checks what TVecFont answers for lookups, metrics and glyph programs. A damaged font
 * is expected to stay usable: it turns up empty or with glyphs that draw nothing, and at most one
 * debug line reports it. The fixture collects those lines in mLines, so a test can check both the
 * answer and the report. The last test reads the built-in font and compares it with the default
 * font file.
 */
#include "sprites/vec_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/system.h"
#include "sprites/test_vec_font.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

using testing::BuildFontFile;
using testing::TGlyphProgram;
using testing::TTestGlyph;

class VecFontTest : public ::testing::Test {
 protected:
  std::vector<std::string> mLines;
  // Declared after mLines because its callback writes there: members are destroyed in reverse
  // order, so the hook goes while the vector still exists.
  TSystem::TDebugOutHook mHook{[this](std::string_view line) { mLines.emplace_back(line); }};
};

// Copies the characters without the terminating zero, so "MVC" gives three bytes, too short to
// hold a magic that reaches at least to byte 3.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(VecFontTest, WithoutTheMagicTheFontIsEmpty) {
  std::vector<uint8_t> good = BuildFontFile({{.code = 'A', .advance = 5}});
  std::vector<uint8_t> wrongMagic = good;
  // Spoils one byte of the magic and leaves the rest valid, so nothing but the magic check can
  // reject this file.
  wrongMagic[3] = '3';
  for (const std::vector<uint8_t>& bytes :
       {wrongMagic, std::vector<uint8_t>{}, Bytes("MVC"), Bytes("<?xml version='1.0'?>")}) {
    TVecFont font(bytes);
    EXPECT_EQ(font.GetGlyphCount(), 0);
    EXPECT_EQ(font.FindGlyph('A'), -1);
    EXPECT_EQ(font.GetAscent(), 0.0f);
    EXPECT_EQ(font.GetDescent(), 0.0f);
    EXPECT_EQ(font.GetLineMargin(true), 0.0f);
    EXPECT_EQ(font.GetGlyphProgram(0), nullptr);
  }
  // A file without the magic is turned down silently, unlike one whose glyph table is too long,
  // which leaves a line.
  EXPECT_TRUE(mLines.empty());
  EXPECT_EQ(TVecFont(good).GetGlyphCount(), 1);
}

TEST_F(VecFontTest, LookupsOutsideTheTableAnswerNeutralValues) {
  TVecFont font(BuildFontFile({{.code = 'A', .inkLeft = 1, .inkRight = 4, .advance = 5}}));
  // -1 is also what FindGlyph answers for a missing code, so its result can go straight into these
  // getters. The neutral scale is 1, not 0, because it is a factor.
  for (int index : {-1, 1, 1000}) {
    EXPECT_EQ(font.GetAdvance(index), 0.0f) << index;
    EXPECT_EQ(font.GetInkLeft(index), 0.0f);
    EXPECT_EQ(font.GetInkRight(index), 0.0f);
    EXPECT_EQ(font.GetGlyphProgram(index), nullptr);
    EXPECT_EQ(font.GetGlyphScale(index), 1.0f);
    EXPECT_EQ(font.GetCode(index), 0u);
  }
  EXPECT_EQ(font.GetAdvance(0), 5.0f);
  EXPECT_EQ(font.GetInkLeft(0), 1.0f);
  EXPECT_EQ(font.GetInkRight(0), 4.0f);
}

TEST_F(VecFontTest, GlyphsAreFoundByCodeAndKeepTheirPrograms) {
  std::vector<uint8_t> a = TGlyphProgram().Fill(1).Rect(0, -4, 3, 0).End().bytes;
  std::vector<uint8_t> file =
      BuildFontFile({{.code = ' ', .advance = 2.5f},
                     {.code = 'A', .inkTop = -4, .advance = 3, .program = a},
                     {.code = 0xE9, .advance = 3},
                     {.code = 0x20AC, .advance = 4},
                     {.code = 0x1F600, .advance = 6}});
  TVecFont font(file);
  ASSERT_EQ(font.GetGlyphCount(), 5);
  EXPECT_EQ(font.FindGlyph(' '), 0);
  EXPECT_EQ(font.FindGlyph('A'), 1);
  EXPECT_EQ(font.FindGlyph(0xE9), 2);
  EXPECT_EQ(font.FindGlyph(0x20AC), 3);
  EXPECT_EQ(font.FindGlyph(0x1F600), 4);
  EXPECT_EQ(font.FindGlyph('B'), -1);
  // The largest 32-bit code must come back as missing, not match a glyph through a conversion to a
  // signed or narrower number.
  EXPECT_EQ(font.FindGlyph(0xFFFFFFFFu), -1);
  EXPECT_EQ(font.GetCode(3), 0x20ACu);
  EXPECT_EQ(font.GetAdvance(0), 2.5f);
  EXPECT_EQ(font.GetInkTop(1), -4.0f);
  // The space is the single end byte; programs are used in place.
  ASSERT_NE(font.GetGlyphProgram(0), nullptr);
  EXPECT_EQ(*font.GetGlyphProgram(0), kVecOpEnd);
  // A program pointer carries no length, so the compared range takes its size from the bytes that
  // went in.
  EXPECT_EQ(std::vector<uint8_t>(font.GetGlyphProgram(1), font.GetGlyphProgram(1) + a.size()), a);
  EXPECT_FALSE(font.IsAlwaysBold());
  EXPECT_EQ(font.GetStrokeFactor(), 1.0f);
  EXPECT_TRUE(mLines.empty());
}

TEST_F(VecFontTest, CodesOutOfOrderAreFoundOnlyWhereTheSearchLooks) {
  // The lookup halves the table and relies on ascending codes. Here it starts at index 1, 'A'; 'C'
  // is greater, so it goes right to 'B' at index 2 and ends there, without looking at index 0.
  TVecFont font(BuildFontFile({{.code = 'C'}, {.code = 'A'}, {.code = 'B'}}));
  EXPECT_EQ(font.FindGlyph('A'), 1);  // the middle, where the search starts
  EXPECT_EQ(font.FindGlyph('C'), -1);
}

TEST_F(VecFontTest, AscentDescentAndLineBox) {
  // Ascent from 'W'; descent the lowest ASCII bottom, '_' and codes from 128 left out.
  TVecFont font(BuildFontFile({{.code = 'W', .inkTop = -10, .inkBottom = 0},
                               {.code = '_', .inkBottom = 5},
                               {.code = 'g', .inkTop = -6, .inkBottom = 3},
                               {.code = 0xC9, .inkTop = -14.925f},
                               {.code = 0xE7, .inkBottom = 7.625f}}));
  EXPECT_FLOAT_EQ(font.GetAscent(), 10.0f);
  EXPECT_FLOAT_EQ(font.GetDescent(), 3.0f);
  // Line height 13 / 0.8 = 16.25: 0.15 of it above the ascent, 0.05 below the descent.
  EXPECT_FLOAT_EQ(font.GetLineMargin(true), 2.4375f);
  EXPECT_FLOAT_EQ(font.GetLineMargin(false), 0.8125f);
  EXPECT_FLOAT_EQ(TVecFont::GetGlyphBoxFraction(), 0.8f);
  // Extended ascent 12.4375, extended descent 3.8125: only glyphs reaching past them shrink.
  EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph('W')), 1.0f);
  // The bottom at 5 passes the extended descent of 3.8125 by a factor of about 1.31, so the glyph
  // shrinks to about 0.76.
  EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph('_')), 1.0f / (5.0f / 3.8125f));
  EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph('g')), 1.0f);
  // 14.925 / 12.4375 is 1.2, this time measured upwards against the extended ascent.
  EXPECT_NEAR(font.GetGlyphScale(font.FindGlyph(0xC9)), 1.0f / 1.2f, 1e-3);
  EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph(0xE7)), 0.5f);
}

TEST_F(VecFontTest, WithoutAWTheTallestAsciiGlyphGivesTheAscent) {
  TVecFont font(BuildFontFile(
      {{.code = 'a', .inkTop = -5}, {.code = 'l', .inkTop = -7}, {.code = 0xC0, .inkTop = -9}}));
  // 'l' gives 7; the taller glyph at 0xC0 lies above ASCII and does not count.
  EXPECT_FLOAT_EQ(font.GetAscent(), 7.0f);
  EXPECT_FLOAT_EQ(font.GetDescent(), 0.0f);
  // A font without ink has no height to measure against, and its scale must still be 1 and not the
  // result of a division by zero.
  TVecFont inkless(BuildFontFile({{.code = ' '}}));
  EXPECT_EQ(inkless.GetAscent(), 0.0f);
  EXPECT_EQ(inkless.GetGlyphScale(0), 1.0f);
}

TEST_F(VecFontTest, AGlyphTableLongerThanTheFileGivesAnEmptyFont) {
  std::vector<uint8_t> file = BuildFontFile({{.code = 'A'}, {.code = 'B'}});
  // The header takes 12 bytes and a record 18, so 255 glyphs would need 12 + 255 * 18 = 4602
  // bytes. The file has 12 + 2 * 18 bytes and two one-byte programs, the 50 in the message.
  file[4] = 0xFF;  // claims 255 glyphs
  TVecFont font(file);
  EXPECT_EQ(font.GetGlyphCount(), 0);
  EXPECT_EQ(font.FindGlyph('A'), -1);
  EXPECT_EQ(mLines,
            std::vector<std::string>{"Font file holds 50 bytes, too few for its 255 glyphs."});
}

TEST_F(VecFontTest, BrokenProgramsDrawNothing) {
  const std::vector<uint8_t> good = TGlyphProgram().Fill(1).Rect(0, -1, 1, 0).End().bytes;
  const std::vector<uint8_t> twoLayers =
      TGlyphProgram().Fill(1).Rect(0, -1, 1, 0).Layer().Fill(1).Rect(0, -2, 1, 0).End().bytes;
  const std::vector<uint8_t> cases[] = {
      TGlyphProgram().Fill(1).Move(0, 0).Line(1, 1).bytes,                  // no end
      TGlyphProgram().Fill(1).Op(9).End().bytes,                            // unknown opcode
      TGlyphProgram().Layer().Fill(1).Layer().Fill(2).Layer().End().bytes,  // a third layer
      {kVecOpLine, 0, 0, 0},                                                // operands cut off
  };
  for (const std::vector<uint8_t>& broken : cases) {
    mLines.clear();
    // The broken glyph last, so its program runs into the end of the file.
    TVecFont font(BuildFontFile({{.code = 'A', .program = good},
                                 {.code = 'B', .program = twoLayers},
                                 {.code = 'C', .program = broken}}));
    ASSERT_EQ(font.GetGlyphCount(), 3);
    EXPECT_EQ(std::vector<uint8_t>(font.GetGlyphProgram(0), font.GetGlyphProgram(0) + good.size()),
              good);
    // Two layers are still valid, so this program is kept to its last byte; the third layer is
    // what breaks the case above.
    EXPECT_EQ(font.GetGlyphProgram(1)[twoLayers.size() - 1], kVecOpEnd);
    ASSERT_NE(font.GetGlyphProgram(2), nullptr);
    // A broken program is answered as a lone end byte, not as null, so a caller can run it like
    // the program of a space.
    EXPECT_EQ(*font.GetGlyphProgram(2), kVecOpEnd);
    EXPECT_EQ(mLines, std::vector<std::string>{
                          "Font file has 1 broken glyph programs; they draw nothing."});
  }
}

TEST_F(VecFontTest, ProgramOffsetsOutsideTheFileDrawNothing) {
  // Both glyphs are valid at first; the loop changes one offset in a copy, so the cases do not
  // affect each other.
  std::vector<uint8_t> file = BuildFontFile({{.code = 'A'}, {.code = 'B'}});
  // Record 1's offset: past the end, then far past it.
  for (uint32_t offset : {static_cast<uint32_t>(file.size()), 0xFFFFFFF0u}) {
    mLines.clear();
    std::vector<uint8_t> bytes = file;
    // Record 1 starts at 12 + 18 = 30 and its offset lies 14 bytes in, at 44 to 47, lowest byte
    // first. The second value is so close to the 32-bit limit that adding 16 to it would wrap
    // round to 0.
    for (int i = 0; i < 4; ++i) bytes[12 + 18 + 14 + i] = static_cast<uint8_t>(offset >> (8 * i));
    TVecFont font(bytes);
    ASSERT_EQ(font.GetGlyphCount(), 2);
    EXPECT_EQ(*font.GetGlyphProgram(1), kVecOpEnd);
    EXPECT_EQ(mLines.size(), 1u);
  }
}

TEST_F(VecFontTest, BuiltinFontCoversLatinTextAndIsTheDefaultFontFile) {
  std::span<const uint8_t> data = GetBuiltinFontData();
  TVecFont font({data.begin(), data.end()});
  EXPECT_GT(font.GetGlyphCount(), 300);
  for (int code = 32; code < 256; ++code) {
    // Jumps over 127 and the control codes 128 to 159, which have no glyphs to expect; the check
    // below then runs for 160.
    if (code == 127) code = 160;
    EXPECT_GE(font.FindGlyph(code), 0) << code;
  }
  for (int code : {0x2026, 0x2019, 0x201C, 0x20AC, 0x2122}) EXPECT_GE(font.FindGlyph(code), 0);
  ASSERT_GE(font.FindGlyph(' '), 0);
  const uint8_t* space = font.GetGlyphProgram(font.FindGlyph(' '));
  EXPECT_EQ(space[0], kVecOpEnd);
  EXPECT_GT(font.GetAdvance(font.FindGlyph(' ')), 0.0f);
  // One em is 64 font units; DejaVu's capitals stand about 0.73 em tall.
  EXPECT_NEAR(font.GetAscent(), 0.729f * 64.0f, 0.5f);
  EXPECT_GT(font.GetDescent(), 10.0f);
  EXPECT_TRUE(mLines.empty());

  std::string file;
  // The built-in bytes and the font file must stay identical: changing one without the other fails
  // here.
  ASSERT_TRUE(kxtest::ReadFile(KX_DEFAULT_FONT, file));
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()),
            std::vector<uint8_t>(data.begin(), data.end()));
}

}  // namespace
}  // namespace FW51
