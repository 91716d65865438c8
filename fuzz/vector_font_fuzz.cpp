// Vector font files: the input is read as a ".mvec" font, every lookup is asked of it, and its
// glyphs are rasterised into a small locked texture plain, then stroked, italic and turned, so
// every glyph program a font hands out goes through the interpreter and the scan converter.
// Checks beyond "no crash": the table fits the input, lookups agree with it, every glyph has a
// program (the font's bytes are an exact heap block, so reading past a program's end is caught).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/system.h"
#include "sprites/kx_mini_vec_draw.h"
#include "sprites/test_vec_font.h"
#include "sprites/vec_font.h"

using namespace FW51;

namespace {

// Glyphs rasterised per input, so that one input stays fast.
constexpr int kMaxDrawnGlyphs = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  TVecFont font(std::vector<uint8_t>(data, data + size));
  const int count = font.GetGlyphCount();
  if (count > 0 &&
      size < static_cast<size_t>(TVecFont::kHeaderSize + count * TVecFont::kRecordSize)) {
    __builtin_trap();
  }
  for (int i = 0; i < count; ++i) {
    int found = font.FindGlyph(font.GetCode(i));
    // A table out of order may hide a glyph, but never answers another code.
    if (found >= 0 && font.GetCode(found) != font.GetCode(i)) __builtin_trap();
    const uint8_t* program = font.GetGlyphProgram(i);
    if (!program) __builtin_trap();
    if (!(font.GetGlyphScale(i) > 0.0f)) __builtin_trap();
    font.GetAdvance(i);
    font.GetInkLeft(i);
    font.GetInkRight(i);
  }
  font.GetLineMargin(true);
  font.GetLineMargin(false);

  TKxMiniVecDraw* draw = TKxMiniVecDraw::GetInstance();
  auto target = std::make_shared<testing::TLockableTexture>(48, 48);
  const struct {
    float scale;
    float stroke0, stroke1;
    bool italic;
    float cos, sin;
  } styles[] = {{1.0f, 0.0f, 0.0f, false, 1.0f, 0.0f}, {0.5f, 3.0f, 1.5f, true, 0.8f, 0.6f}};
  for (const auto& style : styles) {
    draw->scaleX = draw->scaleY = style.scale;
    draw->strokeWidth = {style.stroke0, style.stroke1};
    draw->italic = style.italic;
    draw->rotationCos = style.cos;
    draw->rotationSin = style.sin;
    draw->BeginDraw(16.25f, 32.5f, target);
    for (int i = 0; i < std::min(count, kMaxDrawnGlyphs); ++i) {
      draw->DrawGlyph(font.GetGlyphProgram(i), i % 7, 0);
      draw->DrawGlyph(font.GetGlyphProgram(i), i % 7, 0);  // replayed from the cache
    }
    draw->EndDraw();
  }
  TKxMiniVecDraw::ReleaseInstance();
  return 0;
}
