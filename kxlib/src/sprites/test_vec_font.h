/*
 * Assembles glyph programs and whole font files byte by byte, and provides a texture whose pixels
 * a test can read directly. Chained calls append opcodes and operands to a program, whose bytes go
 * into a glyph record; the file builder then writes the header, the records and the programs
 * behind them. Coordinates and metrics share one format, signed 16-bit steps of 1/128, so values
 * must lie from -256 to just under 256.
 */
#pragma once
// Test-only: vector font files and glyph programs built in code, and a texture with pixels in
// memory that the rasteriser can lock, for the font, rasteriser and fuzz tests.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "render/texture.h"
#include "sprites/vec_font.h"

namespace FW51::testing {

// A glyph program; coordinates in font units (stored as 1/128 steps).
struct TGlyphProgram {
  std::vector<uint8_t> bytes;

  // Returns the program itself so that calls can be chained. No end marker is added on its own;
  // the chain has to finish with End.
  TGlyphProgram& Op(uint8_t op, std::initializer_list<uint8_t> operands = {}) {
    bytes.push_back(op);
    bytes.insert(bytes.end(), operands);
    return *this;
  }
  TGlyphProgram& Fill(uint8_t slot) { return Op(kVecOpFillSlot, {slot}); }
  TGlyphProgram& Second(uint8_t slot) { return Op(kVecOpSecondSlot, {slot}); }
  TGlyphProgram& Layer() { return Op(kVecOpLayer); }
  TGlyphProgram& Color(uint8_t r, uint8_t g, uint8_t b) { return Op(kVecOpColor, {r, g, b}); }
  TGlyphProgram& Move(float x, float y) { return Point(kVecOpMove, {x, y}); }
  TGlyphProgram& Line(float x, float y) { return Point(kVecOpLine, {x, y}); }
  TGlyphProgram& Curve(float cx, float cy, float x, float y) {
    return Point(kVecOpCurve, {cx, cy, x, y});
  }
  TGlyphProgram& End() { return Op(kVecOpEnd); }
  // A closed rectangle contour.
  TGlyphProgram& Rect(float left, float top, float right, float bottom) {
    // The fifth point repeats the first, which closes the contour explicitly.
    return Move(left, top).Line(right, top).Line(right, bottom).Line(left, bottom).Line(left, top);
  }

  TGlyphProgram& Point(uint8_t op, std::initializer_list<float> values) {
    bytes.push_back(op);
    for (float v : values) {
      // Rounded to the nearest step and stored low byte first: 1.5 becomes 192, bytes C0 00; -1
      // becomes -128, bytes 80 FF.
      auto stored = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 128.0f)));
      bytes.push_back(static_cast<uint8_t>(stored & 0xFF));
      bytes.push_back(static_cast<uint8_t>(stored >> 8));
    }
    return *this;
  }
};

// A glyph record; metrics in font units.
struct TTestGlyph {
  uint32_t code = 0;
  float inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0, advance = 0;
  // A lone end marker: the glyph has metrics but draws nothing, as a space would.
  std::vector<uint8_t> program = {kVecOpEnd};
};

// Lowest byte first, at most 8 bytes: 0x1234 in 2 bytes gives 34 12.
inline void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An "MVC4" file of the glyphs in the order given.
inline std::vector<uint8_t> BuildFontFile(const std::vector<TTestGlyph>& glyphs) {
  std::vector<uint8_t> out = {'M', 'V', 'C', '4'};
  Put(out, static_cast<uint32_t>(glyphs.size()), 2);
  Put(out, 0, 6);
  // The header takes 4 + 2 + 6 = 12 bytes and each record 4 + 5 * 2 + 4 = 18, so with two glyphs
  // the first program starts at 48.
  uint32_t offset = static_cast<uint32_t>(12 + 18 * glyphs.size());
  for (const TTestGlyph& g : glyphs) {
    Put(out, g.code, 4);
    for (float v : {g.inkLeft, g.inkRight, g.inkTop, g.inkBottom, g.advance}) {
      Put(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 128.0f))), 2);
    }
    Put(out, offset, 4);
    // Offsets add up in record order, so the loop below must append the programs in that same
    // order.
    offset += static_cast<uint32_t>(g.program.size());
  }
  for (const TTestGlyph& g : glyphs) out.insert(out.end(), g.program.begin(), g.program.end());
  return out;
}

// A texture whose pixels live in memory (pitch = width + padding), counting its locks.
class TLockableTexture : public TTexture {
 public:
  TLockableTexture(unsigned width, unsigned height, unsigned padding = 0)
      : pixels(static_cast<size_t>(width + padding) * height),
        mWidth(width),
        mHeight(height),
        mPitch(width + padding) {
    SetState(kLoaded);
  }

  // Rows are a pitch apart, not a width: with width 10 and padding 2, (3, 2) is element 27.
  // Coordinates must lie inside the buffer.
  TColor32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * mPitch + x]; }
  void Fill(TColor32 color) { pixels.assign(pixels.size(), color); }

  void Draw(const TDrawParams&) override {}
  void CopyTo(int, int, const TRect*, const std::shared_ptr<TTexture>&) override {}
  // The mode is noted even when the lock is refused, in which case both outputs stay untouched.
  // The pitch is counted in pixels, not bytes.
  bool Lock(TColor32** out, int* pitch, int mode) override {
    lockModes.push_back(mode);
    if (refuseLock) return false;
    *out = pixels.data();
    *pitch = static_cast<int>(mPitch);
    locked = true;
    return true;
  }
  // Counts each call, locked or not, so a test can compare it with the number of lock attempts.
  void Unlock() override {
    ++unlocks;
    locked = false;
  }
  bool IsLocked() const override { return locked; }
  unsigned GetWidth() override { return mWidth; }
  unsigned GetHeight() override { return mHeight; }
  str GetName() const override { return "lockable"; }
  bool IsSlow() override { return true; }
  bool IsRenderTarget() const override { return false; }
  bool HasAlpha() override { return true; }
  void Clear() override { Fill(0); }
  bool Save(const str&, float) override { return false; }
  bool GetSourceRect(TUvRect*, bool*) override { return false; }
  bool DoLoad() override { return true; }

  std::vector<TColor32> pixels;
  std::vector<int> lockModes;
  int unlocks = 0;
  bool locked = false;
  bool refuseLock = false;

 private:
  unsigned mWidth;
  unsigned mHeight;
  unsigned mPitch;
};

}  // namespace FW51::testing
