// The map's Lua globals, bound to the newest map; once it is gone they answer defaults.
#include "game/screens/choose_restaurant.h"

// Each registration passes luaOwner along with the raw pointer to this map, so a call arriving
// after the binding owner has gone need not touch the dead object. A member added here is called
// by scripts under the string, not the C++ name.
void TChooseRestaurant::RegisterLuaFunctions(lua_State* state) {
  using FW51::LPCD::RegisterOwnedMember;
  // One answer policy shared by all the registrations below; with it a late ShowComic gives false
  // and a late GetClickedRestaurantName gives an empty string.
  constexpr auto kDefault = FW51::LPCD::TEndedOwnerAnswer::kDefault;
  RegisterOwnedMember(state, "SetupGame", luaOwner, this, &TChooseRestaurant::SetupGame, kDefault);
  RegisterOwnedMember(state, "ReleaseMapAssets", luaOwner, this,
                      &TChooseRestaurant::ReleaseMapAssets, kDefault);
  RegisterOwnedMember(state, "ShowComic", luaOwner, this, &TChooseRestaurant::ShowComic, kDefault);
  RegisterOwnedMember(state, "ShowGoddessComic", luaOwner, this,
                      &TChooseRestaurant::ShowGoddessComic, kDefault);
  RegisterOwnedMember(state, "MoveNeloToLevel", luaOwner, this, &TChooseRestaurant::MoveNeloToLevel,
                      kDefault);
  RegisterOwnedMember(state, "MoveNeloToGameEndPosition", luaOwner, this,
                      &TChooseRestaurant::MoveNeloToGameEndPosition, kDefault);
  RegisterOwnedMember(state, "DoBackflip", luaOwner, this, &TChooseRestaurant::DoBackflip,
                      kDefault);
  RegisterOwnedMember(state, "GetClickedRestaurantName", luaOwner, this,
                      &TChooseRestaurant::GetClickedRestaurantName, kDefault);
}
