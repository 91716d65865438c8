/*
 * Checks the wrapper that holds a Lua value for C++ code: how its getters convert and fall back to
 * defaults, how long it keeps the value alive, and what happens when it was made on a coroutine
 * that has since ended. Most tests run a Lua expression through the fixture's script and wrap the
 * result left on the stack. Stack heights are compared before and after calls, since a leftover
 * value would shift what later calls find on top. The last test covers the function that pops a
 * boolean from a script's stack.
 */
#include "script/lua_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/clock.h"
#include "script/lua_function.h"
#include "script/script.h"
#include "script/script_test_support.h"
#include "script/task_list.h"

namespace FW51 {
namespace {

using testing::TTraceLines;

class LuaTableTest : public ::testing::Test {
 protected:
  // A wrapper of the value of a Lua expression.
  std::unique_ptr<TLuaTable> Value(const char* expression) {
    script.DoLuaString((std::string("return ") + expression).c_str(), -1, 1);
    return std::make_unique<TLuaTable>(state);
  }
  TScript script;
  lua_State* state = script.GetLuaState();
};

TEST_F(LuaTableTest, GettersReadFieldsAndElementsByTheirRules) {
  // Unkeyed entries are numbered apart from the named ones: 'first' is 1, 2.5 is 2, {0.5, 0.25} is
  // 3 and {1} is 4, hence the count of 4 below.
  auto table = Value(
      "{ s = 'text', n = 12, yes = true, t = {}, f = print, abc = 'abc', digits = '34', "
      "'first', 2.5, {0.5, 0.25}, {1} }");
  const int top = lua_gettop(state);

  EXPECT_EQ(table->GetString("s", "d"), "text");
  EXPECT_EQ(table->GetString("n", "d"), "12");
  // The default stands in for a missing field only; a value of the wrong type gives an empty
  // string.
  EXPECT_EQ(table->GetString("yes", "d"), "") << "present but no text";
  EXPECT_EQ(table->GetString("t", "d"), "");
  EXPECT_EQ(table->GetString("missing", "d"), "d");
  EXPECT_EQ(table->GetStringStrKey(str("s"), "d"), "text");
  EXPECT_EQ(table->GetStringAt(1, "d"), "first");
  EXPECT_EQ(table->GetStringAt(2, "d"), "2.5");
  EXPECT_EQ(table->GetStringAt(9, "d"), "d");

  EXPECT_EQ(table->GetNumber("n", 7), 12);
  // Text that is no number gives 0, not the default 7, because the field exists.
  EXPECT_EQ(table->GetNumber("abc", 7), 0);
  EXPECT_EQ(table->GetNumber("digits", 7), 34);
  EXPECT_EQ(table->GetNumber("missing", 7), 7);
  EXPECT_EQ(table->GetNumberAt(2, 7), 2.5);

  const TColor fallback(0.1f, 0.2f, 0.3f, 0.4f);
  // The table has two components, so the third and fourth come from the fallback.
  EXPECT_EQ(table->GetColorAt(3, fallback), TColor(0.5f, 0.25f, 0.3f, 0.4f));
  EXPECT_EQ(table->GetColorAt(1, fallback), fallback) << "no table";

  EXPECT_EQ(std::unique_ptr<TLuaFunction>(table->GetFunction("s")), nullptr);
  // The caller owns the wrapper a getter returns, so each one goes into a unique_ptr.
  std::unique_ptr<TLuaFunction> function(table->GetFunction("f"));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->GetType(), LUA_TFUNCTION);
  EXPECT_EQ(std::unique_ptr<TLuaTable>(table->GetTable("s")), nullptr);
  std::unique_ptr<TLuaTable> inner(table->GetTableAt(4));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetNumberAt(1, 0), 1);
  EXPECT_EQ(table->GetCount(), 4);
  EXPECT_EQ(lua_gettop(state), top);

  // On success the value stays on the stack for the caller to pop; on failure nothing is left
  // there.
  EXPECT_TRUE(table->PushField("s"));
  lua_pop(state, 1);
  EXPECT_FALSE(table->PushField("missing"));
  EXPECT_EQ(lua_gettop(state), top);

