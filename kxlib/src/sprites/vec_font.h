#pragma once
// The engine's vector font: the whole bytes of one ".mvec" file (magic "MVC4") with a sorted
// table of glyph records and, per glyph, a byte program of move, line and quadratic-curve
// commands (TKxMiniVecDraw draws them).
//
// File layout, little-endian: "MVC4", u16 glyph count N, 6 unused bytes, N records of 18 bytes
// (u32 code, i16 ink left, ink right, ink top, ink bottom, advance, u32 program offset) in
// ascending code order, then the programs. Metrics and coordinates are stored in 1/128 of a
// font unit; y points down (a capital has a negative top).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace FW51 {

// Glyph program opcodes.
enum TVecFontOp : uint8_t {
  kVecOpLayer = 1,      // new layer drawn above the first (at most one per glyph)
  kVecOpFillSlot = 2,   // byte n: fill colour slot of the following edges
  kVecOpSecondSlot = 3, // byte n: slot used when the fill slot is 0
  kVecOpMove = 4,       // i16 x, y: start a contour
  kVecOpLine = 5,       // i16 x, y
  kVecOpCurve = 6,      // i16 x1, y1 (control), x2, y2: quadratic Bezier
  kVecOpColor = 7,      // bytes r, g, b: define the next colour slot
  kVecOpEnd = 8,
};

class TVecFont {
 public:
  static constexpr char kMagic[4] = {'M', 'V', 'C', '4'};
  static constexpr int kHeaderSize = 12;
  static constexpr int kRecordSize = 18;
  // Stored metric units per font unit.
  static constexpr float kUnitsPerFontUnit = 128.0f;
  // Part of the line height above the ascent; 0.05 lies below the descent, and the ascent
  // plus descent fill the remaining 0.8.
  static constexpr float kLineTopMargin = 0.15f;
  static constexpr float kLineBottomMargin = 0.05f;

  // Takes the bytes of a whole file. Bytes that do not start with "MVC4", or whose glyph table
  // does not fit in them, give a font without glyphs whose metrics are 0. A glyph whose program
  // is broken (runs past the end, unknown opcode, more than two layers) keeps its record but
  // draws nothing; one trace line tells how many there were.
  explicit TVecFont(std::vector<uint8_t> data);
  TVecFont(const TVecFont&) = delete;
  TVecFont& operator=(const TVecFont&) = delete;

  int GetGlyphCount() const { return static_cast<int>(mCodes.size()); }
  // Index of the glyph for a code point (binary search over the codes as stored), -1 if none.
  int FindGlyph(uint32_t code) const;
  // Character code of a glyph index; 0 outside the table.
  uint32_t GetCode(int index) const;

  // Font units.
  float GetAscent() const { return mAscent; }
  float GetDescent() const { return mDescent; }
  // Font units; 0 for an index outside the table.
  float GetAdvance(int index) const;
  float GetInkLeft(int index) const;
  float GetInkRight(int index) const;
  float GetInkTop(int index) const;
  float GetInkBottom(int index) const;
  // The glyph's program inside the font's bytes, ending with kVecOpEnd; null outside the table.
  const uint8_t* GetGlyphProgram(int index) const;
  // Vertical shrink of a glyph that would reach out of the line box; 1.0 outside the table.
  float GetGlyphScale(int index) const;
  bool IsAlwaysBold() const { return mAlwaysBold; }
  float GetStrokeFactor() const { return mStrokeFactor; }
  // Font units of the line height above the ascent (top) or below the descent (bottom).
  float GetLineMargin(bool top) const;
  // Part of the line height the ascent plus descent fill.
  static float GetGlyphBoxFraction() { return 1.0f - kLineTopMargin - kLineBottomMargin; }

  // Whether the program at offset of data is whole: known opcodes with their operands inside
  // data, at most one layer change, ending with kVecOpEnd.
  static bool IsValidProgram(std::span<const uint8_t> data, size_t offset);

 private:
  struct TMetrics {
    int16_t inkLeft = 0;
    int16_t inkRight = 0;
    int16_t inkTop = 0;
    int16_t inkBottom = 0;
    int16_t advance = 0;
  };

  bool InRange(int index) const { return index >= 0 && index < GetGlyphCount(); }
  void ReadTable();
  void ComputeMetrics();

  std::vector<uint8_t> mData;
  std::vector<uint32_t> mCodes;
  std::vector<TMetrics> mMetrics;
  // Program of each glyph: inside mData, or the shared empty program for a broken one.
  std::vector<const uint8_t*> mPrograms;
  std::vector<float> mGlyphScale;
  float mAscent = 0.0f;
  float mDescent = 0.0f;
  bool mAlwaysBold = false;
  float mStrokeFactor = 1.0f;
};

// The font carried in the program, in the same format (made at build time by kxfontconv).
std::span<const uint8_t> GetBuiltinFontData();

}  // namespace FW51
