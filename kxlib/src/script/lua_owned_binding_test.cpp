/*
 * Runs Lua chunks against bound members of a small callee and compares what the scripts get before
 * and after the callee's owner token ends. The fixture binds three members as globals, and Run
 * executes a chunk and hands back the text of the global result. The trace collector is created
 * after the owner has ended and catches the lines of dead calls. The last test builds two callees
 * in one buffer, to show that a binding follows the owner's number and not the address.
 */
#include "script/lua_owned_binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/script.h"
#include "script/script_test_support.h"

namespace FW51 {
namespace {

using testing::GlobalText;
using testing::TTraceLines;

class TOwnedCallee {
 public:
  int Add(int a, int b) { return a + b + offset; }
  bool IsSet() const { return true; }
  str Name() const { return "name"; }
  void Remember(str text) { seen = text.c_str(); }
  // Answers how many arguments are on the stack, which shows that a raw member gets the Lua state
  // with its arguments unconverted.
  int Raw(lua_State* state) {
    lua_pushnumber(state, lua_gettop(state));
    return 1;
  }

  TLuaBindingOwner owner;
  int offset = 0;
  std::string seen;
};

class LuaOwnedBindingTest : public ::testing::Test {
 protected:
  void Bind(TOwnedCallee& callee) {
    LPCD::RegisterOwnedMember(state, "Add", callee.owner, &callee, &TOwnedCallee::Add);
    LPCD::RegisterOwnedMember(state, "Remember", callee.owner, &callee, &TOwnedCallee::Remember);
    LPCD::RegisterOwnedMember(state, "Raw", callee.owner, &callee, &TOwnedCallee::Raw);
  }
  std::string Run(const char* chunk) {
    script.DoLuaString(chunk);
    return GlobalText(state, "result");
  }

  TScript script;
  // Initialized from script, so it has to stay declared after it.
  lua_State* state = script.GetLuaState();
};

TEST_F(LuaOwnedBindingTest, ALiveOwnerIsCalledWithConvertedArguments) {
  TOwnedCallee callee;
  callee.offset = 100;
  Bind(callee);
  // 2.9 arrives as the int 2 and the string '3' as 3, so with the offset the sum is 2 + 3 + 100 =
  // 105.
  EXPECT_EQ(Run("result = Add(2.9, '3')"), "105");
  Run("Remember(42)");
  EXPECT_EQ(callee.seen, "42");
  EXPECT_EQ(Run("result = Raw(1, 2, 3)"), "3");
}

TEST_F(LuaOwnedBindingTest, AfterItsOwnerEndedACallOnlyTracesAndReturnsNothing) {
  auto callee = std::make_unique<TOwnedCallee>();
  Bind(*callee);
  callee.reset();
  TTraceLines trace;
  // select('#', ...) counts results, which tells no result at all from a single nil.
  EXPECT_EQ(Run("result = select('#', Add(1, 2))"), "0");
  EXPECT_EQ(Run("result = Raw(1)"), "nil");
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"Add: called after its owner was destroyed",
                                                   "Raw: called after its owner was destroyed"}));
}

TEST_F(LuaOwnedBindingTest, BoundForDefaultsAnEndedOwnerAnswersTheDefaultOfEachResultType) {
  auto callee = std::make_unique<TOwnedCallee>();
  using LPCD::TEndedOwnerAnswer;
  const TEndedOwnerAnswer kDefault = TEndedOwnerAnswer::kDefault;
  LPCD::RegisterOwnedMember(state, "Add", callee->owner, callee.get(), &TOwnedCallee::Add,
                            kDefault);
  LPCD::RegisterOwnedMember(state, "IsSet", callee->owner, callee.get(), &TOwnedCallee::IsSet,
                            kDefault);
  LPCD::RegisterOwnedMember(state, "Name", callee->owner, callee.get(), &TOwnedCallee::Name,
                            kDefault);
  LPCD::RegisterOwnedMember(state, "Remember", callee->owner, callee.get(), &TOwnedCallee::Remember,
                            kDefault);
  LPCD::RegisterOwnedMember(state, "Raw", callee->owner, callee.get(), &TOwnedCallee::Raw,
                            kDefault);
  EXPECT_EQ(Run("result = Name() .. tostring(IsSet()) .. Add(1, 2)"), "nametrue3");
  callee.reset();
  TTraceLines trace;
  EXPECT_EQ(Run("result = Name() .. '|' .. tostring(IsSet()) .. '|' .. Add(1, 2)"), "|false|0");
  // Remember returns void and Raw is a raw member, so neither has a default to push even with
  // kDefault: 0 + 0 results.
  EXPECT_EQ(Run("result = select('#', Remember('x')) + select('#', Raw())"), "0");
  // One line for each dead call: Name, IsSet, Add, Remember and Raw.
  EXPECT_EQ(trace.lines.size(), 5u);
}

TEST_F(LuaOwnedBindingTest, ANewOwnerAtTheSameAddressDoesNotReviveOldBindings) {
  alignas(TOwnedCallee) unsigned char memory[sizeof(TOwnedCallee)];
  auto* first = new (memory) TOwnedCallee();
  const uint64_t firstId = first->owner.GetId();
  Bind(*first);
  // The buffer is reused, so the destructor is called by hand; it ends the owner member and with
  // it the first number.
  first->~TOwnedCallee();
  auto* second = new (memory) TOwnedCallee();
  EXPECT_NE(second->owner.GetId(), firstId);
  EXPECT_FALSE(TLuaBindingOwner::IsAlive(firstId));
  TTraceLines trace;
  EXPECT_EQ(Run("result = Add(1, 2)"), "nil");
  EXPECT_EQ(trace.lines.size(), 1u);
  // Binding again makes the globals the new owner's.
  Bind(*second);
  EXPECT_EQ(Run("result = Add(1, 2)"), "3");
  second->~TOwnedCallee();
}

}  // namespace
}  // namespace FW51
