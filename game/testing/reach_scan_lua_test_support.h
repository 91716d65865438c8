#pragma once
// The reach scan's reader of Lua: a Lua text taken apart into the regions that run together,
// the calls and values handed on in each, and where its named functions are kept (see
// reach_scan_test_support.h for what counts as a call).
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace reach_scan {

// Names as Lua (and C++) spell them.
bool IsNameStart(char c);
bool IsNameChar(char c);
bool IsName(const std::string& text);

// The table a field is kept in: a global's ("Panel", "a.b"), a local's of the text (a variable
// or a parameter), or one the text does not name (a call's result, an element of a table).
struct TLuaTableRef {
  enum TKind { kGlobal, kLocal, kUnknown } kind = kUnknown;
  std::string path;
};

// A value Lua hands on that may be a function or a table: a global, a local function, a
// table's field or a local table.
struct TLuaValue {
  enum TKind { kGlobal, kLocalFunction, kField, kLocalTable } kind = kGlobal;
  std::string name;    // the global's, the field's or the local table's
  size_t region = 0;   // the local function's
  TLuaTableRef table;  // the field's
};

// A call in Lua: what is called, and what is handed to it directly.
struct TLuaCall {
  enum TKind { kGlobal, kLocal, kField } kind = kGlobal;
  std::string name;    // the global's or the field's
  size_t local = 0;    // the local function's region
  TLuaTableRef table;  // the field's
  std::vector<std::string> strings;
  // A parameter of the function the call stands in is handed on.
  bool handsParameter = false;
};

// A value stored in a global or in a table's field, for whoever calls it there.
struct TLuaStore {
  bool global = false;
  TLuaTableRef table;  // the field's
  std::string name;    // the global's or the field's
  TLuaValue value;
};

// Lua that runs together: a text's top, or the body of a named function with the anonymous
// functions inside it (they run as their holder hands them on).
struct TLuaRegion {
  std::vector<TLuaCall> calls;
  // Values handed on: arguments, table constructors' values, values returned, values stored
  // where the text cannot follow them.
  std::vector<TLuaValue> handed;
  std::vector<TLuaStore> stores;
};

// A named function kept in a table's field ("function a.b:c(", "a.b.c = function(").
struct TLuaField {
  TLuaTableRef table;
  std::string name;
  size_t region = 0;
};

// A Lua text taken apart: its regions (the first runs with the text) and where its named
// functions are kept.
struct TLuaUnit {
  std::vector<TLuaRegion> regions;
  std::vector<std::pair<std::string, size_t>> globals;  // global functions: name, region
  std::vector<TLuaField> fields;
  std::set<std::string> handedTables;  // local tables the text hands on somewhere
};

TLuaUnit ParseLua(const std::string& text);

}  // namespace reach_scan
