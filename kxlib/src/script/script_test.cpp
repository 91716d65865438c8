/*
 * Exercises TScript as its callers use it: running strings and files, tracing errors, reading
 * globals, and driving coroutines. The Lua stack is the state these share, so many tests note its
 * top first and compare afterwards. Results come back through global variables read with
 * GlobalText, and messages through TTraceLines. The coroutine fixture puts a script on a task
 * list, whose Update resumes it after each yield. The file fixture installs an asset manager, and
 * its tests write their scripts before BuildFileMap.
 */
#include "script/script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file_test_fixture.h"
#include "core/quit_request.h"
#include "script/clock.h"
#include "script/lua_call_dispatcher.h"
#include "script/lua_function.h"
#include "script/lua_object_wrapper.h"
#include "script/lua_table.h"
#include "script/lua_thread.h"
#include "script/script_code.h"
#include "script/script_test_support.h"
#include "script/task_list.h"

namespace FW51 {
namespace {

using testing::GlobalText;
using testing::TTraceLines;

// While a coroutine waits, GetLuaState answers the coroutine's state. Going through the main state
// keeps the reading of globals off the waiting coroutine's stack.
lua_State* MainState(const TScript& script) { return GetMainLuaState(script.GetLuaState()); }

TEST(ScriptTest, DoLuaStringRunsTheChunkAndLeavesTheResultsAskedFor) {
  TScript script;
  lua_State* state = script.GetLuaState();
  const int top = lua_gettop(state);

  script.DoLuaString("x = 1 + 2");
  EXPECT_EQ(GlobalText(state, "x"), "3");
  EXPECT_EQ(lua_gettop(state), top);

  // A length of -1 takes the whole string and 2 is the number of results to keep: 7 ends up at -2
  // and 8 on top at -1.
  script.DoLuaString("return 7, 8", -1, 2);
  ASSERT_EQ(lua_gettop(state), top + 2);
  EXPECT_EQ(lua_tonumber(state, -2), 7);
  EXPECT_EQ(lua_tonumber(state, -1), 8);
  lua_settop(state, top);

  // Only the first five bytes are compiled.
  TTraceLines trace;
  script.DoLuaString("y = 5 error('never')", 5);
  EXPECT_EQ(GlobalText(state, "y"), "5");
  // Had the rest been compiled too, its error call would have left a line here.
  EXPECT_TRUE(trace.lines.empty());
}

TEST(ScriptTest, ErrorsAreTracedInTheirTwoForms) {
  TScript script;
  lua_State* state = script.GetLuaState();
  const int top = lua_gettop(state);
  TTraceLines trace;

  // A run error goes through the handler of the protected call.
  script.DoLuaString("error('boom')");
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0], "Lua error: [string \"error('boom')\"]:1: boom");
  EXPECT_EQ(lua_gettop(state), top + 1) << "the error value stays";
  EXPECT_TRUE(lua_isnil(state, -1)) << "the handler answers no value";
  // Drops the leftover value so that the next count starts from the same top.
  lua_settop(state, top);

  // A compile error names the step; the message stays on the stack and the chunk is not run.
  trace.lines.clear();
  script.DoLuaString("x = = 1");
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0],
            "DoLuaString Lua Error: [string \"x = = 1\"]:1: unexpected symbol near '='\n"
            "\twhen parsing x = = 1");
  EXPECT_EQ(lua_gettop(state), top + 1);
  EXPECT_TRUE(lua_isstring(state, -1));
  lua_settop(state, top);
}

TEST(ScriptTest, LuaErrorMessageReceivesTheFormattedCompileError) {
  TScript script;
  TTraceLines trace;
  // Defining this global is enough: the compile error that follows is handed to it as text.
  script.DoLuaString("function LuaErrorMessage(text) seen = text end");
  script.DoLuaString("x = = 1");
  // This text differs from the traced one: it lacks the leading "DoLuaString" and ends after "when
  // parsing", without the source.
  EXPECT_EQ(GlobalText(script.GetLuaState(), "seen"),
            "Lua Error: [string \"x = = 1\"]:1: unexpected symbol near '='\n\twhen parsing");

  // A handler that fails is caught and traced.
  script.DoLuaString("function LuaErrorMessage(text) error('again', 0) end");
  trace.lines.clear();
  script.DoLuaString("x = = 1");
  // The first line is the compile error itself, the second the handler's own failure. Level 0 in
  // error() leaves out the position, so the text is just "again".
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_EQ(trace.lines[1], "Lua error: again");
}

