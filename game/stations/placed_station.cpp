/*
 * Gives stations built at a layout point their shared behaviour: the stand point is looked up
 * once, by station type, when the station is built, and taps and uses are refused until a derived
 * station overrides them.
 */
#include "game/stations/placed_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/stations/eating_station.h"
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

// Stations without a seated party are skipped, so asks is never handed a missing party; variant is
// passed through to it unchanged.
int TPlacedStation::CountAsking(const std::vector<TEatingStation*>& stations,
                                bool (*asks)(const TParty& party, int variant), int variant) {
  int count = 0;
  for (const TEatingStation* station : stations) {
    const TParty* party = station->GetSeatedParty();
    if (party && asks(*party, variant)) ++count;
  }
  return count;
}
