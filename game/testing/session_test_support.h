#pragma once
// Test support of the session folder: the text window fixture (a platform with a string
// table, a window manager with a root screen, the window script and a dialog named "dialog"
// on top), stores keyed for the tests, Lua calls by value, a recorder of game-state values and
// a restaurant catalogue of given records, and a fixture with the profiles module, a catalogue
// and the game session.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/file.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/session/restaurant_catalog.h"
#include "game/session/unlock_manager.h"
#include "script/lua_object_wrapper.h"
#include "testing/lua_text.h"
#include "testing/test_support.h"
#include "windows/game_state.h"
#include "windows/game_state_handler.h"
#include "windows/text_window_test_support.h"

namespace session_test {

// Keeps "name=value" of every game-state value set; the game state owns it.
class TStateRecorder : public TGameStateHandler {
 public:
  explicit TStateRecorder(std::shared_ptr<std::vector<std::string>> seen);
  bool OnState(const FW51::str& name, const FW51::str& value) override;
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
  explicit TTestCatalog(std::vector<TRecord> records);

  int GetCount() const override;
  FW51::str GetNameAt(int index) const override;
  FW51::str GetFirstName() const override;
  int GetNumber(const FW51::str& name) const override;
  bool GetLock(const FW51::str& name, bool& locked, FW51::str& prerequisite) const override;

  std::vector<TRecord> records;
};

// Copies the bundle the build assembled (build/<preset>/assets) into the test's asset folder and
// makes it the file map; false (with a failure) when the build has not made the file.
bool UseBuiltBundle(const std::string& file);

// An argument handed to a Lua function as a value.
using TLuaArg = std::variant<std::string, bool, double>;

using kxtest::EvalLua;
using kxtest::LuaResult;

// Calls the global function with the arguments as Lua values; the first result as text.
std::string CallLua(lua_State* state, const char* function, const std::vector<TLuaArg>& args);

// The status blocks of that name among recorded "name=value" lines, each from its begin-status
// to its end-status.
std::vector<std::vector<std::string>> StatusBlocks(const std::vector<std::string>& states,
                                                   const std::string& name);

class SessionTest : public FW51::testing::TextWindowTest {
 protected:
  static constexpr const char* kKey = "U2Vzc2lvbiB0ZXN0cycga2V5LCBub3QgdGhlIGdhbWUncyBvd24=";

  SessionTest();
  ~SessionTest() override;
  void SetUp() override;
  void TearDown() override;

  // Runs Lua text in the main state; the first result as text, "nil" for none.
  std::string Eval(const std::string& text);
  // Calls the global function with the arguments as Lua values; the first result as text.
  std::string Call(const char* function, const std::vector<TLuaArg>& args = {});

  std::shared_ptr<std::vector<std::string>> states = std::make_shared<std::vector<std::string>>();
  lua_State* main = nullptr;
};

// The profiles module over "user:prefs.dat", the catalogue "diner" (open), "toshiros" and
// "karmas" (each locked until the one before has ten beaten levels), and the game session; the
// unlock manager is ended with them when a test made it.
class ProgressTest : public SessionTest {
 protected:
  ProgressTest();
  ~ProgressTest() override;
  void SetUp() override;
  void TearDown() override;

  static TGameSession& Session();
  static FW51::TPrefsBase& Prefs();
  // Saves the first n levels of the restaurant with the score, the goal reached.
  static void Beat(const char* restaurant, int n, int score = 100, bool expert = false);

  std::unique_ptr<TTestCatalog> catalog;
};

}  // namespace session_test
