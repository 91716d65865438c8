/*
 * Checks calls from Lua into C++ through the LPCD registration functions. The fixture binds the
 * members of one callee object and two plain functions as globals of a script's state, and each
 * fixture test then runs Lua chunks against them. Arguments are judged by the text the callee
 * leaves in seen, results by the chunk's global "result". The last test calls the number
 * conversions directly, without a Lua state.
 */
#include "script/lua_call_dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/script.h"
#include "script/script_test_support.h"

namespace FW51 {
namespace {

using testing::GlobalText;

// A callee recording what it was given.
class TCallee {
 public:
  virtual ~TCallee() = default;

  void SetPosition(str name, int x, int y) {
    seen = std::string(name.c_str()) + " " + std::to_string(x) + " " + std::to_string(y);
  }
  void Flags(bool a, bool b) { seen = std::string(a ? "1" : "0") + (b ? "1" : "0"); }
  void Numbers(unsigned u, float f, double d) {
    seen = std::to_string(u) + " " + std::to_string(f) + " " + std::to_string(d);
  }
  void Text(const str& text) { seen = text.c_str(); }
  // Both pointers are used unchecked, so a wrapper has to arrive even for a missing or non-table
  // argument. The second one is recorded as its Lua type number: 0 nil, 3 number, 5 table.
  void Fill(TLuaTable* a, TLuaTable* b) {
    seen = std::string(a->GetString("name", "-").c_str()) + " " + std::to_string(b->GetType());
  }
  TLuaTable* Same(TLuaTable* table) { return table; }
  TLuaTable* None() { return nullptr; }
  // The unused argument matters: if no result were pushed, Lua would take the value on top of the
  // stack, this argument, as the result.
  TLuaTable* Kept(str) { return kept; }
  bool Yes() { return true; }
  int Negative() { return -7; }
  unsigned Big() { return 4000000000u; }
  float Half() const { return 0.5f; }
  str Name(str first, str second) { return first + "+" + second; }
  virtual str Kind() { return "base"; }
  // The count is read before anything is pushed, so it is the number of arguments; the returned 2
  // tells Lua how many pushed values are results.
  int Raw(lua_State* state) {
    lua_pushnumber(state, lua_gettop(state));
    lua_pushstring(state, "raw");
    return 2;
  }

  std::string seen;
  // Not owned; a test that sets it has to keep the table alive while Kept can be called.
  TLuaTable* kept = nullptr;
};

class TDerivedCallee : public TCallee {
 public:
  str Kind() override { return "derived"; }
};

// Sums the arguments of PlainCount, not its calls, and outlives each fixture, so a test sets it to
// 0 first.
int gPlainCalls = 0;
void PlainCount(int by) { gPlainCalls += by; }
int PlainRaw(lua_State* state) {
  lua_pushboolean(state, lua_gettop(state) == 2);
  return 1;
}

class LuaCallDispatcherTest : public ::testing::Test {
 protected:
  // Kind is bound through the base class's member pointer to a derived object, so the call must
  // still reach the override.
  void SetUp() override {
    LPCD::RegisterMember(state, "SetPosition", &callee, &TCallee::SetPosition);
    LPCD::RegisterMember(state, "Flags", &callee, &TCallee::Flags);
    LPCD::RegisterMember(state, "Numbers", &callee, &TCallee::Numbers);
    LPCD::RegisterMember(state, "Text", &callee, &TCallee::Text);
    LPCD::RegisterMember(state, "Fill", &callee, &TCallee::Fill);
    LPCD::RegisterMember(state, "Same", &callee, &TCallee::Same);
    LPCD::RegisterMember(state, "None", &callee, &TCallee::None);
    LPCD::RegisterMember(state, "Kept", &callee, &TCallee::Kept);
    LPCD::RegisterMember(state, "Yes", &callee, &TCallee::Yes);
    LPCD::RegisterMember(state, "Negative", &callee, &TCallee::Negative);
    LPCD::RegisterMember(state, "Big", &callee, &TCallee::Big);
    LPCD::RegisterMember(state, "Half", &callee, &TCallee::Half);
    LPCD::RegisterMember(state, "Name", &callee, &TCallee::Name);
    LPCD::RegisterMember(state, "Kind", &callee, &TCallee::Kind);
    LPCD::RegisterMember(state, "Raw", &callee, &TCallee::Raw);
    LPCD::RegisterFunction(state, "PlainCount", &PlainCount);
    LPCD::RegisterFunction(state, "PlainRaw", &PlainRaw);
  }
  // The global stays set between runs: a chunk that does not assign "result" gives the earlier
  // value back.
  std::string Run(const char* chunk) {
    script.DoLuaString(chunk);
    return GlobalText(state, "result");
  }

