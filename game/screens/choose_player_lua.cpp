// The player choice's Lua globals, bound to the newest window; once it is gone they answer
// defaults.
#include "game/screens/choose_player.h"

// Hands the member functions to the script together with luaOwner and this. luaOwner is a member,
// so it ends with the window, which is how a later call can tell that its object is gone.
void TChoosePlayer::RegisterLuaFunctions(lua_State* state) {
  using FW51::LPCD::RegisterOwnedMember;
  // Shared by the registrations, so late calls from the script answer alike: 0 for a number, an
  // empty string for a name.
  constexpr auto kDefault = FW51::LPCD::TEndedOwnerAnswer::kDefault;
  RegisterOwnedMember(state, "SetPlayerChoices", luaOwner, this, &TChoosePlayer::SetPlayerChoices,
                      kDefault);
  RegisterOwnedMember(state, "GetCurrentSelectedUser", luaOwner, this,
                      &TChoosePlayer::GetCurrentSelectedUser, kDefault);
  RegisterOwnedMember(state, "GetSelectedPlayerName", luaOwner, this,
                      &TChoosePlayer::GetSelectedPlayerName, kDefault);
  RegisterOwnedMember(state, "StartEnterName", luaOwner, this, &TChoosePlayer::StartEnterName,
                      kDefault);
  RegisterOwnedMember(state, "DoCreateUser", luaOwner, this, &TChoosePlayer::DoCreateUser,
                      kDefault);
  RegisterOwnedMember(state, "CancelEnterName", luaOwner, this, &TChoosePlayer::CancelEnterName,
                      kDefault);
}
