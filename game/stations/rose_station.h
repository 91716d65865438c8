#pragma once
// The rose vase, which gives the heroine one rose for a seated party and then refills on a
// timer. The floor builds it at the layout's "rosestation" point and switches it on in story
// levels with the layout mark "r". Main thread only.
#include <memory>

#include "game/stations/refill_station.h"

namespace FW51 {
class TSound;
class TTexture;
}  // namespace FW51

class TRoseStation : public TRefillStation {
 public:
  // With the restaurant folder for "%s".
  static constexpr const char* kArt = "%sfurniture/rosestation";
  static constexpr const char* kSound = "audio/sfx/sfx_rollover_1?group=0";
  static constexpr int kTapMargin = 10;

  explicit TRoseStation(const FW51::TVec2& point);
  ~TRoseStation() override;

  // The rose goes to the heroine: the sound, then refilling.
  void TakeRose();

  // While on: the vase, the same whether a rose is ready or not.
  void Draw() override;
  // The art centred on the point, 10 px taller above and below; (0, 0, 0, 0) without it.
  FW51::TRect GetBounds() override;

 protected:
  void TakeReadyItem() override { TakeRose(); }

 private:
  std::shared_ptr<FW51::TTexture> art;
  std::shared_ptr<FW51::TSound> sound;
};
