// The scene's Lua global, bound to the scene for as long as it lives.
#include "game/sim/restaurant_scene.h"

void TRestaurantScene::RegisterLuaFunctions(lua_State* state) {
  FW51::LPCD::RegisterOwnedMember(state, kPauseMusicFunction, luaOwner, this,
                                  &TRestaurantScene::PauseMusic);
}
