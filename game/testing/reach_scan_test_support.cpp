#include "game/testing/reach_scan_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <lua.hpp>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "game/testing/app_test_support.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace reach_scan {

namespace {

namespace fs = std::filesystem;

// What a runner does with the text handed to it: runs it as Lua, opens the window file it names,
// fetches the global of that name to call it, or fetches the field of that name from a table
// handed to it to call it.
enum class ERunner { kNone, kText, kFile, kFetch, kField };

// The functions of Lua that run Lua text or open a window file (the standard library's);
// ReadFile, DoModal and the like hand on to them.
constexpr const char* kLuaTextRunners[] = {"loadstring"};
constexpr const char* kLuaFileRunners[] = {"dofile"};

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsName(const std::string& text) {
  return !text.empty() && IsNameStart(text[0]) && std::all_of(text.begin(), text.end(), IsNameChar);
}

// ---- Lua ----

// The level of a long bracket opening at i ("[[" is 0, "[=[" is 1), or -1.
int LongBracket(const std::string& text, size_t i) {
  if (i >= text.size() || text[i] != '[') return -1;
  size_t j = i + 1;
  while (j < text.size() && text[j] == '=') ++j;
  return j < text.size() && text[j] == '[' ? static_cast<int>(j - i - 1) : -1;
}

// The end (one past) of the long bracket of the level opening at i.
size_t LongBracketEnd(const std::string& text, size_t i, int level) {
  const std::string close = "]" + std::string(static_cast<size_t>(level), '=') + "]";
  const size_t end = text.find(close, i + static_cast<size_t>(level) + 2);
  return end == std::string::npos ? text.size() : end + close.size();
}

struct TLuaToken {
  enum TKind { kName, kString, kNumber, kPunct } kind;
  std::string text;
};

// Comments dropped; operators of two or three characters kept whole ("==" is no "=").
std::vector<TLuaToken> LuaTokens(const std::string& text) {
  static constexpr const char* kLongPuncts[] = {"...", "..", "==", "~=", "<=", ">="};
  std::vector<TLuaToken> out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (text.compare(i, 2, "--") == 0) {
      const int level = LongBracket(text, i + 2);
      if (level >= 0) {
        i = LongBracketEnd(text, i + 2, level);
      } else {
        const size_t end = text.find('\n', i);
        i = end == std::string::npos ? text.size() : end;
      }
    } else if (c == '"' || c == '\'') {
      std::string value;
      for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      ++i;
      out.push_back({TLuaToken::kString, value});
    } else if (const int level = LongBracket(text, i); level >= 0) {
      const size_t end = LongBracketEnd(text, i, level);
      const size_t from = i + static_cast<size_t>(level) + 2;
      out.push_back(
          {TLuaToken::kString, text.substr(from, std::max(from, end - level - 2) - from)});
      i = end;
    } else if (IsNameStart(c)) {
      size_t j = i;
      while (j < text.size() && IsNameChar(text[j])) ++j;
      out.push_back({TLuaToken::kName, text.substr(i, j - i)});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < text.size() &&
                std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      const size_t from = i;
      while (i < text.size() && (IsNameChar(text[i]) || text[i] == '.')) ++i;
      out.push_back({TLuaToken::kNumber, text.substr(from, i - from)});
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else {
      std::string punct(1, c);
      for (const char* longer : kLongPuncts) {
        if (text.compare(i, std::char_traits<char>::length(longer), longer) == 0) {
          punct = longer;
          break;
        }
      }
      out.push_back({TLuaToken::kPunct, punct});
      i += punct.size();
    }
  }
  return out;
}

bool IsKeyword(const std::string& name) {
  static const std::set<std::string> keywords = {
      "and", "break",    "do",     "else", "elseif", "end",   "false",
      "for", "function", "if",     "in",   "local",  "nil",   "not",
      "or",  "repeat",   "return", "then", "true",   "until", "while"};
  return keywords.count(name) > 0;
}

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

// Reads a Lua text's calls with its scopes: blocks (function, do, then, else, repeat) hold the
// locals declared in them, a local declared in a statement counts from the next statement on,
// and a named function ("function a.b:c(", "local function f(", "x = function(") is a region of
// its own. A value counts as handed on only where it goes on: an argument, a table
// constructor's value, a value returned, or a value stored in a local, a global or a field that
// is called or handed on in turn; not as an operand (a == f, not f, f .. s) or a condition.
class TLuaParser {
 public:
  explicit TLuaParser(const std::string& text) : tokens(LuaTokens(text)) {
    unit.regions.emplace_back();
    scopes.emplace_back();
  }

  TLuaUnit Parse() {
    for (i = 0; i < tokens.size(); ++i) {
      const TLuaToken& token = tokens[i];
      if (token.kind == TLuaToken::kName && StatementStart()) {
        DeclarePending();
        statement = {i, EContext::kNone, {}, 0};
      }
      switch (token.kind) {
        case TLuaToken::kString:
          String();
          break;
        case TLuaToken::kPunct:
          Punct();
          break;
        case TLuaToken::kName:
          if (IsKeyword(token.text)) {
            Keyword();
          } else {
            Path();
          }
          break;
        case TLuaToken::kNumber:
          break;
      }
    }
    return std::move(unit);
  }

 private:
  // A name in scope: a variable, a parameter of the named function of a region, a local
  // function (its region), or a local holding a value it was given.
  struct TLocal {
    enum TKind { kVariable, kParameter, kFunction, kAlias } kind;
    size_t region = 0;
    TLuaValue value;                     // the alias's
    std::optional<TLuaTableRef> method;  // for "self": the table of its method
  };
  // Where the value of an expression goes.
  enum class EContext { kNone, kHand, kAssign };
  // What a statement's "=" assigns to.
  struct TTarget {
    enum TKind { kNewLocal, kLocal, kGlobal, kField, kOther } kind;
    std::string name;
    TLuaTableRef table;  // the field's
  };
  struct TStatement {
    size_t begin = 0;
    EContext context = EContext::kNone;
    std::vector<TTarget> targets;
    size_t value = 0;  // which of the assigned values is being read
  };
  struct TBlock {
    size_t scopes;
    size_t brackets;
    std::optional<size_t> restore;  // the region to go back to at its end
    TStatement statement;           // the statement it stands in
  };
  struct TBracket {
    char open;
    std::optional<size_t> call;  // the call of the current region it holds the arguments of
    EContext context;
  };
  struct TPending {
    size_t depth;
    std::string name;
    TLocal local;
  };

  const TLuaToken* At(size_t k) const { return k < tokens.size() ? &tokens[k] : nullptr; }
  bool Is(size_t k, TLuaToken::TKind kind, const char* text) const {
    const TLuaToken* token = At(k);
    return token && token->kind == kind && token->text == text;
  }
  bool IsPunct(size_t k, const char* text) const { return Is(k, TLuaToken::kPunct, text); }
  bool IsNameAt(size_t k) const {
    const TLuaToken* token = At(k);
    return token && token->kind == TLuaToken::kName && !IsKeyword(token->text);
  }
  // A call's arguments follow: "(", "{" or a string.
  bool CallFollows(size_t k) const {
    const TLuaToken* token = At(k);
    return token && (token->kind == TLuaToken::kString || IsPunct(k, "(") || IsPunct(k, "{"));
  }
  size_t BlockBrackets() const { return blocks.empty() ? 0 : blocks.back().brackets; }
  bool InTable() const { return brackets.size() > BlockBrackets() && brackets.back().open == '{'; }
  EContext Context() const {
    return brackets.size() > BlockBrackets() ? brackets.back().context : statement.context;
  }

  // Whether the token at i begins a statement: outside brackets, after a token that ends an
  // expression or opens a block.
  bool StatementStart() const {
    if (brackets.size() != BlockBrackets()) return false;
    if (i == 0) return true;
    const TLuaToken& before = tokens[i - 1];
    switch (before.kind) {
      case TLuaToken::kString:
      case TLuaToken::kNumber:
        return true;
      case TLuaToken::kPunct:
        return before.text == ")" || before.text == "]" || before.text == "}" || before.text == ";";
      case TLuaToken::kName:
        break;
    }
    static const std::set<std::string> ending = {"end", "true", "false", "nil",   "break",
                                                 "do",  "then", "else",  "repeat"};
    return !IsKeyword(before.text) || ending.count(before.text) > 0;
  }

