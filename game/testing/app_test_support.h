#pragma once
// Test support of the game application: a platform that owns its window manager (with a root
// screen and the window script) and its string table, the test's own assets, a recorder of
// game-state values, Lua calls by value, and the game started with InitGame and ended with
// everything it leaves for the process; the whole game run through the engine headless, and
// what its tests read of the pictures it draws.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/prefs.h"
#include "core/string_table.h"
#include "game/app/analytics.h"
#include "game/app/app_events.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/session/profiles_module.h"
#include "game/testing/session_test_support.h"
#include "platform/iphone_display.h"
#include "platform/local_notifications.h"
#include "platform/platform_main.h"
#include "script/lua_object_wrapper.h"
#include "sprites/text_test_support.h"
#include "testing/engine_platform.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_display.h"
#include "testing/test_support.h"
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

// Ends what the game keeps for the process.
void EndProcessServices();

// Puts TinyXML's white-space option back when it ends.
class TCondenseGuard {
 public:
  TCondenseGuard() : mWas(TiXmlBase::IsWhiteSpaceCondensed()) {}
  ~TCondenseGuard() { TiXmlBase::SetCondenseWhiteSpace(mWas); }
  TCondenseGuard(const TCondenseGuard&) = delete;
  TCondenseGuard& operator=(const TCondenseGuard&) = delete;

 private:
  bool mWas;
};

// The game run whole, headless, through the engine with these callbacks (the game's own or a
// test's around them) and the game's notify: the engine's start-up and the data key, the
// platform main, then what the game keeps for the process is ended. The platform main's status.
// A display given is the program's (a test's kxtest::TTestDisplay, which paces its frames).
int RunGame(bool (*init)(const char*), int (*event)(const FW51::TEvent*), void (*draw)(),
            void (*update)(float), std::unique_ptr<kxtest::TTestDisplay> display = nullptr);

// A still screen is drawn only when something marks it; a run that looks at frames whenever
// it is ready marks every frame, as the system does when it exposes the window.
void DrawNextFrame();
// A run that looks at some frames only leaves the others undrawn and unpresented: presenting a
// frame costs the software rasteriser a full-screen pass even when nothing was drawn into it.
void SkipNextFrame();

// The assets the build assembled from the bundle.
std::filesystem::path BuiltAssets();

// The widest name a player can type: 16 characters, the name entry's most, of the widest letter.
inline constexpr const char kWidestName[] = "WWWWWWWWWWWWWWWW";
// The smallest size a text that shrinks to fit may come to. The bundle's own small print is 13 px
// (a more-games row's line); a 12 px letter of the rounded body font is about 6 px high on the
// 1024 x 768 screen, fewer in a window scaled down to fit a laptop's desktop, and below that the
// letters of a name or a number run together. A text shrunk further fits its box but cannot be
// read: a long name is cut with an ellipsis instead.
inline constexpr int kLegibleSize = 12;

// The red, green and blue of a pixel.
std::array<int, 3> Rgb(const kxtest::TImage& image, int x, int y);

void ExpectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, const char* what,
                int tolerance);

class GameTest : public FW51::testing::TextTest {
 protected:
  static constexpr const char* kKey = "R2FtZSB0ZXN0cycga2V5LCBub3QgdGhlIGdhbWUncyBvd24=";

  void SetUp() override;
  void TearDown() override;

  void StartGame();

  // Runs Lua text in the main state; the first result as text, "nil" for none.
  std::string Eval(const std::string& text);
  // Calls the global function with the arguments as Lua values; the first result as text.
  std::string Call(const char* function, const std::vector<TLuaArg>& args = {});
  // Whether the global is a function.
  bool IsFunction(const char* name);

  // The status blocks of that name, as "name=value" lines from begin to end.
  std::vector<std::vector<std::string>> Blocks(const std::string& name) const;
  bool Traced(const std::string& text) const;

  std::unique_ptr<FW51::TPlatform> platform;
  FW51::TWindowManager* windows = nullptr;
  FW51::TScreen* root = nullptr;
  FW51::TWindowScript* script = nullptr;
  lua_State* main = nullptr;
  std::shared_ptr<std::vector<std::string>> states = std::make_shared<std::vector<std::string>>();
};

}  // namespace app_test
