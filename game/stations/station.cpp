/*
 * Supplies the defaults that stations share and numbers them from one counter. The walk points
 * fall through from GetVisitPoint to GetStandPointFrom to GetStandPoint, so overriding a later one
 * also changes the earlier ones.
 */
#include "game/stations/station.h"

namespace {

IStation::TStationId gNextStationId = 0;

}  // namespace

IStation::IStation() : stationId(gNextStationId++) {}

IStation::~IStation() = default;

FW51::TPoint IStation::GetMarkerPoint() {
  // On the station as drawn: its stand point may lie among a table's guests.
  const FW51::TRect bounds = GetBounds();
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return GetStandPoint();
  return FW51::TPoint(bounds.left + (bounds.right - bounds.left) / 2,
                      bounds.top + (bounds.bottom - bounds.top) / 2);
}

FW51::TPoint IStation::GetStandPointFrom(const FW51::TVec2&) { return GetStandPoint(); }

FW51::TPoint IStation::GetVisitPoint(const TNelo&, int, const FW51::TVec2& from) {
  return GetStandPointFrom(from);
}

void IStation::OnHeroineLeave(TNelo*) {}

void IStation::ResetIdCounter() { gNextStationId = 0; }

bool IStation::HitTestBounds(const FW51::TPoint& point, bool usable, int* outPart) {
  // Written before the check, so the caller gets 0 even for a refused tap.
  if (outPart) *outPart = 0;
  return usable && GetBounds().Contains(point);
}
