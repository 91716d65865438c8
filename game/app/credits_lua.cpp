// The credits' Lua global.
#include <lua.hpp>

#include "game/app/credits.h"
#include "script/lua_call_dispatcher.h"

// Called by the module's constructor, which has already ruled out a null state.
void TCreditsModule::RegisterLuaFunctions(lua_State* state) {
  FW51::LPCD::RegisterFunction(state, "OpenCreditsPage", &TCreditsModule::OpenCreditsPage);
}
