// The locked-levels screen's Lua globals, bound to the newest screen; once it is gone they
// answer defaults.
#include "game/screens/locked_levels.h"

void TLockedLevels::RegisterLuaFunctions(lua_State* state) {
  using FW51::LPCD::RegisterOwnedMember;
  constexpr auto kDefault = FW51::LPCD::TEndedOwnerAnswer::kDefault;
  RegisterOwnedMember(state, "GetFullLevelName", luaOwner, this, &TLockedLevels::GetFullLevelName,
                      kDefault);
  RegisterOwnedMember(state, "IsButtonLocked", luaOwner, this, &TLockedLevels::IsButtonLocked,
                      kDefault);
  RegisterOwnedMember(state, "GetDescription", luaOwner, this, &TLockedLevels::GetDescription,
                      kDefault);
}
