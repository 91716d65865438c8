#pragma once
// Test support of the session folder: the text window fixture (a platform with a string
// table, a window manager with a root screen, the window script and a dialog named "dialog"
// on top), stores keyed for the tests, Lua calls by value and a recorder of game-state values.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/platform.h"
#include "windows/game_state_handler.h"
#include "windows/game_state.h"
#include "script/lua_object_wrapper.h"
#include "windows/text_window_test_support.h"

namespace session_test {

// Keeps "name=value" of every game-state value set; the game state owns it.
class TStateRecorder : public TGameStateHandler {
 public:
  explicit TStateRecorder(std::shared_ptr<std::vector<std::string>> seen) : seen(std::move(seen)) {}
  bool OnState(const FW51::str& name, const FW51::str& value) override {
    seen->push_back(std::string(name.c_str()) + "=" + value.c_str());
    return false;
  }
  std::shared_ptr<std::vector<std::string>> seen;
};

// An argument handed to a Lua function as a value.
using TLuaArg = std::variant<std::string, bool, double>;

class SessionTest : public FW51::testing::TextWindowTest {
 protected:
  static constexpr const char* kKey = "U2Vzc2lvbiB0ZXN0cycga2V5LCBub3QgdGhlIGdhbWUncyBvd24=";

  void SetUp() override {
    TextWindowTest::SetUp();
    FW51::TPlatform::SetSetting("encryption", "qpndemoe37");
    FW51::TPlatform::SetSetting("encryptionkey", kKey);
    FW51::TGameState::AddHandler(new TStateRecorder(states));
    main = FW51::GetMainLuaState(script->GetLuaState());
  }
  void TearDown() override {
    FW51::TGameState::DestroyInstance();
    TextWindowTest::TearDown();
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

  std::shared_ptr<std::vector<std::string>> states = std::make_shared<std::vector<std::string>>();
  lua_State* main = nullptr;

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

}  // namespace session_test
