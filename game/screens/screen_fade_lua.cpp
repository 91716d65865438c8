// The screen fade's Lua global, bound to the newest fade for as long as it lives.
#include "game/screens/screen_fade.h"

void TScreenFade::RegisterLuaFunctions(lua_State* state) {
  FW51::LPCD::RegisterOwnedMember(state, "SetFade", luaOwner, this, &TScreenFade::SetFade);
}
