// The main menu's Lua globals, bound to the newest menu; once it is gone they answer defaults.
#include "game/screens/main_menu.h"

// Publishes the menu's methods as Lua globals, so that the scripts behind its buttons and the
// reminder question can call them. Each registration pairs this menu with luaOwner, whose lifetime
// decides whether a later call still reaches the object. A new menu registers the same names again
// and so takes them over from the one before.
void TMainMenu::RegisterLuaFunctions(lua_State* state) {
  using FW51::LPCD::RegisterOwnedMember;
  // The answer for a call that comes after the menu is destroyed: ShowIntroComic then gives false,
  // and CreateGuestUser makes no profile and leaves a trace line.
  constexpr auto kDefault = FW51::LPCD::TEndedOwnerAnswer::kDefault;
  RegisterOwnedMember(state, "SetWelcomeName", luaOwner, this, &TMainMenu::SetWelcomeName,
                      kDefault);
  RegisterOwnedMember(state, "SetDefaultGameSettings", luaOwner, this,
                      &TMainMenu::SetDefaultGameSettings, kDefault);
  RegisterOwnedMember(state, "ShowIntroComic", luaOwner, this, &TMainMenu::ShowIntroComic,
                      kDefault);
  RegisterOwnedMember(state, "OpenAppStore", luaOwner, this, &TMainMenu::OpenAppStore, kDefault);
  RegisterOwnedMember(state, "RegisterHelpPressedMetric", luaOwner, this,
                      &TMainMenu::RegisterHelpPressedMetric, kDefault);
  RegisterOwnedMember(state, "RegisterGameModeMetric", luaOwner, this,
                      &TMainMenu::RegisterGameModeMetric, kDefault);
  RegisterOwnedMember(state, "OpenTellAFriend", luaOwner, this, &TMainMenu::OpenTellAFriend,
                      kDefault);
  RegisterOwnedMember(state, "LogoutPressed", luaOwner, this, &TMainMenu::LogoutPressed, kDefault);
  RegisterOwnedMember(state, "PreloadAssets", luaOwner, this, &TMainMenu::PreloadAssets, kDefault);
  RegisterOwnedMember(state, "CreateGuestUser", luaOwner, this, &TMainMenu::CreateGuestUser,
                      kDefault);
  RegisterOwnedMember(state, "AnswerReminders", luaOwner, this, &TMainMenu::AnswerReminders,
                      kDefault);
}
