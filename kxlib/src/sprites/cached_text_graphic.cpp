#include "sprites/cached_text_graphic.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "render/renderer.h"
#include "render/surface_texture.h"
#include "sprites/kx_mini_vec_draw.h"

namespace FW51 {

namespace {

constexpr const char* k16BitSetting = "Use16bitTextSurfaces";
constexpr const char* kTooLarge =
    "TCachedTextGraphic needs a larger cache (%dx%d) than device can create.  Not yet "
    "implemented.";
constexpr const char* kTargetFailed =
    "Failed to lock destination texture in TCachedTextGraphic::RenderCacheToTexture";
// A turned text is never cached.
constexpr float kUnturned = 0.001f;

// Never destroyed: a graphic held by a static object of the game unregisters at exit, after
// this file's own statics would be gone.
std::set<TCachedTextGraphic*>& Registry() {
  static auto* registry = new std::set<TCachedTextGraphic*>;
  return *registry;
}

// The smallest power of two, from 2, not below the size.
int CacheSide(int pixels) {
  int side = 2;
  while (side < pixels && side < (1 << 30)) side *= 2;
  return side;
}

// The pixels a side of the box covers at a scale of at least 1, kept within int.
int ScaledSide(int side, float scale) {
  const double pixels = std::ceil(static_cast<double>(side) * scale);
  return pixels < (1 << 30) ? static_cast<int>(pixels) : (1 << 30);
}

}  // namespace

TCachedTextGraphic::TCachedTextGraphic(const str& text, int width, int height, int flags,
                                       const str& fontName, int size, const TColor& color)
    : TTextGraphic(text, width, height, flags, fontName, size, color, false) {
  SetRenderToTextureMode();
  Registry().insert(this);
}

TCachedTextGraphic::~TCachedTextGraphic() { Registry().erase(this); }

void TCachedTextGraphic::ReleaseAllCaches() {
  for (TCachedTextGraphic* graphic : Registry()) {
    graphic->cachedClipHeight = -1;
    graphic->cacheTexture.reset();
  }
}

int TCachedTextGraphic::GetLiveCount() { return static_cast<int>(Registry().size()); }

bool TCachedTextGraphic::IsCacheValid(int clipHeight, float scale) const {
  // The size is compared too: a new size changes the picture as much as a new text.
  // A clip height of -1 is a real one (nothing clipped): the texture alone marks the cache.
  return cacheTexture && lineSpacing == cachedLineSpacing && scroll == cachedScroll &&
         text == cachedText && color == cachedColor && fontName == cachedFontName &&
         flags == cachedFlags && width == cachedWidth && height == cachedHeight &&
         requestedSize == cachedSize && std::fabs(GetRotation()) < kUnturned &&
         clipHeight == cachedClipHeight && scale == cachedScale;
}

void TCachedTextGraphic::Draw(const TVec2& position, int clipHeight, float scale, float alpha,
                              const std::shared_ptr<TTexture>& target) {
  if (!(scale > 0.0f) || !std::isfinite(scale)) return;
  if (!IsCacheValid(clipHeight, scale)) {
    if (target) {
      TTextGraphic::Draw(position, clipHeight, scale, alpha, target);
      return;
    }
    RebuildCache(clipHeight, scale);
  }
  DrawCache(position, alpha, target);
}

void TCachedTextGraphic::DrawCache(const TVec2& position, float alpha,
                                   const std::shared_ptr<TTexture>& target) {
  if (!cacheTexture) return;
  if (!target) {
    cacheTexture->DrawAt(position.x, position.y, alpha, 1.0f, 0.0f, TDrawParams::kUseRegistration);
    return;
  }
  TRenderer* renderer = TRenderer::GetInstance();
  if (!renderer->BeginRenderTarget(target)) {
    TSystem::DebugOut(kTargetFailed);
    return;
  }
  cacheTexture->Draw(TDrawParams(position, alpha, 1.0f, TDrawParams::kUseRegistration));
  renderer->EndRenderTarget();
}

void TCachedTextGraphic::RebuildCache(int clipHeight, float scale) {
  // Above scale 1 the text covers the box enlarged as much.
  const float grow = std::max(scale, 1.0f);
  const int neededWidth = ScaledSide(width, grow);
  const int neededHeight = ScaledSide(height, grow);
  bool fits = cacheTexture && static_cast<int>(cacheTexture->GetWidth()) >= neededWidth &&
              static_cast<int>(cacheTexture->GetHeight()) >= neededHeight;
  if (!fits) {
    int cacheWidth = CacheSide(neededWidth);
    int cacheHeight = CacheSide(neededHeight);
    int largest = TTexture::GetMaxTextureSize();
    if (largest < cacheWidth || largest < cacheHeight) {
      TSystem::DebugOut(Format(kTooLarge, cacheWidth, cacheHeight));
    }
    auto create = TPlatform::GetSettingBool(k16BitSetting) ? &TSurfaceTexture::CreateBlank16
                                                           : &TSurfaceTexture::CreateBlank;
    cacheTexture =
        create(cacheWidth, cacheHeight, true, TSurfaceTexture::kBlankCache, false, false, str());
  }
  if (!cacheTexture) return;
  // Locking through the rasteriser with the clear flag empties the texture even when nothing
  // of the text is drawn (an empty text, or every line clipped).
  TKxMiniVecDraw& draw = *TKxMiniVecDraw::GetInstance();
  draw.clearOnLock = true;
  draw.BeginDraw(0.0f, 0.0f, cacheTexture);
  TTextGraphic::Draw(TVec2(0.0f, 0.0f), clipHeight, scale, 1.0f, cacheTexture);
  draw.EndDraw();
  draw.clearOnLock = false;
  cachedLineSpacing = lineSpacing;
  cachedScroll = scroll;
  cachedText = text;
  cachedColor = color;
  cachedFontName = fontName;
  cachedFlags = flags;
  cachedWidth = width;
  cachedHeight = height;
  cachedSize = requestedSize;
  cachedClipHeight = clipHeight;
  cachedScale = scale;
}

}  // namespace FW51
