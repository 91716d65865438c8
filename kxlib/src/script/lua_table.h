#pragma once
// Lua tables held by the engine: typed reading of fields and elements, and JSON text.
#include <lua.hpp>

#include "core/color.h"
#include "core/str.h"
#include "script/lua_object_wrapper.h"

namespace FW51 {

class TLuaFunction;
class TScript;

class TLuaTable : public TLuaObjectWrapper {
 public:
  // Deepest nesting of arrays and objects that ToJson writes and FromJson reads.
  static constexpr int kMaxJsonDepth = 64;

  // Takes the value on top of the state's stack (normally a table; nothing enforces it).
  explicit TLuaTable(lua_State* state);
  TLuaTable(const TLuaTable& other) = default;
  ~TLuaTable() override;

  // Push table[key] onto the wrapper's state and answer true; when it is nil (or the value is
  // no table) nothing stays pushed and the answer is false.
  bool PushField(const char* key) const;
  bool PushFieldAt(double index) const;

  // Getters leave the stack as it was and raise no Lua error. Text of a present field: a number
  // gives its text, a boolean, table or function "". Numbers: a non-number gives 0. Once the
  // state is closed every field is absent.
  str GetString(const char* key, const str& defaultValue) const;
  str GetStringStrKey(const str& key, const str& defaultValue) const;
  str GetStringAt(double index, const str& defaultValue) const;
  double GetNumber(const char* key, double defaultValue) const;
  double GetNumberAt(double index, double defaultValue) const;
  // Element index read as a table of up to four numbers (r, g, b, a), each defaulting to the
  // matching component of the default; the default when the element is no table.
  TColor GetColorAt(double index, const TColor& defaultValue) const;
  // New wrappers (owned by the caller) when the field is a function / a table, else null.
  TLuaFunction* GetFunction(const char* key) const;
  TLuaTable* GetTable(const char* key) const;
  TLuaTable* GetTableAt(double index) const;
  // The length operator of the table (0 for a value that is no table).
  int GetCount() const;

  // JSON text of the value: arrays for tables whose element 1 is set, objects for every other
  // table. "" (and a trace line) when a table contains itself or nests deeper than
  // kMaxJsonDepth.
  str ToJson() const;
  // The value of a JSON text as a new wrapper on the state (never null). A text that does not
  // parse gives what was read up to the fault (an empty table when nothing was), a trace line,
  // and false in *parsed when given.
  static TLuaTable* FromJson(lua_State* state, const str& text, bool* parsed = nullptr);
};

// Reads and pops the value on top of the script's innermost state: nil false, booleans as they
// are, numbers true when not 0; strings and other types false with a trace line.
bool PopBool(TScript* script);
bool PopBool(lua_State* state);

}  // namespace FW51
