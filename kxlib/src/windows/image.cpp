/*
 * Implements a window that paints one texture from its own origin. Init reads the window-file
 * keys, builds the texture name with its options, looks the texture up and passes it to
 * SetTexture, which goes through SetScale to Resize so that the window takes the scaled size. Draw
 * later turns the stored scale, alpha, flags and rotation into draw parameters. The setters store
 * a value, bring the size or the opaque flag in line where it depends on that value, and
 * invalidate the screen.
 */
#include "windows/image.h"

#include <numbers>

#include "core/platform.h"
#include "render/display.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "script/window_style.h"

namespace FW51 {
namespace {

// Specification keys.
constexpr const char* kKeyImage = "image";
constexpr const char* kKeyMask = "mask";
constexpr const char* kKeyScale = "scale";
constexpr const char* kKeyAlpha = "alpha";
constexpr const char* kKeyMipmap = "mipmap";
constexpr const char* kKeyHFlip = "hflip";
constexpr const char* kKeyVFlip = "vflip";
constexpr const char* kKeyRotate = "rotate";
constexpr const char* kKeyAutoScale = "autoscale";

// Texture options appended to the image name.
constexpr const char* kOptionsStart = "?";
constexpr const char* kOptionAlpha = "alpha,";
constexpr const char* kOptionMipmap = "mipmap,";

int ScaledSide(unsigned side, float scale) {
  return static_cast<int>(static_cast<float>(side) * scale + 0.5f);
}

// The scale that fits the texture to the screen: the vertical ratio when it enlarges, else the
// horizontal one.
float AutoScale(TTexture& texture) {
  TPlatform::TDisplayMode mode;
  if (const TDisplay* display = TDisplay::GetInstance()) {
    mode = *display->GetScreenMode();
  }
  const unsigned w = texture.GetWidth();
  const unsigned h = texture.GetHeight();
  // A zero side counts as ratio 1.0, which avoids a division by zero.
  const float horizontal = w == 0 ? 1.0f : static_cast<float>(mode.width) / static_cast<float>(w);
  const float vertical = h == 0 ? 1.0f : static_cast<float>(mode.height) / static_cast<float>(h);
  // On a 480 x 320 screen a 240 x 160 texture has the vertical ratio 2.0 and takes it; a 960 x 640
  // one has 0.5, so the horizontal ratio, also 0.5, is used.
  return vertical > 1.0f ? vertical : horizontal;
}

}  // namespace

TImage::TImage(int creationFlag) {
  if (creationFlag == 1) flags |= kFlagScreen;
  SetFlags(flags | kFlagOpaque);
}

TWindow* TImage::Create() { return new TImage(1); }

const void* TImage::ClassId() { return reinterpret_cast<const void*>(&TImage::Create); }

const char* TImage::ClassName() const { return "TImage"; }

bool TImage::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TImage::IsA(const void* classId) const { return IsKindOf(classId); }

void TImage::SetTexture(const std::shared_ptr<TTexture>& newTexture, float newScale) {
  // The texture must be stored before SetScale, because Resize reads its sides. With a null
  // texture Resize returns early and the window keeps its size.
  texture = newTexture;
  SetScale(newScale);
}

void TImage::Resize() {
  if (!texture) return;
  const int w = ScaledSide(texture->GetWidth(), scale);
  const int h = ScaledSide(texture->GetHeight(), scale);
  if (rotated) {
    SetSize(h, w);
  } else {
    SetSize(w, h);
  }
}

void TImage::SetScale(float newScale) {
  scale = newScale;
  Resize();
  InvalidateScreen();
}

void TImage::SetAlpha(float newAlpha) {
  alpha = newAlpha;
  // Worked out afresh on every call, so going back to 1.0 over a texture without alpha sets the
  // flag again.
  const bool opaque = alpha == 1.0f && texture && !texture->HasAlpha();
  SetFlags(opaque ? (flags | kFlagOpaque) : (flags & ~kFlagOpaque));
  InvalidateScreen();
}

void TImage::SetDrawFlags(int newFlags) {
  drawFlags = newFlags;
  InvalidateScreen();
}

void TImage::SetRotated(bool newRotated) {
  if (newRotated == rotated) return;
  rotated = newRotated;
  Resize();
  InvalidateScreen();
}

void TImage::Init(const TWindowStyle& style) {
  str image = style.GetString(kKeyImage, str(""));
  const str mask = style.GetString(kKeyMask, str(""));
  float newScale = static_cast<float>(style.GetNumber(kKeyScale, 1.0));
  const bool withAlpha = style.GetBool(kKeyAlpha, false);
  const bool mipmap = style.GetBool(kKeyMipmap, false);
  if (style.GetBool(kKeyHFlip, false)) drawFlags |= kDrawFlipHorizontal;
  if (style.GetBool(kKeyVFlip, false)) drawFlags |= kDrawFlipVertical;
  if (style.GetBool(kKeyRotate, false)) rotated = true;

  if (withAlpha) {
    image = image + kOptionsStart + kOptionAlpha;
    SetFlags(flags & ~kFlagOpaque);
  }
  // The alpha option has already brought the question mark, so it is added here only when mipmap
  // stands alone.
  if (mipmap) image = image + (withAlpha ? "" : kOptionsStart) + kOptionMipmap;

  std::shared_ptr<TTexture> found;
  if (!image.IsEmpty() && !mask.IsEmpty()) {
    found = TTexture::GetMasked(image, mask);
  } else if (!image.IsEmpty()) {
    found = TTexture::Get(image);
    if (found && found->HasAlpha()) SetFlags(flags & ~kFlagOpaque);
  }
  // Only a scale of exactly 1.0, which is also the default, lets autoscale act; an explicit 1.5
  // wins over it.
  if (found && newScale == 1.0f && style.GetBool(kKeyAutoScale, false)) {
    newScale = AutoScale(*found);
  }
  SetTexture(found, newScale);
  TWindow::Init(style);
}

void TImage::Draw() {
  if (!texture || alpha == 0.0f) return;
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer) return;
  TBegin2dGuard in2d(renderer->Begin2d());
  TDrawParams params(TVec2(0.0f, 0.0f), alpha, scale, 0);
  params.flags |= drawFlags | TDrawParams::kUseRegistration;
  if (rotated) {
    // The turn is made about the bottom left corner, given in unscaled texture pixels, so that the
    // turned picture lies inside the window's swapped sides. A 30 x 10 texture gets (0, 10) at any
    // scale.
    params.registration = TVec2(0.0f, static_cast<float>(texture->GetHeight()));
    params.matrix.Rotate(std::numbers::pi_v<float> / 2.0f);
  }
  texture->Draw(params);
}

}  // namespace FW51
