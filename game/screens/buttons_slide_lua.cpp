// The button slide's Lua global, bound to the newest slide; once it is gone a call does nothing.
#include "game/screens/buttons_slide.h"

void TButtonsSlide::RegisterLuaFunctions(lua_State* state) {
  FW51::LPCD::RegisterOwnedMember(state, "AddButtonAnimation", luaOwner, this,
                                  &TButtonsSlide::AddButtonAnimation,
                                  FW51::LPCD::TEndedOwnerAnswer::kDefault);
}
