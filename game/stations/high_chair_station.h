#pragma once
// The high-chair station: hands out high chairs while seated parties have babies that still need
// one. Embedded in the floor at the layout's "highchair" point and switched on per level by the
// layout mark "h". Main thread only.
#include <memory>

#include "game/stations/placed_station.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

class THighChairStation : public TPlacedStation {
 public:
  static constexpr const char* kStackArt = "furniture/highchair_prop_a";
  static constexpr const char* kHighlightArt = "furniture/highchair_prop_b";

  THighChairStation();
  ~THighChairStation() override;

  // here once: the stack, blinking while high chairs are wanted.
  void Draw() override {}
  // The stack art centred on the position.
  FW51::TRect GetBounds() override;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  // Multiplies the patience of a party that gets a high chair.
  float GetPatienceFactor() const { return patienceFactor; }
  void SetPatienceFactor(float factor) { patienceFactor = factor; }
  bool IsWanted() const { return wanted; }

 private:
  std::shared_ptr<FW51::TTexture> stack;
  std::shared_ptr<FW51::TTexture> highlight;
  float patienceFactor = 1.0f;
  float blinkTimer = 0;
  bool wanted = false;
  bool enabled = false;
};