  // An operand of an operator other than "and" and "or": its value goes nowhere.
  bool IsOperand(size_t first, size_t last) const {
    static const std::set<std::string> operators = {"==", "~=", "<", "<=", ">", ">=", "..",
                                                    "+",  "-",  "*", "/",  "%", "^",  "#"};
    const TLuaToken* before = first > 0 ? At(first - 1) : nullptr;
    const TLuaToken* after = At(last + 1);
    const auto isOperator = [&](const TLuaToken* token) {
      return token && token->kind == TLuaToken::kPunct && operators.count(token->text) > 0;
    };
    return isOperator(before) || isOperator(after) ||
           (before && before->kind == TLuaToken::kName && before->text == "not");
  }

  TLocal* Resolve(const std::string& name) {
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
      const auto found = scope->find(name);
      if (found != scope->end()) return &found->second;
    }
    return nullptr;
  }

  // The table a path's fields stand in: a global's, a local's, or the table a local or "self"
  // stands for.
  static TLuaTableRef TableOf(const std::string& root, const TLocal* local,
                              const std::string& rest) {
    if (!local) return {TLuaTableRef::kGlobal, root + rest};
    if (local->method) return {local->method->kind, local->method->path + rest};
    if (local->kind == TLocal::kAlias) {
      const TLuaValue& value = local->value;
      switch (value.kind) {
        case TLuaValue::kGlobal:
          return {TLuaTableRef::kGlobal, value.name + rest};
        case TLuaValue::kLocalTable:
          return {TLuaTableRef::kLocal, value.name + rest};
        case TLuaValue::kField:
          return {value.table.kind, value.table.path + "." + value.name + rest};
        case TLuaValue::kLocalFunction:
          return {};
      }
    }
    return {TLuaTableRef::kLocal, root + rest};
  }

  void DeclarePending() {
    while (!pending.empty() && pending.back().depth == blocks.size()) {
      scopes.back()[pending.back().name] = pending.back().local;
      pending.pop_back();
    }
  }

  size_t NewRegion() {
    unit.regions.emplace_back();
    return unit.regions.size() - 1;
  }

  void OpenBlock() {
    blocks.push_back({scopes.size(), brackets.size(), std::nullopt, statement});
    scopes.emplace_back();
  }

  void CloseBlock() {
    if (blocks.empty()) return;
    while (!pending.empty() && pending.back().depth >= blocks.size()) pending.pop_back();
    TBlock block = std::move(blocks.back());
    blocks.pop_back();
    scopes.resize(block.scopes);
    brackets.resize(std::min(brackets.size(), block.brackets));
    if (block.restore) region = *block.restore;
    statement = std::move(block.statement);
  }

  // A function's body from its parameters' "(" at k: a region of its own when named; a
  // method's "self" stands for its table. Moves i to the ")".
  void OpenFunction(size_t k, std::optional<size_t> named, const TLuaTableRef* method) {
    blocks.push_back({scopes.size(), brackets.size(),
                      named ? std::optional<size_t>(region) : std::nullopt, statement});
    scopes.emplace_back();
    statement = {};
    if (named) region = *named;
    const TLocal parameter{named ? TLocal::kParameter : TLocal::kVariable, region, {}, {}};
    if (method) {
      scopes.back()["self"] = parameter;
      scopes.back()["self"].method = *method;
    }
    for (++k; k < tokens.size() && !IsPunct(k, ")"); ++k) {
      if (IsNameAt(k)) scopes.back()[tokens[k].text] = parameter;
    }
    i = k;
  }

  // A named function "name = function(" or "function name(": a local's, a global's.
  void NamedFunction(const std::string& name, size_t paren) {
    const size_t named = NewRegion();
    if (TLocal* local = Resolve(name)) {
      *local = {TLocal::kFunction, named, {}, {}};
    } else {
      unit.globals.emplace_back(name, named);
    }
    OpenFunction(paren, named, nullptr);
  }

  void FieldFunction(const TLuaTableRef& table, const std::string& name, size_t paren,
                     bool method) {
    const size_t named = NewRegion();
    unit.fields.push_back({table, name, named});
    OpenFunction(paren, named, method ? &table : nullptr);
  }

  void Keyword() {
    const std::string& word = tokens[i].text;
    if (word == "local") {
      Local();
    } else if (word == "function") {
      Function();
    } else if (word == "return") {
      statement.context = EContext::kHand;
    } else if (word == "do") {
      OpenBlock();
      for (const std::string& name : loopNames)
        scopes.back()[name] = {TLocal::kVariable, region, {}, {}};
      loopNames.clear();
    } else if (word == "then" || word == "repeat") {
      OpenBlock();
    } else if (word == "else") {
      CloseBlock();
      OpenBlock();
    } else if (word == "elseif" || word == "end" || word == "until") {
      CloseBlock();
    } else if (word == "for") {
      loopNames.clear();
      for (size_t k = i + 1; IsNameAt(k); k += 2) {
        loopNames.push_back(tokens[k].text);
        if (!IsPunct(k + 1, ",")) break;
      }
    }
  }

  void Local() {
    if (Is(i + 1, TLuaToken::kName, "function") && IsNameAt(i + 2) && IsPunct(i + 3, "(")) {
      const size_t named = NewRegion();
      scopes.back()[tokens[i + 2].text] = {TLocal::kFunction, named, {}, {}};
      OpenFunction(i + 3, named, nullptr);
      return;
    }
    std::vector<std::string> names;
    size_t k = i + 1;
    for (; IsNameAt(k); k += 2) {
      names.push_back(tokens[k].text);
      if (!IsPunct(k + 1, ",")) {
        ++k;
        break;
      }
    }
    if (names.size() == 1 && IsPunct(k, "=") && Is(k + 1, TLuaToken::kName, "function") &&
        IsPunct(k + 2, "(")) {
      const size_t named = NewRegion();
      pending.push_back({blocks.size(), names[0], {TLocal::kFunction, named, {}, {}}});
      OpenFunction(k + 2, named, nullptr);
      return;
    }
    for (const std::string& name : names)
      pending.push_back({blocks.size(), name, {TLocal::kVariable, region, {}, {}}});
    i = k - 1;
  }

  void Function() {
    std::vector<std::string> path;
    bool method = false;
    size_t k = i + 1;
    while (IsNameAt(k)) {
      path.push_back(tokens[k].text);
      ++k;
      if (!IsPunct(k, ".") && !IsPunct(k, ":")) break;
      method = IsPunct(k, ":");
      ++k;
    }
    if (!IsPunct(k, "(")) return;
    if (path.empty()) {
      OpenFunction(k, std::nullopt, nullptr);
    } else if (path.size() == 1) {
      NamedFunction(path[0], k);
    } else {
      std::string rest;
      for (size_t p = 1; p + 1 < path.size(); ++p) rest += "." + path[p];
      FieldFunction(TableOf(path[0], Resolve(path[0]), rest), path.back(), k, method);
    }
  }

