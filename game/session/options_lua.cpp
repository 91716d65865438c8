// The options window's Lua globals; they use no window.
#include <lua.hpp>

#include "game/session/options.h"
#include "script/lua_call_dispatcher.h"

void TOptions::RegisterLuaFunctions(lua_State* state) {
  using FW51::LPCD::RegisterFunction;
  RegisterFunction(state, "ToggleMusicMute", &TOptions::ToggleMusicMute);
  RegisterFunction(state, "ToggleEffectsMute", &TOptions::ToggleEffectsMute);
}
