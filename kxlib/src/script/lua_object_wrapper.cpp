#include "script/lua_object_wrapper.h"

#include "script/script.h"

namespace FW51 {
namespace {

// Registry key of the main thread of a state.
const char kMainStateKey = 0;

}  // namespace

void RegisterMainLuaState(lua_State* state) {
  lua_pushlightuserdata(state, const_cast<char*>(&kMainStateKey));
  lua_pushthread(state);
  lua_rawset(state, LUA_REGISTRYINDEX);
}

lua_State* GetMainLuaState(lua_State* state) {
  lua_pushlightuserdata(state, const_cast<char*>(&kMainStateKey));
  lua_rawget(state, LUA_REGISTRYINDEX);
  lua_State* main = lua_tothread(state, -1);
  lua_pop(state, 1);
  return main ? main : state;
}

TLuaObjectWrapper::TLuaObjectWrapper(lua_State* state_) : state(GetMainLuaState(state_)) {
  lua_pushlightuserdata(state_, this);
  lua_insert(state_, -2);
  lua_rawset(state_, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::TLuaObjectWrapper(const TLuaObjectWrapper& other) : state(other.state) {
  lua_pushlightuserdata(state, this);
  other.Push(state);
  lua_rawset(state, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper() {
  lua_pushlightuserdata(state, this);
  lua_pushnil(state);
  lua_rawset(state, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push(lua_State* target) const {
  lua_State* on = target ? target : state;
  lua_pushlightuserdata(on, const_cast<TLuaObjectWrapper*>(this));
  lua_rawget(on, LUA_REGISTRYINDEX);
}

int TLuaObjectWrapper::GetType() const {
  Push();
  const int type = lua_type(state, -1);
  lua_pop(state, 1);
  return type;
}

bool TLuaObjectWrapper::AutoRelease() {
  TScript* owner = TScript::GetOwner(state);
  if (!owner) return false;
  owner->AddTemporary(this);
  return true;
}

}  // namespace FW51