  // A name with the fields after it ("a", "a.b:c"), or the fields of another expression
  // ("f().b"): a call, a function defined, an assignment's target, or a value.
  void Path() {
    const size_t first = i;
    const bool rooted = !(i > 0 && (IsPunct(i - 1, ".") || IsPunct(i - 1, ":")));
    std::vector<std::string> names{tokens[i].text};
    while ((IsPunct(i + 1, ".") || IsPunct(i + 1, ":")) && IsNameAt(i + 2)) {
      const bool method = IsPunct(i + 1, ":");
      names.push_back(tokens[i + 2].text);
      i += 2;
      if (method) break;
    }
    const std::string& name = names.back();
    TLocal* local = rooted ? Resolve(names[0]) : nullptr;
    std::optional<TLuaTableRef> table;
    if (!rooted) {
      table = TLuaTableRef{};
    } else if (names.size() > 1) {
      std::string rest;
      for (size_t p = 1; p + 1 < names.size(); ++p) rest += "." + names[p];
      table = TableOf(names[0], local, rest);
    }
    // "name = function(": a named function, unless it is a table constructor's field.
    if (IsPunct(i + 1, "=") && Is(i + 2, TLuaToken::kName, "function") && IsPunct(i + 3, "(") &&
        !InTable()) {
      if (table) {
        FieldFunction(*table, name, i + 3, false);
      } else {
        NamedFunction(name, i + 3);
      }
      return;
    }
    if (CallFollows(i + 1)) {
      if (table) {
        Call(TLuaCall::kField, name, 0, *table);
      } else if (!local) {
        Call(TLuaCall::kGlobal, name);
      } else if (local->kind == TLocal::kFunction) {
        Call(TLuaCall::kLocal, {}, local->region);
      } else {
        // A local holding a value runs what it holds.
        if (local->kind == TLocal::kAlias) Handed(local->value);
        Arguments(std::nullopt);
      }
      return;
    }
    // Assigned to, a table constructor's key, or a table indexed: no use of the value.
    if (IsPunct(i + 1, "=") || IsPunct(i + 1, "[")) return;
    if (!table && local && local->kind == TLocal::kParameter && local->region == region &&
        brackets.size() > BlockBrackets() && brackets.back().call) {
      unit.regions[region].calls[*brackets.back().call].handsParameter = true;
    }
    if (IsOperand(first, i)) return;
    TLuaValue value;
    if (table) {
      value = {TLuaValue::kField, name, 0, *table};
    } else if (!local) {
      value = {TLuaValue::kGlobal, name, 0, {}};
    } else if (local->kind == TLocal::kFunction) {
      value = {TLuaValue::kLocalFunction, {}, local->region, {}};
    } else if (local->kind == TLocal::kAlias) {
      value = local->value;
    } else if (local->method) {
      value = {local->method->kind == TLuaTableRef::kGlobal ? TLuaValue::kGlobal
                                                            : TLuaValue::kLocalTable,
               local->method->path,
               0,
               {}};
    } else {
      value = {TLuaValue::kLocalTable, name, 0, {}};
    }
    Value(value);
  }

  // A value where it stands: handed on, assigned, or neither.
  void Value(const TLuaValue& value) {
    switch (Context()) {
      case EContext::kNone:
        return;
      case EContext::kHand:
        Handed(value);
        return;
      case EContext::kAssign:
        break;
    }
    if (statement.value >= statement.targets.size()) return;
    const TTarget& target = statement.targets[statement.value];
    switch (target.kind) {
      case TTarget::kNewLocal:
        for (auto it = pending.rbegin(); it != pending.rend() && it->depth == blocks.size(); ++it) {
          if (it->name != target.name) continue;
          it->local = {TLocal::kAlias, region, value, {}};
          break;
        }
        break;
      case TTarget::kLocal:
        if (TLocal* local = Resolve(target.name)) *local = {TLocal::kAlias, region, value, {}};
        break;
      case TTarget::kGlobal:
        unit.regions[region].stores.push_back({true, {}, target.name, value});
        break;
      case TTarget::kField:
        unit.regions[region].stores.push_back({false, target.table, target.name, value});
        break;
      case TTarget::kOther:
        Handed(value);
        break;
    }
  }

  void Handed(const TLuaValue& value) {
    if (value.kind == TLuaValue::kLocalTable) unit.handedTables.insert(value.name);
    unit.regions[region].handed.push_back(value);
  }

  // The targets of the statement's "=" at i: new locals, or names, fields and other places.
  std::vector<TTarget> Targets() {
    std::vector<TTarget> targets;
    size_t k = statement.begin;
    if (Is(k, TLuaToken::kName, "local")) {
      for (++k; IsNameAt(k); k += 2) {
        targets.push_back({TTarget::kNewLocal, tokens[k].text, {}});
        if (!IsPunct(k + 1, ",")) break;
      }
      return targets;
    }
    while (k < i) {
      std::vector<std::string> names;
      bool plain = IsNameAt(k);
      if (plain) names.push_back(tokens[k++].text);
      while (plain && k + 1 < i && IsPunct(k, ".") && IsNameAt(k + 1)) {
        names.push_back(tokens[k + 1].text);
        k += 2;
      }
      int depth = 0;
      for (; k < i && (depth > 0 || !IsPunct(k, ",")); ++k) {
        plain = false;
        const std::string& text = tokens[k].text;
        if (tokens[k].kind != TLuaToken::kPunct) continue;
        if (text == "(" || text == "[" || text == "{") ++depth;
        if (text == ")" || text == "]" || text == "}") --depth;
      }
      ++k;
      if (!plain || names.empty()) {
        targets.push_back({TTarget::kOther, {}, {}});
      } else if (names.size() == 1) {
        targets.push_back({Resolve(names[0]) ? TTarget::kLocal : TTarget::kGlobal, names[0], {}});
      } else {
        std::string rest;
        for (size_t p = 1; p + 1 < names.size(); ++p) rest += "." + names[p];
        targets.push_back(
            {TTarget::kField, names.back(), TableOf(names[0], Resolve(names[0]), rest)});
      }
    }
    return targets;
  }

  // The call of the name at i: its arguments' bracket opened, or its string taken.
  void Call(TLuaCall::TKind kind, const std::string& name, size_t local = 0,
            const TLuaTableRef& table = {}) {
    std::vector<TLuaCall>& calls = unit.regions[region].calls;
    calls.emplace_back();
    calls.back().kind = kind;
    calls.back().name = name;
    calls.back().local = local;
    calls.back().table = table;
    if (tokens[i + 1].kind == TLuaToken::kString)
      calls.back().strings.push_back(tokens[i + 1].text);
    Arguments(calls.size() - 1);
  }

  // The arguments after the callee at i: a string taken, or their bracket opened.
  void Arguments(std::optional<size_t> call) {
    ++i;
    if (tokens[i].kind != TLuaToken::kString)
      brackets.push_back({tokens[i].text[0], call, EContext::kHand});
  }

  void String() {
    if (brackets.size() <= BlockBrackets()) return;
    const TBracket& bracket = brackets.back();
    if (bracket.open == '(' && bracket.call)
      unit.regions[region].calls[*bracket.call].strings.push_back(tokens[i].text);
  }

  void Punct() {
    const std::string& text = tokens[i].text;
    const bool statementLevel = brackets.size() == BlockBrackets();
    if (text == "(") {
      // The arguments of a call of an expression's value, or a value in brackets.
      const bool call = i > 0 && (IsPunct(i - 1, ")") || IsPunct(i - 1, "]"));
      brackets.push_back({'(', std::nullopt, call ? EContext::kHand : Context()});
    } else if (text == "{") {
      brackets.push_back({'{', std::nullopt, EContext::kHand});
    } else if (text == "[") {
      brackets.push_back({'[', std::nullopt, EContext::kNone});
    } else if ((text == ")" || text == "}" || text == "]") && !statementLevel) {
      brackets.pop_back();
    } else if (text == ";") {
      DeclarePending();
      statement.context = EContext::kNone;
    } else if (text == "=" && statementLevel) {
      if (Is(statement.begin, TLuaToken::kName, "for")) return;
      statement.targets = Targets();
      statement.context = EContext::kAssign;
      statement.value = 0;
    } else if (text == "," && statementLevel && statement.context == EContext::kAssign) {
      ++statement.value;
    }
  }

  std::vector<TLuaToken> tokens;
  size_t i = 0;
  TLuaUnit unit;
  size_t region = 0;
  std::vector<std::map<std::string, TLocal>> scopes;
  std::vector<TBlock> blocks;
  std::vector<TBracket> brackets;
  std::vector<TPending> pending;
  std::vector<std::string> loopNames;
  TStatement statement;
};

TLuaUnit ParseLua(const std::string& text) { return TLuaParser(text).Parse(); }

// Where a table stands: the unit of a local table (null for a global's) and its path; the
// tables a text does not name stand by their unit with an empty path.
using TTableKey = std::pair<const TLuaUnit*, std::string>;
// A table's field.
using TFieldKey = std::pair<TTableKey, std::string>;

TTableKey KeyOf(const TLuaUnit& unit, const TLuaTableRef& table) {
  switch (table.kind) {
    case TLuaTableRef::kGlobal:
      return {nullptr, table.path};
    case TLuaTableRef::kLocal:
      return {&unit, table.path};
    case TLuaTableRef::kUnknown:
      break;
  }
  return {&unit, {}};
}

