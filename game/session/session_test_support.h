#pragma once
// Test support of the session folder: the text window fixture (a platform with a string
// table, a window manager with a root screen, the window script and a dialog named "dialog"
// on top), stores keyed for the tests, Lua calls by value, a recorder of game-state values and
// a restaurant catalogue of given records, and a fixture with the profiles module, a catalogue
// and the game session.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/platform.h"
#include "core/prefs.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/session/restaurant_catalog.h"
#include "game/session/unlock_manager.h"
#include "script/lua_object_wrapper.h"
#include "windows/game_state.h"
#include "windows/game_state_handler.h"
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

// A restaurant catalogue of the given records, in their order; the current one while it lives.
class TTestCatalog : public IRestaurantCatalog {
 public:
  struct TRecord {
    std::string name;
    bool lockedByDefault = false;
    std::string prerequisite;
  };
  explicit TTestCatalog(std::vector<TRecord> records) : records(std::move(records)) {}

  int GetCount() const override { return static_cast<int>(records.size()); }
  FW51::str GetNameAt(int index) const override {
    return index >= 0 && index < GetCount() ? records[index].name.c_str() : "";
  }
  FW51::str GetFirstName() const override { return GetNameAt(0); }
  int GetNumber(const FW51::str& name) const override {
    for (int i = 0; i < GetCount(); ++i) {
      if (records[i].name == name.c_str()) return i + 1;
    }
    return GetCount() + 1;
  }
  bool GetLock(const FW51::str& name, bool& locked, FW51::str& prerequisite) const override {
    const int number = GetNumber(name);
    if (number > GetCount()) return false;
    locked = records[number - 1].lockedByDefault;
    prerequisite = records[number - 1].prerequisite.c_str();
    return true;
  }

  std::vector<TRecord> records;
};

// An argument handed to a Lua function as a value.
using TLuaArg = std::variant<std::string, bool, double>;

// The value at the index as Lua's tostring gives it; everything above top is then dropped.
inline std::string LuaResult(lua_State* state, int top) {
  std::string result = "nil";
  if (lua_gettop(state) > top) {
    lua_getglobal(state, "tostring");
    lua_pushvalue(state, top + 1);
    lua_call(state, 1, 1);
    result = lua_tostring(state, -1);
  }
  lua_settop(state, top);
  return result;
}

// Runs Lua text in the state; the first result as text, "nil" for none.
inline std::string EvalLua(lua_State* state, const std::string& text) {
  const int top = lua_gettop(state);
  EXPECT_EQ(luaL_dostring(state, text.c_str()), 0) << lua_tostring(state, -1);
  return LuaResult(state, top);
}

// Calls the global function with the arguments as Lua values; the first result as text.
inline std::string CallLua(lua_State* state, const char* function,
                           const std::vector<TLuaArg>& args) {
  const int top = lua_gettop(state);
  lua_getglobal(state, function);
  for (const TLuaArg& arg : args) {
    if (const auto* s = std::get_if<std::string>(&arg)) {
      lua_pushlstring(state, s->data(), s->size());
    } else if (const auto* b = std::get_if<bool>(&arg)) {
      lua_pushboolean(state, *b ? 1 : 0);
    } else {
      lua_pushnumber(state, std::get<double>(arg));
    }
  }
  EXPECT_EQ(lua_pcall(state, static_cast<int>(args.size()), 1, 0), 0)
      << function << ": " << lua_tostring(state, -1);
  return LuaResult(state, top);
}

// The status blocks of that name among recorded "name=value" lines, each from its begin-status
// to its end-status.
inline std::vector<std::vector<std::string>> StatusBlocks(const std::vector<std::string>& states,
                                                          const std::string& name) {
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (const std::string& line : states) {
    if (line == "begin-status=" + name) {
      blocks.emplace_back();
      inside = true;
    }
    if (inside) blocks.back().push_back(line);
    if (line == "end-status=" + name) inside = false;
  }
  return blocks;
}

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
  std::string Eval(const std::string& text) { return EvalLua(main, text); }
  // Calls the global function with the arguments as Lua values; the first result as text.
  std::string Call(const char* function, const std::vector<TLuaArg>& args = {}) {
    return CallLua(main, function, args);
  }

  std::shared_ptr<std::vector<std::string>> states = std::make_shared<std::vector<std::string>>();
  lua_State* main = nullptr;
};

// The profiles module over "user:prefs.dat", the catalogue "diner" (open), "toshiros" and
// "karmas" (each locked until the one before has ten beaten levels), and the game session; the
// unlock manager is ended with them when a test made it.
class ProgressTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    TProfilesModule::Create();
    catalog = std::make_unique<TTestCatalog>(std::vector<TTestCatalog::TRecord>{
        {"diner", false, ""}, {"toshiros", true, "diner"}, {"karmas", true, "toshiros"}});
    TGameSession::Create();
  }
  void TearDown() override {
    TUnlockManager::Destroy();
    TGameSession::Destroy();
    catalog.reset();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }

  static TGameSession& Session() { return *TGameSession::GetInstance(); }
  static FW51::TPrefsBase& Prefs() { return *TProfilesModule::GetInstance()->GetPrefs(); }
  // Saves the first n levels of the restaurant with the score, the goal reached.
  static void Beat(const char* restaurant, int n, int score = 100, bool expert = false) {
    for (int level = 0; level < n; ++level) {
      TLevelStats stats;
      stats.score = score;
      stats.goalReached = 1;
      stats.expertReached = expert ? 1 : 0;
      ASSERT_TRUE(Session().SaveLevelStats(restaurant, level, stats));
    }
  }

  std::unique_ptr<TTestCatalog> catalog;
};

}  // namespace session_test
