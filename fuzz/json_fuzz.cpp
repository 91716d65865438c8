// JSON comes from servers and data files, so TLuaTable::FromJson is fed any bytes. Whatever it
// reads must write back with ToJson as a text that reads again.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/system.h"
#include "script/lua_table.h"

using namespace FW51;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  // Unreadable texts are traced; the lines are not wanted here.
  const TSystem::TDebugOutHook quiet([](std::string_view) {});
  const str text(reinterpret_cast<const char*>(data), static_cast<int>(size));

  lua_State* state = luaL_newstate();
  if (!state) return 0;
  const int top = lua_gettop(state);
  bool parsed = false;
  std::unique_ptr<TLuaTable> value(TLuaTable::FromJson(state, text, &parsed));
  if (!value || lua_gettop(state) != top) __builtin_trap();
  const str json = value->ToJson();
  if (parsed) {
    if (json.IsEmpty()) __builtin_trap();
    bool again = false;
    std::unique_ptr<TLuaTable> reread(TLuaTable::FromJson(state, json, &again));
    if (!again) __builtin_trap();
  }
  value.reset();
  lua_close(state);
  return 0;
}
