#include "game/stations/refill_station.h"

TRefillStation::TRefillStation(const FW51::TVec2& at, int standType)
    : TPlacedStation(at, standType) {}

TRefillStation::~TRefillStation() = default;

void TRefillStation::Reset() {
  ready = false;
  refillTimer = 0;
}

void TRefillStation::Configure(bool on, float refillSeconds, int itemMood) {
  enabled = on;
  ready = false;
  refillTime = refillSeconds;
  mood = itemMood;
}
