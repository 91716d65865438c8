#pragma once
// The reader of a window's or sprite's Lua specification: a key missing from the specification
// is looked up in the script's default style (the global gCurrentDefaultStyle) and up that
// style's chain of "parent" tables, so windows inherit what a screen's style sets.
#include "core/rect.h"
#include "core/str.h"

namespace FW51 {

class TLuaFunction;
class TLuaTable;

class TWindowStyle {
 public:
  // The table is not owned: whoever made the wrapper deletes it.
  explicit TWindowStyle(TLuaTable* table);
  virtual ~TWindowStyle();

  // The found value as text (a number gives its text; booleans, tables, functions ""), else the
  // default.
  str GetString(const str& key, const str& defaultValue) const;
  // The found value as a number (a non-number gives 0), else the default.
  double GetNumber(const str& key, double defaultValue) const;
  // The found value read with PopBool (strings and other types false, with a trace line), else
  // the default.
  bool GetBool(const str& key, bool defaultValue) const;
  // A found table's elements 1 to 4 as left, top, right, bottom; else the default.
  TRect GetRect(const str& key, const TRect& defaultValue) const;
  // New wrappers of the found value, whatever its type; null when the key is not found.
  TLuaTable* GetTable(const str& key) const;
  TLuaFunction* GetFunction(const str& key) const;

  TLuaTable* GetLuaTable() const { return table; }

 private:
  TLuaTable* table;
};

}  // namespace FW51
