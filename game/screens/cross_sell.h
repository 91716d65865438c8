#pragma once
// The main menu's cross-sell tab (window type "CrossSell"): a panel of four rows advertising
// other games that rests mostly hidden at its closed position, bobbing now and then. A press
// slides it up over the menu, hiding the menu's button groups while it is up; a further press
// slides it back and turns its rows one place. Stepped every 30 ms. Its rest and open places
// count from where the layout puts it (at (0, 0) the rest is at y 249). The rows "row_<i>" show
// the games of the more-games list the promotional network holds (the packaged one without a
// server), read as the more-games list reads them (texts shown as written, pictures only from
// the game's data): each row's "icon" picture, "headline" and "subline" texts, shown while the
// board is up or moving; a row without a game stays hidden, and with no game at all the tab is.
//
// Lua globals, bound to the newest tab: PressedCrossSellTab(), IsMaximized(),
// IsCrossSellActive().
#include <lua.hpp>

#include <memory>
#include <vector>

#include "game/screens/screen_identity.h"
#include "script/lua_owned_binding.h"

namespace FW51 {
class TSound;
}

class TCrossSell : public TScreenIdentity<TCrossSell> {
 public:
  static constexpr const char* kClassName = "TCrossSell";
  static constexpr const char* kTypeName = "CrossSell";
  static constexpr const char* kClickSound = "audio/sfx/sfx_food_ready_1_snd?group=0";
  static constexpr const char* kPressedMetric = "++XSellPressedCount";

  // States.
  static constexpr int kClosed = 0;
  static constexpr int kMaximizing = 2;
  static constexpr int kMaximized = 6;
  static constexpr int kClosing = 7;

  static constexpr int kStepMs = 30;
  static constexpr float kStep = 1.0f / 30.0f;
  static constexpr float kSlideDuration = 0.5f;
  static constexpr float kRestTime = 15.0f;
  static constexpr float kBobPeriod = 4.0f;

  // Loads the click sound and binds the Lua globals.
  TCrossSell();

  // Moves the tab to its closed place and starts the steps.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // One step of the slide or of the rest; always true.
  bool Animate() override;
  // A press on the menu: while maximised the tab closes, with the click sound.
  virtual void OnMenuPress(const FW51::TPoint& point);

  // The Lua globals.
  void PressedCrossSellTab();
  bool IsMaximized() const { return state == kMaximized; }
  bool IsCrossSellActive() const;

  int GetState() const { return state; }
  int GetClosedY() const { return closedY; }
  int GetMaximizedY() const { return maximizedY; }
  // The row order shared by every tab of the run.
  static int GetRowRotation();
  // Back to the order of a new run (tests).
  static void ResetRowRotation();

 private:
  // cross_sell_lua.cpp
  void RegisterLuaFunctions(lua_State* luaState);

  // state = s with a whole slide ahead.
  void StartState(int newState);
  // The rows from the more-games list; nothing without a promotional network.
  void FillRows();
  // The rows a game filled are shown while the board is up or on its way, hidden while it rests
  // below the screen; the others stay hidden.
  void ShowRows(bool show);
  // Shows and enables (or hides and disables) the menu's button groups.
  void ShowButtonGroups(bool show);
  void RotateRows();
  void Slide();
  void Rest();

  std::shared_ptr<FW51::TSound> clickSound;
  int state = kClosed;
  float slideDuration = 0.0f;
  float slideTimeLeft = 0.0f;
  float restTimer = 1.0f;
  float bobTimer = 0.0f;
  int rowCount = 4;
  int originX = 0;
  std::vector<FW51::TWindow*> filledRows;
  int closedY = 249;
  int maximizedY = closedY - rowCount * 63;
  FW51::TLuaBindingOwner luaOwner;
};
