#pragma once
// Lua text run in a state as tests do, its first result read back as text.
#include <lua.hpp>

#include <string>

namespace kxtest {

// The value just above top as Lua's tostring gives it ("nil" when there is none); the stack is
// then cut back to top.
std::string LuaResult(lua_State* state, int top);

// Runs the text in the state; its first result as text, "nil" for none. A Lua error fails the
// test and gives "<error>".
std::string EvalLua(lua_State* state, const std::string& text);

}  // namespace kxtest