  // Declared before state, whose initialiser reads it; members are initialised in declaration
  // order.
  TScript script;
  lua_State* state = script.GetLuaState();
  TDerivedCallee callee;
};

TEST_F(LuaCallDispatcherTest, ArgumentsConvertByTypeAndMissingOnesReadAsNil) {
  // Fractions are cut toward zero (-2.9 gives -2), while NaN and text that is no number give 0.
  // Values out of range stop at the type's limit, so -5 as unsigned is 0. As in Lua itself, 0 and
  // '' count as true. A table passed as a string reads as empty, hence the leading space in " 1
  // 2".
  const struct {
    const char* call;
    std::string seen;
  } kCases[] = {
      {"SetPosition('w', 10, 20)", "w 10 20"},
      {"SetPosition('w')", "w 0 0"},
      {"SetPosition('w', '12', 2.9)", "w 12 2"},
      {"SetPosition('w', -2.9, 'x')", "w -2 0"},
      {"SetPosition('w', 1e300, -1e300)", "w 2147483647 -2147483648"},
      {"SetPosition('w', 0/0)", "w 0 0"},
      {"SetPosition({}, 1, 2)", " 1 2"},
      {"SetPosition(25, 1, 2)", "25 1 2"},
      {"Flags(nil, 0)", "01"},
      {"Flags(false, '')", "01"},
      {"Flags(true)", "10"},
      {"Numbers(-5, 0.25, 1e300)", "0 0.250000 " + std::to_string(1e300)},
      {"Numbers(5.7, 1e300)", "5 inf 0.000000"},
      {"Text('a\\0b')", "a"},
      {"Text()", ""},
      {"Fill({name = 'n'})", "n 0"},
      {"Fill('no table', {})", "- 5"},
  };
  for (const auto& c : kCases) {
    // Otherwise a call that never reached the callee would be compared with the text of the row
    // before.
    callee.seen.clear();
    Run(c.call);
    EXPECT_EQ(callee.seen, c.seen) << c.call;
  }
}

TEST_F(LuaCallDispatcherTest, ResultsPushByType) {
  // Big lies above INT32_MAX and would come out wrong if pushed through a signed int. Same must
  // give back the identical table, as == on tables compares identity.
  const struct {
    const char* expression;
    const char* result;
  } kCases[] = {
      {"select('#', SetPosition('w'))", "0"},
      {"Yes()", "true"},
      {"Negative()", "-7"},
      {"Big()", "4000000000"},
      {"Half()", "0.5"},
      {"Name('a', 'b')", "a+b"},
      {"type(None())", "table"},
      {"next(None())", "nil"},
      {"(function() local t = {} return Same(t) == t end)()", "true"},
      {"Kind()", "derived"},
      {"select('#', Raw(1, 2, 3))", "2"},
      {"Raw(1, 2, 3)", "3"},
      {"PlainRaw(1, 2)", "true"},
  };
  for (const auto& c : kCases) {
    // The assignment keeps only the first value, so Raw(1, 2, 3) gives 3 here and its second
    // result shows only in the select('#') row.
    EXPECT_EQ(Run((std::string("result = ") + c.expression).c_str()), c.result) << c.expression;
  }
  gPlainCalls = 0;
  Run("PlainCount(2) PlainCount('3')");
  EXPECT_EQ(gPlainCalls, 5);
}

// A table kept from a script that has closed since refers to nothing; its result is one value
// still, an empty table as for a null one, never the call's own argument.
TEST_F(LuaCallDispatcherTest, ATableResultWhoseStateClosedComesAsAnEmptyTable) {
  auto other = std::make_unique<TScript>();
  lua_State* otherState = other->GetLuaState();
  lua_newtable(otherState);
  lua_pushstring(otherState, "gone");
  lua_setfield(otherState, -2, "name");
  TLuaTable table(otherState);
  // Closes the state while the wrapper lives on; the wrapper's destructor then leaves the registry
  // alone.
  other.reset();
  callee.kept = &table;
  EXPECT_EQ(Run("result = select('#', Kept('x')) .. ' ' .. type(Kept('x'))"), "1 table");
  EXPECT_EQ(Run("result = next(Kept('x'))"), "nil");
  callee.kept = nullptr;
}

TEST_F(LuaCallDispatcherTest, TableArgumentsLiveForTheCallOnly) {
  // One table passed twice gets two wrappers, each under its own registry key. The second call
  // leaves "kept 3", since 1 is a number.
  script.DoLuaString("shared = {name = 'kept'} Fill(shared, shared) Fill(shared, 1)");
  EXPECT_EQ(callee.seen, "kept 3");
  EXPECT_EQ(script.GetTemporaryCount(), 0u) << "the wrappers went with the call";
  // Releasing a wrapper clears only its registry entry; the global still holds the table.
  EXPECT_EQ(Run("result = shared.name"), "kept");
}

TEST(LuaCallDispatcherConversionTest, NumbersSaturateInsteadOfOverflowing) {
  // 4e9 exceeds the int limit of 2147483647 but fits unsigned, whose limit is 4294967295. A plain
  // cast of an out-of-range double would be undefined behaviour.
  EXPECT_EQ(LPCD::ToInteger<int>(3.99), 3);
  EXPECT_EQ(LPCD::ToInteger<int>(-3.99), -3);
  EXPECT_EQ(LPCD::ToInteger<int>(4e9), INT32_MAX);
  EXPECT_EQ(LPCD::ToInteger<unsigned>(-1), 0u);
  EXPECT_EQ(LPCD::ToInteger<unsigned>(4e9), 4000000000u);
  EXPECT_EQ(LPCD::ToInteger<unsigned>(1e20), UINT32_MAX);
  EXPECT_EQ(LPCD::ToFloat(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(LPCD::ToFloat(-1e300), -std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace FW51
