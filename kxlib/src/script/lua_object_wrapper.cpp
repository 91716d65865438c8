#include "script/lua_object_wrapper.h"

#include <new>

#include "script/script.h"

namespace FW51 {
namespace {

// Registry key of the main thread of a state.
const char kMainStateKey = 0;
// Registry key of the userdata holding the state's open flag.
const char kOpenFlagKey = 0;

using TOpenFlag = std::shared_ptr<bool>;

// lua_close finalises every userdata, the registry's too: the flag turns false there, whichever
// of the engine's objects holding wrappers dies first.
int CloseOpenFlag(lua_State* state) {
  auto* flag = static_cast<TOpenFlag*>(lua_touserdata(state, 1));
  if (!flag) return 0;
  **flag = false;
  flag->~TOpenFlag();
  return 0;
}

// The state's open flag, made on first use; the stack is left as it was.
TOpenFlag OpenFlag(lua_State* state) {
  lua_pushlightuserdata(state, const_cast<char*>(&kOpenFlagKey));
  lua_rawget(state, LUA_REGISTRYINDEX);
  if (auto* flag = static_cast<TOpenFlag*>(lua_touserdata(state, -1))) {
    TOpenFlag copy = *flag;
    lua_pop(state, 1);
    return copy;
  }
  lua_pop(state, 1);
  lua_pushlightuserdata(state, const_cast<char*>(&kOpenFlagKey));
  void* block = lua_newuserdata(state, sizeof(TOpenFlag));
  auto* flag = new (block) TOpenFlag(std::make_shared<bool>(true));
  lua_createtable(state, 0, 1);
  lua_pushcfunction(state, &CloseOpenFlag);
  lua_setfield(state, -2, "__gc");
  lua_setmetatable(state, -2);
  lua_rawset(state, LUA_REGISTRYINDEX);
  return *flag;
}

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

TLuaObjectWrapper::TLuaObjectWrapper(lua_State* state_)
    : state(GetMainLuaState(state_)), open(OpenFlag(state_)) {
  lua_pushlightuserdata(state_, this);
  lua_insert(state_, -2);
  lua_rawset(state_, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::TLuaObjectWrapper(const TLuaObjectWrapper& other)
    : state(other.state), open(other.open) {
  if (!*open) return;
  lua_pushlightuserdata(state, this);
  other.Push(state);
  lua_rawset(state, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper() {
  if (!*open) return;
  lua_pushlightuserdata(state, this);
  lua_pushnil(state);
  lua_rawset(state, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push(lua_State* target) const {
  if (!*open) {
    if (target) lua_pushnil(target);
    return;
  }
  lua_State* on = target ? target : state;
  lua_pushlightuserdata(on, const_cast<TLuaObjectWrapper*>(this));
  lua_rawget(on, LUA_REGISTRYINDEX);
}

int TLuaObjectWrapper::GetType() const {
  if (!*open) return LUA_TNONE;
  Push();
  const int type = lua_type(state, -1);
  lua_pop(state, 1);
  return type;
}

bool TLuaObjectWrapper::AutoRelease() {
  if (!*open) return false;
  TScript* owner = TScript::GetOwner(state);
  if (!owner) return false;
  owner->AddTemporary(this);
  return true;
}

}  // namespace FW51
