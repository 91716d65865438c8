/*
 * Builds the sprites, rectangles, art names, glow and sounds that floor objects share. Missing art
 * or sound is an ordinary case here: rectangles come out empty, and drawing and playing do
 * nothing. The rectangle helpers build on one another, sprite bounds on art bounds and tap bounds
 * on centred bounds, so a change to one moves the other too.
 */
#include "game/stations/floor_art.h"

#include <algorithm>

#include "core/format.h"
#include "game/session/game_session.h"
#include "game/sim/cosmetic_random.h"
#include "game/sim/restaurant_layout.h"
#include "render/texture.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

namespace {

// Names no restaurant folder, so it is the same picture in every restaurant.
constexpr const char* kSharedDirtyDishesArt = "accessories/dirty_dishes";

}  // namespace

std::shared_ptr<FW51::TAnimatedSprite> MakeFloorSprite(const FW51::str& animation) {
  auto sprite = FW51::TAnimatedSprite::Create(0);
  sprite->SetTexture(FW51::TAnimatedTexture::Get(animation, false));
  if (const TGameSession* session = TGameSession::GetInstance())
    sprite->SetClock(session->GetGameClock());
  return sprite;
}

FW51::TRect ArtBoundsAt(FW51::TAnimatedTexture* art, const FW51::TPoint& at) {
  if (!art) return FW51::TRect(at.x, at.y, at.x, at.y);
  const FW51::TRect frames = art->GetBounds();
  // The frames keep their offset from the art's origin and are not centred: frames (-10, -30, 10,
  // 0) at (100, 200) give (90, 170, 110, 200).
  return FW51::TRect(frames.left + at.x, frames.top + at.y, frames.right + at.x,
                     frames.bottom + at.y);
}

FW51::TRect SpriteBoundsAt(const std::shared_ptr<FW51::TAnimatedSprite>& sprite,
                           const FW51::TPoint& at) {
  // The raw pointer is only used within this expression, to the end of which a temporary shared
  // pointer would live.
  return ArtBoundsAt(sprite ? sprite->GetAnimatedTexture().get() : nullptr, at);
}

FW51::TRect CentredBounds(const std::shared_ptr<FW51::TTexture>& picture, const FW51::TPoint& at) {
  if (!picture) return FW51::TRect(at.x, at.y, at.x, at.y);
  // Halving drops the odd pixel: a picture 41 px wide gets a rectangle 40 px wide.
  const int halfWidth = static_cast<int>(picture->GetWidth()) / 2;
  const int halfHeight = static_cast<int>(picture->GetHeight()) / 2;
  return FW51::TRect(at.x - halfWidth, at.y - halfHeight, at.x + halfWidth, at.y + halfHeight);
}

FW51::TRect UnionOfDrawn(const FW51::TRect& a, const FW51::TRect& b) {
  // Without these tests an empty rectangle at (0, 0) would stretch the union to the screen's
  // origin. With both empty, a comes back as it is.
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return a.right <= a.left || a.bottom <= a.top ? b : FW51::TRect::Union(a, b);
}

FW51::TRect PictureTapBounds(const std::shared_ptr<FW51::TTexture>& picture, const FW51::TPoint& at,
                             int margin) {
  if (!picture) return FW51::TRect();
  FW51::TRect bounds = CentredBounds(picture, at);
  // Only the height grows: a 40 x 40 picture at (100, 100) with a margin of 10 gives (80, 70, 120,
  // 130).
  bounds.top -= margin;
  bounds.bottom += margin;
  return bounds;
}

FW51::str RestaurantArt(const char* format, const char* suffix) {
  const TGameSession* session = TGameSession::GetInstance();
  // The suffix is added after formatting, so a percent sign in it stays plain text.
  return FW51::Format(format, session ? session->GetCurrentRestaurantFolder() : FW51::str()) +
         suffix;
}

FW51::str DirtyDishesArt() {
  const FW51::str file =
      TRestaurantLayout::GetStationFile(TRestaurantLayout::GetInstance(), eDirtyDishesArt);
  return file.IsEmpty() ? FW51::str(kSharedDirtyDishesArt) : file;
}

float BlinkAlpha(float seconds, float perSecond) {
  const float cycles = perSecond * seconds;
  // The fraction of the current cycle, doubled: at 2 a second, 0.375 s is 0.75 cycles, so b is 1.5
  // and folds back to 0.5. Negative seconds give a negative b, which the clamp turns into 0.
  float b = (cycles - static_cast<float>(static_cast<int>(cycles))) * 2.0f;
  if (b > 1.0f) b = 2.0f - b;
  return std::clamp(b, 0.0f, 1.0f);
}

void DrawWithGlow(const std::shared_ptr<FW51::TTexture>& picture,
                  const std::shared_ptr<FW51::TTexture>& glow, const FW51::TVec2& at, bool glowing,
                  float glowAlpha) {
  if (picture) picture->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
  if (glowing && glow) glow->DrawAt(at.x, at.y, glowAlpha, 1.0f, 0.0f, 0);
}

void PlayOnce(const std::shared_ptr<FW51::TSound>& sound) {
  if (sound) sound->Play(false, 0.0f);
}

void PlayOneOf(const std::shared_ptr<FW51::TSound>* sounds, size_t count) {
  // The count test keeps the remainder from dividing by zero, and with no sounds the generator is
  // not advanced. A null entry may be picked and is then silent.
  if (count > 0) PlayOnce(sounds[TCosmeticRandom::Next() % count]);
}
