// The cross-sell tab's Lua globals, bound to the newest tab for as long as it lives.
#include "game/screens/cross_sell.h"

void TCrossSell::RegisterLuaFunctions(lua_State* luaState) {
  using FW51::LPCD::RegisterOwnedMember;
  RegisterOwnedMember(luaState, "PressedCrossSellTab", luaOwner, this,
                      &TCrossSell::PressedCrossSellTab);
  RegisterOwnedMember(luaState, "IsMaximized", luaOwner, this, &TCrossSell::IsMaximized);
  RegisterOwnedMember(luaState, "IsCrossSellActive", luaOwner, this,
                      &TCrossSell::IsCrossSellActive);
}
