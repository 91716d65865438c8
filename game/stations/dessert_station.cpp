#include "game/stations/dessert_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
#include "render/texture.h"

TDessertStation::TDessertStation(const FW51::TVec2& at)
    : TPlacedStation(at, eDessertStation),
      shelf(FW51::TTexture::Get(RestaurantArt(kArt, "_a"))),
      glow(FW51::TTexture::Get(RestaurantArt(kArt, "_b"))) {}

TDessertStation::~TDessertStation() = default;

FW51::TRect TDessertStation::GetBounds() {
  return shelf ? CentredBounds(shelf, WholePoint(point)) : FW51::TRect();
}