// The runners of Lua: the standard library's, and every named function that hands one of its
// parameters to a runner. A field's call runs a runner kept in that table's field; a call of a
// field of a table the text does not name, one kept in a table handed on.
class TLuaRunners {
 public:
  explicit TLuaRunners(const std::vector<const TLuaUnit*>& units)
      : textGlobals(std::begin(kLuaTextRunners), std::end(kLuaTextRunners)),
        fileGlobals(std::begin(kLuaFileRunners), std::end(kLuaFileRunners)) {
    for (bool grew = true; grew;) {
      grew = false;
      for (const TLuaUnit* unit : units) grew = Grow(*unit) || grew;
    }
  }

  ERunner Of(const TLuaUnit& unit, const TLuaCall& call) const {
    switch (call.kind) {
      case TLuaCall::kGlobal:
        return textGlobals.count(call.name)   ? ERunner::kText
               : fileGlobals.count(call.name) ? ERunner::kFile
                                              : ERunner::kNone;
      case TLuaCall::kField: {
        const TFieldKey key{KeyOf(unit, call.table), call.name};
        const bool local = call.table.kind != TLuaTableRef::kGlobal;
        return textFields.count(key) || (local && textHanded.count(call.name))   ? ERunner::kText
               : fileFields.count(key) || (local && fileHanded.count(call.name)) ? ERunner::kFile
                                                                                 : ERunner::kNone;
      }
      case TLuaCall::kLocal:
        return textLocals.count({&unit, call.local})   ? ERunner::kText
               : fileLocals.count({&unit, call.local}) ? ERunner::kFile
                                                       : ERunner::kNone;
    }
    return ERunner::kNone;
  }

 private:
  bool Grow(const TLuaUnit& unit) {
    bool grew = false;
    for (size_t r = 1; r < unit.regions.size(); ++r) {
      for (const TLuaCall& call : unit.regions[r].calls) {
        const ERunner kind = call.handsParameter ? Of(unit, call) : ERunner::kNone;
        if (kind == ERunner::kNone) continue;
        const bool text = kind == ERunner::kText;
        bool named = false;
        for (const auto& [name, at] : unit.globals) {
          if (at != r) continue;
          named = true;
          grew = (text ? textGlobals : fileGlobals).insert(name).second || grew;
        }
        for (const TLuaField& field : unit.fields) {
          if (field.region != r) continue;
          named = true;
          grew = (text ? textFields : fileFields)
                     .insert({KeyOf(unit, field.table), field.name})
                     .second ||
                 grew;
          const bool handed = field.table.kind == TLuaTableRef::kUnknown ||
                              (field.table.kind == TLuaTableRef::kLocal &&
                               unit.handedTables.count(field.table.path));
          if (handed) grew = (text ? textHanded : fileHanded).insert(field.name).second || grew;
        }
        if (!named) grew = (text ? textLocals : fileLocals).insert({&unit, r}).second || grew;
      }
    }
    return grew;
  }

  std::set<std::string> textGlobals, fileGlobals, textHanded, fileHanded;
  std::set<TFieldKey> textFields, fileFields;
  std::set<std::pair<const TLuaUnit*, size_t>> textLocals, fileLocals;
};

// Reaches Lua: the window files opened, the regions run, and what they call. A function kept in
// a table's field runs when that table's field is called or handed on; when the table itself
// is handed on, its field runs once a field of that name is called on a table the caller does
// not name (a parameter, a local it was given) or fetched by the engine from a table handed to
// it (a button's command).
class TReach {
 public:
  TReach(TSources& out, const TLuaRunners& runners) : out(out), runners(runners) {}

  // Runs the unit's top; owner: the window type whose own code runs it (a window placing itself
  // is not placed).
  void AddUnit(const TLuaUnit& unit, const std::string& owner = {}) {
    if (!owner.empty()) owners[&unit] = owner;
    for (const auto& [name, region] : unit.globals) {
      globals.emplace(name, TPlace{&unit, region});
      if (wantedGlobals.count(name)) Reach({&unit, region});
    }
    for (const TLuaField& field : unit.fields) {
      const TTableKey table = KeyOf(unit, field.table);
      if (field.table.kind == TLuaTableRef::kUnknown) Escape(table);
      AddField({table, field.name}, {{&unit, field.region}, std::nullopt});
    }
    Reach({&unit, 0});
  }

  // A global function of that name runs.
  void WantGlobal(const std::string& name) {
    if (!wantedGlobals.insert(name).second) return;
    const auto [from, to] = globals.equal_range(name);
    for (auto it = from; it != to; ++it) Reach(it->second);
    const auto [storedFrom, storedTo] = storedGlobals.equal_range(name);
    for (auto it = storedFrom; it != storedTo; ++it) Hand(*it->second.unit, it->second.value);
  }

  // A field of that name is called on a table handed on.
  void CallByName(const std::string& name) {
    if (!calledByName.insert(name).second) return;
    const auto [from, to] = fieldsByName.equal_range(name);
    for (auto it = from; it != to; ++it)
      if (escaped.count(it->second)) WantField({it->second, name});
  }

  void Open(const std::string& file) { open.push_back(file); }

  void Run(const std::map<std::string, TLuaUnit>& scripts) {
    while (!queue.empty() || !open.empty()) {
      if (!queue.empty()) {
        const TPlace place = queue.back();
        queue.pop_back();
        Region(place);
        continue;
      }
      const std::string file = open.back();
      open.pop_back();
      if (!out.reached.insert(file).second) continue;
      const auto script = scripts.find(file);
      if (script != scripts.end()) AddUnit(script->second);
    }
  }

 private:
  struct TPlace {
    const TLuaUnit* unit;
    size_t region;
    bool operator<(const TPlace& other) const {
      return std::tie(unit, region) < std::tie(other.unit, other.region);
    }
  };
  // What a global or a field holds: a function's region, or a value stored there.
  struct THeld {
    TPlace place;
    std::optional<TLuaValue> value;
  };
  struct TStored {
    const TLuaUnit* unit;
    TLuaValue value;
  };

  void Reach(const TPlace& place) {
    if (visited.insert(place).second) queue.push_back(place);
  }

  void RunHeld(const THeld& held) {
    if (held.value) {
      Hand(*held.place.unit, *held.value);
    } else {
      Reach(held.place);
    }
  }

  void AddField(const TFieldKey& key, const THeld& held) {
    fields.emplace(key, held);
    fieldsByName.emplace(key.second, key.first);
    fieldsByTable.emplace(key.first, key.second);
    if (wantedFields.count(key) || (escaped.count(key.first) && calledByName.count(key.second)))
      RunHeld(held);
  }

  void WantField(const TFieldKey& key) {
    if (!wantedFields.insert(key).second) return;
    const auto [from, to] = fields.equal_range(key);
    for (auto it = from; it != to; ++it) RunHeld(it->second);
  }

  // The table is handed on: whoever gets it may call its fields.
  void Escape(const TTableKey& table) {
    if (!escaped.insert(table).second) return;
    const auto [from, to] = fieldsByTable.equal_range(table);
    for (auto it = from; it != to; ++it)
      if (calledByName.count(it->second)) WantField({table, it->second});
  }

  void Hand(const TLuaUnit& unit, const TLuaValue& value) {
    switch (value.kind) {
      case TLuaValue::kGlobal:
        WantGlobal(value.name);
        Escape({nullptr, value.name});
        break;
      case TLuaValue::kLocalFunction:
        Reach({&unit, value.region});
        break;
      case TLuaValue::kLocalTable:
        Escape({&unit, value.name});
        break;
      case TLuaValue::kField:
        if (value.table.kind == TLuaTableRef::kUnknown) {
          CallByName(value.name);
        } else {
          const TTableKey table = KeyOf(unit, value.table);
          WantField({table, value.name});
          Escape({table.first, table.second + "." + value.name});
        }
        break;
    }
  }

