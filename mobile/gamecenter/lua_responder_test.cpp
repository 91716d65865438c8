/*
 * Runs responders against the fixture's real window script. Functions built from Lua text leave
 * their marks in Lua globals, which the tests read back with Lua(), while refusals and errors are
 * looked for in the trace lines the fixture collects. Stack heights taken before and after the
 * outcomes show that calls leave nothing behind.
 */
#include "mobile/gamecenter/lua_responder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mobile/mobile_test_support.h"
#include "script/lua_table.h"
#include "script/script.h"

namespace {

class LuaResponderTest : public mobile_testing::MobileTest {
 protected:
  // The wrapper lives only until the return, so the outcomes run after it is gone and rely on the
  // responder's own functions.
  std::shared_ptr<LuaResponder> FromTable(const std::string& table) {
    Lua("responder = " + table);
    std::unique_ptr<FW51::TLuaTable> wrapper(script->GetGlobalTable("responder"));
    EXPECT_NE(wrapper, nullptr);
    return wrapper ? LuaResponder::initWithLuaTable(*wrapper) : nullptr;
  }
};

TEST_F(LuaResponderTest, EachOutcomeRunsItsFunctionWithoutArguments) {
  Lua("calls = {}");
  // select('#', ...) counts the arguments, so doOnCancel adds "cancel0"; any argument passed would
  // change the digit.
  auto responder = FromTable(R"({
    successcmd = function(...) table.insert(calls, 'success' .. select('#', ...)) end,
    errorcmd = function(...) table.insert(calls, 'error' .. select('#', ...)) end,
    cancelcmd = function(...) table.insert(calls, 'cancel' .. select('#', ...)) end })");
  const int top = LuaTop();
  responder->doOnCancel();
  responder->doOnSuccess();
  responder->doOnError();
  responder->doOnSuccess();
  EXPECT_EQ(Lua("return table.concat(calls, ' ')"), "cancel0 success0 error0 success0");
  EXPECT_EQ(LuaTop(), top);
}

TEST_F(LuaResponderTest, AMissingFunctionIsTracedAndItsOutcomeRunsNothing) {
  Lua("calls = 0");
  // A field holding a number counts as missing just like an absent one; only doOnSuccess raises
  // calls, from 0 to 1.
  auto responder = FromTable("{ successcmd = function() calls = calls + 1 end, errorcmd = 5 }");
  EXPECT_TRUE(Traced("LuaResponder: no function in \"errorcmd\""));
  EXPECT_TRUE(Traced("LuaResponder: no function in \"cancelcmd\""));
  EXPECT_FALSE(Traced("LuaResponder: no function in \"successcmd\""));
  responder->doOnError();
  responder->doOnCancel();
  responder->doOnSuccess();
  EXPECT_EQ(Lua("return calls"), "1");
}

TEST_F(LuaResponderTest, ALuaErrorGoesToAlertAndLeavesTheStackAsItWas) {
  auto responder = FromTable("{ successcmd = function() error('no table free') end }");
  const int top = LuaTop();
  responder->doOnSuccess();
  EXPECT_EQ(LuaTop(), top);
  bool alerted = false;
  // Lua's error() puts the position before the message, so the text is searched for within each
  // line; Traced() would want the whole line.
  for (const std::string& line : Lines()) {
    if (line.find("no table free") != std::string::npos) alerted = true;
  }
  EXPECT_TRUE(alerted);
}

TEST_F(LuaResponderTest, WithoutTheWindowScriptOrFromAnotherStateNothingRuns) {
  FW51::TScript other;
  lua_State* state = other.GetLuaState();
  // The chunk returns the function, which stays on this state's stack for TLuaFunction to be built
  // from.
  luaL_dostring(state, "return function() ran = true end");
  auto responder = LuaResponder::initWithSuccessFn(new FW51::TLuaFunction(state), nullptr, nullptr);
  responder->doOnSuccess();
  EXPECT_TRUE(Traced("LuaResponder: \"successcmd\" belongs to another Lua state"));

  auto own = FromTable("{ successcmd = function() ran = true end }");
  // Now the function's own state still exists, but the manager has no script, so Call stops before
  // it compares states.
  windows->SetScript(nullptr);
  own->doOnSuccess();
  responder->doOnError();  // no function: nothing to say
  EXPECT_TRUE(Traced("LuaResponder: no script to run \"successcmd\""));
  windows->SetScript(script);
  // Reads the window script's globals, so it speaks for own's function; the other would set ran in
  // its own state.
  EXPECT_EQ(Lua("return ran"), "nil");
  responder.reset();
}

}  // namespace
