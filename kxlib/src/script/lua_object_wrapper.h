#pragma once
// Lua values held by the engine: a wrapper keeps one value alive in the Lua registry, keyed by
// the wrapper's own address, for as long as the wrapper exists. A wrapper may outlive its Lua
// state (a window holding a Lua command deleted after the script that made it): it then refers
// to nothing and touches no memory of the closed state.
#include <lua.hpp>

#include <memory>

namespace FW51 {

class TScript;

class TLuaObjectWrapper {
 public:
  // Takes the value on top of the state's stack (popping it). The wrapper records the main
  // state of the Lua state the value lives in, so it stays usable after the coroutine it was
  // made on has ended.
  explicit TLuaObjectWrapper(lua_State* state);
  // Refers to the same value as other.
  TLuaObjectWrapper(const TLuaObjectWrapper& other);
  TLuaObjectWrapper& operator=(const TLuaObjectWrapper&) = delete;
  // The value becomes collectable unless it is referenced elsewhere.
  virtual ~TLuaObjectWrapper();

  // Pushes the value onto the given thread (the wrapper's main state when null): always one
  // value, nil once the wrapper's state is closed. With no target, a closed wrapper pushes
  // nothing (it has no state to push onto).
  void Push(lua_State* target = nullptr) const;
  // The Lua type of the value (LUA_TNIL, LUA_TTABLE ...); LUA_TNONE once the state is closed.
  int GetType() const;

  // Hands the wrapper to the script that owns the wrapper's Lua state, which deletes it at its
  // next ClearTemporaries (its next call into or resumption of Lua). False when no script owns
  // the state: the caller keeps the wrapper.
  bool AutoRelease();

  // The main state the value lives in; null once that state is closed.
  lua_State* GetState() const { return *open ? state : nullptr; }

 private:
  // Read only while *open holds: once the state is closed its address may belong to a new one.
  lua_State* state;
  // Shared by every wrapper of the state; lua_close sets it false.
  std::shared_ptr<const bool> open;
};

// Records state as the main state of its Lua state, for every thread of it (TScript does this
// for the states it makes).
void RegisterMainLuaState(lua_State* state);
// The main state recorded for a Lua state, reached from any of its threads; a state nobody
// registered answers itself.
lua_State* GetMainLuaState(lua_State* state);

}  // namespace FW51
