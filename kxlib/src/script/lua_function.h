#pragma once
// A Lua function held by the engine (a button command, a global looked up by name). It is
// called by pushing its value and calling through the script host.
#include "script/lua_object_wrapper.h"

namespace FW51 {

class TLuaFunction : public TLuaObjectWrapper {
 public:
  // Takes the value on top of the state's stack.
  explicit TLuaFunction(lua_State* state) : TLuaObjectWrapper(state) {}
  TLuaFunction(const TLuaFunction& other) = default;
  ~TLuaFunction() override = default;
};

}  // namespace FW51