  void Region(const TPlace& place) {
    const TLuaUnit& unit = *place.unit;
    const TLuaRegion& region = unit.regions[place.region];
    const auto owner = owners.find(&unit);
    const std::string ownType = owner == owners.end() ? std::string() : owner->second;
    for (const TLuaCall& call : region.calls) {
      switch (call.kind) {
        case TLuaCall::kGlobal:
          out.calls.insert(call.name);
          if (call.name != ownType) out.placed.insert(call.name);
          WantGlobal(call.name);
          break;
        case TLuaCall::kLocal:
          Reach({&unit, call.local});
          break;
        case TLuaCall::kField:
          if (call.table.kind != TLuaTableRef::kUnknown)
            WantField({KeyOf(unit, call.table), call.name});
          // A local table may be one handed to the text.
          if (call.table.kind != TLuaTableRef::kGlobal) CallByName(call.name);
          break;
      }
      switch (runners.Of(unit, call)) {
        case ERunner::kText:
          for (const std::string& text : call.strings)
            AddUnit(made.emplace_back(ParseLua(text)), ownType);
          break;
        case ERunner::kFile:
          for (const std::string& text : call.strings)
            for (const std::string& file : ScriptsNamed(text)) open.push_back(file);
          break;
        case ERunner::kFetch:
        case ERunner::kField:
        case ERunner::kNone:
          break;
      }
    }
    for (const TLuaValue& value : region.handed) Hand(unit, value);
    for (const TLuaStore& store : region.stores) {
      if (store.global) {
        storedGlobals.emplace(store.name, TStored{&unit, store.value});
        if (wantedGlobals.count(store.name)) Hand(unit, store.value);
        continue;
      }
      const TTableKey table = KeyOf(unit, store.table);
      if (store.table.kind == TLuaTableRef::kUnknown) Escape(table);
      AddField({table, store.name}, {{&unit, 0}, store.value});
    }
  }

  TSources& out;
  const TLuaRunners& runners;
  std::map<const TLuaUnit*, std::string> owners;
  std::multimap<std::string, TPlace> globals;
  std::multimap<std::string, TStored> storedGlobals;
  std::multimap<TFieldKey, THeld> fields;
  std::multimap<std::string, TTableKey> fieldsByName;
  std::multimap<TTableKey, std::string> fieldsByTable;
  std::set<std::string> wantedGlobals;
  std::set<TFieldKey> wantedFields;
  std::set<TTableKey> escaped;
  std::set<std::string> calledByName;
  std::set<TPlace> visited;
  std::vector<TPlace> queue;
  std::vector<std::string> open;
  // The Lua texts handed to a runner of Lua.
  std::deque<TLuaUnit> made;
};

// ---- C++ ----

// A C++ text with its comments and literals blanked out, and its string literals by where they
// start.
struct TCppText {
  std::string code;
  std::vector<std::pair<size_t, std::string>> literals;
};

TCppText ScanCpp(const std::string& text) {
  TCppText out{text, {}};
  std::string& code = out.code;
  const auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < std::min(to, code.size()); ++k)
      if (code[k] != '\n') code[k] = ' ';
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      const size_t end = std::min(text.find('\n', i), text.size());
      blank(i, end);
      i = end;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t found = text.find("*/", i + 2);
      const size_t end = found == std::string::npos ? text.size() : found + 2;
      blank(i, end);
      i = end;
    } else if (text.compare(i, 2, "R\"") == 0 && (i == 0 || !IsNameChar(text[i - 1]))) {
      const size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = text.find(close, open + 1);
      const size_t stop = end == std::string::npos ? text.size() : end;
      out.literals.emplace_back(i, text.substr(open + 1, stop - open - 1));
      const size_t next = end == std::string::npos ? text.size() : end + close.size();
      blank(i, next);
      i = next;
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      const size_t from = i;
      std::string value;
      for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      ++i;
      blank(from, i);
      if (quote == '"') out.literals.emplace_back(from, value);
    } else if (IsNameChar(text[i])) {
      // A whole name or number, so that a quote inside 1'000 or u8"" is read right.
      while (i < text.size() && IsNameChar(text[i])) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

// The bracket closing the one at open (one past it), or the end.
size_t Close(const std::string& code, size_t open) {
  const char opener = code[open];
  const char closer = opener == '(' ? ')' : opener == '{' ? '}' : ']';
  int level = 0;
  for (size_t i = open; i < code.size(); ++i) {
    if (code[i] == opener) ++level;
    if (code[i] == closer && --level == 0) return i + 1;
  }
  return code.size();
}

// Where the statement holding pos starts.
size_t StatementStart(const std::string& code, size_t pos) {
  const size_t found = code.find_last_of(";{}", pos == 0 ? 0 : pos - 1);
  return found == std::string::npos || found >= pos ? 0 : found + 1;
}

// Where the statement holding pos ends: its ";" outside brackets, or the end.
size_t StatementEnd(const std::string& code, size_t pos) {
  int level = 0;
  for (size_t i = pos; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '{' || c == '[') ++level;
    if (c == ')' || c == '}' || c == ']') {
      if (level == 0) return i;
      --level;
    }
    if (c == ';' && level == 0) return i;
  }
  return code.size();
}

// The names of the code in [from, to), each with where it starts.
template <class F>
void ForEachWord(const std::string& code, size_t from, size_t to, F&& f) {
  size_t i = from;
  while (i < to) {
    if (IsNameStart(code[i]) && (i == 0 || !IsNameChar(code[i - 1]))) {
      size_t j = i;
      while (j < to && IsNameChar(code[j])) ++j;
      f(std::string_view(code).substr(i, j - i), i);
      i = j;
    } else {
      ++i;
    }
  }
}

size_t SkipSpaces(const std::string& code, size_t i) {
  while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
  return i;
}

bool HasWord(const std::string& code, size_t from, size_t to, std::string_view word) {
  bool found = false;
  ForEachWord(code, from, to, [&](std::string_view w, size_t) { found = found || w == word; });
  return found;
}

bool IsConstantName(std::string_view word) {
  return word.size() > 1 && word[0] == 'k' && std::isupper(static_cast<unsigned char>(word[1]));
}

// The runners of C++ by name, each with the places of the arguments it takes its text from.
using TCppRunners = std::map<std::string, std::set<size_t>>;

// The functions of C++ that run Lua text, open a window file, fetch a global or a table's field
// to call it, with the argument they take it from; a function that hands its own parameter to
// one of them there is a runner too.
const TCppRunners kCppTextRunners = {{"DoLuaString", {0}}, {"RunStringInWindow", {1}}};
const TCppRunners kCppFileRunners = {{"RunScriptInWindow", {1}}, {"RunScript", {0}}};
const TCppRunners kCppFetchRunners = {{"lua_getglobal", {1}}, {"lua_getfield", {2}}};
const TCppRunners kCppFieldRunners = {{"GetFunction", {0}}};

// A call of a runner: where it stands, its arguments' brackets and the arguments it takes its
// text from.
struct TRunnerCall {
  size_t at;
  size_t open;
  size_t close;
  const std::set<size_t>* handed;
};

// The global table's index in the Lua API: a read of a field of it reads a global.
constexpr const char kGlobalsIndex[] = "LUA_GLOBALSINDEX";

std::vector<TRunnerCall> RunnerCalls(const TCppText& cpp, const TCppRunners& runners) {
  std::vector<TRunnerCall> calls;
  ForEachWord(cpp.code, 0, cpp.code.size(), [&](std::string_view word, size_t at) {
    const auto runner = runners.find(std::string(word));
    if (runner == runners.end()) return;
    const size_t open = SkipSpaces(cpp.code, at + word.size());
    if (open >= cpp.code.size() || cpp.code[open] != '(') return;
    const size_t close = Close(cpp.code, open);
    // A field read of another table fetches no global.
    if (word == "lua_getfield" && !HasWord(cpp.code, open, close, kGlobalsIndex)) return;
    calls.push_back({at, open, close, &runner->second});
  });
  return calls;
}

// The arguments in the brackets [open, close), each as [from, to).
std::vector<std::pair<size_t, size_t>> Arguments(const std::string& code, size_t open,
                                                 size_t close) {
  std::vector<std::pair<size_t, size_t>> out;
  int level = 0;
  size_t from = open + 1;
  for (size_t k = open + 1; k + 1 < close; ++k) {
    const char c = code[k];
    if (c == '(' || c == '{' || c == '[') ++level;
    if (c == ')' || c == '}' || c == ']') --level;
    if (c == ',' && level == 0) {
      out.emplace_back(from, k);
      from = k + 1;
    }
  }
  // A literal stands blanked out: an argument of blanks is one.
  if (close > open + 2) out.emplace_back(from, close - 1);
  return out;
}

// Whether the code in [from, to) reads a global by a key pushed before: lua_rawget or
// lua_gettable of the global table.
bool ReadsAGlobal(const TCppText& cpp, size_t from, size_t to) {
  static const TCppRunners reads = {{"lua_rawget", {}}, {"lua_gettable", {}}};
  for (const TRunnerCall& read : RunnerCalls(cpp, reads)) {
    if (read.open >= from && read.close <= to &&
        HasWord(cpp.code, read.open, read.close, kGlobalsIndex))
      return true;
  }
  return false;
}

