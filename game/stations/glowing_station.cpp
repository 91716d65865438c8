/*
 * Clamps the wanted count at zero and lets the glow time accumulate only while it stays positive.
 */
#include "game/stations/glowing_station.h"

#include <algorithm>

TGlowingStation::~TGlowingStation() = default;

void TGlowingStation::Reset() { SetWanted(0, 0); }

void TGlowingStation::SetWanted(int count, float seconds) {
  wantedCount = std::max(0, count);
  wanted = wantedCount > 0;
  blinkTime = wanted ? blinkTime + seconds : 0;
}
