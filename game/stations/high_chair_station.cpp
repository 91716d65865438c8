#include "game/stations/high_chair_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
#include "render/texture.h"

THighChairStation::THighChairStation()
    : TPlacedStation(
          TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(), eHighChairStation),
          eHighChairStation),
      stack(FW51::TTexture::Get(kStackArt)),
      highlight(FW51::TTexture::Get(kHighlightArt)) {}

THighChairStation::~THighChairStation() = default;

FW51::TRect THighChairStation::GetBounds() { return CentredBounds(stack, WholePoint(point)); }
