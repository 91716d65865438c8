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
// or fetches the global of that name to call it.
enum class ERunner { kNone, kText, kFile, kFetch };

// The functions of C++ that run Lua text, open a window file or fetch a global to call it; a
// function that hands its own parameter to one of them is a runner too.
constexpr const char* kCppTextRunners[] = {"DoLuaString", "RunStringInWindow"};
constexpr const char* kCppFileRunners[] = {"RunScriptInWindow", "RunScript"};
constexpr const char* kCppFetchRunners[] = {"lua_getglobal", "lua_getfield"};
// The same in Lua (the standard library's); ReadFile, DoModal and the like hand on to them.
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

// A call in Lua: what is called, and what is handed to it directly.
struct TLuaCall {
  enum TKind { kGlobal, kLocal, kField } kind = kGlobal;
  std::string name;  // the global's or the field's
  size_t local = 0;  // the local function's region
  std::vector<std::string> strings;
  // A parameter of the function the call stands in is handed on.
  bool handsParameter = false;
};

// Lua that runs together: a text's top, or the body of a named function with the anonymous
// functions inside it (they run as their holder hands them on).
struct TLuaRegion {
  std::vector<TLuaCall> calls;
  std::vector<std::string> globalValues;  // globals handed on as values
  std::vector<size_t> localValues;        // local functions handed on as values
};

// A Lua text taken apart: its regions (the first runs with the text) and where its named
// functions are kept.
struct TLuaUnit {
  std::vector<TLuaRegion> regions;
  std::vector<std::pair<std::string, size_t>> globals;  // global functions: name, region
  std::vector<std::pair<std::string, size_t>> fields;   // functions kept in a table's field
};

// Reads a Lua text's calls with its scopes: blocks (function, do, then, else, repeat) hold the
// locals declared in them, a local declared in a statement counts from the next statement on,
// and a named function ("function a.b:c(", "local function f(", "x = function(") is a region of
// its own.
class TLuaParser {
 public:
  explicit TLuaParser(const std::string& text) : tokens(LuaTokens(text)) {
    unit.regions.emplace_back();
    scopes.emplace_back();
  }

