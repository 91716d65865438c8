/*
 * Checks how a script's state finds and compiles Lua code. Most tests write asset files, rebuild
 * the file map so that the file layer can find them, then run a chunk and compare its global
 * "result". Failures are read as text, either from pcall or from the second value of a loading
 * function. The last test loads a chunk from memory through the C++ interface instead.
 */
#include "script/lua_loaders.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_test_fixture.h"
#include "script/script.h"
#include "script/script_test_support.h"

namespace FW51 {
namespace {

using testing::GlobalText;

// Each test gets a new script, so a changed package.path or an already loaded module does not
// reach the next test.
class LuaLoadersTest : public testing::FileSystemTest {
 protected:
  // Runs the chunk and answers the global "result" as text.
  std::string Run(const char* chunk) {
    script.DoLuaString(chunk);
    return GlobalText(script.GetLuaState(), "result");
  }
  TScript script;
};

TEST_F(LuaLoadersTest, RequireSearchesEveryTemplateOfThePathInOrder) {
  // No file exists, so the message lists the whole search: the preload searcher's line, then one
  // line for each template. The dot in 'a.b' stays a dot, and no native library is tried.
  const std::string error = Run("local ok, e = pcall(require, 'a.b') result = e");
  EXPECT_EQ(error,
            "module 'a.b' not found:"
            "\n\tno field package.preload['a.b']"
            "\n\tno file 'a.b.lua'"
            "\n\tno file 'scripts/a.b.lua'"
            "\n\tno file '../a.b.lua'"
            "\n\tno file '../../a.b.lua'"
            "\n\tno file 'a.b'"
            "\n\tno file 'scripts/a.b'"
            "\n\tno file '../a.b'"
            "\n\tno file '../../a.b'");
}

TEST_F(LuaLoadersTest, RequireFindsModulesThroughTheFileLayer) {
  // Found by the sixth template, after the four ending in ".lua" and the bare name have missed.
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/a.b"), "return 'bare'"));
  BuildFileMap();
  EXPECT_EQ(Run("result = require('a.b')"), "bare");

  // The earlier template wins; the module stays loaded.
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/c.d.lua"), "loads = (loads or 0) + 1 return 'lua'"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/c.d"), "return 'bare'"));
  BuildFileMap();
  // Both calls give "lua" but loads stays 1: the second is answered from package.loaded without
  // running the file.
  EXPECT_EQ(Run("result = require('c.d') .. require('c.d') .. loads"), "lualua1");

  // Empty templates are skipped.
  EXPECT_EQ(Run("package.path = ';;scripts/?.lua;' result = require('c.d')"), "lua");

  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/bad.lua"), "x = = 1"));
  BuildFileMap();
  EXPECT_EQ(Run("local ok, e = pcall(require, 'bad') result = e"),
            "error loading module 'bad' from file 'scripts/bad.lua':\n"
            "\tscripts/bad.lua:1: unexpected symbol near '='");

  // Needs a name not loaded yet, as require answers a loaded one before it reads the path. The
  // message has no position in front because the searcher's caller, require, is a C function.
  EXPECT_EQ(Run("package.path = nil local ok, e = pcall(require, 'zz') result = e"),
            "'package.path' must be a string");
}

TEST_F(LuaLoadersTest, LoadfileAndDofileReadThroughTheFileLayer) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/two.lua"), "return 1, 2"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/hash.lua"), "#!/usr/bin/lua\nx = 1\ny = = 2\n"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/hashok.lua"), "# comment\nreturn 'ok'"));
  BuildFileMap();

  EXPECT_EQ(Run("local a, b = dofile('scripts/two.lua') result = a + b"), "3");
  EXPECT_EQ(Run("result = loadfile('scripts/hashok.lua')()"), "ok");
  // The skipped first line still counts.
  EXPECT_EQ(Run("local f, e = loadfile('scripts/hash.lua') result = e"),
            "scripts/hash.lua:3: unexpected symbol near '='");
  EXPECT_EQ(Run("local f, e = loadfile('scripts/none.lua') result = e"),
            "cannot open scripts/none.lua: No such file or directory");
  EXPECT_EQ(Run("local f, e = loadfile() result = e"), "can't open NULL filename");
  // dofile raises the load error where loadfile returns nil and the message, hence the pcall.
  EXPECT_EQ(Run("local ok, e = pcall(dofile, 'scripts/none.lua') result = ok"), "false");
}

TEST_F(LuaLoadersTest, PrecompiledChunksAreRefusedFromScripts) {
  // The first byte alone decides the refusal, so the rest need not be a valid chunk.
  const std::string compiled = "\033LuaQ\000\001\004\010\004\010\000garbage";
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/compiled.lua"), compiled));
  BuildFileMap();
  EXPECT_EQ(Run("local f, e = loadfile('scripts/compiled.lua') result = e"),
            "cannot load scripts/compiled.lua: precompiled chunks are not accepted");
  EXPECT_EQ(Run("local f, e = loadstring(string.dump(function() end)) result = e"),
            "precompiled chunks are not accepted");
  // The reader ends the input at the signature, and Lua would compile that as an empty chunk; the
  // refused flag makes load answer nil and the message instead.
  EXPECT_EQ(
      Run("local s = string.dump(function() end) local done "
          "local f, e = load(function() if done then return nil end done = true return s end) "
          "result = tostring(f) .. ' ' .. e"),
      "nil precompiled chunks are not accepted");
  EXPECT_EQ(Run("local ok, e = pcall(require, 'compiled') result = e"),
            "error loading module 'compiled' from file 'scripts/compiled.lua':\n"
            "\tcannot load scripts/compiled.lua: precompiled chunks are not accepted");

  // Source still loads both ways, in pieces too.
  EXPECT_EQ(Run("result = loadstring('return 4')()"), "4");
  // The empty piece does not count as the first one, so the signature test waits for 'return '.
  // The fourth call returns nil, which ends the source.
  EXPECT_EQ(Run("local parts = {'', 'return ', '5'} local i = 0 "
                "result = load(function() i = i + 1 return parts[i] end)()"),
            "5");
}

TEST_F(LuaLoadersTest, BuiltInChunksLoadFromTheProgram) {
  lua_State* state = script.GetLuaState();
  const char source[] = "return 6";
  // The size leaves out the literal's closing NUL: 8 bytes of the array's 9.
  const TLuaChunk chunk{reinterpret_cast<const unsigned char*>(source), sizeof source - 1,
                        "builtin.lua"};
  ASSERT_EQ(LoadLuaChunk(state, chunk), 0);
  lua_call(state, 0, 1);
  EXPECT_EQ(lua_tonumber(state, -1), 6);
  lua_pop(state, 1);
}

}  // namespace
}  // namespace FW51
