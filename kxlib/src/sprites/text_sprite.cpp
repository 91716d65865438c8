/*
 * Draws a box of text as a node in the sprite tree. The constructor builds the text graphic with
 * neutral settings, Create applies the caller's, and SetAlignment turns flags into an offset
 * inside the box. Draw uses that offset with the scale and angle it reads from the combined
 * matrix, and places the text between the children of negative layers and the rest.
 */
#include "sprites/text_sprite.h"

#include <cmath>
#include <numbers>

#include "render/texture.h"
#include "sprites/text_graphic.h"

namespace FW51 {

namespace {

constexpr int kDefaultSize = 10;

const void* TextSpriteClassId() { return reinterpret_cast<const void*>(&TextSpriteClassId); }

// A float toward zero as an unsigned rotation origin (negative and broken values give 0).
int ToOrigin(float v) {
  // Written as a negated comparison so that NaN, which fails any ordering test, also gives 0.
  if (!(v > 0.0f)) return 0;
  // 2147483520 is the largest float below 2^31; the next one, 2147483648, no longer fits an int,
  // so the result saturates from here.
  return v >= 2147483520.0f ? 2147483647 : static_cast<int>(static_cast<unsigned>(v));
}

}  // namespace

std::shared_ptr<TTextSprite> TTextSprite::Create(unsigned width, unsigned height, int flags,
                                                 const str& fontName, int size, const TColor& color,
                                                 int layer) {
  auto sprite = std::make_shared<TTextSprite>(width, height, layer);
  TTextGraphic& graphic = *sprite->textGraphic;
  graphic.SetColor(color);
  // With flags 0 the constructor's state already matches: no flags and a zero offset.
  if (flags != 0) sprite->SetAlignment(flags);
  if (!fontName.IsEmpty()) graphic.SetFont(fontName);
  graphic.SetSize(size);
  return sprite;
}

const void* TTextSprite::ClassId() { return TextSpriteClassId(); }

TTextSprite::TTextSprite(unsigned width_, unsigned height_, int layer)
    : TSprite(layer),
      width(width_),
      height(height_),
      textGraphic(TTextGraphic::Create(str(), static_cast<int>(width_), static_cast<int>(height_),
                                       0, str(), kDefaultSize, TColor(0, 0, 0, 1), true)) {}

// Defined here because the unique_ptr needs the complete TTextGraphic to delete it, and the header
// only forward-declares that type.
TTextSprite::~TTextSprite() = default;

const char* TTextSprite::ClassName() const { return "TTextSprite"; }

bool TTextSprite::IsKindOf(const void* classId) const {
  return classId == ClassId() || TSprite::IsKindOf(classId);
}

bool TTextSprite::IsA(const void* classId) const { return IsKindOf(classId); }

void TTextSprite::SetAlignment(int flags) {
  alignmentFlags = flags;
  textGraphic->SetFlags(flags);
  alignmentOffset = TVec2(0.0f, 0.0f);
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  // Centre wins over right, and middle over bottom, when both are set. A 200 by 40 box with centre
  // and bottom gets the offset (100, 40).
  if (flags & kTextCenter) {
    alignmentOffset.x = w / 2.0f;
  } else if (flags & kTextRight) {
    alignmentOffset.x = w;
  }
  if (flags & kTextMiddle) {
    alignmentOffset.y = h / 2.0f;
  } else if (flags & kTextBottom) {
    alignmentOffset.y = h;
  }
}

void TTextSprite::SetText(const str& text) { textGraphic->SetText(text); }

void TTextSprite::Draw(const TDrawParams& parent, int depth) {
  if (!IsVisible()) return;
  const TDrawParams combined = CombineParams(parent);
  const auto& children = GetChildren();
  // The index is shared by both child loops, so the second resumes where the first stopped. This
  // relies on the children being ordered by layer.
  size_t i = 0;
  // Depth 0 draws no children. A negative depth such as -1 moves away from 0 at each level, so it
  // sets no practical limit.
  if (depth != 0) {
    for (; i < children.size() && children[i]->GetLayer() < 0; ++i) {
      // The copied pointer keeps the child alive during its Draw, even if the list drops it
      // meanwhile.
      const std::shared_ptr<TSprite> child = children[i];
      child->Draw(combined, depth - 1);
    }
  }
  if (const auto& texture = GetTexture()) texture->Draw(combined);
  const TMat3& m = combined.matrix;
  // The length of the first row is unchanged by rotation, so it gives the scale alone; a different
  // scale along y is not seen. At scale 2 and position (160, 100), an offset of (100, 40) puts the
  // box's corner at (-40, 20).
  const float scale = std::sqrt(m[0].x * m[0].x + m[0].y * m[0].y + m[0].z * m[0].z);
  // The text scales about its position, so the box's anchor moves with the scale.
  TVec2 position(m[2].x - scale * alignmentOffset.x, m[2].y - scale * alignmentOffset.y);
  const double degrees = std::atan2(m[0].y, m[0].x) / (2.0 * std::numbers::pi) * 360.0;
  // The origin is the unscaled alignment offset, so the text turns about its anchor point rather
  // than the box's corner.
  textGraphic->SetRotation(static_cast<float>(degrees), ToOrigin(alignmentOffset.x),
                           ToOrigin(alignmentOffset.y));
  textGraphic->Draw(position, static_cast<int>(static_cast<float>(height) * scale), scale,
                    combined.alpha, nullptr);
  if (depth != 0) {
    for (; i < children.size(); ++i) {
      const std::shared_ptr<TSprite> child = children[i];
      child->Draw(combined, depth - 1);
    }
  }
}

TRect TTextSprite::GetBounds(const TDrawParams& parent, int depth) {
  return TSprite::GetBounds(parent, depth);
}

bool TTextSprite::HitTest(int x, int y, const TDrawParams& parent, int /*reserved*/, int depth) {
  return GetBounds(parent, depth).Contains(TPoint(x, y));
}

}  // namespace FW51
