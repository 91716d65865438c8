// The unlock manager's Lua global, bound to the manager that registers it.
#include <lua.hpp>

#include "game/session/unlock_manager.h"
#include "script/lua_owned_binding.h"

void TUnlockManager::RegisterLuaFunctions(lua_State* state) {
  FW51::LPCD::RegisterOwnedMember(state, "IsSomethingNewUnlocked", luaOwner, this,
                                  &TUnlockManager::IsSomethingNewUnlocked);
}
