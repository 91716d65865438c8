#pragma once
// A snack station, where the heroine takes snacks for parties that ask for them: variant 0 (the
// layout mark "s") hands out the first snack kind, variant 1 (mark "S") the second. The floor
// builds both at the layout's "snackstation" and "snackstation2" points. Main thread only.
#include <memory>
#include <vector>

#include "game/stations/glowing_station.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

class TEatingStation;

class TSnackStation : public TGlowingStation {
 public:
  // With the restaurant folder for "%s", then "_a" (the station) or "_b" (its glow).
  static constexpr const char* kArt[2] = {"%sfurniture/snackstation", "%sfurniture/snackstation2"};

  TSnackStation(const FW51::TVec2& point, int variant);
  ~TSnackStation() override;

  // Once per step while on: how many seated parties ask for this snack, and the glow's time.
  void Update(float seconds, const std::vector<TEatingStation*>& eatingStations);
  // While on and with the station's art.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // A snack of the station's kind into a free hand, wanted or not; her chain becomes snacks.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;
  // While on: the station, and while its snack is wanted its glow, rising and falling twice a
  // second.
  void Draw() override;
  // The art's width around the point, from one picture height above it to its bottom.
  FW51::TRect GetBounds() override;

  int GetVariant() const { return variant; }
  const std::shared_ptr<FW51::TTexture>& GetArt() const { return snack; }

 private:
  std::shared_ptr<FW51::TTexture> snack;
  std::shared_ptr<FW51::TTexture> glow;
  int variant = 0;
};
