#pragma once
// The phone: through it the heroine calls one helper for a while (the bus boy, the drink
// server, the hostess or the entertainer). Embedded in the floor, switched on only in story
// levels whose layout has the mark "p". Main thread only.
#include <array>
#include <memory>

#include "game/stations/station.h"

namespace FW51 {
class TAnimatedSprite;
}  // namespace FW51

class TBusBoy;
class TDrinkServer;
class TEntertainer;
class THostess;

class TPhoneStation : public IStation {
 public:
  static constexpr const char* kPhoneArt = "furniture/phone_station";
  static constexpr const char* kPoofArt = "ui/personpoof";
  static constexpr FW51::TPoint kPosition{760, 440};
  static constexpr FW51::TPoint kStandOffset{-30, -10};
  static constexpr float kDefaultDutyTime = 60.0f;
  // Slot kinds of the call panel.
  static constexpr int kNoHelper = 4;

  TPhoneStation();
  ~TPhoneStation() override;

  // The helpers the phone can call and the floor's two heroine slots.
  void SetHelpers(const std::array<TNelo*, 2>* heroines, TBusBoy* busBoy, TDrinkServer* drinkServer,
                  THostess* hostess, TEntertainer* entertainer);
  // Every level start: the phone idles, its panel closed, the poof stopped.
  void Reset();
  // Once per step: its sprites move on.
  void Tick();
  // here once: the call panel and the "PhoneButton" global.

  int GetSortKey() override { return 0; }
  // here once: the poof and the phone.
  void Draw() override {}
  // The phone art's frames at the position.
  FW51::TRect GetBounds() override;
  FW51::TPoint GetStandPoint() override { return standPoint; }
  // here once: taps, visits and hanging up.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  float GetDutyTime() const { return dutyTime; }
  void SetDutyTime(float seconds) { dutyTime = seconds; }
  TBusBoy* GetBusBoy() const { return busBoy; }
  TDrinkServer* GetDrinkServer() const { return drinkServer; }
  THostess* GetHostess() const { return hostess; }
  TEntertainer* GetEntertainer() const { return entertainer; }
  const std::array<int, 4>& GetSlotKinds() const { return slotKinds; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetArt() const { return phone; }

 private:
  TBusBoy* busBoy = nullptr;
  TDrinkServer* drinkServer = nullptr;
  THostess* hostess = nullptr;
  TEntertainer* entertainer = nullptr;
  const std::array<TNelo*, 2>* heroines = nullptr;
  FW51::TPoint position = kPosition;
  FW51::TPoint standPoint{kPosition.x + kStandOffset.x, kPosition.y + kStandOffset.y};
  std::shared_ptr<FW51::TAnimatedSprite> phone;
  std::shared_ptr<FW51::TAnimatedSprite> poof;
  bool enabled = false;
  float dutyTime = kDefaultDutyTime;
  std::array<int, 4> slotKinds{kNoHelper, kNoHelper, kNoHelper, kNoHelper};
};
