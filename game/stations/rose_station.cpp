/*
 * Connects the rose vase's picture and sound, both fetched once at construction, to the refill
 * cycle its base class runs.
 */
#include "game/stations/rose_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/sim/score_manager.h"
#include "game/stations/carried_item.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "render/texture.h"
#include "sound/sound.h"

TRoseStation::TRoseStation(const FW51::TVec2& at)
    : TRefillStation(at, eRoseStation, eRose, eActionRoses),
      art(FW51::TTexture::Get(RestaurantArt(kArt, ""))),
      sound(FW51::TSound::Get(kSound, true)) {}

TRoseStation::~TRoseStation() = default;

FW51::TRect TRoseStation::GetBounds() {
  return PictureTapBounds(art, WholePoint(point), kTapMargin);
}

// Tests neither enabled nor readiness itself; the base class gets here through TakeReadyItem.
void TRoseStation::TakeRose() {
  PlayOnce(sound);
  StartRefill();
}

void TRoseStation::Draw() {
  // Returning before the pass is created means a switched-off or pictureless vase opens none.
  if (!enabled || !art) return;
  TFloorPass pass;
  art->DrawAt(point.x, point.y, 1.0f, 1.0f, 0.0f, 0);
}