// Functions whose body hands one of their parameters to a call of handedTo, as the argument it
// takes its text from (and reads a global by a pushed key, when readsAGlobal): added to the
// runners with the place of that parameter.
void AddWrappers(const TCppText& cpp, const TCppRunners& handedTo, TCppRunners& runners,
                 bool readsAGlobal = false) {
  const std::vector<TRunnerCall> calls = RunnerCalls(cpp, handedTo);
  if (calls.empty()) return;
  static const std::set<std::string> notFunctions = {"if",    "for",    "while", "switch",
                                                     "catch", "return", "sizeof"};
  const std::string& code = cpp.code;
  ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
    const size_t open = SkipSpaces(code, at + word.size());
    if (open >= code.size() || code[open] != '(' || notFunctions.count(std::string(word))) return;
    const size_t close = Close(code, open);
    size_t body = SkipSpaces(code, close);
    if (code.compare(body, 5, "const") == 0) body = SkipSpaces(code, body + 5);
    if (body >= code.size() || code[body] != '{') return;
    const size_t end = Close(code, body);
    if (readsAGlobal && !ReadsAGlobal(cpp, body, end)) return;
    std::map<std::string, size_t> params;
    for (const auto& [from, to] : Arguments(code, open, close)) {
      std::string last;
      ForEachWord(code, from, std::min(code.find('=', from), to),
                  [&](std::string_view w, size_t) { last = w; });
      if (!last.empty()) params.emplace(last, params.size());
    }
    for (const TRunnerCall& call : calls) {
      if (call.open < body || call.close > end) continue;
      const auto arguments = Arguments(code, call.open, call.close);
      for (const size_t handed : *call.handed) {
        if (handed >= arguments.size()) continue;
        ForEachWord(code, arguments[handed].first, arguments[handed].second,
                    [&](std::string_view w, size_t) {
                      const auto param = params.find(std::string(w));
                      if (param != params.end()) runners[std::string(word)].insert(param->second);
                    });
      }
    }
  });
}

// The class whose member function holds pos: the definition's first line, at the line's start,
// names it before "::".
std::string OwnerClass(const std::string& code, size_t pos) {
  size_t line = code.rfind('\n', pos);
  while (line != std::string::npos && line > 0) {
    const size_t start = line + 1;
    const char c = code[start];
    if (c == '}') return {};
    if (IsNameStart(c)) {
      const size_t end = std::min(code.find('\n', start), code.size());
      const size_t colons = code.find("::", start);
      if (colons == std::string::npos || colons > end) return {};
      std::string name;
      ForEachWord(code, start, colons, [&](std::string_view w, size_t) { name = w; });
      return name;
    }
    line = code.rfind('\n', line - 1);
  }
  return {};
}

// Where the function holding pos begins: its definition's first line, at the line's start.
size_t FunctionStart(const std::string& code, size_t pos) {
  size_t line = code.rfind('\n', pos);
  while (line != std::string::npos && line > 0) {
    const char c = code[line + 1];
    if (IsNameStart(c) || c == '}') return line + 1;
    line = code.rfind('\n', line - 1);
  }
  return 0;
}

// The bracket "{" that opens the block holding pos, or npos at a file's top; a namespace's
// block holds nothing of its own.
size_t BlockStart(const std::string& code, size_t pos) {
  int level = 0;
  for (size_t k = pos; k-- > 0;) {
    if (code[k] == '}') ++level;
    if (code[k] != '{' || level-- > 0) continue;
    level = 0;
    const size_t start = StatementStart(code, k);
    if (!HasWord(code, start, k, "namespace")) return k;
  }
  return std::string::npos;
}

// Whether the block opened at open is a function's body or a block inside one.
bool IsCodeBlock(const std::string& code, size_t open) {
  const size_t before = code.find_last_not_of(" \t\n", open == 0 ? 0 : open - 1);
  if (before == std::string::npos || before >= open) return false;
  if (code[before] == ')') return true;
  std::string word;
  ForEachWord(code, StatementStart(code, open), open, [&](std::string_view w, size_t at) {
    if (at + w.size() == before + 1) word = w;
  });
  static const std::set<std::string> openers = {"const", "override", "noexcept", "else",
                                                "do",    "try",      "mutable",  "final"};
  return openers.count(word) > 0;
}

// The first top-level place of c in [from, to) (a "::" is no ":"), or to.
size_t FindTopLevel(const std::string& code, size_t from, size_t to, char c) {
  int level = 0;
  for (size_t k = from; k < to; ++k) {
    const char here = code[k];
    if (here == '(' || here == '{' || here == '[') ++level;
    if (here == ')' || here == '}' || here == ']') --level;
    if (level != 0 || here != c) continue;
    if (c == ':' && ((k + 1 < to && code[k + 1] == ':') || (k > from && code[k - 1] == ':')))
      continue;
    if (c == '+' && ((k + 1 < to && (code[k + 1] == '+' || code[k + 1] == '=')) ||
                     (k > from && code[k - 1] == '+')))
      continue;
    return k;
  }
  return to;
}

// The texts of C++ handed to runners, each with what the runner does and the window type whose
// code hands it (empty for none).
struct THanded {
  std::string text;
  std::string owner;
  ERunner kind;
};

// Gathers the texts handed to runners: of the argument a runner takes its text from, its
// literals, the constants it names (resolved in the scope and file where they are named, or the
// files that file includes) and the values of the local variables it names; a concatenation
// is one text, and a choice (a ? b : c) hands either value, not its condition.
class TCppHanding {
 public:
  TCppHanding(const std::vector<TSourceText>& files, const std::vector<TCppText>& cpps,
              const std::function<std::string(const TCppText&, size_t)>& ownerType)
      : files(files), cpps(cpps), ownerType(ownerType) {}

  void Runners(const TCppRunners& runners, ERunner kind) {
    for (size_t f = 0; f < cpps.size(); ++f) {
      const TCppText& cpp = cpps[f];
      for (const TRunnerCall& call : RunnerCalls(cpp, runners)) {
        const std::string owner = ownerType(cpp, call.at);
        const auto arguments = Arguments(cpp.code, call.open, call.close);
        for (const size_t argument : *call.handed) {
          if (argument >= arguments.size()) continue;
          const auto [from, to] = arguments[argument];
          for (std::string& text : Texts(f, from, to, 0))
            handed.push_back({std::move(text), owner, kind});
        }
      }
    }
  }

  const std::vector<THanded>& Result() const { return handed; }

 private:
  // A constant's definition: where its name and its value stand.
  struct TDefinition {
    size_t at;
    size_t from;
    size_t to;
  };

  // The texts the expression [from, to) of file f may hold.
  std::vector<std::string> Texts(size_t f, size_t from, size_t to, int depth) {
    if (depth > kMaxDepth) return {};
    const std::string& code = cpps[f].code;
    const size_t choice = FindTopLevel(code, from, to, '?');
    if (choice < to) {
      const size_t second = FindTopLevel(code, choice + 1, to, ':');
      std::vector<std::string> out = Texts(f, choice + 1, second, depth);
      if (second < to) {
        for (std::string& text : Texts(f, second + 1, to, depth)) out.push_back(std::move(text));
      }
      return out;
    }
    const size_t plus = FindTopLevel(code, from, to, '+');
    if (plus < to) {
      std::vector<std::string> out;
      const std::vector<std::string> heads = Texts(f, from, plus, depth);
      const std::vector<std::string> tails = Texts(f, plus + 1, to, depth);
      for (const std::string& head : heads.empty() ? std::vector<std::string>{""} : heads) {
        for (const std::string& tail : tails.empty() ? std::vector<std::string>{""} : tails)
          out.push_back(head + tail);
      }
      return out;
    }
    std::vector<std::string> out;
    for (const auto& [at, value] : cpps[f].literals)
      if (at >= from && at < to) out.push_back(value);
    ForEachWord(code, from, to, [&](std::string_view w, size_t at) {
      const size_t after = SkipSpaces(code, at + w.size());
      const bool member = at > 0 && (code[at - 1] == '.' || code[at - 1] == '>' ||
                                     (code[at - 1] == ':' && at > 1 && code[at - 2] == ':'));
      const bool callee = after < code.size() && code[after] == '(';
      const bool scope = code.compare(after, 2, "::") == 0;
      if (callee || scope) return;
      const std::vector<std::string> texts = IsConstantName(w)
                                                 ? ConstantTexts(f, std::string(w), at, depth)
                                             : member ? std::vector<std::string>()
                                                      : VariableTexts(f, std::string(w), at, depth);
      out.insert(out.end(), texts.begin(), texts.end());
    });
    return out;
  }

