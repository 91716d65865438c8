// The analytics' four Lua globals, bound to the object that registers them.
#include <lua.hpp>

#include "game/app/analytics.h"
#include "script/lua_owned_binding.h"

void TAnalytics::RegisterLuaFunctions(lua_State* state) {
  auto bind = [&](const char* name, auto member) {
    FW51::LPCD::RegisterOwnedMember(state, name, luaOwner, this, member);
  };
  bind("LogCurrentLocation", &TAnalytics::LogCurrentLocation);
  bind("LogAppRatingEvent", &TAnalytics::LogAppRatingEvent);
  bind("LogStartLevelEvent", &TAnalytics::LogStartLevelEvent);
  bind("LogCompleteLevelEvent", &TAnalytics::LogCompleteLevelEvent);
}
