// The reach check: what the program offers is within a player's reach. Every window file under
// bundle/scripts is opened on some road (handed to a runner of files by the program's own code,
// or by a window file that is itself reached). Every Lua global and window type the running
// program registers is checked by each road test on the screens it meets
// (road_run_test_support.cpp): called or placed by reached code, or listed. A name that stays out
// of reach stands, with its reason, in the list of game/testing/reach_unreached_test_support.cpp;
// here a listed name must still be registered by the product and still out of reach, so the
// list only ever shrinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
  for (const std::string& fault : reach_scan::UnopenedFiles(sources)) ADD_FAILURE() << fault;
  std::printf("reach check: %zu window files (%zu reached), %zu names called, %zu listed\n",
              sources.files.size(), sources.reached.size(), sources.calls.size(), listed.size());
}

// The engine's Lua that opens window files (ReadFile and DoModal hand the file to dofile) and
// closes them.
constexpr char kEngineLuaPath[] = "kxlib/src/windows/screeninit.lua";
constexpr char kEngineLua[] =
    "function ReadFile(file) return dofile(file) end\n"
    "function DoModal(file) PushModal(file) ReadFile(file) end\n"
    "function PopModal(r) DoPopModal(r) end";

// The sources of a case: a window file that C++ opens, holding the Lua given, and C++ text (of
// one file, and of another when given).
reach_scan::TSources Scan(const std::string& lua, const std::string& cpp = {},
                          const std::string& other = {}) {
  return reach_scan::ScanSources(
      {{"scripts/t.lua", lua}},
      {{"game/app/opener.cpp",
        "void Open() { manager->RunScriptInWindow(top, \"scripts/t.lua\"); }\n" + cpp},
       {"game/app/other.cpp", other}});
}

