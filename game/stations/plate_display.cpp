/*
 * Draws a dish as layers at one point: the dirty dishes picture, the plate animation over it, and
 * the tray with the table number on top. Load fetches the art and must come first for anything to
 * appear, since each layer that is missing is skipped. SetProgress only stores a frame number;
 * drawing and hit testing both apply it to the sprite, so they agree on what is visible.
 */
#include "game/stations/plate_display.h"

#include <algorithm>

#include "core/format.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/cooking_support.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "script/lua_table.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "sprites/text_graphic.h"

using FW51::str;

namespace {

// Centred across and down.
constexpr int kCentred = 5;
constexpr FW51::TColor kNumberColor{0.0f, 0.0f, 0.0f, 1.0f};
// "A" is 101: the letter's code is the number less this.
constexpr int kLetterShift = 36;
// Where the number's box sits against the tray picture's point.
constexpr float kNumberDx = -16.0f;
constexpr float kNumberDy = -16.0f;

}  // namespace

TPlateDisplay::TPlateDisplay() = default;

TPlateDisplay::~TPlateDisplay() = default;

void TPlateDisplay::Load(const FW51::TLuaTable& dish) {
  plate = MakeAnimation(dish.GetString("plate", ""));
  base = FW51::TTexture::Get(kBaseTexture);
  tray = FW51::TTexture::Get(kTrayTexture);
  numberText = FW51::TTextGraphic::Create("", kNumberWidth, kNumberHeight, kCentred, kFont,
                                          kNumberSize, kNumberColor, false);
  numberOffset = TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(), eFoodFlag);
}

str TPlateDisplay::GetNumberText() const {
  // 101 gives 65, "A". The last number with a letter is 162, which gives 126, "~"; 163 and above
  // print as numbers again, as does 1000.
  const int letter = tableNumber - kLetterShift;
  // Only printable letters; anything else keeps its number.
  if (tableNumber > kLastNumeral && letter >= '!' && letter <= '~') {
    return FW51::Format("%c", static_cast<char>(letter));
  }
  return FW51::Format("%d", tableNumber);
}

void TPlateDisplay::Draw(float x, float y, float scale) {
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  if (base) base->DrawAt(x, y, 1.0f, scale, 0.0f, 0);
  if (plate) {
    // The stored frame is applied here because SetProgress does not touch the sprite.
    plate->SetFrame(frame);
    DrawSpriteAt(plate, x, y, scale, 0.0f);
  }
  if (!showNumber) return;
  // The tray keeps full size whatever the dish's scale, and its offset is not scaled either.
  if (tray) tray->DrawAt(x + numberOffset.x, y + numberOffset.y, 1.0f, 1.0f, 0.0f, 0);
  if (!numberText) return;
  numberText->SetText(GetNumberText());
  // The text graphic adds the viewport's origin itself.
  numberText->Draw(FW51::TVec2(x + kNumberDx + numberOffset.x, y + kNumberDy + numberOffset.y),
                   kNumberSize, 1.0f, 1.0f, nullptr);
}

// Must follow Draw layer by layer, with the same offsets and scales; the number text itself is not
// tested, only the tray under it.
bool TPlateDisplay::IsDrawnAt(float x, float y, float scale, const FW51::TVec2& point) const {
  const FW51::TDrawParams params(FW51::TVec2(x, y), 1.0f, scale, 0);
  if (base && base->IsDrawnAt(params, point)) return true;
  if (plate) {
    plate->SetFrame(frame);
    if (IsSpriteDrawnAt(plate, x, y, scale, 0.0f, point)) return true;
  }
  const FW51::TDrawParams trayParams(FW51::TVec2(x + numberOffset.x, y + numberOffset.y), 1.0f,
                                     1.0f, 0);
  return showNumber && tray && tray->IsDrawnAt(trayParams, point);
}

void TPlateDisplay::SetProgress(float fraction) {
  const int count = plate ? plate->GetFrameCount() : 1;
  // With 5 frames 0.5 gives 2 and 0.99 gives 4; 1.0 gives 5, which is past the end and is cut to 4
  // below. Negative fractions, and an animation with no frames, end at 0.
  const int shown = TruncateToInt(fraction * static_cast<float>(count));
  frame = std::max(0, shown < count ? shown : count - 1);
}

FW51::TRect TPlateDisplay::GetBounds() const {
  if (!plate || !plate->GetAnimatedTexture()) return FW51::TRect();
  return plate->GetAnimatedTexture()->GetBounds();
}
