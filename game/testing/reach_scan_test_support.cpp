#include "game/testing/reach_scan_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <map>
#include <regex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "game/testing/app_test_support.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace reach_scan {

namespace {

namespace fs = std::filesystem;

// The reasons a name may stay out of reach.
constexpr const char kCheat[] = "developer-only: cheats";
constexpr const char kNoAppStore[] =
    "no platform here: app store (rating, store links, tell a friend); the location only goes "
    "out with a rating";
constexpr const char kNoServer[] = "no platform here: works only with a server, and none is set";
constexpr const char kReportedByTheProgram[] =
    "the level intro and the level's end report these events themselves; a script's call would "
    "report them twice";
constexpr const char kNoGoddessLevels[] = "the goddess's restaurant has no levels in this bundle";
constexpr const char kScriptLibrary[] =
    "script library: offered to window files, and no window of this bundle needs it";
constexpr const char kWindowLibrary[] =
    "window library: offered to window files, and no window of this bundle places it";
constexpr const char kNoRename[] =
    "no screen of this bundle renames a player: a new name makes a new player";
constexpr const char kDecorScreens[] =
    "the decor window between levels: no screen gives a way to own or choose decor (owned decor "
    "comes only from converted saves and is drawn at level start), and the floor reports no decor "
    "item under the pointer, so the window would show nothing";
constexpr const char kLibraryWrapper[] =
    "script library: only a function of the engine's own Lua calls it (sprites, movies, focus, "
    "bitmaps, hotkeys, the splash), and no window of this bundle calls that function";
constexpr const char kTheScreenAnswersItself[] =
    "the screen fills its own rows and acts on its own choice; its window file has no need to "
    "ask";
constexpr const char kOtherMoreGamesForms[] =
    "other forms of the more-games window: the menu's tab opens the freemium list";

const TUnreached kUnreached[] = {
#include "game/app/reach_check_unreached.inc"
};

// The functions that run the Lua text they are given; a function that hands its own parameter to
// one of them runs Lua too.
constexpr const char* kLuaRunners[] = {"DoLuaString", "RunStringInWindow"};

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsName(const std::string& text) {
  return !text.empty() && IsNameStart(text[0]) && std::all_of(text.begin(), text.end(), IsNameChar);
}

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
  enum TKind { kName, kString, kPunct } kind;
  std::string text;
  char next = '\0';  // after a name: the first character after it, spaces skipped
};

std::vector<TLuaToken> LuaTokens(const std::string& text) {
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
      size_t k = j;
      while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
      out.push_back({TLuaToken::kName, text.substr(i, j - i), k < text.size() ? text[k] : '\0'});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < text.size() && (IsNameChar(text[i]) || text[i] == '.')) ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else {
      out.push_back({TLuaToken::kPunct, std::string(1, c)});
      ++i;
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

bool Is(const std::vector<TLuaToken>& tokens, size_t i, TLuaToken::TKind kind, const char* text) {
  return i < tokens.size() && tokens[i].kind == kind && tokens[i].text == text;
}

// A Lua text split into its global functions ("function a.b:Name(" or "Name = function" outside
// any block) and the rest, which runs when the text runs. Blocks: function/if/do ... end,
// repeat ... until.
struct TLuaUnit {
  TLuaText top;
  std::deque<std::pair<std::string, TLuaText>> functions;
};

TLuaUnit ScanLuaUnit(const std::string& text) {
  const std::vector<TLuaToken> tokens = LuaTokens(text);
  TLuaUnit out;
  TLuaText* region = &out.top;
  int depth = 0;
  int brackets = 0;
  bool inFunction = false;
  std::string pending;  // "Name = function": the function's name
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TLuaToken& token = tokens[i];
    if (token.kind == TLuaToken::kString) {
      region->strings.push_back(token.text);
      continue;
    }
    if (token.kind == TLuaToken::kPunct) {
      const char c = token.text[0];
      if (c == '(' || c == '{' || c == '[') ++brackets;
      if ((c == ')' || c == '}' || c == ']') && brackets > 0) --brackets;
      continue;
    }
    const bool atTop = !inFunction && depth == 0 && brackets == 0;
    const bool local = i > 0 && Is(tokens, i - 1, TLuaToken::kName, "local");
    if (token.text == "function") {
      std::string name = pending;
      pending.clear();
      if (atTop && !local && name.empty()) {
        size_t j = i + 1;
        while (j < tokens.size() && tokens[j].kind == TLuaToken::kName) {
          name = tokens[j].text;
          ++j;
          if (!Is(tokens, j, TLuaToken::kPunct, ".") && !Is(tokens, j, TLuaToken::kPunct, ":"))
            break;
          ++j;
        }
        if (Is(tokens, j, TLuaToken::kPunct, "(")) {
          i = j - 1;
        } else {
          name.clear();
        }
      }
      if (atTop && !local && !name.empty()) {
        out.functions.emplace_back(name, TLuaText{});
        region = &out.functions.back().second;
        inFunction = true;
      }
      ++depth;
      continue;
    }
    if (token.text == "if" || token.text == "do" || token.text == "repeat") {
      ++depth;
      continue;
    }
    if (token.text == "end" || token.text == "until") {
      if (depth > 0) --depth;
      if (inFunction && depth == 0) {
        region = &out.top;
        inFunction = false;
      }
      continue;
    }
    if (IsKeyword(token.text)) continue;
    if (atTop && !local && Is(tokens, i + 1, TLuaToken::kPunct, "=") &&
        Is(tokens, i + 2, TLuaToken::kName, "function")) {
      pending = token.text;
      continue;
    }
    region->names.emplace_back(token.text, token.next);
  }
  return out;
}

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

