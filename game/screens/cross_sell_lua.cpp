// The cross-sell tab's Lua globals, bound to the newest tab for as long as it lives.
#include "game/screens/cross_sell.h"

void TCrossSell::RegisterLuaFunctions(lua_State* luaState) {
  using FW51::LPCD::RegisterOwnedMember;
  RegisterOwnedMember(luaState, "PressedCrossSellTab", this, &TCrossSell::PressedCrossSellTab,
                      luaOwner);
  RegisterOwnedMember(luaState, "IsMaximized", this, &TCrossSell::IsMaximized, luaOwner);
  RegisterOwnedMember(luaState, "IsCrossSellActive", this, &TCrossSell::IsCrossSellActive,
                      luaOwner);
}
