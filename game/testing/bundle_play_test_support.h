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
#include "game/testing/climb_table_test_support.h"
#include "game/testing/road_player_test_support.h"
#include "game/testing/road_run_test_support.h"
#include "game/testing/screen_run_test_support.h"
#include "game/testing/session_test_support.h"

#include "game/sim/game.h"
#include "game/sim/party_state.h"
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

// The climb: every story day of the restaurants, and the bonus day that the diner's last day
// opens (an extra level played from its file), each opened on a seed of the session's generator
// and played from its intro to its end by the road player: as it plays ("quick"), slowed to a
// person's pace ("slowed") and as a person new to the game ("novice").
inline constexpr int kStoryDays = 10;
inline constexpr const char* kBonusLevelFile = "assets/config/levels/bonuslevel_01.xml";
// The diner's days that the test DinerClimb plays.
inline constexpr int kClimbLevels = 5;
// A level of the climb not over after these minutes of play is given up.
inline constexpr int kClimbMinutes = 15;

// A day of the climb: a story day (level 0-9) of a restaurant, or the bonus day.
struct TClimbDay {
  std::string restaurant;
  int level = 0;
  bool IsBonus() const { return restaurant == kBonusDay; }
  // "diner 3"; "bonus".
  std::string Name() const;
  // A number of its own (from the restaurant's place in the story and the level): the players'
  // streams of one seed differ from day to day (road_test::PlayerStream).
  std::uint32_t Key() const;
  bool operator==(const TClimbDay& other) const = default;
};

// The days of the restaurant (or the bonus day) from the first to the last (1-10), in order.
std::vector<TClimbDay> ClimbDays(const std::string& restaurant, int first = 1,
                                 int last = kStoryDays);

struct TClimbPlayer {
  const char* name;
  road_test::TPlayerOptions options;
};
inline const TClimbPlayer kClimbPlayers[] = {
    {"quick", {}},
    {"slowed",
     {.paceFrames = road_test::kPersonPaceFrames,
      .paceSpreadFrames = road_test::kPersonPaceSpreadFrames}}};
// A person new to the game: it decides as one does the first time (road_test::EStyle), rests
// three seconds, give or take one, before each thing it does, and slips as a person does
// (road_test::TSlips).
inline const TClimbPlayer kClimbNovice{
    "novice",
    {.paceFrames = road_test::kNovicePaceFrames,
     .paceSpreadFrames = road_test::kNovicePaceSpreadFrames,
     .style = road_test::EStyle::kFirstTime,
     .slips = true}};
inline constexpr int kFirstDayAlone = 2;

// One day of the climb as a player ended it on a seed.
struct TClimbRun {
  std::string player;
  std::uint32_t seed = 0;
  TClimbDay day;
  road_test::TLevelResult result;
  // The level's end came within the minutes given.
  bool over = false;
  // The player's presses; the fewest frames from a release to the next press (-1 for none);
  // the presses made while the heroine still had somewhere to go.
  int presses = 0;
  int shortestRest = -1;
  int pressesWhileHeroineBusy = 0;
  // Waiting tickets the player dragged onto another of the same dish.
  int ticketsCombined = 0;
  // What went wrong: parties that walked out of the line, and out from a table by the state
  // they were in when they lost their last heart; the highest score of the day.
  int lostInLine = 0;
  int lostAtTable[ePartyStateCount] = {};
  int peakScore = 0;
  // Seconds from the start of play to the level's end.
  int seconds = 0;
  // The members of the groups that came, and the sum of the arrival times of the level file's
  // groups in seconds.
  int guests = 0;
  double arrivalSeconds = 0;
  // The player's slips: drags of a party that could slip and those that did, taps on a table
  // that could slip and those that went to another table (road_test::TSlips); presses the game
  // gave to something other than what was drawn where the player aimed; parties seated at a
  // table other than the one their last drop fell on.
  int dragChances = 0;
  int slippedDrops = 0;
  int tapChances = 0;
  int slippedTaps = 0;
  int missedAims = 0;
  int seatedAwayFromDrop = 0;
  bool Won() const { return over && result.won; }
  bool Expert() const { return over && result.score >= result.expert; }
};

// A run's line: the player, day and seed, the score against the goal and expert score (and the
// day's peak), the parties served and lost (in line, and at a table by what they waited for), the
// seconds played, the presses made, the slips of those that could slip and the missed aims.
std::string ClimbRunLine(const TClimbRun& run);

// A player's slips and missed aims summed over its runs, as a line starting with kClimbSlipsTag:
// "climb slips: <player> drags <slipped> <could slip> taps <slipped> <could slip> aims
// <missed> <presses>" (bench/climb_table sums them over its processes).
inline constexpr const char* kClimbSlipsTag = "climb slips:";
std::string ClimbSlipsLine(const std::string& player, const std::vector<TClimbRun>& runs);

// Prints the runs as a table: a row per player and day, a column per seed, each cell the
// score, the goal, the expert score and W (won) or L (lost; "-" for a level not over), then the
// row's wins.
void PrintClimbTable(const std::vector<TClimbRun>& runs);

// The runs as the climb's rows of days, in the order the days were first played.
std::vector<TClimbDayRow> ClimbDayRows(const std::vector<TClimbRun>& runs);

// Prints the runs' rows of days as lines (ClimbRowLine), as a Markdown table (PrintClimbDays)
// and the check of the climb's rules over them; each player's slips and missed aims over its
// runs, as a line (ClimbSlipsLine); then, for the last player, a Markdown table of what its lost
// days lost: parties out of the line and out from a table (waiting to order, for food, for the
// check, other), its peak score.
// Answers how many of the climb's rules the runs break.
int PrintClimbSummary(const std::vector<TClimbRun>& runs);

// The program's start-up on the assembled bundle with its texts (and so its dishes), as the
// bundle's play tests open it.
class BundlePlayTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the day on the seed (the session's generator's and the player's pace's), plays it
  // with the road player until it is over or the minutes have run, and closes its screens
  // again; watch, when given, sees the floor after each frame with the frames played.
  TClimbRun PlayClimbDay(const TClimbDay& day, std::uint32_t seed, const TClimbPlayer& player,
                         FW51::TClock::TPlatformTimeHook& now, int maxMinutes = kClimbMinutes,
                         const std::function<void(TGameFloor&, int)>& watch = nullptr);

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

// Opens the game screen on the extra level of the file (as the extra levels' screen names it)
// with the session's generator seeded, as OpenStoryLevel does. Null without a game window or
// when the file holds no level.
TGame* OpenExtraLevel(FW51::TWindowManager& windows, FW51::TWindowScript& script,
                      FW51::TClock::TPlatformTimeHook& now, const std::string& file,
                      std::uint32_t seed);

// Plays the game screen's level with the road player in 20 ms frames, the player looking every
// few, its gestures going in as touches, until the level is over or the minutes have run; watch,
// when given, is called after each frame. Answers whether the level is over.
bool PlayToLevelOver(FW51::TWindowManager& windows, TGame& game, road_test::TRoadPlayer& player,
                     road_test::TPointer& pointer, FW51::TClock::TPlatformTimeHook& now,
                     int maxMinutes, const std::function<void()>& watch = nullptr);

}  // namespace app_test
