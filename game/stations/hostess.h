#pragma once
// The hostess, a helper the phone hires: she stands on the podium for her duty time and charges
// it whenever it is ready. The floor owns her. Main thread only.
#include <memory>

#include "core/rect.h"
#include "core/vec.h"
#include "game/stations/sorted_object.h"

namespace FW51 {
class TAnimatedSprite;
}  // namespace FW51

class TPodium;

class THostess final : public TSortedObject {
 public:
  static constexpr const char* kArt = "people/hostess/idle";
  static constexpr const char* kPoofArt = "ui/personpoof";

  THostess();
  ~THostess();
  THostess(const THostess&) = delete;
  THostess& operator=(const THostess&) = delete;

  void SetPodium(TPodium* podium) { this->podium = podium; }
  TPodium* GetPodium() const { return podium; }
  // Every level start: off duty, the poof stopped.
  void Reset();
  // Once per step: her sprites move on.
  void Tick();
  // here once: her duty on the podium.

  int GetSortKey() override { return static_cast<int>(position.y); }
  // here once: her figure and the poof.
  void Draw() override {}
  // Her art's frames around her position.
  FW51::TRect GetBounds() override;

  bool IsOnDuty() const { return onDuty; }
  const FW51::TVec2& GetPosition() const { return position; }

 private:
  float dutyTime = 0;
  bool onDuty = false;
  std::shared_ptr<FW51::TAnimatedSprite> hostess;
  TPodium* podium = nullptr;
  FW51::TVec2 position;
  std::shared_ptr<FW51::TAnimatedSprite> poof;
  FW51::TVec2 poofPosition;
};
