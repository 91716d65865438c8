#pragma once
// The high-chair station: hands out high chairs while seated parties have babies that still need
// one. Embedded in the floor at the layout's "highchair" point and switched on per level by the
// layout mark "h". Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "game/stations/glowing_station.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

class TEatingStation;

class THighChairStation : public TGlowingStation {
 public:
  static constexpr const char* kStackArt = "furniture/highchair_prop_a";
  static constexpr const char* kHighlightArt = "furniture/highchair_prop_b";

  THighChairStation();
  ~THighChairStation() override;

  // Once per step while on: high chairs are wanted while the tables' babies outnumber the high
  // chairs the heroines carry; the blink runs while so (tables: the floor's tables, not the
  // bar's seat groups; heroines: the two slots, the second may be null).
  void Update(float seconds, const std::vector<TEatingStation*>& tables,
              const std::array<TNelo*, 2>& heroines);
  // While on, in the bounds.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // While on and wanted: a high chair carrying the patience factor times 1000 into a free hand;
  // her chain starts again. Not wanted: her sign says nobody asks for one.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;
  // While on: the stack, glowing while high chairs are wanted.
  void Draw() override;
  // The stack art centred on the position.
  FW51::TRect GetBounds() override;

  // Multiplies the patience of a party that gets a high chair.
  float GetPatienceFactor() const { return patienceFactor; }
  void SetPatienceFactor(float factor) { patienceFactor = factor; }

 private:
  std::shared_ptr<FW51::TTexture> stack;
  std::shared_ptr<FW51::TTexture> highlight;
  float patienceFactor = 1.0f;
};
