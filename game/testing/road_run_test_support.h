#pragma once
// Test support of the road tests: the program run headless as ./run.sh starts it (its own
// start-up and first screen, the assembled bundle, fresh user folders), its platform time moving
// 20 ms a frame so that a run comes out alike on a fast or a loaded machine, and a walker that
// goes the player's road through it with pointer events only: No to the reminder question over
// the first menu, Play on the main menu, OK on the name entry of the first Play (the guest's
// name), Play on the restaurant map (which opens on the level to play next), "Let's go!" on the
// intro comic, "Let's play!" on the level intro, the level played by the road player, Continue
// (or Try again) on the level's end, OK on what the level unlocked, Continue on the end comic.
// Frames are drawn as the program on a desktop draws them (the run's display is a test's
// kxtest::TTestDisplay, shown on a display), at most ten a second, so that what runs while drawing
// runs as it does for a player; the walker looks at a frame only after it has been drawn, and a
// frame it asks to see is drawn at once. A frame it does not look at is drawn without the
// rasteriser filling the screen's pixels (kxtest::TUnfilledFrame). The screens it meets are
// kept in build/<preset>/artifacts/<folder>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "game/app/game_init.h"
#include "game/app/game_main.h"
#include "game/screens/choose_restaurant.h"
#include "game/screens/comic.h"
#include "game/screens/enter_name.h"
#include "game/screens/game_loader.h"
#include "game/screens/level_intro.h"
#include "game/screens/level_over.h"
#include "game/screens/main_menu.h"
#include "game/screens/pre_loader.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_post_ui_layer.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/eating_station.h"
#include "game/testing/app_test_support.h"
#include "game/testing/reach_scan_test_support.h"
#include "game/testing/road_player_test_support.h"
#include "game/testing/screen_run_test_support.h"
#include "script/clock.h"
#include "sprites/text_graphic.h"
#include "testing/image_compare.h"
#include "testing/test_display.h"
#include "windows/event.h"

namespace road_test {

using FW51::TWindow;
using screen_run::FindKind;

// Platform milliseconds a frame: the game's step, and more than the screens' 16 ms tasks and
// the display's period, so the frame pacer never waits for a frame that is already late.
inline constexpr uint32_t kFrameMs = 20;
inline constexpr int kFramesPerSecond = 1000 / static_cast<int>(kFrameMs);
// Frames drawn in a run come at least this many frames apart (100 ms), as a slow display would
// show them; a frame the walker asks to see is drawn at once.
inline constexpr int kDrawFramesApart = 5;

// Which screen the top modal window is, by the window types it holds; empty for none of them.
std::string ScreenKind(TWindow* top);

// One run of the program. Its callbacks are the game's own around the run's frame count, its
// pointer and its looks; one run at a time.
class TProgramRun {
 public:
  // Frames are counted from the program's start; the run ends itself after maxFrames.
  TProgramRun(std::string folder, int maxFrames);

  // Called every few frames with the top modal window and whether the frame has been drawn;
  // true asks for the next frame to be drawn and looked at.
  std::function<bool(TWindow* top, bool seen)> look;
  // Called with each trace line of the program.
  std::function<void(std::string_view line)> onTrace;
  // Called with each engine event the shell hands the game, once the game has handled it (also
  // while the program stands still without the focus, when no frame runs): what passes outside
  // the program between two events (the wall clock's time) may change there.
  std::function<void(const FW51::TEvent& event)> afterEvent;

  // Runs the program to its end in fresh folders; the wall clock reads the time given, which
  // seeds the game's generators. The platform main's status.
  int Run(std::time_t wallClock);

  // Ends the program after this frame.
  void Stop();

  int GetFrame() const;
  // Frames drawn.
  int GetDrawnFrames() const;
  TPointer& GetPointer();
  // The frame of the last pointer event sent.
  int GetLastInputFrame() const;
  bool HasGivenUp() const;
  // The trace lines that fail a run: errors, Lua errors, something missing.
  const std::vector<std::string>& GetFaults() const;
  // The screens met, in order, each once per arrival.
  const std::vector<std::string>& GetScreens() const;
  // The events of the type that the shell has handed the game so far.
  int GetEvents(int type) const;