// Each way a name may stand in Lua without being called: the check finds "SetFade" out of reach,
// registered and called nowhere else; and "scripts/u.lua" unopened where only a trace or a text
// that opens nothing names it.
TEST(ReachCheckKnownBad, NamesThatAreNotCalledAndFilesThatAreNotOpenedFailTheCheck) {
  const struct {
    const char* what;
    const char* lua;
    const char* cpp;
    const char* other = "";
  } cases[] = {
      {"a table's key", "local t = { SetFade = 1 }", ""},
      {"a field read", "local f = obj.SetFade", ""},
      {"a method of another object", "obj:SetFade(0)", ""},
      {"a field's call", "Parts.SetFade(0)", ""},
      {"a local variable of the name", "local SetFade = MakeFader()\nSetFade(0)", ""},
      {"a parameter of the name", "function Fade(SetFade) SetFade(0) end\nFade(print)", ""},
      {"a string", "print('SetFade(0)')", ""},
      {"a comment", "-- SetFade(0) fades the screen", ""},
      {"an unused local function", "local function Fade() SetFade(0) end", ""},
      {"an uncalled global function", "function Fade() SetFade(0) end", ""},
      {"a global handed on as a value", "local fade = SetFade", ""},
      {"a C++ trace naming the Lua function that calls it", "function OnShown() SetFade(0) end",
       "void F() { TSystem::DebugOut(Format(\"%s\", \"OnShown\")); }"},
      {"a C++ trace text of a call", "",
       "void F() { TSystem::DebugOut(\"SetFade(0) after DoLuaString\"); }"},
      // A function kept in a table's field runs only where that table's field is called.
      {"a field of another table called by its name",
       "function Panel.Hidden() SetFade(0) end\nwindow:Hidden()", ""},
      {"a method of another table called by its name",
       "function Panel:Hidden() SetFade(0) end\nlocal window = Window{}\nwindow:Hidden()", ""},
      {"a table handed on whose field nobody calls",
       "function Panel.Hidden() SetFade(0) end\nShow(Panel)", ""},
      // A function runs once it is called or handed on, not where it is only named.
      {"a function tested", "function Fade() SetFade(0) end\nif Fade then end", ""},
      {"a function compared", "function Fade() SetFade(0) end\nlocal same = x == Fade", ""},
      {"a function kept in a local nothing calls", "function Fade() SetFade(0) end\nlocal f = Fade",
       ""},
      // C++ hands a runner only the text of the argument it runs.
      {"a C++ literal beside the runner's call", "",
       "void F(const char* t) { if (IsTraced(\"SetFade(0)\")) s->DoLuaString(t, -1, 0); }"},
      {"a C++ constant of another file by the same name", "",
       "constexpr char kScript[] = \"SetFade(0)\";\nvoid Trace() { Out(kScript); }",
       "constexpr char kScript[] = \"Other()\";\nvoid Run() { s->DoLuaString(kScript, -1, 0); }"},
      {"a C++ constant of another function by the same name", "",
       "void Trace() { constexpr char kScript[] = \"SetFade(0)\"; Out(kScript); }\n"
       "void Run() { constexpr char kScript[] = \"Other()\"; s->DoLuaString(kScript, -1, 0); }"},
  };
  reach_scan::TRegistered registered;
  registered.globals = {"SetFade"};
  for (const auto& c : cases) {
    const reach_scan::TSources sources = Scan(c.lua, c.cpp, c.other);
    const std::vector<std::string> faults = reach_scan::Unreached(sources, registered, "case");
    EXPECT_EQ(faults.size(), 1u) << c.what << ": " << c.lua << c.cpp << c.other;
  }
  // The same name called passes.
  EXPECT_TRUE(reach_scan::Unreached(Scan("SetFade(0)"), registered, "case").empty());

  // A window file that only a trace text, a comment or a Lua string names is opened by nobody.
  const struct {
    const char* what;
    const char* lua;
    const char* cpp;
  } files[] = {
      {"a C++ trace", "", "void F() { TSystem::DebugOut(\"opening scripts/u.lua\"); }"},
      {"a C++ constant traced", "",
       "constexpr const char* kU = \"scripts/u.lua\";\nvoid F() { Out(Format(\"%s\", kU)); }"},
      {"a C++ comment", "", "// RunScriptInWindow(top, \"scripts/u.lua\")"},
      {"a Lua string printed", "print('scripts/u.lua')", ""},
      {"a Lua window closed", "PopModal('scripts/u.lua')", ""},
      {"a window closed by C++ Lua text", "",
       "void F() { s->DoLuaString(\"PopModal('scripts/u.lua')\", -1, 0); }"},
      {"a C++ Lua text printed", "",
       "void F() { s->DoLuaString(\"print('scripts/u.lua')\", -1, 0); }"},
  };
  for (const auto& c : files) {
    reach_scan::TSources sources = reach_scan::ScanSources(
        {{"scripts/t.lua", c.lua}, {"scripts/u.lua", ""}},
        {{kEngineLuaPath, kEngineLua},
         {"game/app/opener.cpp",
          std::string("void Open() { manager->RunScriptInWindow(top, \"scripts/t.lua\"); }\n") +
              c.cpp}});
    const std::vector<std::string> faults = reach_scan::UnopenedFiles(sources);
    ASSERT_EQ(faults.size(), 1u) << c.what;
    EXPECT_NE(faults[0].find("scripts/u.lua"), std::string::npos) << c.what;
  }
}

