#pragma once
// Helpers of the script tests: trace capture and reading Lua values.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "core/system.h"

namespace FW51::testing {

// Collects the trace lines written while it lives.
class TTraceLines {
 public:
  TTraceLines() : mHook([this](std::string_view line) { lines.emplace_back(line); }) {}
  std::vector<std::string> lines;

 private:
  TSystem::TDebugOutHook mHook;
};

// A global of the state as text (tostring of it), the stack left as it was.
inline std::string GlobalText(lua_State* state, const char* name) {
  lua_getglobal(state, "tostring");
  lua_getglobal(state, name);
  lua_call(state, 1, 1);
  std::string text = lua_tostring(state, -1);
  lua_pop(state, 1);
  return text;
}

}  // namespace FW51::testing
