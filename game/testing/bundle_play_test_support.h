#pragma once
// Test support of the bundle's play tests: the trace lines that tell of something missing or
// wrong, and the game screen opened on the session's restaurant, mode and level and led into
// play.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/string_table.h"
#include "core/system.h"
#include "game/app/game_main.h"
#include "game/session/game_session.h"
#include "game/testing/app_test_support.h"
#include "game/testing/road_player_test_support.h"
#include "game/testing/screen_run_test_support.h"
#include "game/testing/session_test_support.h"

#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "platform/gl_view_controller.h"
#include "script/clock.h"
#include "testing/gl_context.h"
#include "windows/button.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace app_test {

// The finger of the bundle's plays.
inline constexpr int kFingerId = 1;

// A pointer event as the shell delivers a touch screen's finger: a touch at the point, through
// the game's event entry.
void SendTouch(screen_run::EPointer kind, const FW51::TPoint& point);

// While it lives, collects the trace lines that fail a run; each fails the test when it goes.
class TBundleFaultWatch {
 public:
  TBundleFaultWatch();
  ~TBundleFaultWatch();
  TBundleFaultWatch(const TBundleFaultWatch&) = delete;
  TBundleFaultWatch& operator=(const TBundleFaultWatch&) = delete;

 private:
  std::vector<std::string> lines;
  FW51::TSystem::TDebugOutHook hook;
};

// The program's start-up on the assembled bundle with its texts (and so its dishes), as the
// bundle's play tests open it.
class BundlePlayTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::optional<kxtest::TScopedGLContext> context;
};

// Opens "scripts/game.lua" as the session stands (harness: the game's scripts open it so once the
// map or the loader has set the session); the level intro opens over the game, paused behind it,
// until its "letsplay" is tapped through the game's event entry; then frames run until play
// begins. Null when the screen has no game window.
TGame* OpenGameScreen(FW51::TWindowManager& windows, FW51::TWindowScript& script,
                      FW51::TClock::TPlatformTimeHook& now);

// Opens the game screen on a story level (0-9) of the restaurant with the session's generator
// seeded, leads it into play and lets the intro slide away in the window manager's tasks, which
// leaves the game screen on top, where the phone opens its panels. Null without a game window.
TGame* OpenStoryLevel(FW51::TWindowManager& windows, FW51::TWindowScript& script,
                      FW51::TClock::TPlatformTimeHook& now, const std::string& restaurant,
                      int level, std::uint32_t seed);

}  // namespace app_test