  TLuaUnit Parse() {
    for (i = 0; i < tokens.size(); ++i) {
      const TLuaToken& token = tokens[i];
      if (token.kind == TLuaToken::kName && StatementStart()) DeclarePending();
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
            Name();
          }
          break;
        case TLuaToken::kNumber:
          break;
      }
    }
    return std::move(unit);
  }

 private:
  // A name in scope: a variable, a parameter of the named function of a region, or a local
  // function (its region).
  struct TLocal {
    enum TKind { kVariable, kParameter, kFunction } kind;
    size_t region = 0;
  };
  struct TBlock {
    size_t scopes;
    size_t brackets;
    std::optional<size_t> restore;  // the region to go back to at its end
  };
  struct TBracket {
    char open;
    std::optional<size_t> call;  // the call of the current region it holds the arguments of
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

  const TLocal* Resolve(const std::string& name) const {
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
      const auto found = scope->find(name);
      if (found != scope->end()) return &found->second;
    }
    return nullptr;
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
    blocks.push_back({scopes.size(), brackets.size(), std::nullopt});
    scopes.emplace_back();
  }

  void CloseBlock() {
    if (blocks.empty()) return;
    while (!pending.empty() && pending.back().depth >= blocks.size()) pending.pop_back();
    const TBlock block = blocks.back();
    blocks.pop_back();
    scopes.resize(block.scopes);
    brackets.resize(std::min(brackets.size(), block.brackets));
    if (block.restore) region = *block.restore;
  }

  // A function's body from its parameters' "(" at k: a region of its own when named. Moves i
  // to the ")".
  void OpenFunction(size_t k, std::optional<size_t> named, bool method) {
    blocks.push_back(
        {scopes.size(), brackets.size(), named ? std::optional<size_t>(region) : std::nullopt});
    scopes.emplace_back();
    if (named) region = *named;
    const TLocal parameter{named ? TLocal::kParameter : TLocal::kVariable, region};
    if (method) scopes.back()["self"] = parameter;
    for (++k; k < tokens.size() && !IsPunct(k, ")"); ++k) {
      if (IsNameAt(k)) scopes.back()[tokens[k].text] = parameter;
    }
    i = k;
  }

  // A named function "name = function(" or "function name(": a local's, a global's.
  void NamedFunction(const std::string& name, size_t paren) {
    const size_t named = NewRegion();
    if (TLocal* local = const_cast<TLocal*>(Resolve(name))) {
      *local = {TLocal::kFunction, named};
    } else {
      unit.globals.emplace_back(name, named);
    }
    OpenFunction(paren, named, false);
  }

  void FieldFunction(const std::string& name, size_t paren, bool method) {
    const size_t named = NewRegion();
    unit.fields.emplace_back(name, named);
    OpenFunction(paren, named, method);
  }

  void Keyword() {
    const std::string& word = tokens[i].text;
    if (word == "local") {
      Local();
    } else if (word == "function") {
      Function();
    } else if (word == "do") {
      OpenBlock();
      for (const std::string& name : loopNames) scopes.back()[name] = {TLocal::kVariable, region};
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
      scopes.back()[tokens[i + 2].text] = {TLocal::kFunction, named};
      OpenFunction(i + 3, named, false);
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
      pending.push_back({blocks.size(), names[0], {TLocal::kFunction, named}});
      OpenFunction(k + 2, named, false);
      return;
    }
    for (const std::string& name : names)
      pending.push_back({blocks.size(), name, {TLocal::kVariable, region}});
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
      OpenFunction(k, std::nullopt, false);
    } else if (path.size() == 1) {
      NamedFunction(path[0], k);
    } else {
      FieldFunction(path.back(), k, method);
    }
  }

  void Name() {
    const std::string& name = tokens[i].text;
    const bool field = i > 0 && (IsPunct(i - 1, ".") || IsPunct(i - 1, ":"));
    // "name = function(": a named function, unless it is a table constructor's field.
    const bool definesFunction = IsPunct(i + 1, "=") && Is(i + 2, TLuaToken::kName, "function") &&
                                 IsPunct(i + 3, "(") && !InTable();
    if (field) {
      if (definesFunction) {
        FieldFunction(name, i + 3, false);
      } else if (CallFollows(i + 1)) {
        Call(TLuaCall::kField, name);
      }
      return;
    }
    if (definesFunction) {
      NamedFunction(name, i + 3);
      return;
    }
    // Assigned to, a table constructor's key, or a table indexed: no use of the name's value.
    if (IsPunct(i + 1, "=") || IsPunct(i + 1, ".") || IsPunct(i + 1, ":") || IsPunct(i + 1, "["))
      return;
    const TLocal* local = Resolve(name);
    const bool call = CallFollows(i + 1);
    if (!local) {
      if (call) {
        Call(TLuaCall::kGlobal, name);
      } else {
        unit.regions[region].globalValues.push_back(name);
      }
      return;
    }
    switch (local->kind) {
      case TLocal::kVariable:
        break;
      case TLocal::kParameter:
        if (!call && local->region == region && brackets.size() > BlockBrackets() &&
            brackets.back().call) {
          unit.regions[region].calls[*brackets.back().call].handsParameter = true;
        }
        break;
      case TLocal::kFunction:
        if (call) {
          Call(TLuaCall::kLocal, {}, local->region);
        } else {
          unit.regions[region].localValues.push_back(local->region);
        }
        break;
    }
  }

  // The call of the name at i: its arguments' bracket opened, or its string taken.
  void Call(TLuaCall::TKind kind, const std::string& name, size_t local = 0) {
    std::vector<TLuaCall>& calls = unit.regions[region].calls;
    calls.emplace_back();
    calls.back().kind = kind;
    calls.back().name = name;
    calls.back().local = local;
    const TLuaToken& next = tokens[i + 1];
    if (next.kind == TLuaToken::kString) {
      calls.back().strings.push_back(next.text);
    } else {
      brackets.push_back({next.text[0], calls.size() - 1});
    }
    ++i;
  }

  void String() {
    if (brackets.size() <= BlockBrackets()) return;
    const TBracket& bracket = brackets.back();
    if (bracket.open == '(' && bracket.call)
      unit.regions[region].calls[*bracket.call].strings.push_back(tokens[i].text);
  }

  void Punct() {
    const std::string& text = tokens[i].text;
    if (text == "(" || text == "{" || text == "[") {
      brackets.push_back({text[0], std::nullopt});
    } else if ((text == ")" || text == "}" || text == "]") && brackets.size() > BlockBrackets()) {
      brackets.pop_back();
    } else if (text == ";") {
      DeclarePending();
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
};

TLuaUnit ParseLua(const std::string& text) { return TLuaParser(text).Parse(); }

// The runners of Lua: the standard library's, and every named function that hands one of its
// parameters to a runner.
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
      case TLuaCall::kField:
        return textFields.count(call.name)   ? ERunner::kText
               : fileFields.count(call.name) ? ERunner::kFile
                                             : ERunner::kNone;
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
        for (const auto& [name, at] : unit.fields) {
          if (at != r) continue;
          named = true;
          grew = (text ? textFields : fileFields).insert(name).second || grew;
        }
        if (!named) grew = (text ? textLocals : fileLocals).insert({&unit, r}).second || grew;
      }
    }
    return grew;
  }

  std::set<std::string> textGlobals, fileGlobals, textFields, fileFields;
  std::set<std::pair<const TLuaUnit*, size_t>> textLocals, fileLocals;
};