TEST(ScriptTest, AskingForSeveralResultsOfAFailingCallTracesBothLines) {
  TScript script;
  lua_State* state = script.GetLuaState();
  script.DoLuaString("function fails() error('bad', 0) end");
  TTraceLines trace;
  lua_getglobal(state, "fails");
  // No arguments and three results asked for. LUA_ERRRUN is 2, the failure code in the second
  // traced line.
  EXPECT_EQ(script.RunFunction(0, 3), LUA_ERRRUN);
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{"Lua error: bad",
                                      "TScript::RunFunction failure. Too many return results? (3, "
                                      "FAILURE CODE 2)"}));
  // One pop and not three: a failed protected call leaves a single error value in place of the
  // results.
  lua_pop(state, 1);
}

TEST(ScriptTest, GlobalsAreReadWithoutDisturbingTheStack) {
  TScript script;
  lua_State* state = script.GetLuaState();
  script.DoLuaString("n = 5; t = {1}; function f(a) return a * 2 end");
  const int top = lua_gettop(state);

  // Here n is a number and f a function, so each lookup asks for the wrong type. It must answer
  // null and also take the rejected value off the stack.
  EXPECT_EQ(script.GetGlobalFunction("n"), nullptr);
  EXPECT_EQ(script.GetGlobalTable("f"), nullptr);
  EXPECT_EQ(lua_gettop(state), top);

  // The wrapper belongs to the caller, hence the unique_ptr here and for the function below.
  std::unique_ptr<TLuaTable> table(script.GetGlobalTable("t"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetCount(), 1);

  std::unique_ptr<TLuaFunction> function(script.GetGlobalFunction("f"));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(lua_gettop(state), top);
  // The usual call order: function first, then its arguments, then RunFunction with the counts. f
  // doubles 21, and PopString takes the result off as the text "42".
  function->Push(state);
  lua_pushnumber(state, 21);
  ASSERT_EQ(script.RunFunction(1, 1), 0);
  EXPECT_EQ(script.PopString(), "42");
  EXPECT_EQ(lua_gettop(state), top);

  // With both kinds of quotes in the value, building a Lua assignment as source text would need
  // escaping; the value must arrive unchanged.
  script.SetGlobalString("greeting", "it's \"quoted\"");
  EXPECT_EQ(GlobalText(state, "greeting"), "it's \"quoted\"");
}

TEST(ScriptTest, PopStringAndPopRect) {
  TScript script;
  lua_State* state = script.GetLuaState();
  const int top = lua_gettop(state);
  lua_pushnumber(state, 2.5);
  lua_pushboolean(state, 1);
  lua_pushstring(state, "text");
  // Values come off in reverse order of the pushes: the text, the boolean, then 2.5. The boolean
  // is removed as well although it yields an empty string, or the next pop would meet it again.
  EXPECT_EQ(script.PopString(), "text");
  EXPECT_EQ(script.PopString(), "") << "a boolean has no text";
  EXPECT_EQ(script.PopString(), "2.5");
  EXPECT_EQ(lua_gettop(state), top);

  script.DoLuaString("return {1, 2.5, 'x', 4}", -1, 1);
  // The third entry is not a number and becomes 0, while the fourth keeps its place: {1, 2.5, 'x',
  // 4} gives {1, 2.5, 0, 4}.
  EXPECT_EQ(script.PopRect(), (std::array<float, 4>{1, 2.5f, 0, 4}));
  EXPECT_EQ(lua_gettop(state), top);
}

TEST(ScriptTest, EveryStateHasTheEngineLibrariesAndGlobalsOnly) {
  TScript script;
  lua_State* state = script.GetLuaState();
  // The global and GetOwner must both lead from a bare Lua state back to the same script object.
  lua_getglobal(state, "_SCRIPT");
  EXPECT_EQ(lua_touserdata(state, -1), &script);
  lua_pop(state, 1);
  EXPECT_EQ(TScript::GetOwner(state), &script);

  // Each expression is wrapped in tostring so that nil, booleans and numbers compare as text.
  // Where a function should return nothing, select('#', ...) counts its results, because tostring
  // without an argument would raise an error.
  const struct {
    const char* expression;
    const char* value;
  } kCases[] = {
      {"type(coroutine.yield)", "function"},
      {"type(string.format)", "function"},
      {"type(table.concat)", "function"},
      {"type(require)", "function"},
      {"type(io)", "nil"},
      {"type(os)", "nil"},
      {"type(math)", "nil"},
      {"type(debug)", "nil"},
      {"type(package.loadlib)", "nil"},
      {"type(package.cpath)", "nil"},
      {"#package.loaders", "2"},
      {"package.path", "?.lua;scripts/?.lua;../?.lua;../../?.lua;?;scripts/?;../?;../../?"},
      {"select('#', toparams({1, 2, 3}))", "3"},
      {"select(2, toparams({'a', 'b'}))", "b"},
      {"select('#', toparams(5))", "0"},
      {"DumpTable == Dumptable", "true"},
      {"select('#', DebugOut('a script line'))", "0"},
  };
  TTraceLines trace;
  for (const auto& c : kCases) {
    script.DoLuaString((std::string("value = tostring(") + c.expression + ")").c_str());
    EXPECT_EQ(GlobalText(state, "value"), c.value) << c.expression;
  }
  // Besides the DebugOut line nothing may appear, which also proves that all the expressions ran
  // without an error.
  EXPECT_EQ(trace.lines, std::vector<std::string>{"a script line"})
      << "a script's DebugOut is a trace line";
  // Six levels deep, to show that nesting is followed to the end. Indentation grows by two spaces
  // a level, so f stands after ten. One key per table keeps the text predictable, as Lua does not
  // define the order of traversal.
  script.DoLuaString("Dumptable({a = {b = {c = {d = {e = {f = 1}}}}}}, 'deep')");
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_EQ(trace.lines[1],
            "deep:\na => {\n  b => {\n    c => {\n      d => {\n        e => {\n"
            "          f => 1\n        }\n      }\n    }\n  }\n}");
}

TEST(ScriptTest, DeferredClosuresKeepTheirOwnArguments) {
  TScript script;
  // join counts with select('#', ...) because a nil in the middle would make the table length
  // unreliable, and the extra parentheses cut select(i, ...) to one value. Calling a again after b
  // shows that the stored arguments are neither shared nor used up.
  script.DoLuaString(
      "local function join(...) local t = {} for i = 1, select('#', ...) do "
      "t[i] = tostring((select(i, ...))) end return table.concat(t, ',') end "
      "a = GetClosure(join, 1, nil, 'x') b = GetClosure(join, 2) "
      "result = a() .. '|' .. b() .. '|' .. a()");
  EXPECT_EQ(GlobalText(script.GetLuaState(), "result"), "1,nil,x|2|1,nil,x");
}

TEST(ScriptTest, APackagePathIsStoredAsItIsNotRunAsCode) {
  TScript script;
  // Holds both quote marks, a backslash and a Lua statement, so passing it through Lua source
  // would alter it or run part of it. It is compared from the Lua side and through the getter.
  const str path = "a'b\\c\";os=nil--?.lua";
  script.SetPackagePath(path);
  script.DoLuaString("p = package.path");
  EXPECT_EQ(GlobalText(script.GetLuaState(), "p"), std::string(path.c_str()));
  EXPECT_EQ(script.GetPackagePath(), path);
}

TEST(ScriptTest, TemporariesGoAtTheNextCallAndAliveEndsWithTheScript) {
  auto script = std::make_unique<TScript>();
  lua_State* state = script->GetLuaState();
  lua_newtable(state);
  auto* wrapper = new TLuaTable(state);
  EXPECT_TRUE(wrapper->AutoRelease());
  EXPECT_EQ(script->GetTemporaryCount(), 1u);
  script->DoLuaString("x = 1");
  EXPECT_EQ(script->GetTemporaryCount(), 0u);

  // A wrapper left with the script goes with it.
  lua_newtable(state);
  (new TLuaTable(state))->AutoRelease();
  // The shared pointer keeps the flag itself alive, so it can still be read after the script is
  // gone.
  std::shared_ptr<bool> alive = script->GetAlive();
  EXPECT_TRUE(*alive);
  script.reset();
  EXPECT_FALSE(*alive);
}

// A script that waits: the engine resumes it on every update of its task list.
class ScriptCoroutineTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order: the task list deletes the script while the time hook
  // is still in place, so keep the hook declared first.
  TClock::TPlatformTimeHook time{1000};
  TTaskList tasks;
  // Has no delete of its own: SetUp hands it to the list, which owns it from then on.
  TScript* script = new TScript();
  void SetUp() override { tasks.AddTask(script); }
  std::string Global(const char* name) { return GlobalText(MainState(*script), name); }
};

