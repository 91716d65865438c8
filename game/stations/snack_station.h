#pragma once
// A snack station, where the heroine takes snacks for parties that ask for them: variant 0 (the
// layout mark "s") hands out the first snack kind, variant 1 (mark "S") the second. The floor
// builds both at the layout's "snackstation" and "snackstation2" points. Main thread only.
#include <memory>

#include "game/stations/placed_station.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

class TSnackStation : public TPlacedStation {
 public:
  // With the restaurant folder for "%s", then "_a" (the station) or "_b" (its glow).
  static constexpr const char* kArt[2] = {"%sfurniture/snackstation", "%sfurniture/snackstation2"};

  TSnackStation(const FW51::TVec2& point, int variant);
  ~TSnackStation() override;

  // here once: the station, glowing while its snack is wanted.
  void Draw() override {}
  // The art's width around the point, from one picture height above it to its bottom.
  FW51::TRect GetBounds() override;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  int GetVariant() const { return variant; }
  bool IsWanted() const { return wanted; }
  const std::shared_ptr<FW51::TTexture>& GetArt() const { return snack; }

 private:
  std::shared_ptr<FW51::TTexture> snack;
  std::shared_ptr<FW51::TTexture> glow;
  int variant = 0;
  float blinkTime = 0;
  bool wanted = false;
  bool enabled = false;
  int wantedCount = 0;
};
