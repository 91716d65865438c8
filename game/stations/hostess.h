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
  // She stands this far right of the podium's stand point.
  static constexpr int kStandGap = 5;

  THostess();
  ~THostess();
  THostess(const THostess&) = delete;
  THostess& operator=(const THostess&) = delete;

  void SetPodium(TPodium* podium) { this->podium = podium; }
  TPodium* GetPodium() const { return podium; }
  // Every level start: off duty, the poof stopped.
  void Reset();
  // On duty for the seconds, beside the podium's stand point, arriving with a poof.
  void StartDuty(float seconds);
  // She has a podium and it is switched on: the phone offers her only then.
  bool IsAvailable() const;
  // One step, before the podium's: her time runs down, and she charges the podium whenever it
  // is ready; when her time is up she leaves with a poof and the podium is ready.
  void Update(float seconds);
  // Once per step: her sprites move on.
  void Tick();

  int GetSortKey() override { return static_cast<int>(position.y); }
  // On duty her figure, replayed whenever it ends; the poof while it plays.
  void Draw() override;
  // Her art's frames around her position.
  FW51::TRect GetBounds() override;

  bool IsOnDuty() const { return onDuty; }
  float GetDutyTime() const { return dutyTime; }
  const FW51::TVec2& GetPoofPosition() const { return poofPosition; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetPoof() const { return poof; }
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
