// The level manager's Lua global, bound to the manager for as long as it lives.
#include "game/sim/level_manager.h"

void TLevelManager::RegisterLuaFunctions(lua_State* state) {
  FW51::LPCD::RegisterOwnedMember(state, kLevelStrFunction, luaOwner, this,
                                  &TLevelManager::GetCurrentLevelStr);
}
