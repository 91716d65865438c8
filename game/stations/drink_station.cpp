/*
 * Keeps the drink station's pictures and sounds, and starts a refill when a tray is taken, whether
 * by the heroine through TakeReadyItem or by the drink server.
 */
#include "game/stations/drink_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/sim/score_manager.h"
#include "game/stations/carried_item.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "render/texture.h"
#include "sound/sound.h"

TDrinkStation::TDrinkStation(const FW51::TVec2& at)
    : TRefillStation(at, eDrinkStation, eDrinks, eActionDrinks),
      full(FW51::TTexture::Get(RestaurantArt(kArt, "_a"))),
      glow(FW51::TTexture::Get(RestaurantArt(kArt, "_b"))),
      empty(FW51::TTexture::Get(RestaurantArt(kArt, "_c"))) {
  for (size_t i = 0; i < sounds.size(); ++i) sounds[i] = FW51::TSound::Get(kSounds[i], true);
}

TDrinkStation::~TDrinkStation() = default;

FW51::TRect TDrinkStation::GetBounds() {
  return PictureTapBounds(full, WholePoint(point), kTapMargin);
}

void TDrinkStation::MakeReady() {
  // A station that is switched off stays as it is, so a server on duty cannot switch it on.
  if (enabled) ready = true;
}

void TDrinkStation::TakeDrinks() {
  PlayOneOf(sounds.data(), sounds.size());
  StartRefill();
}

void TDrinkStation::Draw() {
  // One missing picture hides the station altogether, rather than letting it vanish and return as
  // it empties and fills.
  if (!enabled || !full || !glow || !empty) return;
  TFloorPass pass;
  if (!ready) {
    empty->DrawAt(point.x, point.y, 1.0f, 1.0f, 0.0f, 0);
    return;
  }
  DrawWithGlow(full, glow, point, true, BlinkAlpha(refillTimer, 2.0f));
}
