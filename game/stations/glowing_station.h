#pragma once
// A placed station switched on per level whose art glows while seated parties want its item: the
// dessert shelf, the snack stations and the high-chair stack. Main thread only.
#include "game/stations/placed_station.h"

class TGlowingStation : public TPlacedStation {
 public:
  // Every level start: nothing is wanted, the glow is off.
  void Reset();
  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  bool IsWanted() const { return wanted; }
  // How many more of the item the parties want.
  int GetWantedCount() const { return wantedCount; }
  // How long the glow has run; 0 while nothing is wanted.
  float GetBlinkTime() const { return blinkTime; }

 protected:
  using TPlacedStation::TPlacedStation;
  ~TGlowingStation() override;

  // This step's count of the item wanted (none below 1); the glow runs on by seconds while any
  // is wanted.
  void SetWanted(int count, float seconds);

  bool enabled = false;
  bool wanted = false;
  int wantedCount = 0;
  float blinkTime = 0;
};
