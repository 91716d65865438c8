/*
 * Reads fields of a Lua table held by a wrapper and turns them into engine values, and pops
 * booleans for callers that work on the stack directly. A getter goes through ReadField, which
 * guards the stack height, has PushFieldOf put the field on top and then lets a small reader
 * convert it. The default is used only when nothing was pushed; a present field of the wrong type
 * gets the reader's own answer instead. Wrappers made for functions and tables are new objects
 * that the caller has to delete.
 */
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

// lua_tonumber also accepts numeric strings, so a field holding "12" reads as 12, while "abc" or a
// table reads as 0.
double NumberOnTop(lua_State* state) { return lua_tonumber(state, -1); }

TLuaTable* NewTableOnTop(lua_State* state) {
  return lua_istable(state, -1) ? new TLuaTable(state) : nullptr;
}

// The value with table[key] pushed by push; false (nothing left pushed) when the value is no
// table, the field is nil or the state is closed.
template <class PushKey>
bool PushFieldOf(const TLuaObjectWrapper& table, PushKey pushKey) {
  lua_State* state = table.GetState();
  if (!state) return false;
  // Room for the table and the key, with one slot to spare; the caller may have filled the stack.
  lua_checkstack(state, 3);
  table.Push();
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    return false;
  }
  pushKey(state);
  // A raw read runs no __index metamethod, so no script code is called and no error can come from
  // one.
  lua_rawget(state, -2);
  // Takes the table out from under the value, leaving just the field for the caller.
  lua_remove(state, -2);
  if (lua_isnil(state, -1)) {
    lua_pop(state, 1);
    return false;
  }
  return true;
}

// Reads the field pushed by push with read, leaving the stack as it was; fallback when nothing
// was pushed.
template <class T, class PushIt, class Read>
T ReadField(const TLuaObjectWrapper& table, PushIt push, Read read, T fallback) {
  lua_State* state = table.GetState();
  // Has to come before the guard, which asks the state for its height.
  if (!state) return fallback;
  TLuaStackGuard guard(state);
  // The result is built before the guard's destructor drops the pushed value.
  return push() ? read(state) : fallback;
}

}  // namespace

TLuaTable::TLuaTable(lua_State* state_) : TLuaObjectWrapper(state_) {}

TLuaTable::~TLuaTable() = default;

// A null key is pushed as nil, which matches no field, so the answer is false.
bool TLuaTable::PushField(const char* key) const {
  return PushFieldOf(*this, [key](lua_State* state) { lua_pushstring(state, key); });
}

// The index is not rounded: 2.5 looks up the key 2.5, not element 2.
bool TLuaTable::PushFieldAt(double index) const {
  return PushFieldOf(*this, [index](lua_State* state) { lua_pushnumber(state, index); });
}

str TLuaTable::GetString(const char* key, const str& defaultValue) const {
  return ReadField<str>(
      *this, [&] { return PushField(key); }, TextOf, defaultValue);
}

str TLuaTable::GetStringStrKey(const str& key, const str& defaultValue) const {
  return GetString(key.c_str(), defaultValue);
}

str TLuaTable::GetStringAt(double index, const str& defaultValue) const {
  return ReadField<str>(
      *this, [&] { return PushFieldAt(index); }, TextOf, defaultValue);
}

double TLuaTable::GetNumber(const char* key, double defaultValue) const {
  return ReadField<double>(
      *this, [&] { return PushField(key); }, NumberOnTop, defaultValue);
}

double TLuaTable::GetNumberAt(double index, double defaultValue) const {
  return ReadField<double>(
      *this, [&] { return PushFieldAt(index); }, NumberOnTop, defaultValue);
}

// With the element {1, 0.5}, r is 1 and g is 0.5, while b and a come from the default. A component
// that is present but no number becomes 0.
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
  return ReadField<TLuaFunction*>(
      *this, [&] { return PushField(key); },
      [](lua_State* state) {
        return lua_isfunction(state, -1) ? new TLuaFunction(state) : nullptr;
      },
      nullptr);
}

TLuaTable* TLuaTable::GetTable(const char* key) const {
  return ReadField<TLuaTable*>(
      *this, [&] { return PushField(key); }, NewTableOnTop, nullptr);
}

TLuaTable* TLuaTable::GetTableAt(double index) const {
  return ReadField<TLuaTable*>(
      *this, [&] { return PushFieldAt(index); }, NewTableOnTop, nullptr);
}

int TLuaTable::GetCount() const {
  lua_State* state = GetState();
  if (!state) return 0;
  TLuaStackGuard guard(state);
  Push();
  if (!lua_istable(state, -1)) return 0;
  // lua_objlen gives a size_t, so the length is capped before it is narrowed to int.
  return static_cast<int>(std::min<size_t>(lua_objlen(state, -1), INT32_MAX));
}

bool PopBool(TScript* script) { return script ? PopBool(script->GetLuaState()) : false; }

bool PopBool(lua_State* state) {
  // On an empty stack there is nothing to pop, so the state is left untouched.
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
      // The text belongs to the Lua string, so it is formatted before the pop below lets go of
      // that string.
      TSystem::DebugOut(Format(kPopBoolString, lua_tostring(state, -1)));
      break;
    default:
      TSystem::DebugOut(Format(kPopBoolOtherType, lua_type(state, -1)));
      break;
  }
  // Reached from every case, so one value is removed whatever its type was.
  lua_pop(state, 1);
  return result;
}

}  // namespace FW51
