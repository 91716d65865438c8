#pragma once
// The mop station: hands out the mop while a table is spilled and takes it back. Embedded in
// the floor at the layout's "mop" and "mopbucket" points and switched on per level by the layout
// mark "m". Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "game/stations/placed_station.h"

namespace FW51 {
class TSound;
class TTexture;
}  // namespace FW51

class TEatingStation;

class TMopStation : public TPlacedStation {
 public:
  static constexpr const char* kMopArt = "furniture/mop_station_a";
  static constexpr const char* kHighlightArt = "furniture/mop_station_b";
  static constexpr const char* kBucketArt = "furniture/mop_station_c";
  static constexpr const char* kPickupSound = "audio/sfx/mop_pickup?group=0";

  TMopStation();
  ~TMopStation() override;

  // Once per step while on: whether some eating station is spilled (the blink runs while so)
  // and whether a heroine holds the mop (heroines: the two slots, the second may be null).
  void Update(float seconds, const std::vector<TEatingStation*>& eatingStations,
              const std::array<TNelo*, 2>& heroines);
  // While on, in the bounds.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // While on: she puts a mop she holds back, spill or not; else she takes it while a spill
  // waits and her chain becomes mopping, with the pickup sound. No spill: her sign says nothing
  // needs the mop.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;
  // While on: the bucket, and the mop in it unless it is out, glowing while a spill waits.
  void Draw() override;
  // The bucket art centred on the bucket point while the mop is out, else the mop art on the
  // mop point.
  FW51::TRect GetBounds() override;
  // What stands on the floor: the bucket, and the mop over it or in it.
  FW51::TRect GetStandingBounds() const;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  bool IsMopOut() const { return mopOut; }
  bool IsSpillPresent() const { return spillPresent; }
  float GetBlinkTimer() const { return blinkTimer; }

 private:
  FW51::TVec2 bucketPoint;
  std::shared_ptr<FW51::TTexture> mop;
  std::shared_ptr<FW51::TTexture> highlight;
  std::shared_ptr<FW51::TTexture> bucket;
  bool mopOut = false;
  float blinkTimer = 0;
  bool spillPresent = false;
  bool enabled = false;
  std::shared_ptr<FW51::TSound> pickupSound;
};
