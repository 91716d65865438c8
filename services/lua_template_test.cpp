/*
 * Checks the template filler both by comparing the filled text and by running it in a real Lua
 * interpreter. The string test executes each filled source and reads globals back, which shows
 * that a value stayed data and arrived unchanged. The other tests compare text directly, covering
 * which values pass in code, how quotes and comments steer the filling, and when a placeholder
 * counts as left over.
 */
#include "services/lua_template.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

using lua_template::Fill;
using lua_template::TValues;

// Runs the source in a fresh state; the global's value as text ("nil" for none), or the error.
std::string RunAndRead(const std::string& source, const char* global) {
  // No libraries are opened, so the source can use only the bare language, which is enough for
  // assignments.
  lua_State* state = luaL_newstate();
  std::string result;
  if (luaL_loadstring(state, source.c_str()) != 0 || lua_pcall(state, 0, 0, 0) != 0) {
    // Loading and running both leave their error message on top of the stack.
    result = std::string("error: ") + lua_tostring(state, -1);
  } else {
    lua_getglobal(state, global);
    // The text lua_tostring returns belongs to the state, so it is copied into result before
    // lua_close.
    result = lua_isnil(state, -1) ? "nil" : lua_tostring(state, -1);
  }
  lua_close(state);
  return result;
}

TEST(LuaTemplate, StringValuesAreEscapedAndStayInsideTheirString) {
  const char* hostile[] = {
      "plain",
      "it's \"quoted\"",
      "back\\slash\\",
      "'); HACKED=1 --",
      "\"); HACKED=1 --",
      "line\nbreak\rreturn",
      "bell\a tab\t escape\x1b del\x7f",
      "\\'); HACKED=1 --",
      "]] HACKED=1 --[[",
      "9",
      "\\0",
      "\\\n",
  };
  for (const char* value : hostile) {
    for (const char* quote : {"'", "\""}) {
      // The last line leaves HACKED nil unless the value broke out of its quotes and set it. A
      // value that merely broke the syntax gives error text instead of "nil", so that fails the
      // check as well.
      std::string source = std::string("value = ") + quote + "<v>" + quote + "\nHACKED = HACKED";
      Fill(source, TValues{{"v", value}});
      EXPECT_EQ(RunAndRead(source, "HACKED"), "nil") << source;
      EXPECT_EQ(RunAndRead(source, "value"), value) << source;
    }
  }
  // A NUL inside the value survives as content.
  std::string source = "value = '<v>'";
  // The explicit length keeps the NUL, which a plain C string would end at. The filled source is
  // compared as text because RunAndRead would also cut the value off there.
  Fill(source, TValues{{"v", std::string("a\0b", 3)}});
  EXPECT_EQ(source, "value = 'a\\000b'");
  EXPECT_EQ(lua_template::EscapeString("a\n1"), "a\\0101");
}

TEST(LuaTemplate, CodeTakesOnlyNumbersAndTablesOfNumbers) {
  const struct {
    const char* value;
    bool passes;
  } cases[] = {
      {"12", true},      {"-3.5", true},
      {"+4", true},      {"{1, 0.5, 0, 1}", true},
      {" 7 ", true},     {"1e3", false},
      {"red", false},    {"", false},
      {"  ", false},     {"1); HACKED=1 --", false},
      {"1 -- 2", false}, {"1--", false},
      {"{1}}", false},   {"{{1}", false},
      {"}{", false},     {"0x10", false},
      {"1\n2", false},   {"a.b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lua_template::IsNumericExpression(c.value), c.passes) << c.value;
    std::string source = "x = <v>";
    Fill(source, TValues{{"v", c.value}});
    EXPECT_EQ(source, c.passes ? std::string("x = ") + c.value : "x = <v>") << c.value;
    // A refused value leaves "<v>" standing, and that is how a caller can tell the template was
    // not completed.
    EXPECT_EQ(lua_template::HasPlaceholder(source), !c.passes) << c.value;
  }
}

TEST(LuaTemplate, EachPlaceFollowsItsOwnContext) {
  std::string source =
      "-- a comment with <v> stays\n"
      "a = '<v>' b = <v> c = \"x<v>\" d = 'it\\'s <v>'\n"
      "e = <w> -- <w>\n"
      "f = '--<v>'";
  // The two "<w>" stay for different reasons: the first is in code, where 'x' is no number, and
  // the second is in a comment. The escaped quote in it\'s must not end its string, and the "--"
  // inside quotes must not start a comment.
  Fill(source, TValues{{"v", "1"}, {"w", "'x'"}});
  EXPECT_EQ(source,
            "-- a comment with <v> stays\n"
            "a = '1' b = 1 c = \"x1\" d = 'it\\'s 1'\n"
            "e = <w> -- <w>\n"
            "f = '--1'");

  // An inserted value is never read again as a placeholder; other "<...>" text stays.
  source = "a = '<v>' b = '<w>' c = x < y and y > z";
  Fill(source, TValues{{"v", "<w>"}, {"w", "2"}});
  EXPECT_EQ(source, "a = '<w>' b = '2' c = x < y and y > z");

  // The first place only.
  source = "a = <s> b = <s>";
  Fill(source, TValues{{"s", "3"}}, true);
  EXPECT_EQ(source, "a = 3 b = <s>");
}

TEST(LuaTemplate, APlaceholderIsLeftWhileALessThanPrecedesAGreaterThan) {
  EXPECT_TRUE(lua_template::HasPlaceholder("a <b> c"));
  // What stands between the signs is not examined, so even " c " counts as a placeholder.
  EXPECT_TRUE(lua_template::HasPlaceholder("a < c >"));
  // Here the first ">" comes before the first "<", so nothing counts as left.
  EXPECT_FALSE(lua_template::HasPlaceholder("a > b < c"));
  EXPECT_FALSE(lua_template::HasPlaceholder("a < b"));
  EXPECT_FALSE(lua_template::HasPlaceholder("a > b"));
  EXPECT_FALSE(lua_template::HasPlaceholder(""));
}

}  // namespace