std::vector<TRunnerCall> RunnerCalls(const TCppText& cpp, const std::set<std::string>& runners) {
  std::vector<TRunnerCall> calls;
  ForEachWord(cpp.code, 0, cpp.code.size(), [&](std::string_view word, size_t at) {
    if (!runners.count(std::string(word))) return;
    const size_t open = SkipSpaces(cpp.code, at + word.size());
    if (open >= cpp.code.size() || cpp.code[open] != '(') return;
    calls.push_back({StatementStart(cpp.code, at), open, Close(cpp.code, open)});
  });
  return calls;
}

// Functions whose body hands one of their parameters to a runner: runners too.
void AddWrappers(const TCppText& cpp, std::set<std::string>& runners) {
  const std::vector<TRunnerCall> calls = RunnerCalls(cpp, runners);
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

// Reaches Lua: the window files opened, the global functions called, and what they call.
class TReach {
 public:
  explicit TReach(TSources& out) : out(out) {}

  // owner: the window type whose own code runs the unit; a window placing itself is not placed.
  void AddUnit(const TLuaUnit& unit, const std::string& owner = {}) {
    queue.push_back(&unit.top);
    if (!owner.empty()) owners[&unit.top] = owner;
    for (const auto& [name, body] : unit.functions) {
      bodies[name].push_back(&body);
      if (!owner.empty()) owners[&body] = owner;
      if (mentioned.count(name)) queue.push_back(&body);
    }
  }

  // A name the product's C++ hands to the script by itself: a global function it calls.
  void Mention(const std::string& name) {
    if (!mentioned.insert(name).second) return;
    const auto it = bodies.find(name);
    if (it == bodies.end()) return;
    for (const TLuaText* body : it->second) queue.push_back(body);
  }

  void Open(const std::string& file) { open.push_back(file); }

  void Run(const std::map<std::string, TLuaUnit>& scripts) {
    while (!queue.empty() || !open.empty()) {
      if (!queue.empty()) {
        const TLuaText* region = queue.back();
        queue.pop_back();
        Region(*region);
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
  void Region(const TLuaText& lua) {
    const auto owner = owners.find(&lua);
    for (const auto& [name, next] : lua.names) {
      out.calls.insert(name);
      if ((next == '{' || next == '(') && (owner == owners.end() || owner->second != name))
        out.placed.insert(name);
      Mention(name);
    }
    // A string is Lua run later (RunLater, a deferred command), or names a window file.
    for (const std::string& value : lua.strings) {
      for (const std::string& file : ScriptsNamed(value)) open.push_back(file);
      for (const auto& [name, next] : ScanLua(value).names) {
        if (next != '(' && next != '{' && next != '"' && next != '\'') continue;
        out.calls.insert(name);
        Mention(name);
      }
    }
  }

  TSources& out;
  std::map<std::string, std::vector<const TLuaText*>> bodies;
  std::set<std::string> mentioned;
  std::map<const TLuaText*, std::string> owners;
  std::vector<const TLuaText*> queue;
  std::vector<std::string> open;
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

TLuaText ScanLua(const std::string& text) {
  TLuaText out;
  for (const TLuaToken& token : LuaTokens(text)) {
    if (token.kind == TLuaToken::kString) out.strings.push_back(token.text);
    if (token.kind == TLuaToken::kName && !IsKeyword(token.text))
      out.names.emplace_back(token.text, token.next);
  }
  return out;
}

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
  TReach reach(sources);
  std::map<std::string, TLuaUnit> scripts;
  for (const TSourceText& script : scriptTexts) {
    sources.files.insert(script.path);
    scripts[script.path] = ScanLuaUnit(script.text);
  }
  // The product's own Lua runs as the program starts; its global functions wait for a call.
  std::deque<TLuaUnit> units;
  std::vector<TCppText> cpps;
  for (const TSourceText& file : product) {
    if (file.path.size() > 4 && file.path.compare(file.path.size() - 4, 4, ".lua") == 0) {
      reach.AddUnit(units.emplace_back(ScanLuaUnit(file.text)));
    } else {
      cpps.push_back(ScanCpp(file.text));
    }
  }
  std::set<std::string> runners(std::begin(kLuaRunners), std::end(kLuaRunners));
  for (size_t before = 0; before != runners.size();) {
    before = runners.size();
    for (const TCppText& cpp : cpps) AddWrappers(cpp, runners);
  }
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
  const auto ownerType = [&](const TCppText& cpp, size_t at) {
    const auto type = windowClasses.find(OwnerClass(cpp.code, at));
    return type == windowClasses.end() ? std::string() : type->second;
  };
  // The Lua texts of C++ (with the window type whose code runs them): literals in a runner's
  // statement, and the constants named there.
  // A constant is mostly named in its own file: its owner there, by file and name.
  std::map<std::pair<size_t, std::string>, std::string> carriers;
  std::set<std::string> carried;
  std::vector<std::pair<std::string, std::string>> lua;
  for (size_t f = 0; f < cpps.size(); ++f) {
    const TCppText& cpp = cpps[f];
    for (const TRunnerCall& call : RunnerCalls(cpp, runners)) {
      const std::string owner = ownerType(cpp, call.statement);
      for (const auto& [at, value] : cpp.literals)
        if (at >= call.statement && at < call.close) lua.emplace_back(value, owner);
      ForEachWord(cpp.code, call.statement, call.close, [&](std::string_view w, size_t) {
        if (!IsConstantName(w)) return;
        carried.insert(std::string(w));
        const auto [it, added] = carriers.emplace(std::make_pair(f, std::string(w)), owner);
        if (!added && it->second != owner) it->second.clear();
      });
    }
  }
  // What C++ registers, and the names it hands the script by themselves.
  for (size_t f = 0; f < cpps.size(); ++f) {
    const TCppText& cpp = cpps[f];
    const std::string& code = cpp.code;
    for (const auto& [at, value] : cpp.literals) {
      for (const std::string& file : ScriptsNamed(value)) reach.Open(file);
      const size_t start = StatementStart(code, at);
      const size_t end = StatementEnd(code, at);
      if (!IsName(value)) continue;
      // A registration names a global or a window type, as a call, a table row or a constant.
      sources.registrable.insert(value);
      bool binds = HasWord(code, start, end, "kTypeName") ||
                   code.substr(start, end - start).find('&') != std::string::npos;
      ForEachWord(code, start, at, [&](std::string_view w, size_t) {
        binds = binds || w.rfind("Register", 0) == 0 || w == "lua_register";
      });
      if (!binds) reach.Mention(value);
    }
    // A constant's definition: its initializer is Lua.
    ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
      if (!carried.count(std::string(word))) return;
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
      for (const auto& [from, value] : cpp.literals)
        if (from > at && from < end) lua.emplace_back(value, owner);
    });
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
  // A global that C++ fetches by name to call it (the engine's error handler): a call, its name
  // given as a literal or a constant.
  std::set<std::string> fetched;
  for (const TCppText& cpp : cpps) {
    const std::string& code = cpp.code;
    ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
      if (word != "lua_getfield" && word != "lua_getglobal") return;
      const size_t end = StatementEnd(code, at);
      for (const auto& [from, value] : cpp.literals)
        if (from > at && from < end && IsName(value)) sources.calls.insert(value);
      ForEachWord(code, at, end, [&](std::string_view w, size_t) {
        if (IsConstantName(w)) fetched.insert(std::string(w));
      });
    });
  }
  for (const TCppText& cpp : cpps) {
    const std::string& code = cpp.code;
    ForEachWord(code, 0, code.size(), [&](std::string_view word, size_t at) {
      if (!fetched.count(std::string(word))) return;
      const size_t k = SkipSpaces(code, at + word.size());
      if (k >= code.size() || code[k] != '=') return;
      const size_t end = StatementEnd(code, k);
      for (const auto& [from, value] : cpp.literals)
        if (from > k && from < end && IsName(value)) sources.calls.insert(value);
    });
  }
  for (const auto& [text, owner] : lua) reach.AddUnit(units.emplace_back(ScanLuaUnit(text)), owner);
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

const std::vector<TUnreached>& UnreachedList() {
  static const std::vector<TUnreached> list(std::begin(kUnreached), std::end(kUnreached));
  return list;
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

void ExpectReached(const TRegistered& registered, const std::string& road) {
  const TSources& sources = BuiltSources();
  for (const std::string& name : registered.globals) {
    if (sources.calls.count(name) || IsListed(kLuaGlobal, name)) continue;
    ADD_FAILURE() << kLuaGlobal << " \"" << name << "\" is registered on the road \"" << road
                  << "\", and no reached script or product code calls it: reach it, or list it "
                     "in reach_check_unreached.inc with its reason";
  }
  for (const std::string& name : registered.windowTypes) {
    if (sources.placed.count(name) || IsListed(kWindowType, name)) continue;
    ADD_FAILURE() << kWindowType << " \"" << name << "\" is registered on the road \"" << road
                  << "\", and no reached window file or product code places it: reach it, or "
                     "list it in reach_check_unreached.inc with its reason";
  }
}

}  // namespace reach_scan
