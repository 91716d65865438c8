#pragma once
// Restores the stack height of a Lua state when it goes out of scope.
#include <lua.hpp>

namespace FW51 {

class TLuaStackGuard {
 public:
  explicit TLuaStackGuard(lua_State* state) : mState(state), mTop(lua_gettop(state)) {}
  ~TLuaStackGuard() { lua_settop(mState, mTop); }
  TLuaStackGuard(const TLuaStackGuard&) = delete;
  TLuaStackGuard& operator=(const TLuaStackGuard&) = delete;

  int GetTop() const { return mTop; }

 private:
  lua_State* mState;
  int mTop;
};

}  // namespace FW51