  // Reads back the frame just drawn and keeps it as "NN_name.png", NN counting from 1.
  kxtest::TImage Keep(const std::string& name);

  // The Lua globals and window types registered on the screens met so far; at the run's end each
  // must be called or placed by reached code, or listed as out of reach.
  const reach_scan::TRegistered& GetRegistered() const;

 private:
  static void Update(float seconds);

  static int Event(const FW51::TEvent* event);

  // Draws the frame; one the walker asked to see is then shown to it.
  static void Draw();

  static inline TProgramRun* current = nullptr;

  std::string folder;
  int maxFrames;
  TPointer pointer;
  FW51::TClock::TPlatformTimeHook* time = nullptr;
  int frames = 0;
  int drawn = 0;
  int lastDrawnFrame = 0;
  int lastInput = 0;
  bool drawNext = false;
  bool stopped = false;
  size_t kept = 0;
  std::vector<std::string> faults;
  std::vector<std::string> screens;
  std::map<int, int> events;
  reach_scan::TRegistered registered;
  TWindow* registeredTop = nullptr;
};

// A level's end as the walker met it.
struct TLevelResult {
  std::string restaurant;
  int level = 0;  // 1-based
  int score = 0;
  int goal = 0;
  int expert = 0;
  int served = 0;
  int lost = 0;
  bool won = false;
  // Every group of the level's schedule came, and every party that came has walked out.
  bool scheduleDone = false;
  bool allGone = false;
  // The level has a bar, and a party sat at it.
  bool hasBar = false;
  bool barUsed = false;
  bool tutorialOn = false;
};

// Every party that came has walked out: none waits in line or sits at a table (one that lost
// its patience in line left it without changing its state).
bool AllGone(TGameFloor& floor);

// The level of the session as its floor stands, read as the level's end reads it (the bar's use
// is the caller's to tell).
TLevelResult ReadLevelResult(TGameFloor& floor);

// A party sits at the bar.
bool BarInUse(TGameFloor& floor);

// A banner of the game drawn in the frame at its place for the time t it has shown: its letters,
// in its colour, in the middle of the screen, over a twentieth of its box.
void ExpectBannerDrawn(TGame& game, int which, float t, const kxtest::TImage& image,
                       const std::array<int, 3>& colour);

// The money jar drawn whole: down the right side of its glass, the jar's inside (glass, or
// coins once it fills) reaches its dark outline; when says which picture it was.
void ExpectJarWhole(FW51::TWindow* screen, const kxtest::TImage& image, const std::string& when);

// The money jar seen whole on each day of a run: empty under the day's welcome banner, full once
// the day's goal is reached in play (not under a fade, with the last day's score).
class TJarWatch {
 public:
  // Answers true when it wants the frame drawn (seen false) to look at; day counts the run's
  // days from 0.
  bool Look(TGame& game, bool seen, size_t day);
  // The days whose jar was seen empty, and full.
  const std::vector<size_t>& EmptyDays() const { return empty; }
  const std::vector<size_t>& FullDays() const { return full; }

 private:
  std::vector<size_t> empty;
  std::vector<size_t> full;
};

// Goes the player's road through a run: on each screen, once it is ready, the test's check and
// a kept picture, then what a player does there; the levels are played by the road player.
class TRoadWalker {
 public:
  // Frames a screen has to settle before it is kept and left.
  static constexpr int kSettleFrames = 25;
  // A screen that waits longer than this for the walker ends the run.
  static constexpr int kStuckFrames = 60 * kFramesPerSecond;
  // A level not over after this many minutes of play ends the run.
  static constexpr int kLevelMinutes = 10;
  // The button that closes the unlock announcement.
  static constexpr const char* kUnlockOk = "ok";

  TRoadWalker(TProgramRun& run, TPlayerOptions options = {});

