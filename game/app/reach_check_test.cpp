// The reach check: what the program offers is within a player's reach. Every window file under
// bundle/scripts is opened on some road (named by the program's own code, or by a window file
// that is itself reached), every Lua global the running program registers is called by a reached
// window file or by the product's own code, and every window type it registers is placed by a
// reached window file. A name that stays out of reach stands, with its reason, in the list beside
// this check (reach_check_unreached.inc); a listed name that becomes reached fails the check too,
// so the list only ever shrinks.
// The registered names are read from the program itself, started as ./run.sh starts it and walked
// by the road walker to the first level in play: the globals are gathered on every screen met on
// the way, since a screen registers its own while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/testing/road_run_test_support.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

namespace fs = std::filesystem;

// Names out of reach, each with why. Kinds: window file, Lua global, window type.
struct TUnreached {
  const char* kind;
  const char* name;
  const char* reason;
};

constexpr const char kWindowFile[] = "window file";
constexpr const char kLuaGlobal[] = "Lua global";
constexpr const char kWindowType[] = "window type";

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
constexpr const char kOtherMoreGamesForms[] = "other forms of the more-games window: the menu's tab opens the freemium list";

constexpr TUnreached kUnreached[] = {
#include "game/app/reach_check_unreached.inc"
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

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A Lua text taken apart: the names in its code, each with the first character after it (spaces
// skipped), and its strings. Comments are dropped.
struct TLuaText {
  std::vector<std::pair<std::string, char>> names;
  std::vector<std::string> strings;
};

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

TLuaText ScanLua(const std::string& text) {
  TLuaText out;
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
      out.strings.push_back(value);
    } else if (const int level = LongBracket(text, i); level >= 0) {
      const size_t end = LongBracketEnd(text, i, level);
      const size_t from = i + static_cast<size_t>(level) + 2;
      out.strings.push_back(text.substr(from, std::max(from, end - level - 2) - from));
      i = end;
    } else if (IsNameStart(c)) {
      size_t j = i;
      while (j < text.size() && IsNameChar(text[j])) ++j;
      size_t k = j;
      while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
      out.names.emplace_back(text.substr(i, j - i), k < text.size() ? text[k] : '\0');
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

// The string literals of a C++ text (raw strings included), comments and characters skipped.
std::vector<std::string> CppStrings(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      const size_t end = text.find('\n', i);
      i = end == std::string::npos ? text.size() : end;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
    } else if (text.compare(i, 2, "R\"") == 0 && (i == 0 || !IsNameChar(text[i - 1]))) {
      const size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = text.find(close, open + 1);
      out.push_back(
          text.substr(open + 1, (end == std::string::npos ? text.size() : end) - open - 1));
      i = end == std::string::npos ? text.size() : end + close.size();
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      std::string value;
      for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      ++i;
      if (quote == '"') out.push_back(value);
    } else if (IsNameChar(text[i])) {
      // A whole name or number, so that a quote inside 1'000 or u8"" is read right.
      while (i < text.size() && IsNameChar(text[i])) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

// The window files a text names ("scripts/x.lua").
std::vector<std::string> ScriptsNamed(const std::string& text) {
  static const std::regex script("scripts/[A-Za-z0-9_]+\\.lua");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), script);
       it != std::sregex_iterator(); ++it) {
    out.push_back(it->str());
  }
  return out;
}

// The names called in a Lua text kept in a string: name followed by "(".
void AddCalls(const std::string& lua, std::set<std::string>& calls) {
  for (const auto& [name, next] : ScanLua(lua).names) {
    if (next == '(' || next == '{' || next == '"' || next == '\'') calls.insert(name);
  }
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

// What the product's sources and the bundle's scripts say, seen from the window files the
// program opens.
struct TSources {
  std::set<std::string> files;    // every window file, as "scripts/x.lua"
  std::set<std::string> reached;  // the ones opened on some road
  std::set<std::string> calls;    // names called by reached scripts or product code
  std::set<std::string> placed;   // names placed as windows by reached scripts or product Lua
};

void AddLuaCode(const TLuaText& lua, TSources& sources) {
  for (const auto& [name, next] : lua.names) {
    sources.calls.insert(name);
    if (next == '{' || next == '(') sources.placed.insert(name);
  }
  for (const std::string& value : lua.strings) AddCalls(value, sources.calls);
}

TSources ReadSources(const fs::path& root) {
  TSources sources;
  std::map<std::string, TLuaText> scripts;
  for (const auto& entry : fs::directory_iterator(root / "bundle" / "scripts")) {
    if (entry.path().extension() != ".lua") continue;
    const std::string file = "scripts/" + entry.path().filename().string();
    sources.files.insert(file);
    scripts[file] = ScanLua(ReadText(entry.path()));
  }
  // The product's code: the engine, the services, the mobile bridges and the game.
  std::vector<std::string> open;
  for (const char* folder : {"kxlib/src", "services", "mobile", "game"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !IsProductSource(entry.path())) continue;
      const std::string text = ReadText(entry.path());
      if (entry.path().extension() == ".lua") {
        const TLuaText lua = ScanLua(text);
        AddLuaCode(lua, sources);
        for (const std::string& value : lua.strings)
          for (const std::string& file : ScriptsNamed(value)) open.push_back(file);
        continue;
      }
      for (const std::string& value : CppStrings(text)) {
        AddCalls(value, sources.calls);
        for (const std::string& file : ScriptsNamed(value)) open.push_back(file);
      }
    }
  }
  // From the files the program opens, the files each reached script names in its code.
  while (!open.empty()) {
    const std::string file = open.back();
    open.pop_back();
    if (!sources.reached.insert(file).second) continue;
    const auto script = scripts.find(file);
    if (script == scripts.end()) continue;
    AddLuaCode(script->second, sources);
    for (const std::string& value : script->second.strings)
      for (const std::string& named : ScriptsNamed(value)) open.push_back(named);
  }
  return sources;
}

// The names of the standard library's globals, which the program does not register.
std::set<std::string> StandardGlobals() {
  std::set<std::string> names;
  lua_State* state = luaL_newstate();
  luaL_openlibs(state);
  lua_pushnil(state);
  while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
    if (lua_type(state, -2) == LUA_TSTRING) names.insert(lua_tostring(state, -2));
    lua_pop(state, 1);
  }
  lua_close(state);
  return names;
}

