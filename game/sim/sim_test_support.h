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
#include "game/session/session_test_support.h"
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
#include "game/stations/dish.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/drink_server.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/food_station.h"
#include "game/stations/hostess.h"
#include "game/stations/nelo.h"
#include "game/stations/rose_station.h"
#include "game/stations/service_test_support.h"
#include "game/stations/snack_station.h"
#include "game/stations/station.h"
#include "game/stations/tutorial_interface.h"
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
inline std::string LayoutText(const std::vector<std::string>& floorRows,
                              const std::string& features = "") {
  std::string text = features + std::string(48 - std::min<size_t>(features.size(), 48), '-');
  for (size_t row = 0; row < 10; ++row) {
    const std::string line = row < floorRows.size() ? floorRows[row] : "";
    text += "\n" + line + std::string(16 - std::min<size_t>(line.size(), 16), '.');
  }
  return text;
}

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

inline std::string CareerLevel(int goal, const std::string& layout,
                               const std::vector<TGroupSpec>& groups,
                               const std::string& extra = "") {
  // The bar glyph is XML's tag opener.
  std::string text;
  for (const char c : layout) text += c == '<' ? std::string("&lt;") : std::string(1, c);
  std::string xml = "<dataroot><career><goal>" + std::to_string(goal) + "</goal><layout>" + text +
                    "</layout>" + extra;
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    xml += "<time" + n + ">" + std::to_string(groups[i].timeMs) + "</time" + n + "><groupType" + n +
           ">" + groups[i].type + "</groupType" + n + "><groupDef" + n + ">" +
           groups[i].definition + "</groupDef" + n + ">";
    if (!groups[i].dish.empty())
      xml += "<dishType" + n + ">" + groups[i].dish + "</dishType" + n + ">";
  }
  return xml + "</career></dataroot>";
}

// A tutorial for tests: off until switched on; it allows every table or one, every event, and
// records what it hears.
class TTestTutorial : public ITutorial {
 public:
  void ResetForLevel() override { ++resets; }
  void SetEnabled(bool on) override { enabled = on; }
  bool IsEnabled() const override { return enabled; }
  void OnEvent(int event, int key) override { events.emplace_back(event, key); }
  bool AllowsEvent(int, int) const override { return true; }
  bool AllowsSeating() const override { return allowsSeating; }
  bool AllowsTable(int tableId) const override {
    return !enabled || allowedTable < 0 || tableId == allowedTable;
  }
  void StepBack(int event) override { stepBacks.push_back(event); }
  void RefuseTable() override { ++refusals; }
  bool IsWaitingForStart() const override { return waitingForStart; }
  bool IsOutsideTutorialLevel() const override { return true; }
  bool IsOutsideCookingSteps() const override { return true; }
  void Update(float) override {}
  void Draw() override {}

  // Made by the floor through ITutorial::Make while Register's scope lives; the last one made.
  static std::unique_ptr<ITutorial> Make() {
    auto tutorial = std::make_unique<TTestTutorial>();
    last = tutorial.get();
    return tutorial;
  }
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

  bool IsScreenFade(FW51::TWindow* window) const override {
    return window && window->GetName() == FW51::str(kFadeName);
  }
  void SetFade(FW51::TWindow* fade, float alpha) override {
    fades[fade] = alpha;
    fadeLog.push_back(alpha);
  }
  float GetFade(FW51::TWindow* fade) const override {
    const auto it = fades.find(fade);
    return it == fades.end() ? 0.0f : it->second;
  }
  void SetCursor(int index) override { cursors.push_back(index); }
  void AdvanceClick() override { ++clicks; }
  void ReleaseLevelAssets() override { ++releases; }
  std::shared_ptr<TFloorDrawList> MakeDrawList() override { return nullptr; }
  void ClearDrawList(TFloorDrawList&) override {}
  // The level intro and level-over windows: any window of the right name takes the values.
  bool FillLevelIntro(FW51::TWindow* window, int gameMode, bool tutorialOn, const FW51::str& text,
                      int goal, int expert) override {
    intros.push_back({window, gameMode, tutorialOn, text.c_str(), goal, expert});
    return true;
  }
  bool FillLevelOver(FW51::TWindow* window, const TLevelResults& results) override {
    levelOvers.emplace_back(window, results);
    return true;
  }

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
  void Update(float dt) override {
    if (beforeStep) beforeStep();
    TGame::Update(dt);
    if (afterStep) afterStep();
  }
  void BoostWaitingParties(int count) override {
    ++boosts;
    TGame::BoostWaitingParties(count);
  }
  std::function<void()> beforeStep;
  std::function<void()> afterStep;
  // Times the podium's boost reached the line.
  int boosts = 0;
};

class SimTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    TProfilesModule::Create();
    catalog = std::make_unique<session_test::TTestCatalog>(
        std::vector<session_test::TTestCatalog::TRecord>{{kRestaurant, false, ""}});
    TGameSession::Create();
    nullArt.emplace();
    clock = Session().GetGameClock();
    previousScreens = IGameScreens::Set(&screens);
    TGame::ResetTwoPlayerState();
  }
  void TearDown() override {
    CloseGame();
    IGameScreens::Set(previousScreens);
    TUnlockManager::Destroy();
    TRestaurantLayout::GetInstance()->Clear();
    nullArt.reset();
    TGameSession::Destroy();
    catalog.reset();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }

  static TGameSession& Session() { return *TGameSession::GetInstance(); }

  // Writes a file of the fixture under the asset folder; Publish makes the written files
  // visible (the file map is built once for many files).
  static void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name, bytes)) << name;
  }
  static void Publish() {
    FW51::ClearFileMap();
    FW51::BuildFileMap();
  }
  // An animation of frames w x h over a sheet that only has a size.
  static void PutAnimation(const std::string& name, int frames, int w, int h, int regx, int regy,
                           const std::vector<std::vector<TPointSpec>>& points,
                           const std::vector<TTimelineSpec>& timelines) {
    Put(name + ".xml",
        service_test::AnimationXml(name, frames, w, h, regx, regy, points, timelines));
    Put(name + ".png",
        kxtest::PngHeader(static_cast<unsigned>(w * frames), static_cast<unsigned>(h)));
  }
  static void PutPicture(const std::string& name, unsigned w, unsigned h) {
    Put(name + ".png", kxtest::PngHeader(w, h));
  }

  // The fixture restaurant: setup, background, tables and chairs, the heroine, the customer
  // type "default" with its art, the globals and the dish tables; levels are the test's.
  void WriteRestaurant(const std::string& globals = "") {
    Put(std::string(kFolder) + "setup.xml", kSetup);
    PutPicture(std::string(kFolder) + "background", 1024, 768);
    for (const int seats : {2, 4, 6}) PutTable(seats);
    for (const char* colour : {"red", "blue", "green", "yellow", "purple", "none", "grey"}) {
      PutPicture(std::string(kFolder) + "chairs/chair_" + colour, 40, 50);
      PutPicture(std::string("furniture/barstools/chair_") + colour, 30, 30);
    }
    PutBar();
    PutHeroine();
    PutAnimation("customers/guest/anim", 4, service_test::kCustomerW, service_test::kCustomerH,
                 service_test::kCustomerW / 2, service_test::kCustomerH,
                 service_test::CustomerPoints(), service_test::CustomerPoses());
    PutAnimation("customers/guest/anim_tint", 4, service_test::kCustomerW, service_test::kCustomerH,
                 service_test::kCustomerW / 2, service_test::kCustomerH,
                 service_test::CustomerPoints(), service_test::CustomerPoses());
    PutPicture("customers/guest/legs", 30, 20);
    PutPicture("customers/guest/legs_tint", 30, 20);
    Put("config/customer.xml", R"(<dataroot><customer><id>default</id>
      <graphicType>guest</graphicType><timeMood>1</timeMood><colorMood>1</colorMood>
      <baseTip>10</baseTip><moodTip>3</moodTip><leavePenalty>300</leavePenalty>
      <waiting_MadMS>4000</waiting_MadMS><deciding_DurationMS>2000</deciding_DurationMS>
      <ready_HappyMS>3000</ready_HappyMS><ready_MadMS>4000</ready_MadMS>
      <ordered_HappyMS>6000</ordered_HappyMS><ordered_MadMS>11000</ordered_MadMS>
      <eating_DurationMS>6000</eating_DurationMS><check_HappyMS>3000</check_HappyMS>
      <check_MadMS>8000</check_MadMS></customer></dataroot>)");
    Put("config/actionpoints.xml",
        "<dataroot><actionpoints><ticket>30</ticket><food>40</food><dishes>20</dishes>"
        "<check>50</check><baseChairBonus>50</baseChairBonus></actionpoints></dataroot>");
    Put("config/global.xml", "<dataroot><globals>" + globals + "</globals></dataroot>");
    script->DoLuaString("MinestroneSoupDish = { steps = {} }  SoupDish = { steps = {} }", -1, 0);
  }

  // "<folder>tables/<seats>top": frames of 160 x 100 with the chair, plate and badge points;
  // frame 2 is the upgraded look.
  static void PutTable(int seats) {
    PutAnimation(std::string(kFolder) + "tables/" + std::to_string(seats) + "top", 2, 160, 100, 80,
                 50, {service_test::TablePoints(seats)}, {});
  }

  // "furniture/bar": one upright frame of 100 x 400 with eight stools on its left, each with
  // the divider below it.
  static void PutBar() {
    std::vector<TPointSpec> points;
    for (int k = 1; k <= 8; ++k) {
      points.push_back({"chair" + std::to_string(k), -60, -175 + 45 * (k - 1)});
      points.push_back({"divider" + std::to_string(k), -40, -153 + 45 * (k - 1)});
    }
    PutAnimation("furniture/bar", 1, 100, 400, 50, 200, {points}, {});
    PutPicture("furniture/bar_divider", 40, 6);
  }

  // "nelo/base": four frames with the hand points; every pose plays frames 1 to 2 once.
  static void PutHeroine() {
    std::vector<TTimelineSpec> poses;
    for (const char* hands : {"", "OneHand", "TwoHand"}) {
      for (const char* way : {"Forward", "Sideways", "Backward"}) {
        poses.push_back(
            {std::string(hands) + "Walk" + way, {{1, kNeloPoseMs / 2}, {2, kNeloPoseMs / 2}}});
      }
      if (*hands) poses.push_back({std::string(hands) + "Forward", {{1, kNeloPoseMs}}});
    }
    for (const char* name :
         {"IdleForward", "Idle1", "Idle2", "Idle3", "TransToIdleForwardUpper", "Phone"})
      poses.push_back({name, {{1, kNeloPoseMs / 2}, {2, kNeloPoseMs / 2}}});
    PutAnimation(
        "nelo/base", 4, kNeloW, kNeloH, kNeloW / 2, kNeloH,
        {{{"hand1", -15, -40}, {"hand2", 15, -40}, {"hand3", -15, -20}, {"hand4", 15, -20}}},
        poses);
  }

  // Opens the game window for the level index (0-9) of the fixture in the mode, under the
  // dialog, and starts play: station ids from 0, both generators seeded.
  void StartLevel(int level, int gameMode = TGameSession::kStoryMode,
                  std::uint32_t cosmeticSeed = 5, std::uint32_t gameSeed = 7) {
    Publish();
    Session().SetCurrentGameMode(gameMode);
    Session().SetCurrentRestaurant(restaurant.c_str());
    Session().SetCurrentLevel(level);
    CloseGame();
    game = new THarnessGame();
    game->SetName("maingamewindow");
    game->SetSize(1024, 768);
    game->SetFlags(game->GetFlags() | FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
    dialog->AddChild(game, true);
    game->afterStep = [this] { trace.push_back(TraceLine()); };
    floor = game->GetFloor();
    Reset(cosmeticSeed, gameSeed);
  }

  // The level again in the same window (a new level start), play begun.
  void Reset(std::uint32_t cosmeticSeed = 5, std::uint32_t gameSeed = 7) {
    TCosmeticRandom::Seed(cosmeticSeed);
    Session().GetRandom().Seed(gameSeed);
    game->StartLevel();
    game->BeginPlay();
    trace.clear();
  }

  // The game window goes (it is deleted; its floor with it).
  void CloseGame() {
    if (!game) return;
    dialog->RemoveChild(game);
    delete game;
    game = nullptr;
    floor = nullptr;
  }

  // Commands for the next step, as the player's input queues them.
  void Seat(int party, IStation::TStationId station, int seat = 0) {
    TCommand command;
    command.kind = eSeatParty;
    command.dueTime = TCommandQueue::CommandDueTime();
    command.target = static_cast<std::int32_t>(station);
    command.partyId = party;
    command.seat = seat;
    game->GetCommandQueue().Push(command);
  }
  void Send(IStation::TStationId station, int part = 0) {
    TCommand command;
    command.kind = eGoToStation;
    command.dueTime = TCommandQueue::CommandDueTime();
    command.target = static_cast<std::int32_t>(station);
    command.useArgument = part;
    game->GetCommandQueue().Push(command);
  }

  // A waiting party made as the schedule makes one, at the back of the line.
  TParty* AddParty(int id, std::vector<int> colours, const char* type = "default") {
    auto party = std::make_unique<TParty>(id, colours, 0, true, type,
                                          &floor->GetLevelManager()->GetCustomerTypes(),
                                          TLevelManager::kDefaultDish);
    TParty* raw = party.get();
    floor->GetWaitingLine().push_back(raw);
    floor->GetParties().push_back(std::move(party));
    return raw;
  }

  // One step of 20 ms, the game window's.
  void Step() { game->Update(kStepSeconds); }

  // Holds the platform's time (for the session clock and the window's frames) from now on.
  void HoldTime(std::uint32_t start = 1000) { now.emplace(start); }
  // One frame of the game window, ms after the last (the time must be held).
  void Frame(std::uint32_t ms) {
    now->Advance(ms);
    game->Animate();
  }
  // The player leaves the level intro when it is the top modal window, as its "letsplay" does:
  // the game runs on and the intro's window goes. True when there was an intro.
  bool LeaveIntro() {
    FW51::TWindow* top = windows->GetTopModal();
    if (!top || !(top->GetName() == FW51::str("scripts/levelintro.lua"))) return false;
    game->PauseGame(false);
    windows->DoPopModal(top->GetIdString());
    return true;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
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
  std::string TraceLine() const {
    std::string text = "t=" + std::to_string(clock->GetTime()) + " line=";
    for (const TParty* party : floor->GetWaitingLine())
      text += std::to_string(party->GetPartyId()) + (party->IsOnBench() ? "b," : ",");
    text += " parties=";
    for (const auto& party : floor->GetParties()) {
      text += std::to_string(party->GetPartyId()) + ":" + std::to_string(party->GetState()) + "/" +
              std::to_string(party->GetHearts());
      if (IsSeated(party.get())) text += "@" + std::to_string(party->GetTableId());
      text += " ";
    }
    if (const TNelo* nelo = floor->GetHeroine(0)) {
      text += FW51::Format("nelo=%.2f,%.2f hands=", nelo->GetPosition().x, nelo->GetPosition().y)
                  .c_str();
      for (int i = 0; i < nelo->GetHandsInUse(); ++i)
        text +=
            std::to_string(nelo->GetHand(i).kind) + ":" + std::to_string(nelo->GetHand(i).id) + ",";
      text += " visits=" + std::to_string(nelo->GetVisits().size());
    }
    return text + " score=" + std::to_string(floor->GetScoreManager()->GetScore(0));
  }

  // The party sits at one of the floor's eating stations.
  bool IsSeated(const TParty* party) const {
    const auto& stations = floor->GetEatingStations();
    return std::any_of(stations.begin(), stations.end(), [party](const TEatingStation* station) {
      return station->GetSeatedParty() == party;
    });
  }

  // Whether a trace line holds the text.
  bool Traced(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }

  // The first table of the layout, by table id.
  TEatingStation* Table(int tableId) const {
    for (const auto& table : floor->GetTables()) {
      if (table->GetTableId() == tableId) return table.get();
    }
    return nullptr;
  }
  TParty* Party(int partyId) const {
    for (const auto& party : floor->GetParties()) {
      if (party->GetPartyId() == partyId) return party.get();
    }
    return nullptr;
  }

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
