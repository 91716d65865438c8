#include "game/stations/rose_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
#include "render/texture.h"
#include "sound/sound.h"

TRoseStation::TRoseStation(const FW51::TVec2& at)
    : TRefillStation(at, eRoseStation),
      art(FW51::TTexture::Get(RestaurantArt(kArt, ""))),
      sound(FW51::TSound::Get(kSound, true)) {}

TRoseStation::~TRoseStation() = default;

FW51::TRect TRoseStation::GetBounds() {
  return PictureTapBounds(art, WholePoint(point), kTapMargin);
}
