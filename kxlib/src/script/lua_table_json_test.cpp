/*
 * Checks how Lua values are written as JSON and how JSON text is read back into Lua, including
 * tables and texts that must fail. The fixture owns one script whose state both helpers share: one
 * evaluates a Lua expression and writes out its value, the other reads a text and writes the
 * result again, so both directions are compared as JSON. Captured trace lines show which error was
 * reported, and the last test checks that the Lua stack stays balanced.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/lua_table.h"
#include "script/script.h"
#include "script/script_test_support.h"

namespace FW51 {
namespace {

using testing::TTraceLines;

class LuaJsonTest : public ::testing::Test {
 protected:
  std::string ToJson(const char* expression) {
    // Asking for one result leaves the value on the Lua stack, and the wrapper's constructor takes
    // it off.
    script.DoLuaString((std::string("return ") + expression).c_str(), -1, 1);
    TLuaTable table(state);
    return table.ToJson().c_str();
  }
  // The value read from the text, written back as JSON; "!" marks a text that did not parse.
  std::string RoundTrip(const char* text) {
    bool parsed = false;
    std::unique_ptr<TLuaTable> value(TLuaTable::FromJson(state, text, &parsed));
    // A failed read must still return a wrapper, since the value is written out without a null
    // check.
    return (parsed ? "" : "!") + std::string(value->ToJson().c_str());
  }
  TScript script;
  // Declared after script because members are initialised in order and this one is read from it.
  lua_State* state = script.GetLuaState();
};

TEST_F(LuaJsonTest, WritesTablesAsArraysOrObjects) {
  const struct {
    const char* expression;
    const char* json;
  } kCases[] = {
      {"{}", "{  }"},
      {"{1, 2}", "[ 1, 2 ]"},
      {"{1, nil, 3}", "[ 1 ]"},
      {"{[2] = 5}", "{ \"2\":5 }"},
      {"{a = 'x\\ty'}", "{ \"a\":\"x\\ty\" }"},
      {"{a = '007'}", "{ \"a\":007 }"},
      {"{true, false, 0.5, -3, 1e20}", "[ true, false, 0.5, -3, 1e+20 ]"},
      {"{'q\"b\\\\s/\\b\\f\\n\\r\\v\\1'}", "[ \"q\\\"b\\\\s/\\b\\f\\n\\r\\u000b\\u0001\" ]"},
      {"{'caf\\195\\169'}", "[ \"caf\xC3\xA9\" ]"},
      {"{{1, {2}}, {b = {}}}", "[ [ 1, [ 2 ] ], { \"b\":{  } } ]"},
      {"{print}", "[ null ]"},
      {"{[true] = 1}", "{ \"\":1 }"},
      {"'plain'", "\"plain\""},
  };
  // An array ends at the first nil, so {1, nil, 3} keeps only 1. The text '007' goes out unquoted,
  // a function becomes null, and the key true becomes an empty name.
  for (const auto& c : kCases) EXPECT_EQ(ToJson(c.expression), c.json) << c.expression;
}

TEST_F(LuaJsonTest, StringsThatLuaAloneReadsAsNumbersStayQuoted) {
  const struct {
    const char* expression;
    const char* json;
  } kCases[] = {
      {"{'0x10'}", "[ \"0x10\" ]"}, {"{'inf'}", "[ \"inf\" ]"},
      {"{' 12'}", "[ \" 12\" ]"},   {"{'1.'}", "[ \"1.\" ]"},
      {"{'-1.5e3'}", "[ -1.5e3 ]"}, {"{1/0, -1/0, 0/0}", "[ null, null, null ]"},
  };
  // Lua would convert '0x10' or ' 12' to a number, but neither is a JSON number, so they keep
  // their quotes while '-1.5e3' loses them. Infinities and NaN have no JSON form and become null.
  for (const auto& c : kCases) EXPECT_EQ(ToJson(c.expression), c.json) << c.expression;
}

TEST_F(LuaJsonTest, ATableThatContainsItselfOrNestsTooDeepIsAnError) {
  TTraceLines trace;
  EXPECT_EQ(ToJson("(function() local t = {a = {}} t.a.b = t return t end)()"), "");
  EXPECT_EQ(trace.lines, std::vector<std::string>{"TLuaTable::ToJson: a table contains itself"});

  // The same table twice, side by side, is no loop.
  EXPECT_EQ(ToJson("(function() local s = {1} return {s, s} end)()"), "[ [ 1 ], [ 1 ] ]");

  // Without this the loop message from above would still be in the list compared below.
  trace.lines.clear();
  // The loop wraps an empty table 64 times, which makes 65 levels, one over the limit. The 63
  // wraps further down make exactly 64 and pass.
  EXPECT_EQ(ToJson("(function() local t = {} for i = 1, 64 do t = {t} end return t end)()"), "");
  EXPECT_EQ(trace.lines,
            std::vector<std::string>{"TLuaTable::ToJson: tables nested deeper than 64"});
  EXPECT_NE(ToJson("(function() local t = {} for i = 1, 63 do t = {t} end return t end)()"), "");
}

TEST_F(LuaJsonTest, ReadsValuesIntoLua) {
  const struct {
    const char* text;
    const char* json;
  } kCases[] = {
      {"null", "false"},
      {"  true ", "true"},
      {"\"\\u0041\"", "\"A\""},
      {"\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\""},
      {"\"\\ud83d\"", "\"\xEF\xBF\xBD\""},
      {"\"\\ude00x\"",
       "\"\xEF\xBF\xBD"
       "x\""},
      {"\"a\\/b\\\"\\\\\\b\\f\\n\\r\\t\"", "\"a/b\\\"\\\\\\b\\f\\n\\r\\t\""},
      {"-12.5e1", "-125"},
      {"007", "7"},
      {"[]", "{  }"},
      {"{}", "{  }"},
      {"[1, [2, null], {\"k\": \"v\"}]", "[ 1, [ 2, false ], { \"k\":\"v\" } ]"},
      {"{\"a\": 1, \"a\": 2}", "{ \"a\":2 }"},
      {"{\"1\": true}", "{ \"1\":true }"},
      {"[1] trailing text", "[ 1 ]"},
      {"\t[\n1\r,\v2\f]", "[ 1, 2 ]"},
  };
  // A null is read as false, so it keeps its place in an array. A surrogate pair joins into one
  // four-byte character, while a lone half becomes U+FFFD. The last of two equal keys wins, and
  // "[]" comes back as "{  }" because an empty Lua table does not show which it was.
  for (const auto& c : kCases) EXPECT_EQ(RoundTrip(c.text), c.json) << c.text;

  // A key "1" stays a string: the table has no element 1.
  std::unique_ptr<TLuaTable> table(TLuaTable::FromJson(state, "{\"1\": 5}"));
  EXPECT_EQ(table->GetNumberAt(1, -1), -1);
  EXPECT_EQ(table->GetNumber("1", -1), 5);
}

TEST_F(LuaJsonTest, ATextThatDoesNotParseGivesWhatWasReadAndATraceLine) {
  const struct {
    const char* text;
    const char* json;
  } kCases[] = {
      {"", "!{  }"},           {"nul", "!{  }"},
      {"[1, 2", "![ 1, 2 ]"},  {"[1 2]", "![ 1 ]"},
      {"{\"a\" 1}", "!\"a\""}, {"{a: 1}", "!{  }"},
      {"\"open", "!{  }"},     {"\"bad \\x escape\"", "!{  }"},
      {"\"\\u12\"", "!{  }"},  {"-", "!{  }"},
      {"1e", "!{  }"},
  };
  for (const auto& c : kCases) {
    TTraceLines trace;
    // What was read before the error survives: "[1 2]" keeps the 1, and an object missing its
    // colon leaves the key itself.
    EXPECT_EQ(RoundTrip(c.text), c.json) << c.text;
    // An assertion that ends the test, because the next line indexes the first element.
    ASSERT_EQ(trace.lines.size(), 1u) << c.text;
    EXPECT_EQ(trace.lines[0].rfind("TLuaTable::FromJson: ", 0), 0u) << trace.lines[0];
  }

  const std::string deep = std::string(64, '[') + std::string(64, ']');
  EXPECT_EQ(RoundTrip(deep.c_str()).front(), '[');
  const std::string tooDeep = std::string(65, '[') + std::string(65, ']');
  TTraceLines trace;
  EXPECT_EQ(RoundTrip(tooDeep.c_str()).front(), '!');
  // The offset counts from 0, so the 65th bracket is byte 64.
  EXPECT_EQ(trace.lines,
            std::vector<std::string>{"TLuaTable::FromJson: nesting too deep at byte 64"});
}

TEST_F(LuaJsonTest, TheStackIsLeftAsItWas) {
  const int top = lua_gettop(state);
  std::unique_ptr<TLuaTable> value(TLuaTable::FromJson(state, "[1, {\"a\": [2, 3]}]"));
  EXPECT_EQ(lua_gettop(state), top);
  EXPECT_EQ(value->ToJson(), "[ 1, { \"a\":[ 2, 3 ] } ]");
  EXPECT_EQ(lua_gettop(state), top);
  TTraceLines trace;
  // The text breaks off with three containers open, so the early exit must also restore the stack.
  std::unique_ptr<TLuaTable> broken(TLuaTable::FromJson(state, "[1, {\"a\": [2,"));
  EXPECT_EQ(lua_gettop(state), top);
}

}  // namespace
}  // namespace FW51
