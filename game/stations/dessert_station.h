#pragma once
// The dessert shelf, where the heroine takes dessert for parties that ask for it. The floor
// builds it at the layout's "dessertstation" point and switches it on per level by the layout
// mark "y". Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "game/stations/glowing_station.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

class TEatingStation;

class TDessertStation : public TGlowingStation {
 public:
  // With the restaurant folder for "%s", then "_a" (the shelf) or "_b" (its glow).
  static constexpr const char* kArt = "%sfurniture/dessert_shelf";

  explicit TDessertStation(const FW51::TVec2& point);
  ~TDessertStation() override;

  // Once per step while on: how many seated parties want dessert, the glow's time, and the
  // desserts the heroines hold beyond that count taken back, one from each heroine per pass
  // (heroines: the two slots, the second may be null).
  void Update(float seconds, const std::vector<TEatingStation*>& eatingStations,
              const std::array<TNelo*, 2>& heroines);
  // While on and with the shelf art.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // One dessert while she holds fewer than the parties want; her chain becomes dessert. Else her
  // sign says nobody asks for one.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;
  // While on: the shelf, and while dessert is wanted its glow, rising and falling once a second.
  void Draw() override;
  // The shelf art centred on the point; (0, 0, 0, 0) without it.
  FW51::TRect GetBounds() override;

  const std::shared_ptr<FW51::TTexture>& GetArt() const { return shelf; }

 private:
  std::shared_ptr<FW51::TTexture> shelf;
  std::shared_ptr<FW51::TTexture> glow;
};
