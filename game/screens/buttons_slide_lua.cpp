// The button slide's Lua global, bound to the newest slide for as long as it lives.
#include "game/screens/buttons_slide.h"

void TButtonsSlide::RegisterLuaFunctions(lua_State* state) {
  FW51::LPCD::RegisterOwnedMember(state, "AddButtonAnimation", luaOwner, this,
                                  &TButtonsSlide::AddButtonAnimation);
}