TEST_F(ScriptCoroutineTest, AReturnedFunctionRunsAsACoroutineResumedByTheTaskList) {
  EXPECT_FALSE(script->IsScheduled());
  // The chunk itself ends at once by returning a function, and that function is what DoLuaString
  // starts as a coroutine.
  script->DoLuaString(
      "steps = 0 return function() for i = 1, 3 do steps = i coroutine.yield() end "
      "steps = 'done' end");
  EXPECT_EQ(Global("steps"), "1") << "runs to its first yield at once";
  EXPECT_TRUE(script->IsSuspended());
  EXPECT_TRUE(script->IsScheduled());
  ASSERT_NE(script->GetActiveThread(), nullptr);
  EXPECT_NE(script->GetLuaState(), MainState(*script));

  // The loop yields at 1, 2 and 3. The first yield came inside DoLuaString, so three updates are
  // needed: they show "2", "3" and then "done", when the loop ends.
  tasks.Update(TTask::kUpdatePass);
  EXPECT_EQ(Global("steps"), "2");
  tasks.Update(TTask::kUpdatePass);
  EXPECT_EQ(Global("steps"), "3");
  tasks.Update(TTask::kUpdatePass);
  EXPECT_EQ(Global("steps"), "done");
  EXPECT_FALSE(script->IsSuspended());
  EXPECT_FALSE(script->IsScheduled());
  EXPECT_EQ(script->GetActiveThread(), nullptr);
  EXPECT_EQ(script->GetLuaState(), MainState(*script));

  // Unscheduled, further updates do nothing.
  tasks.Update(TTask::kUpdatePass);
  // The end of the coroutine does not end the task: the script stays in the list, which still owns
  // it.
  EXPECT_EQ(tasks.GetTaskCount(), 1u);
}

