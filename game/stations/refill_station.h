#pragma once
// A station whose item refills on a timer after each use: the drink station and the rose vase.
// The floor switches them on per level (the drinks upgrade too, for the drink station) with the
// refill time and the mood the item gives, which is the id of the item the heroine takes. Main
// thread only.
#include "game/stations/placed_station.h"

class TRefillStation : public TPlacedStation {
 public:
  // Every level start: refilling from 0.
  void Reset();
  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  // On or off, the refill time (s) and the hearts the item gives; the item is not ready.
  void Configure(bool on, float refillSeconds, int itemMood);
  bool IsReady() const { return ready; }
  float GetRefillTime() const { return refillTime; }
  int GetMood() const { return mood; }
  // here once: refilling and taking the item.

 protected:
  // standType: the layout's station type whose stand point is the station's.
  TRefillStation(const FW51::TVec2& point, int standType);
  ~TRefillStation() override;

  float refillTime = 0;
  int mood = 0;
  float refillTimer = 0;
  bool enabled = false;
  bool ready = false;
};
