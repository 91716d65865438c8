// The session's Lua globals (the 38 of the scripts' API and SetLevelFile), bound to the session
// that registers them: after it is destroyed a call only traces a line, until a new session binds
// them again.
#include <lua.hpp>

#include "game/session/game_session.h"
#include "script/lua_owned_binding.h"

// Goes through the list once for each session. The globals keep their names from one session to
// the next, so registering again on the same Lua state puts the new session behind them.
void TGameSession::RegisterLuaFunctions(lua_State* state) {
  // The members differ in signature, so the type is deduced for each call. This needs a member
  // that is not overloaded: the address of an overloaded name has no single type to deduce.
  auto bind = [&](const char* name, auto member) {
    // luaOwner goes along with the bare pointer, so that a later call can tell whether the session
    // behind it still exists.
    FW51::LPCD::RegisterOwnedMember(state, name, luaOwner, this, member);
  };
  // The order has no effect, but the strings are what scripts call. Renaming a member must leave
  // its string alone, and the test's list of names has to follow any change here.
  bind("SetCurrentGameMode", &TGameSession::SetCurrentGameMode);
  bind("GetCurrentGameMode", &TGameSession::GetCurrentGameMode);
  bind("GetLevelMode", &TGameSession::GetLevelMode);
  bind("SetLevelMode", &TGameSession::SetLevelMode);
  bind("SetLevelFile", &TGameSession::SetLevelFile);
  bind("GetCurrentLevel", &TGameSession::GetCurrentLevel);
  // Script numbers lose their fraction toward zero on the way to an integer parameter, so 2.9
  // arrives as 2 and -1.7 as -1. A missing argument arrives as 0.
  bind("SetCurrentLevel", &TGameSession::SetCurrentLevel);
  bind("ActivateHelpClock", &TGameSession::ActivateHelpClock);
  bind("ActivatePauseClock", &TGameSession::ActivatePauseClock);
  bind("EnterUpgradeScreen", &TGameSession::EnterUpgradeScreen);
  bind("HasCheckedLoadGame", &TGameSession::HasCheckedLoadGame);
  bind("CheckedLoadGame", &TGameSession::CheckedLoadGame);
  bind("SetCurrentRestaurant", &TGameSession::SetCurrentRestaurant);
  bind("GetCurrentRestaurant", &TGameSession::GetCurrentRestaurant);
  bind("GetCurrentVenue", &TGameSession::GetCurrentVenue);
  bind("GetCurrentLevelTag", &TGameSession::GetCurrentLevelTag);
  bind("GetCurrentRestaurantFolder", &TGameSession::GetCurrentRestaurantFolder);
  // A missing restaurant name arrives as the empty string, so members that take one must cope with
  // it.
  bind("GetLevelScore", &TGameSession::GetLevelScore);
  bind("LevelUnlocked", &TGameSession::LevelUnlocked);
  bind("GotExpert", &TGameSession::GotExpert);
  bind("GotGoal", &TGameSession::GotGoal);
  bind("GetNumBeatLevels", &TGameSession::GetNumBeatLevels);
  bind("GetNumUnlockedLevels", &TGameSession::GetNumUnlockedLevels);
  bind("GetLastUnlockedRestaurant", &TGameSession::GetLastUnlockedRestaurant);
  bind("GetAnimateNeloOnMap", &TGameSession::GetAnimateNeloOnMap);
  bind("SetAnimateNeloOnMap", &TGameSession::SetAnimateNeloOnMap);
  bind("CustomSetFocus", &TGameSession::CustomSetFocus);
  bind("CheckOtherMusic", &TGameSession::CheckOtherMusic);
  bind("PrintLRUTextureCache", &TGameSession::PrintLRUTextureCache);
  bind("ToggleNotifications", &TGameSession::ToggleNotifications);
  bind("SetNotificationButtonState", &TGameSession::SetNotificationButtonState);
  bind("OpenBrowser", &TGameSession::OpenBrowser);
  bind("SetAppRated", &TGameSession::SetAppRated);
  bind("GetAppRated", &TGameSession::GetAppRated);
  bind("GetAppRateFlag", &TGameSession::GetAppRateFlag);
  bind("SetAppRateFlag", &TGameSession::SetAppRateFlag);
  bind("GetElapsedTimeInSec", &TGameSession::GetElapsedTimeInSec);
  bind("GetBVJXProfileId", &TGameSession::GetBVJXProfileId);
  bind("CheatsEnabled", &TGameSession::CheatsEnabled);
}
