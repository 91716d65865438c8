// The main file's twelve Lua globals, registered in this order.
#include <lua.hpp>

#include "game/app/game_init.h"
#include "game/session/lua_helpers.h"
#include "script/lua_call_dispatcher.h"

// Binds each name to the function whose address follows it. Scripts look the names up as text at
// run time, so a changed spelling still compiles here but leaves scripts calling nil.
void RegisterGameGlobals(lua_State* state) {
  using FW51::LPCD::RegisterFunction;
  RegisterFunction(state, "SetVersion", &SetVersion);
  RegisterFunction(state, "AllowQuitCofirm", &AllowQuitCofirm);
  RegisterFunction(state, "InQuitCofirm", &InQuitCofirm);
  RegisterFunction(state, "QuitConfirmPause", &QuitConfirmPause);
  RegisterFunction(state, "CurrentlyInGame", &CurrentlyInGame);
  RegisterFunction(state, "SetTopModalOnly", &SetTopModalOnly);
  RegisterFunction(state, "ShowAnyCursor", &ShowAnyCursor);
  RegisterFunction(state, "HideMainMenu", &HideMainMenu);
  // Registered as a function and not as a number, so a script has to write PI() to get the value.
  RegisterFunction(state, "PI", &GetPi);
  RegisterFunction(state, "GetLocalization", &GetLocalization);
  RegisterFunction(state, "GetVersion", &GetVersion);
  RegisterFunction(state, "IsFirstLaunch", &IsFirstLaunch);
}
