#include "game/stations/placed_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"

TPlacedStation::TPlacedStation(const FW51::TVec2& at, int standType)
    : point(at),
      standPoint(TRestaurantLayout::GetStandPos(TRestaurantLayout::GetInstance(), standType)) {}

TPlacedStation::~TPlacedStation() = default;

FW51::TPoint TPlacedStation::GetStandPoint() { return WholePoint(standPoint); }

bool TPlacedStation::HitTest(int, const FW51::TPoint& at, ITutorial*, int* outPart) {
  return HitTestBounds(at, false, outPart);
}

bool TPlacedStation::Use(TNelo*, TScoreManager*, ITutorial*, int) { return false; }