  // Called once per arrival on a screen, when it is ready and kept: the screen's kind, the top
  // modal window and its picture.
  std::function<void(const std::string& kind, TWindow* top, const kxtest::TImage& image)> onScreen;
  // Called at each level's end, before the walker leaves it.
  std::function<void(const TLevelResult& result, TWindow* top)> onLevelOver;
  // Called at each look at a level in play, before the player's turn, with whether the frame
  // has been drawn; true asks to see the frame.
  std::function<bool(TGame& game, bool seen)> onPlay;
  // Called on a ready screen, once kept, at each look until something was pressed there: the
  // test's own way off the screen. Nothing leaves the screen the walker's way; otherwise it
  // answers whether it pressed something (false: looks again at the next drawn frame).
  std::function<std::optional<bool>(const std::string& kind, TWindow* top)> onLeave;

  TRoadPlayer& GetPlayer();
  // While held, the road player makes no move in a level: the test's own presses there (a HUD
  // button) meet no gesture of the player's.
  void HoldPlayer(bool on);
  // Taps the middle of the shown button of that name under the window; false when it is not
  // shown.
  bool Press(TWindow* window, const char* name);
  void Tap(const FW51::TPoint& point);
  const std::vector<TLevelResult>& GetResults() const;
  // Keeps the frame just drawn under the name, numbered with the screens.
  kxtest::TImage Keep(const std::string& name);

 private:
  // Answers whether the walker wants to see this frame.
  bool Look(TWindow* top, bool seen);

  static bool IsReady(const std::string& kind, TWindow* top, int frames);

  // What a player does on the screen: the button that leads on, pressed once.
  void Leave(const std::string& kind, TWindow* top);

  void LevelOver(TWindow* top);

  // The endless shop, a screen of its own over the game, where the road player goes on.
  static bool InShop(const std::string& kind, TWindow* top);

  bool Play(TWindow* top, bool seen);

  TProgramRun& run;
  TRoadPlayer player;
  std::vector<TLevelResult> results;
  TWindow* screenTop = nullptr;
  std::string screenKind;
  int arrivedAt = 0;
  // The frame the level's play began.
  int playFrom = 0;
  bool barUsed = false;
  bool kept = false;
  // What the walker pressed on this screen.
  bool pressed = false;
  bool playerHeld = false;
};

// The endless game's road: Endless on the main menu, the restaurant's picture on the map, one of
// the buttons of the pop-up that the map opens over itself.
inline constexpr const char* kDifficultyScreen = "scripts/choosedifficulty.lua";
// The pop-up's Calm, Busy and Packed, which start levels 0, 1 and 2 of the restaurant's shift.
inline constexpr const char* kDifficultyButtons[] = {"easy", "medium", "hard"};

// The middle of the restaurant's picture on the map; none when the map shows no such restaurant.
std::optional<FW51::TPoint> RestaurantOnMap(TWindow* top, const std::string& restaurant);

// The walker's way from the main menu into an endless shift of the restaurant at the difficulty
// (0-2), as its onLeave answers: what it pressed on the menu, the map or the pop-up; none on the
// other screens.
std::optional<bool> LeaveForEndless(TRoadWalker& walker, const std::string& kind, TWindow* top,
                                    const std::string& restaurant, int difficulty);

// A road handed on from one road test to the next, which runs in another process: the first
// keeps the folders the program saved into (user, common, cache) under a name in the build tree
// once its run has passed; the next copies them into its own fresh folders before its run, and
// so starts from the progress the program itself saved by playing. CTest runs the keeping test
// first (KX_ROAD_HANDOVERS in game/CMakeLists.txt).
class TRoadSave {
 public:
  explicit TRoadSave(std::string name);
  // Forgets an older save of the name, so that a failed run leaves none behind.
  void Clear() const;
  // Keeps the program's folders as the run left them, unless the test has failed.
  void Keep() const;
  // Copies the kept folders into this test's folders; false (with a failure) when there is no
  // save of the name.
  bool Restore() const;

 private:
  std::string name;
};

// The diner's first three days won through the tutorials, kept by the player's road.
inline constexpr const char* kDinersFirstDaysSave = "diner_first_days";

}  // namespace road_test
