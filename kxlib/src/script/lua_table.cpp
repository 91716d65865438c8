#include "script/lua_table.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/format.h"
#include "core/system.h"
#include "script/lua_call_dispatcher.h"
#include "script/lua_function.h"
#include "script/lua_stack_guard.h"
#include "script/script.h"

namespace FW51 {
namespace {

constexpr const char* kPopBoolString = "PopBool used on lua string %s";
constexpr const char* kPopBoolOtherType =
    "PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)";

// The text of the value on top: strings and numbers (converted on a copy), else "".
str TextOf(lua_State* state) {
  if (lua_type(state, -1) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    return str(text, static_cast<int>(length));
  }
  if (lua_type(state, -1) != LUA_TNUMBER) return str();
  lua_pushvalue(state, -1);
  str text(lua_tostring(state, -1));
  lua_pop(state, 1);
  return text;
}

}  // namespace

TLuaTable::TLuaTable(lua_State* state_) : TLuaObjectWrapper(state_) {}

TLuaTable::~TLuaTable() = default;

bool TLuaTable::PushField(const char* key) const {
  lua_checkstack(state, 3);
  Push();
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    return false;
  }
  lua_pushstring(state, key);
  lua_rawget(state, -2);
  lua_remove(state, -2);
  if (lua_isnil(state, -1)) {
    lua_pop(state, 1);
    return false;
  }
  return true;
}

bool TLuaTable::PushFieldAt(double index) const {
  lua_checkstack(state, 3);
  Push();
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    return false;
  }
  lua_pushnumber(state, index);
  lua_rawget(state, -2);
  lua_remove(state, -2);
  if (lua_isnil(state, -1)) {
    lua_pop(state, 1);
    return false;
  }
  return true;
}

str TLuaTable::GetString(const char* key, const str& defaultValue) const {
  TLuaStackGuard guard(state);
  return PushField(key) ? TextOf(state) : defaultValue;
}

str TLuaTable::GetStringStrKey(const str& key, const str& defaultValue) const {
  return GetString(key.c_str(), defaultValue);
}

str TLuaTable::GetStringAt(double index, const str& defaultValue) const {
  TLuaStackGuard guard(state);
  return PushFieldAt(index) ? TextOf(state) : defaultValue;
}

double TLuaTable::GetNumber(const char* key, double defaultValue) const {
  TLuaStackGuard guard(state);
  return PushField(key) ? lua_tonumber(state, -1) : defaultValue;
}

double TLuaTable::GetNumberAt(double index, double defaultValue) const {
  TLuaStackGuard guard(state);
  return PushFieldAt(index) ? lua_tonumber(state, -1) : defaultValue;
}

TColor TLuaTable::GetColorAt(double index, const TColor& defaultValue) const {
  const std::unique_ptr<TLuaTable> color(GetTableAt(index));
  if (!color) return defaultValue;
  const auto component = [&color](int i, float fallback) {
    return LPCD::ToFloat(color->GetNumberAt(i, fallback));
  };
  return TColor(component(1, defaultValue.r), component(2, defaultValue.g),
                component(3, defaultValue.b), component(4, defaultValue.a));
}

TLuaFunction* TLuaTable::GetFunction(const char* key) const {
  TLuaStackGuard guard(state);
  if (!PushField(key) || !lua_isfunction(state, -1)) return nullptr;
  return new TLuaFunction(state);
}

TLuaTable* TLuaTable::GetTable(const char* key) const {
  TLuaStackGuard guard(state);
  if (!PushField(key) || !lua_istable(state, -1)) return nullptr;
  return new TLuaTable(state);
}

TLuaTable* TLuaTable::GetTableAt(double index) const {
  TLuaStackGuard guard(state);
  if (!PushFieldAt(index) || !lua_istable(state, -1)) return nullptr;
  return new TLuaTable(state);
}

int TLuaTable::GetCount() const {
  TLuaStackGuard guard(state);
  Push();
  if (!lua_istable(state, -1)) return 0;
  return static_cast<int>(std::min<size_t>(lua_objlen(state, -1), INT32_MAX));
}

bool PopBool(TScript* script) { return script ? PopBool(script->GetLuaState()) : false; }

bool PopBool(lua_State* state) {
  if (!state || lua_gettop(state) == 0) return false;
  bool result = false;
  switch (lua_type(state, -1)) {
    case LUA_TNIL:
      break;
    case LUA_TBOOLEAN:
      result = lua_toboolean(state, -1) != 0;
      break;
    case LUA_TNUMBER:
      result = lua_tonumber(state, -1) != 0;
      break;
    case LUA_TSTRING:
      TSystem::DebugOut(Format(kPopBoolString, lua_tostring(state, -1)));
      break;
    default:
      TSystem::DebugOut(Format(kPopBoolOtherType, lua_type(state, -1)));
      break;
  }
  lua_pop(state, 1);
  return result;
}

}  // namespace FW51