// What the scanner counts as a call: a global at a call of it in reached Lua, the body of a
// function once it is called or handed on, and Lua text handed to a runner.
TEST(ReachCheck, TheScannerCountsCallsOfGlobalsInLuaThatRuns) {
  const struct {
    const char* lua;
    const char* name;
    bool called;
  } cases[] = {
      {"Button{ command = function() TutorialOkPress() end }", "TutorialOkPress", true},
      {"TutorialOkPress 'now'", "TutorialOkPress", true},
      {"TutorialOkPress { now = true }", "TutorialOkPress", true},
      {"--[[ TutorialOkPress() ]] Other()", "TutorialOkPress", false},
      {"--[==[ a ]] TutorialOkPress() ]==]", "TutorialOkPress", false},
      {"local name = 'TutorialOkPress'", "TutorialOkPress", false},
      {"x = [[ PopModal('a') ]]", "PopModal", false},
      {"if a == TutorialOkPress then end", "TutorialOkPress", false},
      // Lua text handed to a runner runs, through the functions that hand it on.
      {"loadstring('PopModal(1)')()", "PopModal", true},
      {"local function Later(text) loadstring(text)() end\nLater('PopModal(1)')", "PopModal", true},
      {"function Later(text) local run = loadstring(text) run() end\nLater('PopModal(1)')",
       "PopModal", true},
      {"local function Later(text) print(text) end\nLater('PopModal(1)')", "PopModal", false},
      // A named function's body runs once it is called, or handed on as a value.
      {"function Wrapper(k) return GetDescription(k) end", "GetDescription", false},
      {"Wrapper = function(k) return GetDescription(k) end", "GetDescription", false},
      {"function M.Wrapper(k) return GetDescription(k) end", "GetDescription", false},
      {"function M.Wrapper(k) return GetDescription(k) end\nM.Wrapper(1)", "GetDescription", true},
      {"function Wrapper(k) return GetDescription(k) end\nWrapper(1)", "GetDescription", true},
      {"function A() B() end function B() C() end\nSetCommand('a', A)", "C", true},
      {"function A() if x then for i = 1, 2 do B() end end repeat C() until D() end", "C", false},
      {"function A() repeat C() until D() end\nfunction E() F() end\nA()", "F", false},
      {"local function Row() GetDescription(0) end\nRow()", "GetDescription", true},
      {"local function Row() GetDescription(0) end\nSetCommand('row', Row)", "GetDescription",
       true},
      {"local Row = function() GetDescription(0) end\nButton{ command = Row }", "GetDescription",
       true},
      {"local function Row() GetDescription(0) end\ndo local Row = print Row(1) end",
       "GetDescription", false},
      {"function A() Make{ command = function() B() end } end", "B", false},
      {"function A() Make{ command = function() B() end } end\nA()", "B", true},
      // A local of the name stands for the global only until its scope ends.
      {"do local SetFade = print SetFade(1) end\nSetFade(0)", "SetFade", true},
      {"local SetFade = SetFade\nSetFade(0)", "SetFade", false},
      {"for _, SetFade in ipairs(x) do SetFade(0) end", "SetFade", false},
      // A function handed on through a local, a global or a field that is called or handed on.
      {"function Fade() GetDescription(0) end\nlocal f = Fade\nf()", "GetDescription", true},
      {"function Fade() GetDescription(0) end\nlocal f\nf = Fade\nSetCommand('a', f)",
       "GetDescription", true},
      {"function Fade() GetDescription(0) end\nOnShow = Fade\nOnShow()", "GetDescription", true},
      {"function Fade() GetDescription(0) end\nOnShow = Fade", "GetDescription", false},
      {"function Fade() GetDescription(0) end\nlocal t = {}\nt.run = Fade\nt.run()",
       "GetDescription", true},
      {"function Fade() GetDescription(0) end\nlocal t = {}\nt.run = Fade\nt.stop()",
       "GetDescription", false},
      {"function Fade() GetDescription(0) end\nfunction Pick() return Fade end\n"
       "SetCommand('a', Pick())",
       "GetDescription", true},
      {"function Fade() GetDescription(0) end\nButton{ command = x and Fade or nil }",
       "GetDescription", true},
      {"function Fade() GetDescription(0) end\nButton{ command = not Fade }", "GetDescription",
       false},
      // A function kept in a table's field runs when that table's field is called or handed
      // on, or when the table is handed to code that calls that field of what it is given.
      {"function Panel.Hidden() GetDescription(0) end\nPanel.Hidden()", "GetDescription", true},
      {"function Panel:Hidden() GetDescription(0) end\nPanel:Hidden()", "GetDescription", true},
      {"function Panel.Hidden() GetDescription(0) end\nButton{ command = Panel.Hidden }",
       "GetDescription", true},
      {"local Panel = {}\nfunction Panel:Show() self:Hidden() end\n"
       "function Panel:Hidden() GetDescription(0) end\nPanel:Show()",
       "GetDescription", true},
      {"local Panel = {}\nfunction Panel.Hidden() GetDescription(0) end\n"
       "function Use(p) p.Hidden() end\nUse(Panel)",
       "GetDescription", true},
      {"local Panel = {}\nfunction Panel.Hidden() GetDescription(0) end\n"
       "function Use(p) p.Hidden() end\nUse(Other)",
       "GetDescription", false},
      {"function Panel.Hidden() GetDescription(0) end\nfunction Panel.Shown() end\nPanel.Shown()",
       "GetDescription", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.lua).calls.count(c.name) == 1, c.called) << c.lua;

  // The engine calls a field it fetches by name from a table handed to it (a button's command):
  // that field of a table handed on runs, and no other.
  const char* fetches = "void Make(const TWindowStyle& style) { style.GetFunction(\"command\"); }";
  const reach_scan::TSources commanded = Scan(
      "function Panel.command() Inner() end\nfunction Panel.Hidden() Other() end\nButton(Panel)",
      fetches);
  EXPECT_TRUE(commanded.calls.count("Inner"));
  EXPECT_FALSE(commanded.calls.count("Other"));
  EXPECT_FALSE(Scan("function Panel.command() Inner() end\nButton(Panel)").calls.count("Inner"))
      << "no engine code fetches the field";

  // A table a window file returns is called through the name another file gives it.
  const reach_scan::TSources parts = reach_scan::ScanSources(
      {{"scripts/t.lua", "local Parts = ReadFile('scripts/parts.lua')\nParts.Title()"},
       {"scripts/parts.lua",
        "local Parts = {}\nfunction Parts.Title() Inner() end\n"
        "function Parts.Notice() Other() end\nreturn Parts"}},
      {{kEngineLuaPath, kEngineLua},
       {"game/app/opener.cpp", "void Open() { m->RunScriptInWindow(top, \"scripts/t.lua\"); }"}});
  EXPECT_TRUE(parts.reached.count("scripts/parts.lua"));
  EXPECT_TRUE(parts.calls.count("Inner"));
  EXPECT_FALSE(parts.calls.count("Other"));

  // Window types placed: constructors called, not fields of another table.
  const reach_scan::TSources placed =
      Scan("MakeDialog{ Options { name = 'o' }, Parts.Slider('b'), Bitmap('x') }");
  for (const char* type : {"MakeDialog", "Options", "Bitmap"})
    EXPECT_TRUE(placed.placed.count(type)) << type;
  EXPECT_FALSE(placed.placed.count("Slider"));

  const std::vector<std::string> strings = reach_scan::CppStrings(
      "// \"scripts/old.lua\"\n/* \"Gone()\" */ char q = '\"'; int n = 1'000;\n"
      "const char* a = \"PopModal('connecting')\"; auto b = R\"x(DoModal(\"scripts/x.lua\"))x\";");
  EXPECT_EQ(strings,
            (std::vector<std::string>{"PopModal('connecting')", "DoModal(\"scripts/x.lua\")"}));
  EXPECT_EQ(reach_scan::ScriptsNamed(strings[1]), std::vector<std::string>{"scripts/x.lua"});
}

