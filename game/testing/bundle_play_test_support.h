#pragma once
// Test support of the bundle's play tests: the trace lines that tell of something missing or
// wrong, and the game screen opened on the session's restaurant, mode and level and led into
// play.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
#include "game/testing/road_run_test_support.h"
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
// A pointer event as the shell delivers a desktop's mouse: a press, a drag, a release or a move
// with no button held at the point, through the game's event entry.
void SendMouse(screen_run::EPointer kind, const FW51::TPoint& point);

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

// The climb of the diner's first levels, each opened on a seed of the session's generator and
// played from its intro to its end by the road player as it plays and slowed to a person's pace.
inline constexpr int kClimbLevels = 5;
// A level of the climb not over after these minutes of play is given up.
inline constexpr int kClimbMinutes = 10;
struct TClimbPlayer {
  const char* name;
  road_test::TPlayerOptions options;
};
inline const TClimbPlayer kClimbPlayers[] = {
    {"quick", {}},
    {"slowed",
     {.paceFrames = road_test::kPersonPaceFrames,
      .paceSpreadFrames = road_test::kPersonPaceSpreadFrames}}};
// A player new to the game, at half the slowed player's pace: the first day without the tutorial
// (the third) is won even so.
inline const TClimbPlayer kClimbNovice{
    "novice",
    {.paceFrames = 2 * road_test::kPersonPaceFrames,
     .paceSpreadFrames = 2 * road_test::kPersonPaceSpreadFrames}};
inline constexpr int kFirstDayAlone = 2;

// One level of the climb as a player ended it on a seed.
struct TClimbRun {
  std::string player;
  std::uint32_t seed = 0;
  road_test::TLevelResult result;
  // The level's end came within the minutes given.
  bool over = false;
  // The player's presses; the fewest frames from a release to the next press (-1 for none);
  // the presses made while the heroine still had somewhere to go.
  int presses = 0;
  int shortestRest = -1;
  int pressesWhileHeroineBusy = 0;
};

// Prints the runs as a table: a row per player and level, a column per seed, each cell the
// score, the goal, the expert score and W (won) or L (lost; "-" for a level not over), then the
// row's wins.
void PrintClimbTable(const std::vector<TClimbRun>& runs);

// The program's start-up on the assembled bundle with its texts (and so its dishes), as the
// bundle's play tests open it.
class BundlePlayTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the story level (0-9) of the restaurant on the seed (the session's generator's and
  // the player's pace's), plays it with the road player until it is over or the minutes have
  // run, and closes its screens again.
  TClimbRun PlayStoryLevel(const std::string& restaurant, int level, std::uint32_t seed,
                           const TClimbPlayer& player, FW51::TClock::TPlatformTimeHook& now,
                           int maxMinutes = kClimbMinutes);

  // The level-over screen, the intro and the game screen go, by script.
  void CloseGameScreen();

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

// Plays the game screen's level with the road player in 20 ms frames, the player looking every
// few, its gestures going in as touches, until the level is over or the minutes have run; watch,
// when given, is called after each frame. Answers whether the level is over.
bool PlayToLevelOver(FW51::TWindowManager& windows, TGame& game, road_test::TRoadPlayer& player,
                     road_test::TPointer& pointer, FW51::TClock::TPlatformTimeHook& now,
                     int maxMinutes, const std::function<void()>& watch = nullptr);

}  // namespace app_test
