#pragma once
// The headless harness of the simulation: null art that knows image sizes (no GL), the game
// session, a window manager with Lua, and the game window over a floor built from a fixture
// restaurant ("bistro") that the test writes. Both generators are seeded; parties are seated
// and the heroine is sent by id through the game window's command queue, each command applied
// in the next step; the simulation runs in the game window's own 20 ms steps of the game clock,
// each ending with the floor's animation tick, and every step leaves one trace line (the clock,
// the parties' states and hearts, the heroine, the score). The screens' side of the game window
// is a recorder (TTestScreens).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "core/xml_document.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/session/unlock_manager.h"
#include "game/sim/command_queue.h"
#include "game/sim/cosmetic_random.h"
#include "game/sim/customer.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_screens.h"
#include "game/sim/level_layout.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/bus_boy.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_server.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/food_station.h"
#include "game/stations/hostess.h"
#include "game/stations/nelo.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/station.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/service_test_support.h"
#include "game/testing/session_test_support.h"
#include "script/clock.h"
#include "testing/null_art.h"
#include "testing/test_support.h"

namespace sim_test {

using service_test::TPointSpec;
using service_test::TTimelineSpec;

inline constexpr const char* kRestaurant = "bistro";
inline constexpr const char* kFolder = "restaurants/bistro/";
inline constexpr float kStepSeconds = 0.02f;
inline constexpr int kStepMs = 20;

// The fixture's heroine: every pose lasts this long and then holds its last frame.
inline constexpr int kNeloPoseMs = 400;
inline constexpr int kNeloW = 40;
inline constexpr int kNeloH = 90;

// Where the fixture's setup puts things (the diner's floor plan).
inline constexpr const char* kSetup = R"(<restaurant>
  <ticketstation x="520" y="232" standx="0" standy="88" file="ticketstation"/>
  <foodstation x="620" y="226" standx="0" standy="94"/>
  <foodstation x="690" y="226" standx="0" standy="94"/>
  <drinkstation x="440" y="250" standx="0" standy="70"/>
  <rosestation x="860" y="250" standx="0" standy="70"/>
  <dishcart x="960" y="340" standx="-70" standy="20"/>
  <dessertstation x="970" y="470" standx="-80" standy="0"/>
  <snackstation x="970" y="590" standx="-80" standy="0"/>
  <snackstation2 x="880" y="700" standx="0" standy="20"/>
  <entertainer x="600" y="650" standx="0" standy="30"/>
  <highchair x="300" y="716" standx="40" standy="0"/>
  <mop x="990" y="700" standx="-70" standy="10"/>
  <mopbucket x="1000" y="740"/>
  <nelo1 x="620" y="400"/>
  <nelo2 x="680" y="400"/>
  <queue x="90" y="690" xspacing="0" yspacing="-70"/>
  <closedsign x="90" y="560"/>
  <sitoffset x="0" y="-18"/>
  <flagoffset x="30" y="-64"/>
  <careertuning nelospeed="1.0"/>
</restaurant>)";

// A layout of 13 rows: three empty feature rows, then the floor rows given (the rest empty).
std::string LayoutText(const std::vector<std::string>& floorRows, const std::string& features = "");

// One group of a story level: waiting time (ms), type and colour letters.
struct TGroupSpec {
  TGroupSpec(int timeMs, std::string type = "default", std::string definition = "rb",
             std::string dish = "")
      : timeMs(timeMs),
        type(std::move(type)),
        definition(std::move(definition)),
        dish(std::move(dish)) {}

  int timeMs = 0;
  std::string type;
  std::string definition;
  std::string dish;
};

std::string CareerLevel(int goal, const std::string& layout, const std::vector<TGroupSpec>& groups,
                        const std::string& extra = "");

// Every table of the floor seated with a party of the type and dish as big as the table: the
// parties of tables with an even id ready to order (their order bubbles show), the others
// reading the menu. The floor keeps the parties.
void SeatEveryTable(TGameFloor& floor, const FW51::str& type, const FW51::str& dish);

// The table's cloth as drawn: its art's frame around its position; and the frame's middle there.
FW51::TRect ClothRect(const TEatingStation& table);
FW51::TPoint ClothMiddle(const TEatingStation& table);

// The table or bar seat group drawn in front at the point, or null where none is drawn (or the
// bar's counter is).
TEatingStation* FrontSeatingAt(TGameFloor& floor, const FW51::TPoint& point);

// A tutorial for tests: off until switched on; it allows every table or one, every event, and
// records what it hears.
class TTestTutorial : public ITutorial {
 public:
  void ResetForLevel() override;
  void SetEnabled(bool on) override;
  bool IsEnabled() const override;
  void OnEvent(int event, int key) override;
  bool AllowsEvent(int, int) const override;
  bool AllowsSeating() const override;
  bool AllowsTable(int tableId) const override;
  void StepBack(int event) override;
  void RefuseTable() override;
  bool IsWaitingForStart() const override;
  bool IsOutsideTutorialLevel() const override;
  bool IsOutsideCookingSteps() const override;
  void Update(float) override;
  void Draw() override;

  // Made by the floor through ITutorial::Make while Register's scope lives; the last one made.
  static std::unique_ptr<ITutorial> Make();
  static inline TTestTutorial* last = nullptr;

  bool enabled = false;
  bool allowsSeating = true;
  bool waitingForStart = true;
  // -1: every table.
  int allowedTable = -1;
  int resets = 0;
  int refusals = 0;
  std::vector<std::pair<int, int>> events;
  std::vector<int> stepBacks;
};

// The screens' side of the game window for tests: the window named "screenfade" is the fade,
// and what the window asks is recorded.
class TTestScreens : public IGameScreens {
 public:
  static constexpr const char* kFadeName = "screenfade";