// Reaches Lua: the window files opened, the regions run, and what they call.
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
    for (const auto& [name, region] : unit.fields) {
      fields.emplace(name, TPlace{&unit, region});
      if (wantedFields.count(name)) Reach({&unit, region});
    }
    Reach({&unit, 0});
  }

  // A global function of that name runs.
  void WantGlobal(const std::string& name) {
    if (!wantedGlobals.insert(name).second) return;
    const auto [from, to] = globals.equal_range(name);
    for (auto it = from; it != to; ++it) Reach(it->second);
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

  void Reach(const TPlace& place) {
    if (visited.insert(place).second) queue.push_back(place);
  }

  void WantField(const std::string& name) {
    if (!wantedFields.insert(name).second) return;
    const auto [from, to] = fields.equal_range(name);
    for (auto it = from; it != to; ++it) Reach(it->second);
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
          WantField(call.name);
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
        case ERunner::kNone:
          break;
      }
    }
    for (const std::string& name : region.globalValues) WantGlobal(name);
    for (const size_t local : region.localValues) Reach({&unit, local});
  }

  TSources& out;
  const TLuaRunners& runners;
  std::map<const TLuaUnit*, std::string> owners;
  std::multimap<std::string, TPlace> globals;
  std::multimap<std::string, TPlace> fields;
  std::set<std::string> wantedGlobals;
  std::set<std::string> wantedFields;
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

// A call of a function that runs Lua: the statement it stands in and its arguments' brackets.
struct TRunnerCall {
  size_t statement;
  size_t open;
  size_t close;
};

// The global table's index in the Lua API: a read of a field of it reads a global.
constexpr const char kGlobalsIndex[] = "LUA_GLOBALSINDEX";

std::vector<TRunnerCall> RunnerCalls(const TCppText& cpp, const std::set<std::string>& runners) {
  std::vector<TRunnerCall> calls;
  ForEachWord(cpp.code, 0, cpp.code.size(), [&](std::string_view word, size_t at) {
    if (!runners.count(std::string(word))) return;
    const size_t open = SkipSpaces(cpp.code, at + word.size());
    if (open >= cpp.code.size() || cpp.code[open] != '(') return;
    const size_t close = Close(cpp.code, open);
    // A field read of another table fetches no global.
    if (word == "lua_getfield" && !HasWord(cpp.code, open, close, kGlobalsIndex)) return;
    calls.push_back({StatementStart(cpp.code, at), open, close});
  });
  return calls;
}