  // A wrapper of something else answers its defaults.
  auto number = Value("5");
  EXPECT_EQ(number->GetString("s", "d"), "d");
  EXPECT_EQ(number->GetCount(), 0);
}

TEST_F(LuaTableTest, AWrapperKeepsItsValueAliveAndReleasesItWhenDeleted) {
  // A weak table does not keep its values alive, so weak[1] turns nil after a collection once no
  // other reference exists. The global kept holds the table until the wrappers do.
  script.DoLuaString("weak = setmetatable({}, {__mode = 'v'}) weak[1] = {} kept = weak[1]");
  script.DoLuaString("return weak[1]", -1, 1);
  auto wrapper = std::make_unique<TLuaTable>(state);
  auto copy = std::make_unique<TLuaTable>(*wrapper);
  // Runs a full collection first, because a weak entry is cleared only by the collector.
  const auto alive = [this] {
    script.DoLuaString("collectgarbage() alive = weak[1] ~= nil");
    return testing::GlobalText(state, "alive");
  };
  script.DoLuaString("kept = nil");
  EXPECT_EQ(alive(), "true");
  wrapper.reset();
  EXPECT_EQ(alive(), "true") << "the copy still holds it";
  copy.reset();
  EXPECT_EQ(alive(), "false");

  // Deleting a wrapper leaves a value referenced elsewhere intact.
  script.DoLuaString("held = {1, 2}");
  script.DoLuaString("return held", -1, 1);
  delete new TLuaTable(state);
  script.DoLuaString("collectgarbage() count = #held");
  EXPECT_EQ(testing::GlobalText(state, "count"), "2");
}

TEST_F(LuaTableTest, AWrapperMadeInACoroutineOutlivesIt) {
  TClock::TPlatformTimeHook time(1000);
  TTaskList tasks;
  auto* owner = new TScript();
  tasks.AddTask(owner);
  // The chunk's single result is a function, so the script starts it as a coroutine at once, and
  // it runs up to the yield.
  owner->DoLuaString("return function() coroutine.yield() end");
  ASSERT_TRUE(owner->IsSuspended());
  // While the coroutine waits this is its own thread, not the script's main state, so the table is
  // built and wrapped there.
  lua_State* thread = owner->GetLuaState();
  lua_newtable(thread);
  lua_pushstring(thread, "kept");
  lua_setfield(thread, -2, "v");
  TLuaTable table(thread);
  // The update resumes the coroutine, which ends, and the script then deletes its thread object.
  tasks.Update(TTask::kUpdatePass);
  ASSERT_FALSE(owner->IsSuspended());
  owner->DoLuaString("collectgarbage()");
  // The wrapper must refer to the script's main state, since the thread it was made on may have
  // been collected.
  EXPECT_EQ(table.GetState(), owner->GetLuaState());
  EXPECT_EQ(table.GetString("v", ""), "kept");
}

TEST_F(LuaTableTest, PopBoolReadsAndAlwaysPops) {
  const struct {
    const char* expression;
    bool result;
    const char* trace;
  } kCases[] = {
      {"nil", false, nullptr},
      {"false", false, nullptr},
      {"true", true, nullptr},
      {"0", false, nullptr},
      {"-2", true, nullptr},
      {"'true'", false, "PopBool used on lua string true"},
      {"{}", false, "PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)"},
  };
  // Numbers count as true unless they are 0, and nil is false without a trace. Text is false even
  // when it reads 'true', and is traced like a table, whose Lua type number is 5.
  for (const auto& c : kCases) {
    script.DoLuaString((std::string("return ") + c.expression).c_str(), -1, 1);
    // Taken with the value already pushed, so one less afterwards means exactly that value was
    // popped.
    const int top = lua_gettop(state);
    TTraceLines trace;
    EXPECT_EQ(PopBool(&script), c.result) << c.expression;
    EXPECT_EQ(lua_gettop(state), top - 1) << c.expression;
    if (c.trace) {
      EXPECT_EQ(trace.lines, std::vector<std::string>{c.trace}) << c.expression;
    } else {
      EXPECT_TRUE(trace.lines.empty()) << c.expression;
    }
  }
}

}  // namespace
}  // namespace FW51
