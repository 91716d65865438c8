/*
 * Draws text as one textured quad whose picture is kept between frames. Draw compares the text,
 * colour, font name and size with those of the last render and calls Render when one differs.
 * Render rasterises the stripped text into a grey buffer and writes the text colour times that
 * coverage into a new texture. When no font or bitmap can be had the texture is null, and Draw
 * traces the text instead of drawing.
 */
#include "sprites/ios_text_graphic.h"

#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "render/effect.h"
#include "render/surface_texture.h"
#include "sprites/ios_text_data.h"
#include "sprites/text_style_stack.h"

namespace FW51 {

namespace {

constexpr const char* kNoTexture = "TIOSTextGraphic - Can't find the texture for this text [%s]";

// Scales a colour component by the coverage, cuts off the fraction and clamps to 0..255: 0.5 at
// full coverage 255 gives 127.5, stored as 127.
uint8_t Channel(float component, int grey) {
  float value = component * static_cast<float>(grey) / 255.0f * 255.0f;
  // Written as a negated test so that NaN gives 0 too, instead of reaching the cast.
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

}  // namespace

// The base gets an empty font name, so the setting or the default family decides the font until
// SetFont is called.
TIOSTextGraphic::TIOSTextGraphic(const str& text, int width, int height, int flags,
                                 const str& /*fontName*/, int size, const TColor& color)
    : TTextGraphic(text, width, height, flags, str(), size, color, true),
      rectWidth(width),
      rectHeight(height) {}

str TIOSTextGraphic::GetSystemFontName() const {
  // An empty name is not an installed font and falls through to the setting. The setting itself is
  // not checked: if it names a missing font, the render fails.
  if (TIOSTextData::IsInstalledFont(fontName)) return fontName;
  str setting = TPlatform::GetSetting(kFontSetting, str());
  return setting.IsEmpty() ? TIOSTextData::GetDefaultFamily() : setting;
}

void TIOSTextGraphic::Draw(const TVec2& position, int /*clipHeight*/, float scale, float alpha,
                           const std::shared_ptr<TTexture>& /*target*/) {
  if (text.IsEmpty()) return;
  // The alignment flags and the font setting are not compared, so changing only those keeps the
  // old picture.
  if (!rendered || text != renderedText || color != renderedColor || fontName != renderedFontName ||
      size != renderedSize) {
    Render();
  }
  if (!texture) {
    TSystem::DebugOut(str::Format(kNoTexture, text.c_str()));
    return;
  }
  TDrawParams params(position, alpha, scale, TDrawParams::kUseRegistration);
  // The pixels hold the colour times the coverage: blended as premultiplied, with the alpha
  // fading every channel, so that edges keep their colour instead of darkening.
  params.blendMode = TEffect::kBlendPremultiplied;
  params.tint = TColor(alpha, alpha, alpha, 1.0f);
  // Turned either way about the text's top left.
  float angle = GetRotation();
  if (angle != 0.0f) params.matrix.Rotate(angle);
  texture->Draw(params);
}

void TIOSTextGraphic::Render() {
  str plain = StripMarkup(text);
  TIOSTextData data;
  TVec2 dimension(0.0f, 0.0f);
  // A negative size becomes 0, for which there is no font, instead of wrapping to a huge unsigned
  // value.
  auto pixelSize = static_cast<unsigned>(size > 0 ? size : 0);
  auto font =
      data.createFontWithName(GetSystemFontName(), pixelSize, plain, static_cast<float>(rectWidth),
                              static_cast<float>(rectHeight), &dimension);
  bool drawn = false;
  std::vector<uint8_t> grey;
  // Checked before the casts to size_t, where a negative side would turn into an enormous buffer
  // size.
  if (font && rectWidth > 0 && rectHeight > 0) {
    grey.assign(static_cast<size_t>(rectWidth) * static_cast<size_t>(rectHeight), 0);
    drawn = data.createCGBitmapWithString(plain, *font, color, flags, static_cast<float>(rectWidth),
                                          static_cast<float>(rectHeight), dimension, grey.data());
  }
  // Recorded either way, so that a text that cannot be drawn is not tried again every frame.
  rendered = true;
  renderedText = text;
  renderedColor = color;
  renderedFontName = fontName;
  renderedSize = size;
  if (!drawn) {
    // Drops the picture of the earlier text, which would otherwise go on being shown for the new
    // one.
    texture.reset();
    return;
  }
  auto surface = TSurfaceTexture::CreateBlank(rectWidth, rectHeight, true,
                                              TSurfaceTexture::kBlankCache, false, true, str());
  texture = surface;
  if (!surface) return;
  TColor32* pixels = nullptr;
  int pitch = 0;
  if (!surface->Lock(&pixels, &pitch, TTexture::kLockWrite)) return;
  for (int y = 0; y < rectHeight; ++y) {
    for (int x = 0; x < rectWidth; ++x) {
      int v = grey[static_cast<size_t>(y) * rectWidth + x];
      // The grey rows are packed at rectWidth bytes, while the texture's rows are pitch pixels
      // apart, so the two need separate indexes.
      pixels[static_cast<size_t>(y) * pitch + x] = TColor32::TColor32FromRGBA(
          Channel(color.r, v), Channel(color.g, v), Channel(color.b, v), Channel(color.a, v));
    }
  }
  surface->Unlock();
}

}  // namespace FW51
