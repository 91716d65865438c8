/*
 * Checks how TWindowStyle finds and converts keys, by running small Lua chunks that set up a
 * specification and a chain of default styles and then reading them through the getters. The
 * fixture's SetUp builds the globals and wraps the specification; each test changes those globals
 * with further chunks. Every lookup goes to the live Lua tables, so such a change shows in the
 * next getter call on the same TWindowStyle.
 */
#include "script/window_style.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/clock.h"
#include "script/lua_function.h"
#include "script/lua_table.h"
#include "script/script.h"
#include "script/script_test_support.h"
#include "script/task_list.h"

namespace FW51 {
namespace {

using testing::TTraceLines;

class WindowStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each table is created after the one it names as parent, since the constructor takes the
    // parent's value at that moment; base before grand would get nil.
    script.DoLuaString(
        "grand = {font = 'grand', size = 3, parent = nil} "
        "base = {size = 2, hidden = false, parent = grand} "
        "gCurrentDefaultStyle = {color = 'red', parent = base} "
        "spec = {name = 'ok', size = 1, color = 'blue', digits = '12', t = {}, yes = 'true', "
        "rect = {1, 2.9, 3, 4}, num = 5, f = print, parent = {secret = 1}}");
    script.DoLuaString("return spec", -1, 1);
    table = std::make_unique<TLuaTable>(script.GetLuaState());
  }
  // Declared before table, so that the wrapper is destroyed while the script's Lua state still
  // exists.
  TScript script;
  std::unique_ptr<TLuaTable> table;
};

TEST_F(WindowStyleTest, KeysComeFromTheSpecificationThenTheDefaultStyleAndItsParents) {
  TWindowStyle style(table.get());
  lua_State* state = script.GetLuaState();
  const int top = lua_gettop(state);
  EXPECT_EQ(style.GetString("color", "-"), "blue") << "the specification wins";
  EXPECT_EQ(style.GetNumber("size", -1), 1);
  EXPECT_EQ(style.GetString("font", "-"), "grand") << "the default style's parent's parent";
  EXPECT_FALSE(style.GetBool("hidden", true)) << "false counts as found";
  EXPECT_EQ(style.GetString("secret", "-"), "-") << "the specification's own parent is not read";
  EXPECT_EQ(style.GetString("missing", "-"), "-");
  // Hits and misses at different depths leave different numbers of values behind; the guard in
  // Lookup has to bring the stack back to the same height after each.
  EXPECT_EQ(lua_gettop(state), top);

  script.DoLuaString("gCurrentDefaultStyle.color = nil");
  EXPECT_EQ(style.GetString("name", "-"), "ok");
  script.DoLuaString("gCurrentDefaultStyle = nil");
  EXPECT_EQ(style.GetString("font", "-"), "-") << "only the specification without a default";
  EXPECT_EQ(style.GetNumber("size", -1), 1);
}

TEST_F(WindowStyleTest, ValuesConvertByTheGetter) {
  TWindowStyle style(table.get());
  EXPECT_EQ(style.GetString("num", "-"), "5");
  EXPECT_EQ(style.GetString("t", "-"), "");
  EXPECT_EQ(style.GetNumber("digits", -1), 12);
  EXPECT_EQ(style.GetNumber("t", -1), 0);
  // The side 2.9 becomes 2: fractions are dropped, not rounded.
  EXPECT_EQ(style.GetRect("rect", TRect()), TRect(1, 2, 3, 4));
  // The key is found but holds no table, so GetRect falls back to the default, where GetNumber
  // gives 0 for a wrong type.
  EXPECT_EQ(style.GetRect("num", TRect(9, 9, 9, 9)), TRect(9, 9, 9, 9));
  {
    TTraceLines trace;
    // The default of true shows that the false comes from the conversion and not from a failed
    // search.
    EXPECT_FALSE(style.GetBool("yes", true));
    EXPECT_EQ(trace.lines, std::vector<std::string>{"PopBool used on lua string true"});
  }
  EXPECT_TRUE(style.GetBool("missing", true));

  std::unique_ptr<TLuaTable> anything(style.GetTable("num"));
  ASSERT_NE(anything, nullptr) << "any type is wrapped";
  EXPECT_EQ(anything->GetType(), LUA_TNUMBER);
  std::unique_ptr<TLuaFunction> function(style.GetFunction("f"));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->GetType(), LUA_TFUNCTION);
  EXPECT_EQ(std::unique_ptr<TLuaTable>(style.GetTable("missing")), nullptr);
  EXPECT_EQ(std::unique_ptr<TLuaFunction>(style.GetFunction("missing")), nullptr);
}

TEST_F(WindowStyleTest, AParentChainThatLoopsEndsTheSearch) {
  // The chain now runs default style, base, default style; meeting the first table again stops the
  // search and the getter's default is returned.
  script.DoLuaString("base.parent = gCurrentDefaultStyle");
  TWindowStyle style(table.get());
  EXPECT_EQ(style.GetString("nowhere", "-"), "-");
  EXPECT_EQ(style.GetNumber("size", -1), 1);
}

TEST_F(WindowStyleTest, AValueThatIsNoTableIsReadFromTheGlobals) {
  script.DoLuaString("return 'not a table'", -1, 1);
  TLuaTable notTable(script.GetLuaState());
  TWindowStyle style(&notTable);
  EXPECT_EQ(style.GetString("color", "-"), "red") << "no global color: the default style";
  script.DoLuaString("color = 'global'");
  EXPECT_EQ(style.GetString("color", "-"), "global");
}

// StyleState asks the owning script for its state at each lookup, so one wrapper serves both
// before and after the update pass.
TEST_F(WindowStyleTest, ReadsWhileTheScriptsCoroutineWaits) {
  TClock::TPlatformTimeHook time(1000);
  TTaskList tasks;
  auto* waiting = new TScript();
  tasks.AddTask(waiting);
  waiting->DoLuaString(
      "gCurrentDefaultStyle = {font = 'waited'} return function() coroutine.yield() end");
  ASSERT_TRUE(waiting->IsSuspended());
  lua_State* thread = waiting->GetLuaState();
  lua_newtable(thread);
  TLuaTable spec(thread);
  TWindowStyle style(&spec);
  const int top = lua_gettop(thread);
  EXPECT_EQ(style.GetString("font", "-"), "waited");
  EXPECT_EQ(lua_gettop(thread), top);
  tasks.Update(TTask::kUpdatePass);
  EXPECT_EQ(style.GetString("font", "-"), "waited");
}

}  // namespace
}  // namespace FW51
