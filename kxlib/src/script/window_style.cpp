#include "script/window_style.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "script/lua_call_dispatcher.h"
#include "script/lua_function.h"
#include "script/lua_stack_guard.h"
#include "script/lua_table.h"
#include "script/script.h"

namespace FW51 {
namespace {

constexpr const char* kDefaultStyleGlobal = "gCurrentDefaultStyle";
constexpr const char* kParentField = "parent";

// Pushes t[key] without metamethods, t being the table at index (a pseudo-index allowed).
void PushRawField(lua_State* state, int index, const char* key) {
  const bool relative = index < 0 && index > LUA_REGISTRYINDEX;
  lua_pushstring(state, key);
  lua_rawget(state, relative ? index - 1 : index);
}

// With the specification table on top: pushes the value found for the key and answers true, or
// answers false with nothing pushed. After the specification itself the search goes to the
// default style and up its "parent" tables (a chain that loops ends the search). A value of
// false counts as found.
bool PushStyleValue(lua_State* state, const char* key) {
  const int specification = lua_gettop(state);
  PushRawField(state, lua_istable(state, specification) ? specification : LUA_GLOBALSINDEX, key);
  if (!lua_isnil(state, -1)) return true;
  lua_pop(state, 1);

  PushRawField(state, LUA_GLOBALSINDEX, kDefaultStyleGlobal);
  std::vector<const void*> searched;
  while (lua_istable(state, -1)) {
    const void* table = lua_topointer(state, -1);
    if (std::find(searched.begin(), searched.end(), table) != searched.end()) break;
    searched.push_back(table);
    PushRawField(state, -1, key);
    if (!lua_isnil(state, -1)) {
      lua_remove(state, -2);
      return true;
    }
    lua_pop(state, 1);
    PushRawField(state, -1, kParentField);
    lua_remove(state, -2);
  }
  lua_pop(state, 1);
  return false;
}

// The state the table is read on: the innermost state of the script owning it.
lua_State* StyleState(const TLuaTable* table) {
  TScript* owner = TScript::GetOwner(table->GetState());
  lua_State* state = owner ? owner->GetLuaState() : nullptr;
  return state ? state : table->GetState();
}

// Runs read with the found value on top of the state, or answers the default.
template <class T, class Read>
T Lookup(const TLuaTable* table, const str& key, T defaultValue, Read read) {
  if (!table) return defaultValue;
  lua_State* state = StyleState(table);
  if (!state) return defaultValue;
  TLuaStackGuard guard(state);
  lua_checkstack(state, 4);
  table->Push(state);
  if (!PushStyleValue(state, key.c_str())) return defaultValue;
  return read(state);
}

str TextOnTop(lua_State* state) {
  if (lua_type(state, -1) != LUA_TSTRING && lua_type(state, -1) != LUA_TNUMBER) return str();
  lua_pushvalue(state, -1);
  str text(lua_tostring(state, -1));
  lua_pop(state, 1);
  return text;
}

}  // namespace

TWindowStyle::TWindowStyle(TLuaTable* table_) : table(table_) {}

TWindowStyle::~TWindowStyle() = default;

str TWindowStyle::GetString(const str& key, const str& defaultValue) const {
  return Lookup<str>(table, key, defaultValue, TextOnTop);
}

double TWindowStyle::GetNumber(const str& key, double defaultValue) const {
  return Lookup<double>(table, key, defaultValue,
                        [](lua_State* state) { return lua_tonumber(state, -1); });
}

bool TWindowStyle::GetBool(const str& key, bool defaultValue) const {
  return Lookup<bool>(table, key, defaultValue, [](lua_State* state) { return PopBool(state); });
}

TRect TWindowStyle::GetRect(const str& key, const TRect& defaultValue) const {
  return Lookup<TRect>(table, key, defaultValue, [&defaultValue](lua_State* state) {
    if (!lua_istable(state, -1)) return defaultValue;
    std::int32_t sides[4] = {};
    for (int i = 0; i < 4; ++i) {
      lua_rawgeti(state, -1, i + 1);
      const float side = LPCD::ToFloat(lua_tonumber(state, -1));
      sides[i] = LPCD::ToInteger<std::int32_t>(side);
      lua_pop(state, 1);
    }
    return TRect(sides[0], sides[1], sides[2], sides[3]);
  });
}

TLuaTable* TWindowStyle::GetTable(const str& key) const {
  return Lookup<TLuaTable*>(table, key, nullptr,
                            [](lua_State* state) { return new TLuaTable(state); });
}

TLuaFunction* TWindowStyle::GetFunction(const str& key) const {
  return Lookup<TLuaFunction*>(table, key, nullptr,
                               [](lua_State* state) { return new TLuaFunction(state); });
}

}  // namespace FW51
