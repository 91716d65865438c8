#pragma once
// Test support of the game application: a platform that owns its window manager (with a root
// screen and the window script) and its string table, the test's own assets, a recorder of
// game-state values, Lua calls by value, and the game started with InitGame and ended with
// everything it leaves for the process.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/prefs.h"
#include "core/string_table.h"
#include "game/app/analytics.h"
#include "game/app/app_events.h"
#include "game/app/game_init.h"
#include "game/session/profiles_module.h"
#include "game/session/session_test_support.h"
#include "platform/local_notifications.h"
#include "script/lua_object_wrapper.h"
#include "sprites/text_test_support.h"
#include "testing/engine_platform.h"
#include "windows/game_state.h"
#include "windows/screen.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace app_test {

using session_test::TLuaArg;

// The texts the game's start reads.
inline constexpr const char kNonLocalizedStrings[] = R"(<?xml version="1.0"?>
<Workbook><Table>
<Row><Cell><Data>windowtitle</Data></Cell><Cell><Data>Test Table</Data></Cell></Row>
</Table></Workbook>
)";
inline constexpr const char kStrings[] = R"(<?xml version="1.0"?>
<Workbook><Table>
<Row><Cell><Data>notifications.remind_body</Data></Cell><Cell><Data>One day</Data></Cell></Row>
<Row><Cell><Data>notifications.remind_body2</Data></Cell><Cell><Data>Three days</Data></Cell></Row>
<Row><Cell><Data>notifications.remind_body3</Data></Cell><Cell><Data>A week</Data></Cell></Row>
</Table></Workbook>
)";
// A main loop that only says it ran.
inline constexpr const char kMainLoop[] = "_ALERT('mainloop: ran')\n";

class GameTest : public FW51::testing::TextTest {
 protected:
  static constexpr const char* kKey = "R2FtZSB0ZXN0cycga2V5LCBub3QgdGhlIGdhbWUncyBvd24=";

  void SetUp() override {
    TextTest::SetUp();
    FW51::TPlatform::SetSetting("encryption", "qpndemoe37");
    FW51::TPlatform::SetSetting("encryptionkey", kKey);
    Write("strings.xml", kStrings);
    Write("non_localized_strings.xml", kNonLocalizedStrings);
    Write(kMainLoopScript, kMainLoop);
    platform = kxtest::MakePlatform(new FW51::TWindowManager, nullptr, new FW51::TStringTable);
    platform->GetStringTable()->Load("strings.xml");
    windows = platform->GetWindowManager();
    root = new FW51::TScreen();
    windows->SetRootWindow(root);
    root->SetSize(1024, 768);
    script = new FW51::TWindowScript();
    windows->SetScript(script);
    FW51::TGameState::AddHandler(new session_test::TStateRecorder(states));
    lines.clear();
  }
  void TearDown() override {
    ShutdownGame(platform.get());
    TModuleBootstrap::Destroy();
    TAnalytics::Destroy();
    TPlayTimeTracker::Destroy();
    FW51::TGameState::DestroyInstance();
    platform.reset();
    TextTest::TearDown();
  }

  void StartGame() {
    InitGame(platform.get());
    main = FW51::GetMainLuaState(script->GetLuaState());
  }

  // Runs Lua text in the main state; the first result as text, "nil" for none.
  std::string Eval(const std::string& text) {
    const int top = lua_gettop(main);
    EXPECT_EQ(luaL_dostring(main, text.c_str()), 0) << lua_tostring(main, -1);
    return Results(top);
  }
  // Calls the global function with the arguments as Lua values; the first result as text.
  std::string Call(const char* function, const std::vector<TLuaArg>& args = {}) {
    const int top = lua_gettop(main);
    lua_getglobal(main, function);
    for (const TLuaArg& arg : args) {
      if (const auto* s = std::get_if<std::string>(&arg)) {
        lua_pushlstring(main, s->data(), s->size());
      } else if (const auto* b = std::get_if<bool>(&arg)) {
        lua_pushboolean(main, *b ? 1 : 0);
      } else {
        lua_pushnumber(main, std::get<double>(arg));
      }
    }
    EXPECT_EQ(lua_pcall(main, static_cast<int>(args.size()), 1, 0), 0)
        << function << ": " << lua_tostring(main, -1);
    return Results(top);
  }
  // Whether the global is a function.
  bool IsFunction(const char* name) {
    lua_getglobal(main, name);
    const bool function = lua_isfunction(main, -1);
    lua_pop(main, 1);
    return function;
  }

  // The status blocks of that name, as "name=value" lines from begin to end.
  std::vector<std::vector<std::string>> Blocks(const std::string& name) const {
    std::vector<std::vector<std::string>> blocks;
    bool inside = false;
    for (const std::string& line : *states) {
      if (line == "begin-status=" + name) {
        blocks.emplace_back();
        inside = true;
      }
      if (inside) blocks.back().push_back(line);
      if (line == "end-status=" + name) inside = false;
    }
    return blocks;
  }
  bool Traced(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }

  std::unique_ptr<FW51::TPlatform> platform;
  FW51::TWindowManager* windows = nullptr;
  FW51::TScreen* root = nullptr;
  FW51::TWindowScript* script = nullptr;
  lua_State* main = nullptr;
  std::shared_ptr<std::vector<std::string>> states = std::make_shared<std::vector<std::string>>();

 private:
  std::string Results(int top) {
    std::string result = "nil";
    if (lua_gettop(main) > top) {
      lua_getglobal(main, "tostring");
      lua_pushvalue(main, top + 1);
      lua_call(main, 1, 1);
      result = lua_tostring(main, -1);
    }
    lua_settop(main, top);
    return result;
  }
};

}  // namespace app_test