// Whether the code in [from, to) reads a global by a key pushed before: lua_rawget or
// lua_gettable of the global table.
bool ReadsAGlobal(const TCppText& cpp, size_t from, size_t to) {
  for (const TRunnerCall& read : RunnerCalls(cpp, {"lua_rawget", "lua_gettable"})) {
    if (read.open >= from && read.close <= to &&
        HasWord(cpp.code, read.open, read.close, kGlobalsIndex))
      return true;
  }
  return false;
}

// Functions whose body hands one of their parameters to a call of handedTo (and reads a global
// by a pushed key, when readsAGlobal): added to the runners.
void AddWrappers(const TCppText& cpp, const std::set<std::string>& handedTo,
                 std::set<std::string>& runners, bool readsAGlobal = false) {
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
    std::set<std::string> params;
    size_t piece = open + 1;
    for (size_t k = open + 1; k <= close - 1; ++k) {
      if (k == close - 1 || code[k] == ',') {
        std::string last;
        const size_t stop = std::min(code.find('=', piece), k);
        ForEachWord(code, piece, stop, [&](std::string_view w, size_t) { last = w; });
        if (!last.empty()) params.insert(last);
        piece = k + 1;
      }
    }
    for (const TRunnerCall& call : calls) {
      if (call.open < body || call.close > end) continue;
      bool handsOn = false;
      ForEachWord(code, call.open, call.close, [&](std::string_view w, size_t) {
        handsOn = handsOn || params.count(std::string(w));
      });
      if (handsOn) runners.insert(std::string(word));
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

// The texts of C++ handed to runners, each with what the runner does and the window type whose
// code hands it (empty for none).
struct THanded {
  std::string text;
  std::string owner;
  ERunner kind;
};

// Gathers the texts handed to runners: the literals of a runner's statement, the constants
// named there (their initializers, found in a second pass), and the initializers of the local
// variables handed to it in its function.
class TCppHanding {
 public:
  TCppHanding(const std::vector<TCppText>& cpps,
              const std::function<std::string(const TCppText&, size_t)>& ownerType)
      : cpps(cpps), ownerType(ownerType) {}

  void Runners(const std::set<std::string>& runners, ERunner kind) {
    for (size_t f = 0; f < cpps.size(); ++f) {
      const TCppText& cpp = cpps[f];
      const std::string& code = cpp.code;
      for (const TRunnerCall& call : RunnerCalls(cpp, runners)) {
        const std::string owner = ownerType(cpp, call.statement);
        Take(f, call.statement, call.close, owner, kind);
        // A local variable handed on: its initializer or last assignment before the call.
        const size_t from = FunctionStart(code, call.open);
        ForEachWord(code, call.open + 1, call.close, [&](std::string_view w, size_t at) {
          if (IsConstantName(w) || (at > 0 && (code[at - 1] == '.' || code[at - 1] == '>'))) return;
          const std::regex assigned("\\b" + std::string(w) + "\\s*=[^=]");
          std::smatch last;
          const std::string before = code.substr(from, call.statement - from);
          for (auto it = std::sregex_iterator(before.begin(), before.end(), assigned);
               it != std::sregex_iterator(); ++it) {
            last = *it;
          }
          if (last.empty()) return;
          const size_t start = from + static_cast<size_t>(last.position(0));
          Take(f, start, StatementEnd(code, start), owner, kind);
        });
      }
    }
  }

  // The initializers of the constants the runners were handed, then everything handed.
  std::vector<THanded> Result() {
    for (size_t f = 0; f < cpps.size(); ++f) {
      const TCppText& cpp = cpps[f];
      const std::string& code = cpp.code;
      ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
        const auto kinds = carried.find(std::string(word));
        if (kinds == carried.end()) return;
        const auto carrier = carriers.find({f, std::string(word)});
        const std::string owner = carrier == carriers.end() ? std::string() : carrier->second;
        size_t k = SkipSpaces(code, at + word.size());
        while (k < code.size() && code[k] == '[') k = SkipSpaces(code, Close(code, k));
        const bool assigned =
            k + 1 < code.size() && ((code[k] == '=' && code[k + 1] != '=') || code[k] == '{');
        const size_t start = StatementStart(code, at);
        if (!assigned ||
            !(HasWord(code, start, at, "const") || HasWord(code, start, at, "constexpr")))
          return;
        const size_t end = StatementEnd(code, k);
        for (const auto& [from, value] : cpp.literals) {
          if (from <= at || from >= end) continue;
          for (const ERunner kind : kinds->second) handed.push_back({value, owner, kind});
        }
      });
    }
    return handed;
  }

 private:
  // The literals of [from, to) are handed on; the constants named there are carried.
  void Take(size_t f, size_t from, size_t to, const std::string& owner, ERunner kind) {
    const TCppText& cpp = cpps[f];
    for (const auto& [at, value] : cpp.literals)
      if (at >= from && at < to) handed.push_back({value, owner, kind});
    ForEachWord(cpp.code, from, to, [&](std::string_view w, size_t) {
      if (!IsConstantName(w)) return;
      carried[std::string(w)].insert(kind);
      // A constant is mostly named in its own file: its owner there, by file and name.
      const auto [it, added] = carriers.emplace(std::make_pair(f, std::string(w)), owner);
      if (!added && it->second != owner) it->second.clear();
    });
  }

  const std::vector<TCppText>& cpps;
  std::function<std::string(const TCppText&, size_t)> ownerType;
  std::map<std::string, std::set<ERunner>> carried;
  std::map<std::pair<size_t, std::string>, std::string> carriers;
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
  std::vector<TCppText> cpps;
  for (const TSourceText& file : product) {
    if (file.path.size() > 4 && file.path.compare(file.path.size() - 4, 4, ".lua") == 0) {
      units.push_back(ParseLua(file.text));
    } else {
      cpps.push_back(ScanCpp(file.text));
    }
  }
  std::vector<const TLuaUnit*> all;
  for (const auto& [path, unit] : scripts) all.push_back(&unit);
  for (const TLuaUnit& unit : units) all.push_back(&unit);
  const TLuaRunners luaRunners(all);
  TReach reach(sources, luaRunners);
  // The product's own Lua runs as the program starts; its named functions wait for a call.
  for (const TLuaUnit& unit : units) reach.AddUnit(unit);

  const auto runners = [&](const auto& base, bool fetch = false) {
    std::set<std::string> found(std::begin(base), std::end(base));
    for (size_t before = 0; before != found.size();) {
      before = found.size();
      for (const TCppText& cpp : cpps) {
        AddWrappers(cpp, std::set<std::string>(found), found);
        // A function that pushes its parameter as the key of a read of the globals.
        if (fetch) AddWrappers(cpp, {"lua_pushstring"}, found, true);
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
  // them); a name in any other text calls and opens nothing.
  TCppHanding handing(cpps, [&](const TCppText& cpp, size_t at) {
    const auto type = windowClasses.find(OwnerClass(cpp.code, at));
    return type == windowClasses.end() ? std::string() : type->second;
  });
  handing.Runners(runners(kCppTextRunners), ERunner::kText);
  handing.Runners(runners(kCppFileRunners), ERunner::kFile);
  handing.Runners(runners(kCppFetchRunners, true), ERunner::kFetch);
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
  for (const THanded& text : handing.Result()) {
    switch (text.kind) {
      case ERunner::kText:
        reach.AddUnit(units.emplace_back(ParseLua(text.text)), text.owner);
        [[fallthrough]];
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
