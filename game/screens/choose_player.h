#pragma once
// The player choice (window type "ChoosePlayerWindow"): up to eight slots of player profiles,
// the current one marked, a new-player slot after the last profile in which the player types
// the new profile's name. The screen script lays the slots out and acts on their buttons; this
// window shows and hides the slot windows, writes the names, drives the name entry and offers
// the script its Lua functions.
//
// Slot i has the windows "buttonselected<i>" (the current profile), "buttonon<i>" (any other),
// "buttontext<i>" (the name), "newplayer<i>", "nameedit<i>" (the entry group) with the text edit
// "nameeditbox<i>", "ok<i>" and "cancel<i>"; besides, "delete" and "resume". They are looked up
// under the top dialog (then its parent), the text windows in this window's subtree.
//
// Lua globals, bound to the newest window; once it is gone they answer defaults:
// SetPlayerChoices(showDelete), GetCurrentSelectedUser(), GetSelectedPlayerName(),
// StartEnterName(), DoCreateUser(), CancelEnterName().
#include <lua.hpp>

#include "core/str.h"
#include "game/screens/screen_identity.h"
#include "script/lua_owned_binding.h"

namespace FW51 {
class TTextEdit;
}

class TChoosePlayer : public TScreenIdentity<TChoosePlayer> {
 public:
  static constexpr const char* kClassName = "TChoosePlayer";
  static constexpr const char* kTypeName = "ChoosePlayerWindow";
  static constexpr int kSlotCount = 8;
  // The prompt the name entry starts with.
  static constexpr const char* kPromptLabel = "enter.your.name";
  static constexpr const char* kMetricStatus = "Players";

  // Binds the Lua globals.
  TChoosePlayer();

  // Lays the slots out for browsing, with "delete" and "resume".
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // A text change while a name is entered shows "ok<n>" for a name not empty and not in use,
  // else hides it. Never consumed, so the message goes on to the screen script.
  bool OnMessage(FW51::TMessage* message) override;

  // The Lua functions.
  // Shows the profiles' slots, the new-player slot after them and hides the rest; "delete" and
  // "resume" only with a profile and showDelete.
  void SetPlayerChoices(bool showDelete);
  int GetCurrentSelectedUser();
  FW51::str GetSelectedPlayerName();
  // Opens the name entry in the new-player slot with the prompt and the focus in its text edit.
  void StartEnterName();
  // Creates the profile of the typed name (also without a text edit: then none), records the
  // metric and goes back to browsing with the new profile's button checked.
  void DoCreateUser();
  void CancelEnterName();

  bool IsEntering() const { return entering; }
  FW51::TTextEdit* GetNameEditBox() const { return nameEditBox; }

 private:
  // choose_player_lua.cpp
  void RegisterLuaFunctions(lua_State* state);

  // Gives the input focus to the dialog the window lies in.
  void FocusDialog();

  FW51::TTextEdit* nameEditBox = nullptr;
  bool entering = false;
  FW51::TLuaBindingOwner luaOwner;
};
