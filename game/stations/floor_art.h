#pragma once
// Small helpers of the floor objects' art: sprites on the game clock, rectangles of art placed
// at a point, float points made whole, the glows' blink and the stations' sounds.
#include <cstddef>
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"

namespace FW51 {
class TAnimatedSprite;
class TAnimatedTexture;
class TSound;
class TTexture;
}  // namespace FW51

// A sprite on layer 0 showing the animation file, driven by the session's game clock (none
// without a session), so it moves only as the simulation steps.
std::shared_ptr<FW51::TAnimatedSprite> MakeFloorSprite(const FW51::str& animation);
// The union of the art's frame rectangles moved to the point; the empty rectangle at the point
// without art.
FW51::TRect ArtBoundsAt(FW51::TAnimatedTexture* art, const FW51::TPoint& at);
FW51::TRect SpriteBoundsAt(const std::shared_ptr<FW51::TAnimatedSprite>& sprite,
                           const FW51::TPoint& at);
// The picture's width and height centred on the point, halves in whole pixels; the empty
// rectangle at the point without a picture.
FW51::TRect CentredBounds(const std::shared_ptr<FW51::TTexture>& picture, const FW51::TPoint& at);
// The rectangle round both; an empty one (nothing drawn) adds nothing.
FW51::TRect UnionOfDrawn(const FW51::TRect& a, const FW51::TRect& b);
// The picture's size centred on the point, margin px taller above and below; (0, 0, 0, 0)
// without a picture.
FW51::TRect PictureTapBounds(const std::shared_ptr<FW51::TTexture>& picture, const FW51::TPoint& at,
                             int margin);
// The restaurant art of a format whose "%s" is the current restaurant folder, with the suffix.
FW51::str RestaurantArt(const char* format, const char* suffix);
// The art of a carried load of dirty dishes: the layout's "dirtydishes" file, else the shared
// picture.
FW51::str DirtyDishesArt();
// Truncated toward zero.
inline FW51::TPoint WholePoint(const FW51::TVec2& point) {
  return FW51::TPoint(static_cast<int>(point.x), static_cast<int>(point.y));
}
inline FW51::TVec2 FloatPoint(const FW51::TPoint& point) {
  return FW51::TVec2(static_cast<float>(point.x), static_cast<float>(point.y));
}

// A glow's alpha, perSecond rises from 0 to 1 and falls back each second, seconds after the
// glow began: b = 2 (rt - int(rt)), 2 - b past 1, kept within 0 to 1.
float BlinkAlpha(float seconds, float perSecond);
// The picture at the point (alpha 1), then, while glowing, the glow over it with the alpha; each
// only when it exists. Inside the caller's 2D pass.
void DrawWithGlow(const std::shared_ptr<FW51::TTexture>& picture,
                  const std::shared_ptr<FW51::TTexture>& glow, const FW51::TVec2& at, bool glowing,
                  float glowAlpha);
// Plays the sound once, from its start; nothing without one.
void PlayOnce(const std::shared_ptr<FW51::TSound>& sound);
// One of the count sounds, picked by the cosmetic generator, played once.
void PlayOneOf(const std::shared_ptr<FW51::TSound>* sounds, size_t count);