// The registered names of the running program, gathered from look to look.
struct TRegistered {
  std::set<std::string> globals;
  std::set<std::string> windowTypes;

  void Look(const std::set<std::string>& standard) {
    FW51::TWindowScript* script = screen_run::Windows()->GetScript();
    if (!script) return;
    lua_State* state = script->GetLuaState();
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
      if (lua_type(state, -2) == LUA_TSTRING) {
        const std::string name = lua_tostring(state, -2);
        // A window type's global is its constructor, made in Lua.
        if (script->FindWindowType(name.c_str()))
          windowTypes.insert(name);
        else if (lua_iscfunction(state, -1) && !standard.count(name))
          globals.insert(name);
      }
      lua_pop(state, 1);
    }
  }
};

TEST(ReachCheck, EveryWindowFileLuaGlobalAndWindowTypeIsReachedOrListedWithItsReason) {
  const std::set<std::string> standard = StandardGlobals();
  TRegistered registered;
  road_test::TProgramRun run("reach_check", 3 * 60 * road_test::kFramesPerSecond);
  road_test::TRoadWalker walker(run);
  walker.onScreen = [&](const std::string&, FW51::TWindow*, const kxtest::TImage&) {
    registered.Look(standard);
  };
  walker.onPlay = [&](TGame&, bool) {
    registered.Look(standard);
    run.Stop();
    return false;
  };
  run.Run(1700000000);
  ASSERT_FALSE(run.HasGivenUp()) << "the walk never reached the first level";
  EXPECT_TRUE(run.GetFaults().empty()) << run.GetFaults().front();
  ASSERT_FALSE(registered.globals.empty());
  ASSERT_FALSE(registered.windowTypes.empty());

  const fs::path root = SourceRoot();
  ASSERT_TRUE(fs::exists(root / "bundle" / "scripts")) << "no sources at " << root;
  const TSources sources = ReadSources(root);
  // What is out of reach now, by kind and name.
  std::map<std::pair<std::string, std::string>, std::string> gaps;
  for (const std::string& file : sources.files) {
    if (!sources.reached.count(file))
      gaps[{kWindowFile, file}] = "is opened by no road of the program";
  }
  for (const std::string& name : registered.globals) {
    if (!sources.calls.count(name))
      gaps[{kLuaGlobal, name}] = "is registered, and no reached script or product code calls it";
  }
  for (const std::string& name : registered.windowTypes) {
    if (!sources.placed.count(name))
      gaps[{kWindowType, name}] = "is registered, and no reached window file places it";
  }
  std::set<std::pair<std::string, std::string>> listed;
  for (const TUnreached& entry : kUnreached) {
    const std::pair<std::string, std::string> key{entry.kind, entry.name};
    EXPECT_TRUE(listed.insert(key).second)
        << entry.kind << " \"" << entry.name << "\" is listed twice";
    EXPECT_STRNE(entry.reason, "")
        << entry.kind << " \"" << entry.name << "\" is listed without its reason";
    const bool known = (key.first == kWindowFile && sources.files.count(key.second)) ||
                       (key.first == kLuaGlobal && registered.globals.count(key.second)) ||
                       (key.first == kWindowType && registered.windowTypes.count(key.second));
    if (!known) {
      ADD_FAILURE() << entry.kind << " \"" << entry.name
                    << "\" is listed as out of reach but no longer exists: take it off the list";
    } else if (!gaps.count(key)) {
      ADD_FAILURE() << entry.kind << " \"" << entry.name
                    << "\" is listed as out of reach but is reached now: take it off the list";
    }
  }
  for (const auto& [key, why] : gaps) {
    if (!listed.count(key))
      ADD_FAILURE() << key.first << " \"" << key.second << "\" " << why
                    << ": reach it, or list it in reach_check_unreached.inc with its reason";
  }
  std::printf(
      "reach check: %zu window files (%zu reached), %zu Lua globals, %zu window types, %zu "
      "listed\n",
      sources.files.size(), sources.reached.size(), registered.globals.size(),
      registered.windowTypes.size(), std::size(kUnreached));
}

}  // namespace