// C++ calls a Lua global only with Lua text it hands a runner, and opens a window file only by
// handing its name to a runner; it places a window of a registered type by making one.
TEST(ReachCheck, TheScannerCountsCppTextsOnlyWhereTheyAreHandedToARunner) {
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
      {"void F(bool a) {\n  const char* text = a ? \"Open()\" : \"Shut()\";\n"
       "  s->DoLuaString(text, -1, 0);\n}",
       "Shut", true},
      {"void F() { RegisterFunction(state, \"Open\", &Open); }", "Open", false},
      // The engine's error handler, fetched by name before each protected call.
      {"constexpr const char* kAlert = \"_ALERT\";\n"
       "void F() { lua_getfield(state, LUA_GLOBALSINDEX, kAlert); lua_pcall(state, 0, 0, -2); }",
       "_ALERT", true},
      {"void F() { lua_getglobal(state, \"OnIdle\"); lua_call(state, 0, 0); }", "OnIdle", true},
      // A function that reads the global of the name it is handed.
      {"void PushGlobal(lua_State* s, const char* name) {\n"
       "  lua_pushstring(s, name);\n  lua_rawget(s, LUA_GLOBALSINDEX);\n}\n"
       "constexpr const char* kLoad = \"Load\";\n"
       "void F() { PushGlobal(state, kLoad); script.RunFunction(1, 0); }",
       "Load", true},
      {"void Push(lua_State* s, const char* name) { lua_pushstring(s, name); }\n"
       "void F() { Push(state, \"Load\"); }",
       "Load", false},
      // Only the argument the runner takes its text from, and of a choice only its values.
      {"void F() { if (Traced(\"Shut()\")) s->DoLuaString(\"Open()\", -1, 0); }", "Open", true},
      {"void F() { if (Traced(\"Shut()\")) s->DoLuaString(\"Open()\", -1, 0); }", "Shut", false},
      {"void F() { s->DoLuaString(Traced(\"Shut()\") ? kA : \"Open()\", -1, 0); }", "Shut", false},
      // A constant by the scope where it is handed on.
      {"void G() { constexpr char kText[] = \"Shut()\"; Out(kText); }\n"
       "void F() { constexpr char kText[] = \"Open()\"; s->DoLuaString(kText, -1, 0); }",
       "Open", true},
      {"void G() { constexpr char kText[] = \"Shut()\"; Out(kText); }\n"
       "void F() { constexpr char kText[] = \"Open()\"; s->DoLuaString(kText, -1, 0); }",
       "Shut", false},
      {"namespace {\nconstexpr char kText[] = \"Open()\";\n}\n"
       "void F() { s->DoLuaString(kText, -1, 0); }",
       "Open", true},
  };
  for (const auto& c : cases) {
    const reach_scan::TSources sources = reach_scan::ScanSources({}, {{"game/x.cpp", c.cpp}});
    EXPECT_EQ(sources.calls.count(c.name) == 1, c.called) << c.cpp;
  }

  // A Lua function that C++ fetches by name is called; its body calls on.
  const reach_scan::TSources fetched =
      Scan("function OnShown() Inner() end\nfunction Unnamed() Other() end",
           "void F() { lua_getglobal(state, \"OnShown\"); lua_call(state, 0, 0); }");
  EXPECT_TRUE(fetched.calls.count("Inner"));
  EXPECT_FALSE(fetched.calls.count("Other"));

  // Window files opened by C++: a literal, a constant or a local variable handed to a runner of
  // files, or to a function that hands it on; Lua text naming one, handed to a runner of Lua.
  const struct {
    const char* cpp;
    bool opened;
  } files[] = {
      {"void F() { m->RunScriptInWindow(w, \"scripts/u.lua\"); }", true},
      {"constexpr const char* kU = \"scripts/u.lua\";\nvoid F() { m->RunScriptInWindow(w, kU); }",
       true},
      {"void F(bool b) {\n  const char* next = b ? kA : kU;\n  m->RunScriptInWindow(w, next);\n}\n"
       "constexpr const char* kU = \"scripts/u.lua\";",
       true},
      {"void Open(const char* s) { m->RunScriptInWindow(w, s); }\nvoid F() { "
       "Open(\"scripts/u.lua\"); }",
       true},
      {"void F() { s->DoLuaString(\"DoModal('scripts/u.lua')\", -1, 0); }", true},
      {"constexpr const char* kU = \"scripts/u.lua\";\n"
       "void F() { s->DoLuaString(str(\"DoModal('\") + kU + \"')\", -1, 0); }",
       true},
      {"void F() { s->DoLuaString(\"ShowNotice('scripts/u.lua')\", -1, 0); }", false},
      {"void F() { Out(\"scripts/u.lua\"); }", false},
  };
  for (const auto& c : files) {
    const reach_scan::TSources sources = reach_scan::ScanSources(
        {{"scripts/u.lua", ""}}, {{kEngineLuaPath, kEngineLua}, {"game/x.cpp", c.cpp}});
    EXPECT_EQ(sources.reached.count("scripts/u.lua") == 1, c.opened) << c.cpp;
  }
  // A constant named where it is handed on, from the header that file includes.
  const char* header = "struct TMenu { static constexpr const char* kU = \"scripts/u.lua\"; };";
  const char* opens = "void TMenu::Open() { m->RunScriptInWindow(w, kU); }";
  EXPECT_TRUE(reach_scan::ScanSources(
                  {{"scripts/u.lua", ""}},
                  {{"game/menu.h", header},
                   {"game/menu.cpp", std::string("#include \"game/menu.h\"\n") + opens}})
                  .reached.count("scripts/u.lua"));
  EXPECT_FALSE(reach_scan::ScanSources({{"scripts/u.lua", ""}},
                                       {{"game/menu.h", header}, {"game/other.cpp", opens}})
                   .reached.count("scripts/u.lua"))
      << "a file that does not include the header does not see its constant";
  // In Lua, a window file handed to ReadFile or DoModal (which hand it to dofile) opens.
  const reach_scan::TSources lua = reach_scan::ScanSources(
      {{"scripts/t.lua", "DoModal('scripts/u.lua')"}, {"scripts/u.lua", ""}},
      {{"kxlib/src/windows/screeninit.lua",
        "function ReadFile(file) return dofile(file) end\n"
        "function DoModal(file) PushModal(file) ReadFile(file) end"},
       {"game/x.cpp", "void F() { m->RunScriptInWindow(w, \"scripts/t.lua\"); }"}});
  EXPECT_TRUE(lua.reached.count("scripts/u.lua"));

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
