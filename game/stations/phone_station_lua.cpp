// The phone's Lua global, bound to the phone for as long as it lives.
#include "game/stations/phone_station.h"

void TPhoneStation::RegisterLuaFunctions(lua_State* state) {
  FW51::LPCD::RegisterOwnedMember(state, kButtonFunction, luaOwner, this,
                                  &TPhoneStation::CallHelper);
}
