#include "game/stations/drink_station.h"

#include "game/sim/cosmetic_random.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
#include "render/texture.h"
#include "sound/sound.h"

TDrinkStation::TDrinkStation(const FW51::TVec2& at)
    : TRefillStation(at, eDrinkStation),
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
  if (enabled) ready = true;
}

void TDrinkStation::TakeDrinks() {
  if (const auto& sound = sounds[TCosmeticRandom::Next() % sounds.size()]) sound->Play(false, 0);
  ready = false;
  refillTimer = 0;
}
