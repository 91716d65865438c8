/*
 * Shows one texture in a window whose size and scales are settled once, after the children are
 * created. Without "fittoparent" the window takes the image's size and the parent grows to hold
 * it; with it the window takes the parent's size and the image is stretched. Drawing then only
 * applies the stored scales.
 */
#include "game/screens/sprite_window.h"

#include <algorithm>

#include "core/system.h"
#include "game/screens/draw_util.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "script/lua_call_dispatcher.h"
#include "script/window_style.h"

namespace {

constexpr const char kKeyImage[] = "image";
constexpr const char kKeyX[] = "x";
constexpr const char kKeyY[] = "y";
constexpr const char kKeyFlags[] = "flags";
constexpr const char kKeyFitToParent[] = "fittoparent";
constexpr const char kEmptyImage[] =
    "SpriteWindow %s: image '%s' is %u x %u; not stretched over the parent";

int ToInt(double value) { return FW51::LPCD::ToInteger<int>(value); }

}  // namespace

void TSpriteWindow::PostChildrenInit(const FW51::TWindowStyle& style) {
  TWindow::PostChildrenInit(style);
  const int x = ToInt(style.GetNumber(kKeyX, 0));
  const int y = ToInt(style.GetNumber(kKeyY, 0));
  // Set before the image is looked up, so a window without its image still stands at its position.
  SetPosition(x, y);
  specFlags = ToInt(style.GetNumber(kKeyFlags, 0));
  image = FW51::TTexture::Get(style.GetString(kKeyImage, ""));
  if (!image) return;

  const int imageWidth = static_cast<int>(image->GetWidth());
  const int imageHeight = static_cast<int>(image->GetHeight());
  if (style.GetBool(kKeyFitToParent, false)) {
    if (!parent) return;
    const int width = parent->GetWidth();
    const int height = parent->GetHeight();
    SetSize(width, height);
    // An empty image would make the scales infinite or not a number: it keeps scale 1.
    if (imageWidth <= 0 || imageHeight <= 0) {
      FW51::TSystem::DebugOut(FW51::str::Format(kEmptyImage, name.c_str(), image->GetName().c_str(),
                                                image->GetWidth(), image->GetHeight()));
      return;
    }
    // A 100 x 50 image in a 64 x 64 parent gets scales 0.64 and 1.28: the proportions are not
    // kept.
    scaleX = static_cast<float>(width) / static_cast<float>(imageWidth);
    scaleY = static_cast<float>(height) / static_cast<float>(imageHeight);
    return;
  }

  SetSize(imageWidth, imageHeight);
  if (!parent) return;
  // The parent only ever grows. A 100 x 50 image at (10, 20) in a 64 x 64 parent needs 110 x 70,
  // while a 20 x 10 image there leaves 64 x 64.
  const int width = std::max(parent->GetWidth(), imageWidth + x);
  const int height = std::max(parent->GetHeight(), imageHeight + y);
  parent->SetSize(width, height);
}

void TSpriteWindow::Draw() {
  if (!image) return;
  TDrawUtil::DrawIn2d([this](FW51::TRenderer&) {
    // The registration point (0, 0) marked as given puts the image's top left at the window's:
    // without the flag the texture would be centred on the corner, three quarters clipped away.
    const FW51::TVec2 topLeft(0.0f, 0.0f);
    // The position is the window's own corner, since x and y already went into the window's
    // position.
    TDrawUtil::DrawTextureTinted(image, FW51::TVec2(0.0f, 0.0f), 1.0f, scaleX, scaleY, 0.0f,
                                 &topLeft, nullptr, FW51::TDrawParams::kUseRegistration, nullptr);
  });
}

bool TSpriteWindow::GetDesignRect(FW51::TRect* rect) {
  return WriteDesignRect(rect, GetLocalRect());
}
