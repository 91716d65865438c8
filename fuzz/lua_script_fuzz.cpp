// Script files: the input is compiled as a Lua script file by the engine's loader (not run:
// a script is code, and may loop as it likes). Beyond "no crash": precompiled chunks are
// refused, and the loader leaves exactly one value on the stack (the function or the message).
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "core/file.h"
#include "script/lua_loaders.h"

namespace {

constexpr const char kScriptName[] = "fuzz/input.lua";
constexpr char kPrecompiledSignature = '\x1b';

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  FW51::AddMemoryFile(kScriptName, data, static_cast<unsigned>(size));
  lua_State* state = luaL_newstate();
  if (!state) return 0;
  const int status = FW51::LoadLuaFile(state, kScriptName);
  if (lua_gettop(state) != 1) __builtin_trap();
  if (status == 0 && !lua_isfunction(state, -1)) __builtin_trap();
  if (status == 0 && size > 0 && data[0] == kPrecompiledSignature) __builtin_trap();
  lua_close(state);
  FW51::AddMemoryFile(kScriptName, nullptr, 0);
  return 0;
}