TEST_F(ScriptCoroutineTest, AnErrorInsideTheCoroutineEndsItQuietly) {
  // The yield comes first so that the error is raised in the update's resume and not inside
  // DoLuaString.
  script->DoLuaString("return function() coroutine.yield() error('inside') end");
  EXPECT_TRUE(script->IsSuspended());
  TTraceLines trace;
  tasks.Update(TTask::kUpdatePass);
  // Unlike an error in a plain chunk, this one leaves no trace line; the script is just no longer
  // suspended or scheduled.
  EXPECT_TRUE(trace.lines.empty());
  EXPECT_FALSE(script->IsSuspended());
  EXPECT_FALSE(script->IsScheduled());
  // The state survives.
  script->DoLuaString("after = 1");
  EXPECT_EQ(Global("after"), "1");
}

TEST_F(ScriptCoroutineTest, ACallWhileTheCoroutineWaitsRunsAtOnceWithTheSameStack) {
  // add sums into a global, so "5" later proves a single run: a second one would make it 10.
  script->DoLuaString(
      "function add(a, b) added = (added or 0) + a + b return a + b end "
      "return function() while true do coroutine.yield() end end");
  ASSERT_TRUE(script->IsSuspended());
  // This is the waiting coroutine's state, so the call below is built on top of whatever that
  // stack holds.
  lua_State* state = script->GetLuaState();
  const int top = lua_gettop(state);
  lua_getglobal(state, "add");
  lua_pushnumber(state, 2);
  lua_pushnumber(state, 3);
  ASSERT_EQ(script->RunFunction(2, 1), 0);
  // The function and its two arguments are gone and one result stands in their place, hence
  // exactly one more than before.
  ASSERT_EQ(lua_gettop(state), top + 1);
  EXPECT_EQ(lua_tonumber(state, -1), 5);
  lua_settop(state, top);
  EXPECT_EQ(Global("added"), "5");
  EXPECT_TRUE(script->IsSuspended()) << "the waiting coroutine is untouched";

  // A global set and a string run while it waits reach the shared globals.
  script->DoLuaString("later = 'yes'");
  EXPECT_EQ(Global("later"), "yes");
}

// Runs a chunk returning a function on the script, from inside a Lua call.
struct TNester {
  TScript* script;
  void Nest() { script->DoLuaString("return function() nested = true end"); }
};

