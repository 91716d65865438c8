#include "game/stations/station.h"

namespace {

IStation::TStationId gNextStationId = 0;

}  // namespace

IStation::IStation() : stationId(gNextStationId++) {}

IStation::~IStation() = default;

FW51::TPoint IStation::GetMarkerPoint() { return GetStandPoint(); }

void IStation::OnHeroineLeave(TNelo*) {}

void IStation::ResetIdCounter() { gNextStationId = 0; }

bool IStation::HitTestBounds(const FW51::TPoint& point, bool usable, int* outPart) {
  if (outPart) *outPart = 0;
  return usable && GetBounds().Contains(point);
}
