/*
 * Checks ParseLuaCall on its own, without a Lua state or a server.
 */
#include "platform/lua_console/command_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FW51 {
namespace {

TEST(ParseLuaCall, ReadsOneCallWithLiteralArguments) {
  const std::optional<TLuaCall> call =
      ParseLuaCall(" _Set_2 ( -1.5e2 ,'a\\tb\\\\', \"\\104i\", nil ) ");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->function, "_Set_2");
  const std::vector<TLuaLiteral> expected = {-150.0, std::string("a\tb\\"), std::string("hi"),
                                             std::monostate{}};
  EXPECT_EQ(call->arguments, expected);
  EXPECT_EQ(ParseLuaCall("f(.5, -.5, 0X1f)")->arguments,
            (std::vector<TLuaLiteral>{0.5, -0.5, 31.0}));
}

TEST(ParseLuaCall, RefusesAnythingButOneCallOfLiterals) {
  // Some fail late: in f(1e) strtod stops after the 1, and in f();; the second semicolon is left
  // over.
  for (const char* text :
       {"",       "f",     "f(",     "f)",     "(f)",      "f()()",     "f() g()",    "f();;",
        "f(1,)",  "f(,1)", "f(1 2)", "f(x)",   "f(-x)",    "f(--1)",    "f(1..2)",    "f(inf)",
        "f(nan)", "f(1e)", "f({})",  "f(f())", "f('open)", "f('a\nb')", "f('\\300')", "f([[x]])",
        "a.b()",  "a:b()", "f\"x\"", "1f()",   "f(true1)", "f(trUe)"}) {
    EXPECT_FALSE(ParseLuaCall(text)) << text;
  }
}

}  // namespace
}  // namespace FW51
