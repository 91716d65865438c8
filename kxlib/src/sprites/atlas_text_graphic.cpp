/*
 * Draw strips the markup, works out where the text starts in its box and hands the string to the
 * atlas, which draws the cells. The start is kept in offsetX and offsetY, with -1 in both meaning
 * not yet measured. Once an alignment has set them, later draws reuse them even if the text has
 * changed.
 */
#include "sprites/atlas_text_graphic.h"

#include "sprites/character_atlas.h"
#include "sprites/text_style_stack.h"

namespace FW51 {

namespace {

// Used for the base class's layout only; the drawn size comes from the atlas cells.
constexpr int kAtlasTextSize = 10;

// Truncates, so 0.5 gives 127; values outside 0 to 1 are clamped and NaN gives 0.
uint8_t Byte(float component) {
  float value = component * 255.0f;
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

}  // namespace

TAtlasTextGraphic::TAtlasTextGraphic(const str& text, int width, int height, int flags,
                                     const TColor& color_, std::shared_ptr<TCharacterAtlas> atlas_)
    : TTextGraphic(text, width, height, flags, str(), kAtlasTextSize, TColor(0, 0, 0, 1), false),
      atlas(std::move(atlas_)) {
  SetRenderToTextureMode();
  // Kept without a new layout: the layout only serves the base class's queries.
  color = color_;
}

void TAtlasTextGraphic::Draw(const TVec2& position, int /*clipHeight*/, float /*scale*/,
                             float alpha, const std::shared_ptr<TTexture>& target) {
  if (!atlas) return;
  const int left = static_cast<int>(position.x);
  const int top = static_cast<int>(position.y);
  const TRect box(left, top, static_cast<int>(static_cast<float>(width) + position.x),
                  static_cast<int>(static_cast<float>(height) + position.y));
  str plain = text;
  // Text without a '>' holds no complete tag and is drawn as it stands.
  if (plain.FindChar('>') >= 0) plain = StripMarkup(plain);
  if (offsetX == -1 && offsetY == -1) {
    auto [w, h] = atlas->MeasureText(plain);
    const int boxWidth = box.right - box.left;
    const int boxHeight = box.bottom - box.top;
    if (flags & kTextCenter) {
      // Centre wins over right when both flags are set. A text 10 wide in a box of 40 starts at 20
      // - 5 = 15; one wider than the box gets a negative start.
      offsetX = boxWidth / 2 - w / 2;
    } else if (flags & kTextRight) {
      offsetX = boxWidth - w;
    }
    if (flags & kTextMiddle) {
      offsetY = boxHeight / 2 - h / 2;
    } else if (flags & kTextBottom) {
      offsetY = boxHeight - h;
    }
  }
  TColor32 packed = TColor32::TColor32FromRGBA(Byte(color.r), Byte(color.g), Byte(color.b),
                                               Byte(color.a));
  // The colour's own alpha travels in the packed value, apart from the draw's alpha.
  atlas->DrawText(plain, box, TPoint(offsetX, offsetY), alpha, packed, target);
}

}  // namespace FW51
