#pragma once
// The dessert shelf, where the heroine takes dessert for parties that ask for it. The floor
// builds it at the layout's "dessertstation" point and switches it on per level by the layout
// mark "y". Main thread only.
#include <memory>

#include "game/stations/placed_station.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

class TDessertStation : public TPlacedStation {
 public:
  // With the restaurant folder for "%s", then "_a" (the shelf) or "_b" (its glow).
  static constexpr const char* kArt = "%sfurniture/dessert_shelf";

  explicit TDessertStation(const FW51::TVec2& point);
  ~TDessertStation() override;

  // here once: the shelf, glowing while dessert is wanted.
  void Draw() override {}
  // The shelf art centred on the point; (0, 0, 0, 0) without it.
  FW51::TRect GetBounds() override;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  bool IsWanted() const { return wanted; }
  int GetWantedCount() const { return wantedCount; }
  const std::shared_ptr<FW51::TTexture>& GetArt() const { return shelf; }

 private:
  std::shared_ptr<FW51::TTexture> shelf;
  std::shared_ptr<FW51::TTexture> glow;
  float blinkTime = 0;
  bool wanted = false;
  bool enabled = false;
  int wantedCount = 0;
};
