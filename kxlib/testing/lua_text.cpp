/*
 * Runs a chunk and turns its first result into text, leaving the stack at the height it had
 * before.
 */
#include "testing/lua_text.h"

#include <gtest/gtest.h>

namespace kxtest {

std::string LuaResult(lua_State* state, int top) {
  std::string result = "nil";
  if (lua_gettop(state) > top) {
    lua_getglobal(state, "tostring");
    lua_pushvalue(state, top + 1);
    lua_call(state, 1, 1);
    // Copied before the stack is cut, since Lua may free the string once it is popped.
    result = lua_tostring(state, -1);
  }
  lua_settop(state, top);
  return result;
}

std::string EvalLua(lua_State* state, const std::string& text) {
  const int top = lua_gettop(state);
  if (luaL_dostring(state, text.c_str()) != 0) {
    ADD_FAILURE() << lua_tostring(state, -1);
    lua_settop(state, top);
    return "<error>";
  }
  return LuaResult(state, top);
}

}  // namespace kxtest
