// Marked-up texts (string tables, scripts and servers supply them): the input's first four
// bytes pick the box, flags and size, the rest is the text. It is laid out in the built-in font,
// asked for bounds, links and its last page, and drawn into a small locked texture. Checks
// beyond "no crash": every run's characters lie inside the text and the autoshrink size stays
// within 1 and the requested size.
#include <cstdint>
#include <memory>

#include "core/system.h"
#include "sprites/font_cache.h"
#include "sprites/kx_mini_vec_draw.h"
#include "sprites/test_vec_font.h"
#include "sprites/text_graphic.h"

using namespace FW51;

namespace {

constexpr size_t kMaxText = 600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  if (size < 4) return 0;
  const int width = data[0] * 2;
  const int height = data[1];
  const int flags = data[2] & 0x3F;
  const int textSize = 1 + data[3] % 48;
  const size_t length = std::min(size - 4, kMaxText);
  str text(reinterpret_cast<const char*>(data + 4), static_cast<int>(length));

  TTextGraphic graphic(text, width, height, flags, kBuiltinFontName, textSize, TColor(1, 1, 1, 1),
                       false);
  const int characters = graphic.GetText().Length();
  for (const auto& line : graphic.GetLines()) {
    for (const TTextRun& run : line->runs) {
      if (run.first < 0 || run.last >= characters || !run.font) __builtin_trap();
    }
  }
  if (graphic.GetSize() < 1 && graphic.GetSize() != textSize) __builtin_trap();
  if (graphic.GetSize() > textSize) __builtin_trap();
  graphic.GetTextBounds(1.5f);
  graphic.GetLinkAt(TPoint(width / 2, height / 2));
  graphic.UpdateHoverLink(TPoint(3, 3));
  graphic.GetLastPageLine(1.0f);
  graphic.SetRenderToTextureMode();
  graphic.SetRotation(static_cast<float>(data[2]), width / 2, height / 2);
  auto target = std::make_shared<testing::TLockableTexture>(64, 32);
  graphic.Draw(TVec2(0, 0), 32, 1.0f, 1.0f, target);
  graphic.SetScroll(1.5f);
  graphic.Draw(TVec2(-3.5f, 2.25f), -1, 0.5f, 0.5f, target);
  TKxMiniVecDraw::ReleaseInstance();
  TFontCache::GetInstance().Clear();
  return 0;
}