  // The values given to the local variable of that name before pos, in its function: its
  // initializer or assignments ("name = ..."), or the range it runs over.
  std::vector<std::string> VariableTexts(size_t f, const std::string& name, size_t pos, int depth) {
    const std::string& code = cpps[f].code;
    std::vector<std::string> out;
    ForEachWord(code, FunctionStart(code, pos), pos, [&](std::string_view w, size_t at) {
      if (w != name || (at > 0 && (code[at - 1] == '.' || code[at - 1] == '>'))) return;
      const size_t k = SkipSpaces(code, at + w.size());
      // "==" and "::" give it nothing.
      if (k + 1 >= code.size() || code[k + 1] == code[k]) return;
      const bool assigned = code[k] == '=';
      const bool ranged = code[k] == ':' && HasWord(code, StatementStart(code, at), at, "for");
      if (!assigned && !ranged) return;
      for (std::string& text : Texts(f, k + 1, StatementEnd(code, k + 1), depth + 1))
        out.push_back(std::move(text));
    });
    return out;
  }

  // The texts of the constant of that name named at pos in file f: its definition in the
  // innermost block there that holds pos, else one outside any function there, else one in a
  // file f includes.
  std::vector<std::string> ConstantTexts(size_t f, const std::string& name, size_t pos, int depth) {
    const std::string& code = cpps[f].code;
    const TDefinition* best = nullptr;
    size_t bestScope = 0;
    const TDefinition* outer = nullptr;
    for (const TDefinition& definition : Definitions(f, name)) {
      const size_t open = BlockStart(code, definition.at);
      if (open == std::string::npos || !IsCodeBlock(code, open)) {
        if (!outer) outer = &definition;
        continue;
      }
      if (open < pos && Close(code, open) > pos && (!best || open >= bestScope)) {
        best = &definition;
        bestScope = open;
      }
    }
    if (!best) best = outer;
    if (best) return Texts(f, best->from, best->to, depth + 1);
    for (const size_t included : Includes(f)) {
      std::vector<std::string> out;
      for (const TDefinition& definition : Definitions(included, name)) {
        const size_t open = BlockStart(cpps[included].code, definition.at);
        if (open != std::string::npos && IsCodeBlock(cpps[included].code, open)) continue;
        for (std::string& text : Texts(included, definition.from, definition.to, depth + 1))
          out.push_back(std::move(text));
      }
      if (!out.empty()) return out;
    }
    return {};
  }

  // The definitions of constants in file f by name: a const or constexpr name given a value.
  const std::vector<TDefinition>& Definitions(size_t f, const std::string& name) {
    const auto [it, added] = definitions.try_emplace(f);
    if (added) {
      std::map<std::string, std::vector<TDefinition>>& byName = it->second;
      const std::string& code = cpps[f].code;
      ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
        if (!IsConstantName(word)) return;
        size_t k = SkipSpaces(code, at + word.size());
        while (k < code.size() && code[k] == '[') k = SkipSpaces(code, Close(code, k));
        const bool assigned =
            k + 1 < code.size() && ((code[k] == '=' && code[k + 1] != '=') || code[k] == '{');
        const size_t start = StatementStart(code, at);
        if (!assigned ||
            !(HasWord(code, start, at, "const") || HasWord(code, start, at, "constexpr")))
          return;
        const size_t from = code[k] == '{' ? k : k + 1;
        byName[std::string(word)].push_back({at, from, StatementEnd(code, k + 1)});
      });
    }
    const auto found = it->second.find(name);
    static const std::vector<TDefinition> none;
    return found == it->second.end() ? none : found->second;
  }

  // The product files file f includes ("#include "path""), and the ones they include.
  const std::vector<size_t>& Includes(size_t f) {
    const auto [it, added] = includes.try_emplace(f);
    std::vector<size_t>& out = it->second;
    if (!added) return out;
    const auto direct = [&](size_t of) {
      std::vector<size_t> found;
      const std::string& text = files[of].text;
      static constexpr std::string_view kInclude = "#include \"";
      for (size_t at = text.find(kInclude); at != std::string::npos;
           at = text.find(kInclude, at + 1)) {
        const size_t from = at + kInclude.size();
        const size_t to = text.find('"', from);
        if (to == std::string::npos) break;
        const std::string path = text.substr(from, to - from);
        for (size_t g = 0; g < files.size(); ++g) {
          const std::string& other = files[g].path;
          if (other == path || (other.size() > path.size() &&
                                other.compare(other.size() - path.size(), path.size(), path) == 0 &&
                                other[other.size() - path.size() - 1] == '/'))
            found.push_back(g);
        }
      }
      return found;
    };
    for (const size_t g : direct(f)) {
      out.push_back(g);
      for (const size_t h : direct(g)) out.push_back(h);
    }
    return out;
  }

  static constexpr int kMaxDepth = 4;
  const std::vector<TSourceText>& files;
  const std::vector<TCppText>& cpps;
  std::function<std::string(const TCppText&, size_t)> ownerType;
  std::map<size_t, std::map<std::string, std::vector<TDefinition>>> definitions;
  std::map<size_t, std::vector<size_t>> includes;
  std::vector<THanded> handed;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sources the build was made from, as its cache names them.
fs::path SourceRoot() {
  static const std::string kKey = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  std::istringstream cache(ReadText(app_test::BuiltAssets().parent_path() / "CMakeCache.txt"));
  for (std::string line; std::getline(cache, line);) {
    if (line.rfind(kKey, 0) == 0) return line.substr(kKey.size());
  }
  return {};
}

bool IsProductSource(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string text = path.string();
  if (text.find("/testdata/") != std::string::npos || text.find("/testing/") != std::string::npos)
    return false;
  if (name.find("_test") != std::string::npos || name.find("test_support") != std::string::npos)
    return false;
  const std::string ext = path.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".lua";
}

// The names of the standard library's globals, which the program does not register.
const std::set<std::string>& StandardGlobals() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
      if (lua_type(state, -2) == LUA_TSTRING) out.insert(lua_tostring(state, -2));
      lua_pop(state, 1);
    }
    lua_close(state);
    return out;
  }();
  return names;
}

}  // namespace

std::vector<std::string> CppStrings(const std::string& text) {
  std::vector<std::string> out;
  for (auto& [at, value] : ScanCpp(text).literals) out.push_back(value);
  return out;
}

std::vector<std::string> ScriptsNamed(const std::string& text) {
  static const std::regex script("scripts/[A-Za-z0-9_]+\\.lua");
  std::vector<std::string> out;
  if (text.find("scripts/") == std::string::npos) return out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), script);
       it != std::sregex_iterator(); ++it) {
    out.push_back(it->str());
  }
  return out;
}