TEST_F(ScriptCoroutineTest, ACallFromInsideTheCoroutineStartsNoOtherCoroutine) {
  TNester nester{script};
  // Registered through the main state yet visible in the coroutine, because the two share their
  // globals. The nester is registered by address, so it must live as long as the script may call
  // it.
  LPCD::RegisterMember(MainState(*script), "Nest", &nester, &TNester::Nest);
  // Nest runs a chunk while this coroutine is itself running. The function that chunk returns must
  // be left alone: nested stays nil, step reaches 1 and the active thread is the same one.
  script->DoLuaString("return function() Nest() step = 1 coroutine.yield() step = 2 end");
  ASSERT_TRUE(script->IsSuspended());
  TLuaThread* thread = script->GetActiveThread();
  EXPECT_EQ(Global("step"), "1");
  EXPECT_EQ(Global("nested"), "nil") << "the returned function was not started";
  EXPECT_EQ(script->GetActiveThread(), thread);
  tasks.Update(TTask::kUpdatePass);
  EXPECT_EQ(Global("step"), "2");
  EXPECT_FALSE(script->IsScheduled());
}

TEST_F(ScriptCoroutineTest, AThreadSharesThePathOfItsScript) {
  // Set before the coroutine starts, since the function reads package.path ahead of its first
  // yield.
  script->SetPackagePath("mine/?.lua");
  script->DoLuaString("return function() seen = package.path coroutine.yield() end");
  EXPECT_EQ(Global("seen"), "mine/?.lua");
  ASSERT_NE(script->GetActiveThread(), nullptr);
  EXPECT_EQ(script->GetActiveThread()->GetPackagePath(), "mine/?.lua");
}

// A script that keeps the calls offered while its coroutine waits, as the window script does.
class TDeferringScript : public TScript {
 public:
  // True tells RunFunction that the call has been taken over, so it does not run now: the test
  // below finds the log still empty.
  bool InjectFunction() override {
    deferred.emplace_back(new TLuaFunction(GetLuaState()));
    return true;
  }
  // Derived members are destroyed before the base class, so the function wrappers go before the
  // TScript they came from.
  std::vector<std::unique_ptr<TLuaFunction>> deferred;
};

TEST(ScriptTest, CallsOfferedWhileWaitingKeepTheirArgumentsUntilTheyRun) {
  TDeferringScript script;
  script.DoLuaString(
      "log = '' function note(a, b) log = log .. a .. b .. ';' end "
      "return function() while true do coroutine.yield() end end");
  lua_State* state = script.GetLuaState();
  const int top = lua_gettop(state);
  // Two calls of the same function with different texts, so that arguments kept in a common place
  // would show up as a wrong log.
  for (const char* argument : {"x", "y"}) {
    lua_getglobal(state, "note");
    lua_pushstring(state, argument);
    lua_pushnumber(state, 1);
    // 0 means success although note has not run yet. The caller still gets its one result, so its
    // stack handling is the same in both cases.
    ASSERT_EQ(script.RunFunction(2, 1), 0);
    EXPECT_EQ(lua_gettop(state), top + 1) << "one (nil) result in place of the call";
    lua_settop(state, top);
  }
  EXPECT_EQ(GlobalText(MainState(script), "log"), "");
  ASSERT_EQ(script.deferred.size(), 2u);
  for (auto& closure : script.deferred) {
    lua_State* main = MainState(script);
    // Called with no arguments: they are already bound inside the closure. Running both in order
    // gives "x1;" and then "y1;".
    closure->Push(main);
    lua_call(main, 0, 0);
  }
  EXPECT_EQ(GlobalText(MainState(script), "log"), "x1;y1;");
}

class ScriptFileTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    TAssetManager::SetInstance(&manager);
    TScriptCode::RegisterAssetLoader();
  }
  void TearDown() override {
    TAssetManager::SetInstance(nullptr);
    FileSystemTest::TearDown();
  }
  TAssetManager manager;
};

