/*
 * Compiles small Lua files through TScriptCode::Get and runs the resulting bytes in a separate Lua
 * state. The fixture writes one valid and one broken script and installs its own asset manager,
 * whose entries the tests inspect to see what was cached and under which name.
 */
#include "script/script_code.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>

#include "core/asset_manager.h"
#include "core/file_test_fixture.h"

namespace FW51 {
namespace {

class ScriptCodeTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    TAssetManager::SetInstance(&manager);
    TScriptCode::RegisterAssetLoader();
    // Both scripts are written before BuildFileMap so that the map can take them in.
    ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/x.lua"), "return 40 + 2"));
    ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/broken.lua"), "return +"));
    BuildFileMap();
  }
  void TearDown() override {
    // The manager is a member and is destroyed after TearDown, so the global pointer to it has to
    // be cleared here.
    TAssetManager::SetInstance(nullptr);
    FileSystemTest::TearDown();
  }

  // Runs the compiled code in a fresh state and answers its one number.
  static double RunCode(const TScriptCode& code) {
    lua_State* state = luaL_newstate();
    // Stays -1 when loading or running fails, which the comparison with 42 then reports.
    double value = -1;
    if (luaL_loadbuffer(state, code.GetCode(), code.GetLength(), "code") == 0 &&
        lua_pcall(state, 0, 1, 0) == 0) {
      value = lua_tonumber(state, -1);
    }
    lua_close(state);
    return value;
  }

  TAssetManager manager;
};

TEST_F(ScriptCodeTest, CompilesAFileOnceAndCachesItUnderThePathWithoutParameters) {
  std::shared_ptr<TScriptCode> code = TScriptCode::Get("scripts/x.lua?foo");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(RunCode(*code), 42);
  EXPECT_TRUE(code->IsLoaded());
  // Comparing pointers proves that the very same object was cached, not an equal one compiled
  // again.
  EXPECT_EQ(manager.GetAsset("scripts/x.lua"), code);
  EXPECT_EQ(manager.GetAsset("scripts/x"), nullptr) << "registered without aliases";
  EXPECT_EQ(TScriptCode::Get("scripts/x.lua"), code);
  EXPECT_EQ(TScriptCode::Get("scripts/x.lua?other"), code);

  EXPECT_STREQ(code->GetClassName(), "TScriptCode");
  EXPECT_TRUE(code->IsKindOf(TScriptCode::ClassId()));
  EXPECT_TRUE(code->IsKindOf(TAsset::ClassId()));
  EXPECT_FALSE(code->IsA(TAsset::ClassId()));
}

TEST_F(ScriptCodeTest, FailuresGiveNullAndTheLuaMessage) {
  str error;
  EXPECT_EQ(TScriptCode::Get("scripts/broken.lua", &error), nullptr);
  EXPECT_EQ(error, "scripts/broken.lua:1: unexpected symbol near '+'");
  EXPECT_EQ(manager.GetAsset("scripts/broken.lua"), nullptr);

  EXPECT_EQ(TScriptCode::Get("scripts/none.lua", &error), nullptr);
  // Reuses the string still holding the syntax error, so this also shows that the message is
  // replaced.
  EXPECT_EQ(error, "cannot open scripts/none.lua: No such file or directory");
  EXPECT_EQ(TScriptCode::Get(""), nullptr);
}

TEST_F(ScriptCodeTest, TheAssetManagerLoadsScriptsByName) {
  // The name has no extension: the manager must find the ".lua" file and use the loader registered
  // in SetUp.
  std::shared_ptr<TAsset> asset = manager.LoadAsset("scripts/x", false, true);
  ASSERT_NE(asset, nullptr);
  ASSERT_TRUE(asset->IsKindOf(TScriptCode::ClassId()));
  EXPECT_EQ(RunCode(static_cast<const TScriptCode&>(*asset)), 42);
}

}  // namespace
}  // namespace FW51