TSources ScanSources(const std::vector<TSourceText>& scriptTexts,
                     const std::vector<TSourceText>& product) {
  TSources sources;
  std::map<std::string, TLuaUnit> scripts;
  for (const TSourceText& script : scriptTexts) {
    sources.files.insert(script.path);
    scripts[script.path] = ParseLua(script.text);
  }
  std::deque<TLuaUnit> units;
  std::vector<TSourceText> cppFiles;
  std::vector<TCppText> cpps;
  for (const TSourceText& file : product) {
    if (file.path.size() > 4 && file.path.compare(file.path.size() - 4, 4, ".lua") == 0) {
      units.push_back(ParseLua(file.text));
    } else {
      cppFiles.push_back(file);
      cpps.push_back(ScanCpp(file.text));
    }
  }

  const auto runners = [&](const TCppRunners& base, bool fetch = false) {
    TCppRunners found = base;
    const auto size = [&] {
      size_t n = 0;
      for (const auto& [name, handed] : found) n += handed.size() + 1;
      return n;
    };
    for (size_t before = 0; before != size();) {
      before = size();
      for (const TCppText& cpp : cpps) {
        AddWrappers(cpp, TCppRunners(found), found);
        // A function that pushes its parameter as the key of a read of the globals.
        if (fetch) AddWrappers(cpp, {{"lua_pushstring", {1}}}, found, true);
      }
    }
    return found;
  };
  // The window types of C++ classes: class -> window type.
  std::unordered_map<std::string, std::string> windowClasses;
  for (const TCppText& cpp : cpps) {
    const std::string& code = cpp.code;
    for (const auto& [at, value] : cpp.literals) {
      const size_t start = StatementStart(code, at);
      if (!HasWord(code, start, StatementEnd(code, at), "kTypeName")) continue;
      size_t found = std::string::npos;
      for (const char* key : {"class ", "struct "}) {
        const size_t k = code.rfind(key, at);
        if (k != std::string::npos && (found == std::string::npos || k > found)) found = k;
      }
      if (found == std::string::npos) continue;
      std::string name;
      ForEachWord(code, code.find(' ', found), code.find_first_of("{:;", found),
                  [&](std::string_view w, size_t) {
                    if (name.empty() && w != "final") name = w;
                  });
      if (!name.empty()) windowClasses[name] = value;
    }
  }
  // The texts C++ hands to runners of Lua and of files (with the window type whose code runs
  // them), the globals it fetches and the fields it fetches from tables handed to it; a name in
  // any other text calls and opens nothing.
  TCppHanding handing(cppFiles, cpps, [&](const TCppText& cpp, size_t at) {
    const auto type = windowClasses.find(OwnerClass(cpp.code, at));
    return type == windowClasses.end() ? std::string() : type->second;
  });
  handing.Runners(runners(kCppTextRunners), ERunner::kText);
  handing.Runners(runners(kCppFileRunners), ERunner::kFile);
  handing.Runners(runners(kCppFetchRunners, true), ERunner::kFetch);
  handing.Runners(runners(kCppFieldRunners), ERunner::kField);
  // The Lua texts C++ runs are read as a window file is, each with the window type that runs it.
  std::deque<std::pair<TLuaUnit, std::string>> cppUnits;
  for (const THanded& text : handing.Result()) {
    if (text.kind == ERunner::kText) cppUnits.emplace_back(ParseLua(text.text), text.owner);
  }
  // What C++ registers: a global or a window type, as a call, a table row or a constant.
  for (const TCppText& cpp : cpps) {
    for (const auto& [at, value] : cpp.literals)
      if (IsName(value)) sources.registrable.insert(value);
  }
  // Windows of a registered type that C++ makes itself, outside the type's own Create.
  for (const TCppText& cpp : cpps) {
    const std::string& code = cpp.code;
    ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
      const auto type = windowClasses.find(std::string(word));
      if (type == windowClasses.end()) return;
      const size_t before = at >= 12 ? at - 12 : 0;
      const std::string_view lead = std::string_view(code).substr(before, at - before);
      const size_t after = at + word.size();
      bool made = lead.find("new ") != std::string_view::npos ||
                  lead.find("make_unique<") != std::string_view::npos ||
                  lead.find("make_shared<") != std::string_view::npos;
      if (code.compare(after, 10, "::Create()") == 0) {
        const size_t next = SkipSpaces(code, after + 10);
        made = next < code.size() && code[next] != '{' && (at == 0 || code[at - 1] != '&') &&
               code.compare(next, 5, "const") != 0;
      }
      if (!made) return;
      const size_t from = at >= 160 ? at - 160 : 0;
      const std::string own = std::string(word) + "::Create(";
      if (code.substr(from, at - from).find(own) != std::string::npos) return;
      sources.placed.insert(type->second);
    });
  }

  std::vector<const TLuaUnit*> all;
  for (const auto& [path, unit] : scripts) all.push_back(&unit);
  for (const TLuaUnit& unit : units) all.push_back(&unit);
  for (const auto& [unit, owner] : cppUnits) all.push_back(&unit);
  const TLuaRunners luaRunners(all);
  TReach reach(sources, luaRunners);
  // The product's own Lua runs as the program starts (its named functions wait for a call), and
  // so does the Lua C++ hands to a runner.
  for (const TLuaUnit& unit : units) reach.AddUnit(unit);
  for (const auto& [unit, owner] : cppUnits) reach.AddUnit(unit, owner);
  for (const THanded& text : handing.Result()) {
    switch (text.kind) {
      case ERunner::kFile:
        for (const std::string& file : ScriptsNamed(text.text)) reach.Open(file);
        break;
      case ERunner::kFetch:
        // A global fetched by name to be called (the engine's error handler, an asset list's
        // loader).
        if (IsName(text.text)) {
          sources.calls.insert(text.text);
          reach.WantGlobal(text.text);
        }
        break;
      case ERunner::kField:
        // A field the engine fetches by name from a table handed to it, to call.
        if (IsName(text.text)) reach.CallByName(text.text);
        break;
      case ERunner::kText:
      case ERunner::kNone:
        break;
    }
  }
  reach.Run(scripts);
  return sources;
}

const TSources& BuiltSources() {
  static const TSources sources = [] {
    const fs::path root = SourceRoot();
    std::vector<TSourceText> scripts;
    if (fs::exists(root / "bundle" / "scripts")) {
      for (const auto& entry : fs::directory_iterator(root / "bundle" / "scripts")) {
        if (entry.path().extension() != ".lua") continue;
        scripts.push_back({"scripts/" + entry.path().filename().string(), ReadText(entry.path())});
      }
    }
    // The product's code: the engine, the services, the mobile bridges and the game.
    std::vector<TSourceText> product;
    for (const char* folder : {"kxlib/src", "services", "mobile", "game"}) {
      if (!fs::exists(root / folder)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        if (!entry.is_regular_file() || !IsProductSource(entry.path())) continue;
        product.push_back({entry.path().string(), ReadText(entry.path())});
      }
    }
    return ScanSources(scripts, product);
  }();
  return sources;
}

bool IsListed(const char* kind, const std::string& name) {
  for (const TUnreached& entry : UnreachedList()) {
    if (std::string_view(entry.kind) == kind && name == entry.name) return true;
  }
  return false;
}

void TRegistered::Look() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (!script) return;
  const std::set<std::string>& standard = StandardGlobals();
  lua_State* state = script->GetLuaState();
  lua_pushnil(state);
  while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
    if (lua_type(state, -2) == LUA_TSTRING) {
      const char* name = lua_tostring(state, -2);
      // A window type's global is its constructor, made in Lua.
      if (script->FindWindowType(name)) {
        windowTypes.insert(name);
      } else if (lua_iscfunction(state, -1) && !standard.count(name)) {
        globals.insert(name);
      }
    }
    lua_pop(state, 1);
  }
}

std::vector<std::string> Unreached(const TSources& sources, const TRegistered& registered,
                                   const std::string& road) {
  std::vector<std::string> faults;
  for (const std::string& name : registered.globals) {
    if (sources.calls.count(name) || IsListed(kLuaGlobal, name)) continue;
    faults.push_back(std::string(kLuaGlobal) + " \"" + name + "\" is registered on the road \"" +
                     road +
                     "\", and no reached script or product code calls it: reach it, or list it "
                     "in reach_unreached_test_support.cpp with its reason");
  }
  for (const std::string& name : registered.windowTypes) {
    if (sources.placed.count(name) || IsListed(kWindowType, name)) continue;
    faults.push_back(std::string(kWindowType) + " \"" + name + "\" is registered on the road \"" +
                     road +
                     "\", and no reached window file or product code places it: reach it, or "
                     "list it in reach_unreached_test_support.cpp with its reason");
  }
  return faults;
}

std::vector<std::string> UnopenedFiles(const TSources& sources) {
  std::vector<std::string> faults;
  for (const std::string& file : sources.files) {
    if (sources.reached.count(file) || IsListed(kWindowFile, file)) continue;
    faults.push_back(std::string(kWindowFile) + " \"" + file +
                     "\" is opened by no road of the program: reach it, or list it in "
                     "reach_unreached_test_support.cpp with its reason");
  }
  return faults;
}

void ExpectReached(const TRegistered& registered, const std::string& road) {
  for (const std::string& fault : Unreached(BuiltSources(), registered, road))
    ADD_FAILURE() << fault;
}

}  // namespace reach_scan
