#include "sprites/text_graphic.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "sprites/font_cache.h"
#include "sprites/kx_mini_vec_draw.h"
#include "sprites/vec_font.h"

namespace FW51 {

namespace {

// Cosine and sine this close to an unturned text are taken as exactly 1 and 0.
constexpr double kRotationSnap = 0.0001;

}  // namespace

std::unique_ptr<TTextGraphic> TTextGraphic::Create(const str& text, int width, int height,
                                                   int flags, const str& fontName, int size,
                                                   const TColor& color, bool /*useAtlas*/) {
  return std::make_unique<TTextGraphic>(text, width, height, flags, fontName, size, color, false);
}

TTextGraphic::TTextGraphic(const str& text_, int width_, int height_, int flags_,
                           const str& fontName_, int size_, const TColor& color_,
                           bool systemFont_)
    : width(width_),
      height(height_),
      size(size_),
      color(color_),
      flags(flags_),
      requestedSize(size_),
      systemFont(systemFont_) {
  // Each new text starts the rasteriser's glyph cache afresh.
  TKxMiniVecDraw::ReleaseInstance();
  if (!systemFont) SetFont(fontName_);
  SetText(text_);
}

TTextGraphic::~TTextGraphic() = default;

void TTextGraphic::Draw(const TVec2&, int, float, float, const std::shared_ptr<TTexture>&) {}

void TTextGraphic::SetText(const str& value) {
  if (value == text) return;
  text = value;
  Layout();
}

void TTextGraphic::SetFont(const str& name) {
  str value = name.IsEmpty() ? str(kBuiltinFontName) : name;
  if (value != fontName) fontName = value;
}

void TTextGraphic::SetSize(int pixels) {
  if (pixels == size) return;
  size = pixels;
  requestedSize = pixels;
  Layout();
}

void TTextGraphic::SetColor(const TColor& value) {
  if (value == color) return;
  color = value;
  Layout();
}

void TTextGraphic::SetFlags(int value) {
  if (value == flags) return;
  flags = value;
  Layout();
}

void TTextGraphic::SetRotation(float degrees, int originX, int originY) {
  double radians = degrees * std::numbers::pi / 180.0;
  auto cosine = static_cast<float>(std::cos(radians));
  auto sine = static_cast<float>(std::sin(radians));
  if (cosine > 1.0 - kRotationSnap && cosine < 1.0 + kRotationSnap && sine > -kRotationSnap &&
      sine < kRotationSnap) {
    cosine = 1.0f;
    sine = 0.0f;
  }
  if (cosine == rotationCos && sine == rotationSin && originX == rotationOriginX &&
      originY == rotationOriginY) {
    return;
  }
  rotationCos = cosine;
  rotationSin = sine;
  rotationOriginX = originX;
  rotationOriginY = originY;
  Layout();
}

float TTextGraphic::GetRotation() const { return std::atan2(rotationSin, rotationCos); }

void TTextGraphic::SetBoxSize(int width_, int height_) {
  if (width_ == width && height_ == height) return;
  width = width_;
  height = height_;
  Layout();
}

int TTextGraphic::GetLastPageLine(float) const { return 0; }

TRect TTextGraphic::GetTextBounds(float) const { return {}; }

str TTextGraphic::GetLinkAt(const TPoint&) const { return str(); }

bool TTextGraphic::UpdateHoverLink(const std::optional<TPoint>& point) {
  str link = point ? GetLinkAt(*point) : str();
  if (link == hoverLink) return false;
  hoverLink = link;
  return true;
}

bool TTextGraphic::HasGlyph(int, bool) const { return false; }

void TTextGraphic::SetRenderToTextureMode() {
  copyMode = false;
  accumulateMode = true;
}

void TTextGraphic::Layout() {}

}  // namespace FW51
