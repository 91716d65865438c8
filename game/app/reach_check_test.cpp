// The reach check: what the program offers is within a player's reach. Every window file under
// bundle/scripts is opened on some road (named by the program's own code, or by a window file
// that is itself reached). Every Lua global and window type the running program registers is
// checked by each road test on the screens it meets (road_run_test_support.cpp): called or placed
// by reached code, or listed. A name that stays out of reach stands, with its reason, in the list
// beside this check (reach_check_unreached.inc); here a listed name must still be registered by
// the product and still out of reach, so the list only ever shrinks.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/testing/reach_scan_test_support.h"

namespace {

using reach_scan::kLuaGlobal;
using reach_scan::kWindowFile;
using reach_scan::kWindowType;

TEST(ReachCheck, EveryWindowFileIsOpenedAndEveryListedNameIsStillRegisteredAndOutOfReach) {
  const reach_scan::TSources& sources = reach_scan::BuiltSources();
  ASSERT_FALSE(sources.files.empty()) << "no window files in the sources";
  ASSERT_FALSE(sources.registrable.empty());
  std::set<std::pair<std::string, std::string>> listed;
  for (const reach_scan::TUnreached& entry : reach_scan::UnreachedList()) {
    const std::pair<std::string, std::string> key{entry.kind, entry.name};
    EXPECT_TRUE(listed.insert(key).second)
        << entry.kind << " \"" << entry.name << "\" is listed twice";
    EXPECT_STRNE(entry.reason, "")
        << entry.kind << " \"" << entry.name << "\" is listed without its reason";
    const bool known = key.first == kWindowFile ? sources.files.count(key.second) > 0
                                                : sources.registrable.count(key.second) > 0;
    const bool reached = key.first == kWindowFile   ? sources.reached.count(key.second) > 0
                         : key.first == kWindowType ? sources.placed.count(key.second) > 0
                                                    : sources.calls.count(key.second) > 0;
    if (!known) {
      ADD_FAILURE() << entry.kind << " \"" << entry.name
                    << "\" is listed as out of reach but no longer exists: take it off the list";
    } else if (reached) {
      ADD_FAILURE() << entry.kind << " \"" << entry.name
                    << "\" is listed as out of reach but is reached now: take it off the list";
    }
  }
  for (const std::string& file : sources.files) {
    if (!sources.reached.count(file) && !listed.count({kWindowFile, file}))
      ADD_FAILURE() << kWindowFile << " \"" << file
                    << "\" is opened by no road of the program: reach it, or list it in "
                       "reach_check_unreached.inc with its reason";
  }
  std::printf("reach check: %zu window files (%zu reached), %zu names called, %zu listed\n",
              sources.files.size(), sources.reached.size(), sources.calls.size(), listed.size());
}

// What reached Lua calls, the text being a window file that C++ opens.
std::set<std::string> CallsOf(const char* lua) {
  return reach_scan::ScanSources({{"scripts/t.lua", lua}},
                                 {{"game/app/opener.cpp", "auto* k = \"scripts/t.lua\";"}})
      .calls;
}

// What the scanners count as a call or a window placed, and what they pass over.
TEST(ReachCheck, TheScannersSeeCallsInCodeAndInLuaTextsButNotInComments) {
  const struct {
    const char* lua;
    const char* name;
    bool called;
  } cases[] = {
      {"Button{ command = function() TutorialOkPress() end }", "TutorialOkPress", true},
      {"-- TutorialOkPress() is pressed by the button", "TutorialOkPress", false},
      {"--[[ TutorialOkPress() ]] Other()", "TutorialOkPress", false},
      {"--[==[ a ]] TutorialOkPress() ]==]", "TutorialOkPress", false},
      {"local name = 'TutorialOkPress'", "TutorialOkPress", false},
      {"RunLater('TutorialOkPress()')", "TutorialOkPress", true},
      {"x = [[ PopModal('a') ]]", "PopModal", true},
      {"SetCommand('play', Play)", "Play", true},
      // A global function's body calls only once the function is called.
      {"function Wrapper(k) return GetDescription(k) end", "GetDescription", false},
      {"Wrapper = function(k) return GetDescription(k) end", "GetDescription", false},
      {"function M.Wrapper(k) return GetDescription(k) end", "GetDescription", false},
      {"function Wrapper(k) return GetDescription(k) end\nWrapper(1)", "GetDescription", true},
      {"function A() B() end function B() C() end\nSetCommand('a', A)", "C", true},
      {"function A() if x then for i = 1, 2 do B() end end repeat C() until D() end", "C", false},
      {"function A() repeat C() until D() end\nfunction E() F() end\nA()", "F", false},
      {"local function Row() GetDescription(0) end\nRow()", "GetDescription", true},
      {"function A() Make{ command = function() B() end } end", "B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CallsOf(c.lua).count(c.name) == 1, c.called) << c.lua;

  const reach_scan::TLuaText placed =
      reach_scan::ScanLua("MakeDialog{ Options { name = 'o' }, Parts.Button('b') }");
  std::set<std::string> windows;
  for (const auto& [name, next] : placed.names)
    if (next == '{' || next == '(') windows.insert(name);
  EXPECT_EQ(windows, (std::set<std::string>{"Button", "MakeDialog", "Options"}));

  const std::vector<std::string> strings = reach_scan::CppStrings(
      "// \"scripts/old.lua\"\n/* \"Gone()\" */ char q = '\"'; int n = 1'000;\n"
      "const char* a = \"PopModal('connecting')\"; auto b = R\"x(DoModal(\"scripts/x.lua\"))x\";");
  EXPECT_EQ(strings,
            (std::vector<std::string>{"PopModal('connecting')", "DoModal(\"scripts/x.lua\")"}));
  EXPECT_EQ(reach_scan::ScriptsNamed(strings[1]), std::vector<std::string>{"scripts/x.lua"});
}

// C++ calls a Lua global only with Lua text it hands the script to run, not with a trace or
// format text; it places a window of a registered type by making one.
TEST(ReachCheck, TheScannersCountCppTextsAsCallsOnlyWhereTheScriptRunsThem) {
  const struct {
    const char* cpp;
    const char* name;
    bool called;
  } cases[] = {
      {"void F() { TSystem::DebugOut(Format(\"GetDescription(%d)\", 1)); }", "GetDescription",
       false},
      {"void F() { script->DoLuaString(\"PopModal('x')\", -1, 0); }", "PopModal", true},
      {"constexpr char kOpen[] = \"ShowPause()\";\nvoid F() { s->DoLuaString(kOpen, -1, 0); }",
       "ShowPause", true},
      {"constexpr char kLine[] = \"Trace(%s)\";\nvoid F() { Out(Format(kLine, x)); }", "Trace",
       false},
      {"constexpr char kAll[][8] = {\"A()\", \"B()\"};\n"
       "void F() { for (const char* t : kAll) s->DoLuaString(t, -1, 0); }",
       "B", true},
      {"void RunLua(const char* text) { s->DoLuaString(text, -1, 0); }\n"
       "void G() { RunLua(\"Open()\"); }",
       "Open", true},
      {"void Log(const char* text) { s->DoLuaString(kOther, -1, 0); }\n"
       "void G() { Log(\"Open()\"); }",
       "Open", false},
      {"void F() { RegisterFunction(state, \"Open\", &Open); }", "Open", false},
      // The engine's error handler, fetched by name before each protected call.
      {"constexpr const char* kAlert = \"_ALERT\";\n"
       "void F() { lua_getfield(state, LUA_GLOBALSINDEX, kAlert); lua_pcall(state, 0, 0, -2); }",
       "_ALERT", true},
      {"void F() { lua_getglobal(state, \"OnIdle\"); lua_call(state, 0, 0); }", "OnIdle", true},
  };
  for (const auto& c : cases) {
    const reach_scan::TSources sources = reach_scan::ScanSources({}, {{"game/x.cpp", c.cpp}});
    EXPECT_EQ(sources.calls.count(c.name) == 1, c.called) << c.cpp;
  }

  // A Lua function that C++ names by itself is called; its body calls on.
  const reach_scan::TSources named = reach_scan::ScanSources(
      {{"scripts/t.lua", "function OnShown() Inner() end\nfunction Unnamed() Other() end"}},
      {{"game/x.cpp", "auto* k = \"scripts/t.lua\"; void F() { Call(\"OnShown\"); }"}});
  EXPECT_TRUE(named.calls.count("Inner"));
  EXPECT_FALSE(named.calls.count("Other"));

  const char* panel =
      "class TPanel : public TWindow {\n static constexpr const char* kTypeName = \"Panel\";\n};\n"
      "TWindow* TPanel::Create() { return new TPanel(); }\n";
  const reach_scan::TSources own = reach_scan::ScanSources({}, {{"game/panel.h", panel}});
  EXPECT_TRUE(own.registrable.count("Panel"));
  EXPECT_FALSE(own.placed.count("Panel")) << "its own Create places nothing";
  const reach_scan::TSources made = reach_scan::ScanSources(
      {}, {{"game/panel.h", panel}, {"game/menu.cpp", "void M() { AddChild(new TPanel()); }"}});
  EXPECT_TRUE(made.placed.count("Panel"));
}

}  // namespace
