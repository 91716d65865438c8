/*
 * Carries a TMessage pointer through Lua in a full userdata and gets it back out. Each reader goes
 * through MessageSlot, which compares metatables, so a foreign userdata is not read as a message
 * pointer.
 */
#include "windows/message_lua.h"

#include <cstring>

#include "windows/message.h"

namespace FW51 {
namespace {

constexpr const char* kTypeKey = "type";
constexpr const char* kNameKey = "name";
constexpr const char* kMessageTypeName = "message";

// The pointer slot of a message userdata, or null when the value is not one.
TMessage** MessageSlot(lua_State* state, int index) {
  // Light userdata also gives a pointer here but has no slot behind it. A failing exit leaves
  // nothing pushed, and the other path pops both metatables, so the stack stays level.
  void* data = lua_touserdata(state, index);
  if (!data || lua_islightuserdata(state, index) || !lua_getmetatable(state, index)) return nullptr;
  lua_getfield(state, LUA_REGISTRYINDEX, kMessageMetatable);
  const bool isMessage = lua_rawequal(state, -1, -2) != 0;
  lua_pop(state, 2);
  return isMessage ? static_cast<TMessage**>(data) : nullptr;
}

int Collect(lua_State* state) {
  if (TMessage** slot = MessageSlot(state, 1)) {
    delete *slot;
    *slot = nullptr;
  }
  return 0;
}

int Index(lua_State* state) {
  TMessage** slot = MessageSlot(state, 1);
  if (!slot || !*slot) return 0;
  const char* key = lua_tostring(state, 2);
  if (key && std::strcmp(key, kTypeKey) == 0) {
    lua_pushnumber(state, (*slot)->type);
  } else if (key && std::strcmp(key, kNameKey) == 0) {
    lua_pushstring(state, (*slot)->name.c_str());
  } else {
    lua_pushnil(state);
  }
  return 1;
}

}  // namespace

void RegisterMessageMetatable(lua_State* state) {
  // An existing metatable is pushed too, so it has to be popped on this path as well.
  if (!luaL_newmetatable(state, kMessageMetatable)) {
    lua_pop(state, 1);
    return;
  }
  lua_pushcfunction(state, Collect);
  lua_setfield(state, -2, "__gc");
  lua_pushcfunction(state, Index);
  lua_setfield(state, -2, "__index");
  lua_pop(state, 1);
}

void PushMessage(lua_State* state, TMessage* message) {
  RegisterMessageMetatable(state);
  auto** slot = static_cast<TMessage**>(lua_newuserdata(state, sizeof(TMessage*)));
  *slot = message;
  luaL_getmetatable(state, kMessageMetatable);
  lua_setmetatable(state, -2);
}

TMessage* TestMessage(lua_State* state, int index) {
  TMessage** slot = MessageSlot(state, index);
  return slot ? *slot : nullptr;
}

TMessage* ToMessage(lua_State* state, int index) {
  if (lua_isnoneornil(state, index)) return nullptr;
  TMessage** slot = MessageSlot(state, index);
  // Leaves by a Lua error and does not return, so the slot is non-null below.
  if (!slot) luaL_typerror(state, index, kMessageTypeName);
  return *slot;
}

}  // namespace FW51
