#include "script/lua_owned_binding.h"

#include "core/str.h"
#include "core/system.h"

namespace FW51::LPCD {
namespace {

constexpr const char kMetatableName[] = "FW51.OwnedBinding";

int CollectOwnedBinding(lua_State* state) {
  if (auto* header = static_cast<TOwnedHeader*>(lua_touserdata(state, 1))) {
    header->~TOwnedHeader();
  }
  return 0;
}

}  // namespace

void PushOwnedBindingMetatable(lua_State* state) {
  if (luaL_newmetatable(state, kMetatableName) != 0) {
    lua_pushcfunction(state, &CollectOwnedBinding);
    lua_setfield(state, -2, "__gc");
    // Scripts cannot reach the metatable through getmetatable.
    lua_pushboolean(state, 0);
    lua_setfield(state, -2, "__metatable");
  }
}

bool OwnedBindingIsLive(lua_State* state) {
  const auto* header = static_cast<const TOwnedHeader*>(lua_touserdata(state, lua_upvalueindex(1)));
  if (header && header->cell && header->cell->alive) return true;
  const char* name = lua_tostring(state, lua_upvalueindex(2));
  TSystem::DebugOut(str::Format(kOwnerGoneFormat, name ? name : "?"));
  return false;
}

}  // namespace FW51::LPCD