// What the scanners count as a call or a window placed, and what they pass over.
TEST(ReachCheck, TheScannersSeeCallsInCodeAndInLuaTextsButNotInComments) {
  const struct {
    const char* lua;
    const char* name;
    bool called;
  } cases[] = {
      {"command = function() TutorialOkPress() end", "TutorialOkPress", true},
      {"-- TutorialOkPress() is pressed by the button", "TutorialOkPress", false},
      {"--[[ TutorialOkPress() ]] Other()", "TutorialOkPress", false},
      {"--[==[ a ]] TutorialOkPress() ]==]", "TutorialOkPress", false},
      {"local name = 'TutorialOkPress'", "TutorialOkPress", false},
      {"RunLater('TutorialOkPress()')", "TutorialOkPress", true},
      {"x = [[ PopModal('a') ]]", "PopModal", true},
      {"SetCommand('play', Play)", "Play", true},
  };
  for (const auto& c : cases) {
    TLuaText text = ScanLua(c.lua);
    std::set<std::string> calls;
    for (const auto& [name, next] : text.names) calls.insert(name);
    for (const std::string& value : text.strings) AddCalls(value, calls);
    EXPECT_EQ(calls.count(c.name) == 1, c.called) << c.lua;
  }

  const TLuaText placed = ScanLua("MakeDialog{ Options { name = 'o' }, Parts.Button('b') }");
  std::set<std::string> windows;
  for (const auto& [name, next] : placed.names)
    if (next == '{' || next == '(') windows.insert(name);
  EXPECT_EQ(windows, (std::set<std::string>{"Button", "MakeDialog", "Options"}));

  const std::vector<std::string> strings = CppStrings(
      "// \"scripts/old.lua\"\n/* \"Gone()\" */ char q = '\"'; int n = 1'000;\n"
      "const char* a = \"PopModal('connecting')\"; auto b = R\"x(DoModal(\"scripts/x.lua\"))x\";");
  EXPECT_EQ(strings,
            (std::vector<std::string>{"PopModal('connecting')", "DoModal(\"scripts/x.lua\")"}));
  EXPECT_EQ(ScriptsNamed(strings[1]), std::vector<std::string>{"scripts/x.lua"});
}