  TTestScreens();
  ~TTestScreens() override;

  bool IsScreenFade(FW51::TWindow* window) const override;
  void SetFade(FW51::TWindow* fade, float alpha) override;
  float GetFade(FW51::TWindow* fade) const override;
  void SetCursor(int index) override;
  void AdvanceClick() override;
  void ReleaseLevelAssets() override;
  std::shared_ptr<TFloorDrawList> MakeDrawList() override;
  void ClearDrawList(TFloorDrawList&) override;
  // The level intro and level-over windows: any window of the right name takes the values.
  bool FillLevelIntro(FW51::TWindow* window, int gameMode, bool tutorialOn, const FW51::str& text,
                      int goal, int expert) override;
  bool FillLevelOver(FW51::TWindow* window, const TLevelResults& results) override;

  struct TIntro {
    FW51::TWindow* window;
    int gameMode;
    bool tutorialOn;
    std::string text;
    int goal;
    int expert;
  };
  std::vector<TIntro> intros;
  std::vector<std::pair<FW51::TWindow*, TLevelResults>> levelOvers;
  std::map<FW51::TWindow*, float> fades;
  std::vector<float> fadeLog;
  std::vector<int> cursors;
  int clicks = 0;
  int releases = 0;
};

// The game window of the harness: the game's own step, with a call after each.
class THarnessGame : public TGame {
 public:
  THarnessGame();
  ~THarnessGame() override;

  void Update(float dt) override;
  void BoostWaitingParties(int count) override;
  std::function<void()> beforeStep;
  std::function<void()> afterStep;
  // Times the podium's boost reached the line.
  int boosts = 0;
};

class SimTest : public session_test::SessionTest {
 protected:
  SimTest();
  ~SimTest() override;
  void SetUp() override;
  void TearDown() override;

  static TGameSession& Session();

  // Writes a file of the fixture under the asset folder; Publish makes the written files
  // visible (the file map is built once for many files).
  static void Put(const std::string& name, const std::string& bytes);
  static void Publish();
  // An animation of frames w x h over a sheet that only has a size.
  static void PutAnimation(const std::string& name, int frames, int w, int h, int regx, int regy,
                           const std::vector<std::vector<TPointSpec>>& points,
                           const std::vector<TTimelineSpec>& timelines);
  static void PutPicture(const std::string& name, unsigned w, unsigned h);

  // The fixture restaurant: setup, background, tables and chairs, the heroine, the customer
  // type "default" with its art, the globals and the dish tables; levels are the test's.
  void WriteRestaurant(const std::string& globals = "");

  // "<folder>tables/<seats>top": frames of 160 x 100 with the chair, plate and badge points;
  // frame 2 is the upgraded look.
  static void PutTable(int seats);

  // "furniture/bar": one upright frame of 100 x 400 with eight stools on its left, each with
  // the divider below it.
  static void PutBar();

  // "nelo/base": four frames with the hand points; every pose plays frames 1 to 2 once.
  static void PutHeroine();

  // Opens the game window for the level index (0-9) of the fixture in the mode, under the
  // dialog, and starts play: station ids from 0, both generators seeded.
  void StartLevel(int level, int gameMode = TGameSession::kStoryMode,
                  std::uint32_t cosmeticSeed = 5, std::uint32_t gameSeed = 7);

  // The level again in the same window (a new level start), play begun.
  void Reset(std::uint32_t cosmeticSeed = 5, std::uint32_t gameSeed = 7);

  // The game window goes (it is deleted; its floor with it).
  void CloseGame();

  // Commands for the next step, as the player's input queues them.
  void Seat(int party, IStation::TStationId station, int seat = 0);
  void Send(IStation::TStationId station, int part = 0);

  // A waiting party made as the schedule makes one, at the back of the line.
  TParty* AddParty(int id, std::vector<int> colours, const char* type = "default");

  // One step of 20 ms, the game window's.
  void Step();

  // Holds the platform's time (for the session clock and the window's frames) from now on.
  void HoldTime(std::uint32_t start = 1000);
  // One frame of the game window, ms after the last (the time must be held).
  void Frame(std::uint32_t ms);
  // The player leaves the level intro when it is the top modal window, as its "letsplay" does:
  // the game runs on and the intro's window goes. True when there was an intro.
  bool LeaveIntro();
  void Steps(int n);
  // Steps until the condition holds, at most limit steps; false when it never did.
  template <class Condition>
  bool StepUntil(Condition condition, int limit = 5000) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      Step();
    }
    return condition();
  }

  // "t=<ms> line=<party ids> parties=<id>:<state>/<hearts>[@<table id>] ... nelo=<x>,<y>
  // hands=<kind>:<id>,... visits=<n> score=<score>".
  std::string TraceLine() const;

  // The party sits at one of the floor's eating stations.
  bool IsSeated(const TParty* party) const;

  // Whether a trace line holds the text.
  bool Traced(const std::string& text) const;

  // The first table of the layout, by table id.
  TEatingStation* Table(int tableId) const;
  TParty* Party(int partyId) const;

  std::unique_ptr<session_test::TTestCatalog> catalog;
  // The restaurant StartLevel opens.
  std::string restaurant = kRestaurant;
  std::optional<FW51::TClock::TPlatformTimeHook> now;
  std::optional<kxtest::TNullArt> nullArt;
  std::shared_ptr<FW51::TClock> clock;
  TTestScreens screens;
  IGameScreens* previousScreens = nullptr;
  // Owned by the dialog.
  THarnessGame* game = nullptr;
  // The game window's.
  TGameFloor* floor = nullptr;
  std::vector<std::string> trace;
};

}  // namespace sim_test
