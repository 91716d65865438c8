#include "game/testing/reach_scan_lua_test_support.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace reach_scan {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsName(const std::string& text) {
  return !text.empty() && IsNameStart(text[0]) && std::all_of(text.begin(), text.end(), IsNameChar);
}

namespace {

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

}  // namespace

TLuaUnit ParseLua(const std::string& text) { return TLuaParser(text).Parse(); }

}  // namespace reach_scan