TEST_F(ScriptFileTest, RunScriptRunsAFileAndReportsEachFailure) {
  // The script counts its own runs, so "1" means that it ran exactly once.
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/ok.lua"), "ran = (ran or 0) + 1"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/broken.lua"), "x = = 1"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/fails.lua"), "error('stop', 0)"));
  BuildFileMap();
  TScript script;
  lua_State* state = script.GetLuaState();
  const int top = lua_gettop(state);
  TTraceLines trace;

  EXPECT_TRUE(script.RunScript("scripts/ok.lua"));
  EXPECT_EQ(GlobalText(state, "ran"), "1");
  EXPECT_EQ(lua_gettop(state), top);

  // An empty path and a missing file just answer false; the trace stays empty, unlike for the
  // broken and failing scripts below.
  EXPECT_FALSE(script.RunScript(""));
  EXPECT_FALSE(script.RunScript("scripts/missing.lua"));
  EXPECT_TRUE(trace.lines.empty());

  EXPECT_FALSE(script.RunScript("scripts/broken.lua"));
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0], "Lua error: scripts/broken.lua:1: unexpected symbol near '='");

  trace.lines.clear();
  EXPECT_FALSE(script.RunScript("scripts/fails.lua"));
  // Level 0 keeps the position out of "stop", and the closing 2 is LUA_ERRRUN.
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"Lua error: stop",
                                                   "Failed to run script scripts/fails.lua: 2"}));
  // RunScript restores the stack after failures too, whereas DoLuaString leaves an error value on
  // it.
  EXPECT_EQ(lua_gettop(state), top);
}

// A signalled quit that the application loop has not taken up after a second means that a
// script keeps the main thread: the script running then is stopped with a trace line naming it,
// in a chunk or in a coroutine. Once the loop has the quit, scripts run as ever.
TEST_F(ScriptFileTest, AScriptThatKeepsAQuitWaitingIsStopped) {
  // The endless loop stands on the second line, which is the line number expected in the trace.
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/stuck.lua"), "reached = 1\nwhile true do end"));
  BuildFileMap();
  TClock::TPlatformTimeHook time(1000);
  TTaskList tasks;
  auto* script = new TScript();
  tasks.AddTask(script);
  lua_State* state = script->GetLuaState();
  TTraceLines trace;

  TQuitRequest::Signal();
  // Taken after the signal, so the measured time can be slightly shorter than the wait since the
  // signal. The limit of 900 ms leaves room for that.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(script->RunScript("scripts/stuck.lua"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(GlobalText(state, "reached"), "1");
  ASSERT_FALSE(trace.lines.empty());
  EXPECT_EQ(trace.lines[0], "Lua: a quit is waiting; stopped scripts/stuck.lua at line 2");

  trace.lines.clear();
  // The first yield lets DoLuaString return. The endless loop then starts in the update, with the
  // earlier signal still not taken.
  script->DoLuaString("return function() coroutine.yield() while true do end end");
  ASSERT_TRUE(script->IsSuspended());
  tasks.Update(TTask::kUpdatePass);
  EXPECT_FALSE(script->IsSuspended());
  ASSERT_FALSE(trace.lines.empty());
  // A chunk run from a string is named after its text, so only the beginning of the line is looked
  // for.
  EXPECT_NE(trace.lines[0].find("Lua: a quit is waiting; stopped [string"), std::string::npos)
      << trace.lines[0];

  // Stands in for the application loop taking up the quit. The long loop that follows must then
  // reach its end untouched.
  EXPECT_TRUE(TQuitRequest::TakeSignal());
  trace.lines.clear();
  script->DoLuaString("for i = 1, 200000 do end done = 1");
  EXPECT_EQ(GlobalText(state, "done"), "1");
  EXPECT_TRUE(trace.lines.empty());
  // The quit request is static state and would otherwise carry over into later tests.
  TQuitRequest::Reset();
}

TEST_F(ScriptFileTest, AFileIsCompiledOnceWhileItsCodeLives) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/count.lua"), "version = 1"));
  BuildFileMap();
  // This reference keeps the compiled code alive, and with it the cache entry, while the file
  // changes on disk.
  std::shared_ptr<TScriptCode> held = TScriptCode::Get("scripts/count.lua");
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/count.lua"), "version = 2"));

  TScript script;
  EXPECT_TRUE(script.RunScript("scripts/count.lua"));
  EXPECT_EQ(GlobalText(script.GetLuaState(), "version"), "1");
  // Drops the last outside reference, so the next run has to compile the file again and sees
  // version 2.
  held.reset();
  EXPECT_TRUE(script.RunScript("scripts/count.lua"));
  EXPECT_EQ(GlobalText(script.GetLuaState(), "version"), "2");
}

}  // namespace
}  // namespace FW51
