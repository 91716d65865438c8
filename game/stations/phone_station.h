#pragma once
// The phone: through it the heroine calls one helper for a while (the bus boy, the drink
// server, the hostess or the entertainer). When she arrives a panel of call buttons opens (a
// window "phonebox2", "phonebox3" or "phonebox4" of the top modal window, with buttons "phone1"
// to "phone4"), one column per helper the floor has, a button where the level offers it; a
// button's script calls the Lua global "PhoneButton" with its slot (0 to 3), which puts that
// helper on duty, closes the panel and takes the phone away for the rest of the level. Embedded
// in the floor, switched on only in story levels whose layout has the mark "p"; it stands where
// its restaurant's setup puts it, by default at kPosition. Main thread only.
#include <lua.hpp>

#include <array>
#include <memory>

#include "core/vec.h"
#include "game/stations/station.h"
#include "script/lua_owned_binding.h"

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
  static constexpr const char* kButtonFunction = "PhoneButton";
  static constexpr const char* kPanels[] = {"phonebox2", "phonebox3", "phonebox4"};
  static constexpr FW51::TPoint kPosition{760, 440};
  static constexpr FW51::TPoint kStandOffset{-30, -10};
  static constexpr FW51::TPoint kDefaultStandPoint{kPosition.x + kStandOffset.x,
                                                   kPosition.y + kStandOffset.y};
  static constexpr float kDefaultDutyTime = 60.0f;
  // Where the bus boy and the drink server come in, in wide-art pixels.
  static constexpr FW51::TVec2 kBusBoyEntry{720, 200};
  static constexpr FW51::TVec2 kDrinkServerEntry{600, 200};
  static constexpr int kSlots = 4;
  // Slot kinds of the call panel.
  enum EHelperKind : int {
    eCallBusBoy = 0,
    eCallDrinkServer = 1,
    eCallHostess = 2,
    eCallEntertainer = 3,
    kNoHelper = 4,
  };

  // Binds "PhoneButton" to this phone for as long as it lives; the panel closed.
  TPhoneStation();
  ~TPhoneStation() override;

  // The helpers the phone can call and the floor's two heroine slots.
  void SetHelpers(const std::array<TNelo*, 2>* heroines, TBusBoy* busBoy, TDrinkServer* drinkServer,
                  THostess* hostess, TEntertainer* entertainer);
  // Every level start: the phone idles, its panel closed, no slot calls anybody, nobody has
  // been called, the poof stopped.
  void Reset();
  // Once per step: its sprites move on.
  void Tick();
  // Where the phone and its poof are drawn, and where the heroine stands to use it.
  void SetPlace(const FW51::TPoint& point, const FW51::TPoint& stand);
  // Opens the panel, where its script puts it, or closes it. It has a column for each helper
  // the floor has, in the order bus boy, drink server, hostess, entertainer (the restaurant has
  // one), so that each helper's button stands at one place every day; a helper the day does not
  // offer (the drink server without the drink station, the hostess without the podium) shows
  // its portrait dimmed and "phone.nottoday" instead of a button. Missing windows are skipped.
  void ShowPanel(bool show);
  // The button of the slot was pressed: its helper goes on duty; in any case the panel closes,
  // the heroines hang up and the phone is gone until the next level.
  void CallHelper(int slot);

  int GetSortKey() override { return 0; }
  // The poof while it plays; the phone while it is switched on.
  void Draw() override;
  // The phone art's frames at the position.
  FW51::TRect GetBounds() override;
  FW51::TPoint GetStandPoint() override { return standPoint; }
  // Only while switched on.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // The heroine picks up: the panel opens, her chain of like actions ends, she takes the phone
  // pose. False while switched off.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;
  // She walks away without calling: the panel closes, the phone stays.
  void OnHeroineLeave(TNelo* heroine) override;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  // A helper came on duty through the phone since the level started.
  bool HasCalledHelper() const { return helperCalled; }
  float GetDutyTime() const { return dutyTime; }
  void SetDutyTime(float seconds) { dutyTime = seconds; }
  TBusBoy* GetBusBoy() const { return busBoy; }
  TDrinkServer* GetDrinkServer() const { return drinkServer; }
  THostess* GetHostess() const { return hostess; }
  TEntertainer* GetEntertainer() const { return entertainer; }
  const std::array<int, kSlots>& GetSlotKinds() const { return slotKinds; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetArt() const { return phone; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetPoof() const { return poof; }

 private:
  void RegisterLuaFunctions(lua_State* state);
  // The helpers the floor has, in panel order, one a column.
  std::array<int, kSlots> Columns(int* count) const;
  // The helper of the kind can be called today.
  bool IsOffered(int kind) const;

  TBusBoy* busBoy = nullptr;
  TDrinkServer* drinkServer = nullptr;
  THostess* hostess = nullptr;
  TEntertainer* entertainer = nullptr;
  const std::array<TNelo*, 2>* heroines = nullptr;
  FW51::TPoint position = kPosition;
  FW51::TPoint standPoint = kDefaultStandPoint;
  std::shared_ptr<FW51::TAnimatedSprite> phone;
  std::shared_ptr<FW51::TAnimatedSprite> poof;
  bool enabled = false;
  bool helperCalled = false;
  float dutyTime = kDefaultDutyTime;
  std::array<int, kSlots> slotKinds{kNoHelper, kNoHelper, kNoHelper, kNoHelper};
  FW51::TLuaBindingOwner luaOwner;
};
