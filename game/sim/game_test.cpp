// The game window itself: what it owns and takes from the upgrade catalogue, its station ids,
// its Lua functions (and that they do nothing once the window is gone), its messages, the pause
// listener, the two-player status, and what a window file's children become.
#include "game/sim/game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/sim/coin_jar.h"
#include "game/sim/game_floor.h"
#include "game/sim/score_manager.h"
#include "game/stations/drink_station.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/nelo.h"
#include "game/stations/podium.h"
#include "game/stations/station.h"
#include "game/testing/sim_test_support.h"
#include "script/clock.h"
#include "sprites/text_graphic.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

namespace {

using FW51::str;
using sim_test::CareerLevel;
using sim_test::LayoutText;

// Six upgrades, which is the count the endless catalogue is checked for. The values are picked to
// show conversions: times are in milliseconds and come out in seconds, 2.9 mood points show
// truncation, and the second shoes level has no props at all. The bench has two levels so that a
// second purchase can be told from the first.
constexpr const char kUpgrades[] = R"(<upgrades>
  <upgrade id="shoes"><level name="shoes1"><props Speed="1.25"/></level><level name="s2"/></upgrade>
  <upgrade id="podium"><level name="podium1">
    <props chargeMS="20000" activeMS="5000" delayMS="1500" moodPoints="2.9" parties="3"/>
  </level></upgrade>
  <upgrade id="bench"><level name="b1"><props patienceMultiplier="1.5"/></level>
    <level name="b2"><props patienceMultiplier="2"/></level></upgrade>
  <upgrade id="drinks"><level name="d1"><props drinkRefreshMS="8000" moodPoints="4"/></level></upgrade>
  <upgrade id="stereo"><level name="st1"><props patienceMultiplier="1.2"/></level></upgrade>
  <upgrade id="maitred"><level name="m1"><props patienceMultiplier="0.5"/></level></upgrade>
</upgrades>)";

// Each name is looked up as a Lua global once a window exists. A function the window binds under a
// new name is covered by that check only if it is added here.
constexpr const char* kLuaFunctions[] = {"PauseGame",          "SetupUpgradeScreen",
                                         "GoToNextLevel",      "RestartLevel",
                                         "DoSkipTutorial",     "ReleaseGameAssets",
                                         "LoadGameAssets",     "DecorButton",
                                         "ShowWelcomeBanner",  "WinLevel",
                                         "ActivateCheat",      "UpdateCurrentLevel",
                                         "SetTwoPlayerStatus", "FirstTwoPlayerInSession"};

// Lays down the files and script stubs that the tests share. The tests then call StartLevel, some
// of them more than once, and each call gives them a new game window to work on through game and
// floor.
class GameTest : public sim_test::SimTest {
 protected:
  // The base set-up runs first because the lines after it use the script and the window manager.
  // No game window is made here, so a test can still add files or set the session before its own
  // start.
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Put(TUpgradeCatalog::kFile, kUpgrades);
    // Writes level_001.xml to level_003.xml with 100, 200 and 300 as first argument. Each layout
    // holds two tables, r2b and r4b, and the station id test counts on that number.
    for (int level = 1; level <= 3; ++level) {
      Put(std::string(sim_test::kFolder) + "levels/level_00" + std::to_string(level) + ".xml",
          CareerLevel(100 * level, LayoutText({"", "", "....r2b.....r4b"}), {{8000}}));
    }
    // The endless layout has a single table and one level entry, with a goal of 100.
    Put(std::string(sim_test::kFolder) + "levels/endless.xml",
        "<dataroot><a><level>1</level><goal1>100</goal1><layout>" +
            LayoutText({"", "", "....r2b"}) + "</layout></a></dataroot>");
    // Registering the types lets script text create these windows by type name, as the window file
    // test does with GameWindow and CoinJar.
    windows->RegisterWindowClass(TGame::kTypeName, &TGame::Create);
    windows->RegisterWindowClass(TCoinJar::kTypeName, &TCoinJar::Create);
    script->DoLuaString(
        "DoModal = function(file) modalOpened = file end "
        "PopModal = function(file) modalPopped = file end",
        -1, 0);
  }

  // A global that was never set reads as nil and gives false. The pop takes off the value that
  // lua_getglobal pushed, so the shared Lua stack is level again after each call.
  bool IsFunction(const char* name) {
    lua_getglobal(main, name);
    const bool function = lua_isfunction(main, -1);
    lua_pop(main, 1);
    return function;
  }
  // Posts a message to the window manager's listeners and windows.
  void Dispatch(int type) {
    // Dispatching straight after posting means the listeners have run when this returns, so a test
    // can check their effects on its next line.
    windows->PostMessage(new FW51::TMessage(type, "", nullptr));
    windows->DispatchMessages();
  }
  bool Shown(FW51::TWindow* window) const {
    return window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
};

// The upgrades file is there in both cases, so the mode alone makes the difference: the first
// window's catalogue is empty, the endless one holds all six entries. The second StartLevel is
// needed because the catalogue belongs to the window.
TEST_F(GameTest, TheWindowOwnsACatalogueOfTheSessionsModeAtItsMaking) {
  StartLevel(0);
  EXPECT_TRUE(game->GetUpgradeCatalog().GetUpgrades().empty());
  StartLevel(0, TGameSession::kEndlessMode);
  EXPECT_EQ(game->GetUpgradeCatalog().GetUpgrades().size(), 6u);
  EXPECT_TRUE(game->GetUpgradeCatalog().HasUpgradesLeft());
  EXPECT_STREQ(game->ClassName(), "TGame");
  EXPECT_EQ(FW51::window_cast<TGame>(game), game);
}

// Follows purchases to two places: shoes act on the heroine at once, while the other upgrades are
// read back from the tuning the window keeps.
TEST_F(GameTest, PurchasesReachTheFloorsHeroineAndTheKeptTuning) {
  StartLevel(0, TGameSession::kEndlessMode);
  TUpgradeCatalog& catalog = game->GetUpgradeCatalog();
  ASSERT_EQ(game->GetCurrentHeroine(), floor->GetHeroine(0));
  catalog.BuyUpgrade("shoes", game);
  EXPECT_EQ(floor->GetHeroine(0)->GetSpeedMultiplier(), 1.25f);
  catalog.BuyUpgrade("shoes", game);
  // The second shoes level has no Speed, and the missing value arrives as 0 instead of leaving the
  // 1.25 of the first level in place.
  EXPECT_EQ(floor->GetHeroine(0)->GetSpeedMultiplier(), 0.0f);

  // The id "table" is not in the upgrades text, yet buying it twice brings layoutsAdded to 2. The
  // bench is bought once here, so it stays at its first level: multiplier 1.5 and no luxury.
  for (const char* id : {"podium", "bench", "drinks", "stereo", "maitred", "table", "table"}) {
    catalog.BuyUpgrade(id, game);
  }
  const TGame::TUpgradeTuning& tuning = game->GetUpgradeTuning();
  EXPECT_TRUE(tuning.podiumEnabled);
  // The props are in milliseconds and the tuning in seconds: 20000 becomes 20, 5000 becomes 5 and
  // 1500 becomes 1.5.
  EXPECT_EQ(tuning.podiumChargeSeconds, 20.0f);
  EXPECT_EQ(tuning.podiumActiveSeconds, 5.0f);
  EXPECT_EQ(tuning.podiumDelaySeconds, 1.5f);
  // 2.9 is cut to 2, not rounded to 3.
  EXPECT_EQ(tuning.podiumMoodPoints, 2);
  EXPECT_EQ(tuning.podiumParties, 3);
  EXPECT_TRUE(tuning.benchEnabled);
  EXPECT_FALSE(tuning.benchLuxury);
  EXPECT_EQ(tuning.benchMultiplier, 1.5f);
  EXPECT_TRUE(tuning.drinkStationEnabled);
  EXPECT_EQ(tuning.drinkRefreshSeconds, 8.0f);
  EXPECT_EQ(tuning.drinkMoodPoints, 4);
  // Bench, stereo and maitred all use the prop name patienceMultiplier, and the upgrade's id
  // decides where it goes: 1.5 to the bench, 1.2 to general patience and 0.5 to patience in the
  // line.
  EXPECT_EQ(tuning.patienceMultiplier, 1.2f);
  EXPECT_EQ(tuning.linePatienceMultiplier, 0.5f);
  EXPECT_TRUE(tuning.maitreD);
  EXPECT_EQ(tuning.layoutsAdded, 2);
}

// A level reset switches the floor's stations back as the layout says; in endless mode what was
// bought comes back at once, for the rest of the run. A restart is a new run.
TEST_F(GameTest, ABoughtUpgradeStaysForTheRestOfTheRun) {
  // Held from the start: the session clock never reads the process's own time, which a held
  // time set later could lie behind.
  HoldTime();
  StartLevel(0, TGameSession::kEndlessMode);
  TUpgradeCatalog& catalog = game->GetUpgradeCatalog();
  // The bench is bought twice to reach its second level, which gives the luxury bench and the
  // multiplier 2. Shoes are bought once, as a second purchase would bring the speed to 0.
  for (const char* id : {"shoes", "podium", "bench", "bench", "drinks", "stereo", "maitred"}) {
    catalog.BuyUpgrade(id, game);
  }
  // Reads everything through floor at the time of the call, so the same checks serve before and
  // after a level change. The text passed in tells which of the two failed.
  const auto expectBought = [this](const char* when) {
    EXPECT_EQ(floor->GetHeroine(0)->GetSpeedMultiplier(), 1.25f) << when;
    EXPECT_TRUE(floor->GetPodium().IsEnabled()) << when;
    EXPECT_EQ(floor->GetPodium().GetChargeTime(), 20.0f) << when;
    EXPECT_EQ(floor->GetPodium().GetPartiesBoosted(), 3) << when;
    EXPECT_TRUE(floor->GetBench().IsEnabled()) << when;
    EXPECT_TRUE(floor->GetBench().IsLuxury()) << when;
    EXPECT_EQ(floor->GetLevelState().benchUpgradeMultiplier, 2.0f) << when;
    EXPECT_TRUE(floor->GetDrinkStation()->IsEnabled()) << when;
    EXPECT_EQ(floor->GetDrinkStation()->GetRefillTime(), 8.0f) << when;
    EXPECT_EQ(floor->GetLevelManager()->GetPatienceMultiplier(), 1.2f) << when;
    EXPECT_EQ(floor->GetLevelManager()->GetLinePatienceMultiplier(), 0.5f) << when;
  };
  expectBought("as bought");

  // The call only begins the change; the level moves on while frames run. The assertion on the
  // level comes first because the checks after it would prove nothing if the floor were still on
  // the old level.
  game->GoToNextLevel();
  Frame(1100);
  ASSERT_EQ(Session().GetCurrentLevel(), 1) << "the next level started";
  expectBought("at the next level");

  game->RestartLevel();
  Frame(1100);
  // Without shoes the multiplier is back at the neutral 1, not at 0.
  EXPECT_EQ(floor->GetHeroine(0)->GetSpeedMultiplier(), 1.0f);
  EXPECT_FALSE(floor->GetPodium().IsEnabled());
  EXPECT_FALSE(floor->GetBench().IsEnabled());
  EXPECT_FALSE(floor->GetDrinkStation()->IsEnabled());
  EXPECT_FALSE(game->GetUpgradeTuning().maitreD);
  EXPECT_TRUE(catalog.HasUpgradesLeft());
}

// The first table gets 12, so ids 0 to 11 are taken before the layout's stations. Two tables and
// two food counters then use 12 to 15, and after a reset the first table gets 16. Ids therefore
// don't repeat within one window, but they do from one window to the next.
TEST_F(GameTest, EachGameWindowNumbersItsFloorsStationsFromZero) {
  StartLevel(0);
  EXPECT_EQ(floor->GetHighChairStation().GetStationId(), 0u);
  EXPECT_EQ(floor->GetTables()[0]->GetStationId(), 12u);
  Reset();
  EXPECT_EQ(floor->GetTables()[0]->GetStationId(), 16u)
      << "a level start counts on past the two tables and two food counters before";
  StartLevel(1);
  EXPECT_EQ(floor->GetHighChairStation().GetStationId(), 0u) << "a new window starts again";
  EXPECT_EQ(floor->GetTables()[0]->GetStationId(), 12u);
}

// The functions outlive the window as Lua globals. The first half calls them with a window and
// checks what they change; the second half closes it and expects a trace line per call and no
// change.
TEST_F(GameTest, TheLuaFunctionsAreBoundToTheWindowAndDoNothingAfterIt) {
  StartLevel(1);
  for (const char* name : kLuaFunctions) EXPECT_TRUE(IsFunction(name)) << name;
  Call("ShowWelcomeBanner");
  EXPECT_FLOAT_EQ(game->GetWelcomeBannerTimer(), 0.01f);
  Call("GoToNextLevel");
  EXPECT_EQ(floor->GetLevelPhase(), ePhaseLevelDone);
  // Depends on the call before it: the floor goes from level done to leaving the decor.
  Call("DecorButton");
  EXPECT_EQ(floor->GetLevelPhase(), ePhaseLeaveDecor);
  EXPECT_EQ(screens.cursors.back(), IGameScreens::kCursorArrow);
  Call("WinLevel");
  EXPECT_EQ(floor->GetScoreManager()->GetScore(0), floor->GetLevelManager()->GetExpertGoal());
  // The answer is true once and false from then on, so the order of these two lines matters.
  EXPECT_EQ(Call("FirstTwoPlayerInSession"), "true");
  EXPECT_EQ(Call("FirstTwoPlayerInSession"), "false");

  CloseGame();
  // Drops the trace lines written so far, because the list further down is compared whole and in
  // call order.
  lines.clear();
  const int level = Session().GetCurrentLevel();
  Call("GoToNextLevel");
  Call("PauseGame", {true});
  Call("UpdateCurrentLevel");
  // With its owner gone the function still returns a value, false, so a script that tests the
  // result goes on working.
  EXPECT_EQ(Call("FirstTwoPlayerInSession"), "false");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "GoToNextLevel: called after its owner was destroyed",
                       "PauseGame: called after its owner was destroyed",
                       "UpdateCurrentLevel: called after its owner was destroyed",
                       "FirstTwoPlayerInSession: called after its owner was destroyed"}));
  EXPECT_EQ(Session().GetCurrentLevel(), level);
}

TEST_F(GameTest, RestartLevelFadesOutWithTheRestartFlagAndReportsTheReplay) {
  StartLevel(2);
  // Clears what the level start reported, so that the blocks found later can only come from the
  // restart.
  states->clear();
  Call("RestartLevel");
  EXPECT_EQ(floor->GetLevelPhase(), ePhaseLevelDone);
  EXPECT_TRUE(floor->GetLevelState().restart);
  const auto blocks = session_test::StatusBlocks(*states, "Replay_Level");
  ASSERT_EQ(blocks.size(), 1u);
  // The size is asserted before the block is indexed, since reading entry 1 of a shorter block
  // would be undefined.
  ASSERT_EQ(blocks[0].size(), 4u);
  EXPECT_EQ(blocks[0][1], "add-value=" + std::to_string(Session().GetCurrentLevelTag()));
}

TEST_F(GameTest, PauseGameStopsAndRunsTheSessionClock) {
  StartLevel(0);
  const auto& clock = Session().GetSessionClock();
  EXPECT_FALSE(clock->IsPaused()) << "a level start runs it";
  Call("PauseGame", {true});
  EXPECT_TRUE(clock->IsPaused());
  Call("PauseGame", {false});
  EXPECT_FALSE(clock->IsPaused());
  // PauseGame sets the state it is given and does not toggle: a second false in a row leaves the
  // clock running.
  Call("PauseGame", {false});
  EXPECT_FALSE(clock->IsPaused()) << "a running clock stays running";
}

TEST_F(GameTest, Message1002IsConsumedWithoutEffectAnd1004RestartsTheMusic) {
  StartLevel(0);
  // Seating a party leaves one command pending. That gives the ignored message something it could
  // disturb, and the queue must still hold one entry afterwards.
  Seat(0, 12);
  const int phase = floor->GetLevelPhase();
  const uint32_t clockTime = clock->GetTime();
  // These messages live on the stack and go straight to OnMessage, past the window manager's
  // queue, so the return value can be checked: true means the window consumed the message.
  FW51::TMessage ignored(TGame::kMessageIgnored, "", nullptr);
  EXPECT_TRUE(game->OnMessage(&ignored));
  EXPECT_EQ(floor->GetLevelPhase(), phase);
  EXPECT_EQ(game->GetCommandQueue().GetPending().size(), 1u);
  EXPECT_EQ(clock->GetTime(), clockTime);
  floor->SetLevelPhase(ePhaseLevelOver);
  FW51::TMessage music(TGame::kMessageRestartMusic, "", nullptr);
  EXPECT_TRUE(game->OnMessage(&music)) << "even while the level is not played";
  // 1003 lies between the two handled numbers and is refused, so the window matches single types
  // and not a range.
  FW51::TMessage other(1003, "", nullptr);
  EXPECT_FALSE(game->OnMessage(&other));
}

// A null pointer is answered with false. The rectangle starts with other numbers to show that all
// four sides are overwritten.
TEST_F(GameTest, ThePlayAreaIsTheWholeDesignScreen) {
  StartLevel(0);
  EXPECT_FALSE(game->GetPlayArea(nullptr));
  FW51::TRect area(1, 2, 3, 4);
  EXPECT_TRUE(game->GetPlayArea(&area));
  EXPECT_EQ(area, FW51::TRect(0, 0, 1024, 768));
}

// The level start stores 2 and UpdateCurrentLevel then stores 2 + 1 = 3. After that the test
// plants a marker, "elsewhere" with level 7, and a call that stores nothing leaves the marker as
// it was.
TEST_F(GameTest, UpdateCurrentLevelStoresOncePerWindowAndNeverInEndlessMode) {
  StartLevel(2);
  str restaurant;
  int level = -1;
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(level, 2) << "the level start stores the level itself";
  Call("UpdateCurrentLevel");
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(restaurant, str(sim_test::kRestaurant));
  EXPECT_EQ(level, 3) << "the next one";
  EXPECT_TRUE(game->IsCurrentLevelRecorded());
  Session().SetLastLevelPlayed("elsewhere", 7);
  Call("UpdateCurrentLevel");
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(level, 7) << "once per window";

  StartLevel(2, TGameSession::kEndlessMode);
  // Planted after StartLevel, because a level start may store a level of its own and would
  // overwrite the marker.
  Session().SetLastLevelPlayed("elsewhere", 7);
  Call("UpdateCurrentLevel");
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(restaurant, str("elsewhere"));
  EXPECT_EQ(level, 7);
  EXPECT_FALSE(game->IsCurrentLevelRecorded());
}

// Walks the pause listener through three situations: the game on top, the pause screen on top, and
// another screen on top. The clock is set running before each leaving, so a paused clock
// afterwards must come from the message.
TEST_F(GameTest, LeavingTheAppPausesAndClosesThePauseScreenComingBackOpensIt) {
  StartLevel(0);
  const auto& clock = Session().GetSessionClock();
  // Coming back while the game's screen is on top: paused, and the pause screen opens.
  Dispatch(TGame::kMessageResumed);
  EXPECT_TRUE(clock->IsPaused());
  EXPECT_EQ(Eval("return modalOpened"), "scripts/pause.lua");

  // Leaving while the pause screen is up pops it.
  Call("PauseGame", {false});
  // The listener knows the pause screen by its window name, so a plain modal window with that name
  // is enough.
  auto* pause = new FW51::TModalWindow();
  pause->SetName(TGame::kPauseScript);
  windows->PushModal(pause);
  Dispatch(TGame::kMessageSuspended);
  EXPECT_TRUE(clock->IsPaused());
  EXPECT_EQ(Eval("return modalPopped"), "scripts/pause.lua");
  // The PopModal stub only recorded the request, so the window is still up and has to be taken off
  // here before the next case.
  windows->PopModal();

  // Another screen over the game (the level intro): coming back opens nothing; the game stays
  // paused from the leaving until a script runs it again.
  Eval("modalOpened = nil modalPopped = nil");
  Call("PauseGame", {false});
  auto* intro = new FW51::TModalWindow();
  intro->SetName("scripts/levelintro.lua");
  windows->PushModal(intro);
  Dispatch(TGame::kMessageSuspended);
  EXPECT_TRUE(clock->IsPaused());
  EXPECT_EQ(Eval("return modalPopped"), "nil");
  Dispatch(TGame::kMessageResumed);
  EXPECT_EQ(Eval("return modalOpened"), "nil");
  EXPECT_TRUE(clock->IsPaused());
  windows->PopModal();

  // Once the window is gone its listener is too.
  CloseGame();
  Eval("modalOpened = nil");
  Dispatch(TGame::kMessageResumed);
  EXPECT_EQ(Eval("return modalOpened"), "nil");
}

// The status is static and outlasts the window that set it; making the next window clears it at
// level 0 or 1 and keeps it at level 2.
TEST_F(GameTest, TheTwoPlayerStatusIsClearedByTheFirstTwoLevels) {
  struct TCase {
    int level;
    bool kept;
  };
  for (const TCase c : {TCase{0, false}, TCase{1, false}, TCase{2, true}}) {
    StartLevel(2);
    Call("SetTwoPlayerStatus", {true});
    EXPECT_TRUE(TGame::GetTwoPlayerStatus());
    CloseGame();
    Session().SetCurrentLevel(c.level);
    // Constructing the window is the step under test. The old window is closed and the session
    // level set beforehand, because the constructor goes by the session's level.
    TGame made;
    EXPECT_EQ(TGame::GetTwoPlayerStatus(), c.kept) << c.level;
  }
}

TEST_F(GameTest, TheBannersCarryTheirLabelsOutlined) {
  // The text has to be published and loaded before StartLevel, since the banners are checked right
  // after the start with their text already in place.
  Put("gamestrings.xml", FW51::testing::StringFile("game.notification.welcome", "Welcome!"));
  Publish();
  platform->GetStringTable()->Load("gamestrings.xml");
  StartLevel(0);
  ASSERT_NE(game->GetBanner(TGame::eBannerWelcome), nullptr);
  EXPECT_EQ(std::string(game->GetBanner(TGame::eBannerWelcome)->GetText().c_str()),
            "<outline color='3A1E4C' size='3'>Welcome!</outline>");
  for (int banner = 0; banner < TGame::kBannerCount; ++banner)
    EXPECT_NE(game->GetBanner(banner), nullptr) << banner;
}

TEST_F(GameTest, AWindowFilesChildrenAreTakenUpAndTheIntroComesFirst) {
  Publish();
  Session().SetCurrentRestaurant(sim_test::kRestaurant);
  // Restaurant and level are set by hand because this test builds the window from script text and
  // does not go through StartLevel.
  Session().SetCurrentLevel(1);
  // The order of the children matters: screenfade is written first and hud second, and the check
  // on the dialog's front child relies on it.
  script->DoLuaString(
      "MakeDialog{ Window{ name = 'screenfade', w = 1024, h = 768 },"
      "  Window{ name = 'hud', w = 100, h = 40 },"
      "  GameWindow{ name = 'maingamewindow', w = 1024, h = 768,"
      "    Window{ name = 'levelbackground', w = 10, h = 10 },"
      "    Window{ name = 'careerlevelbackground', w = 10, h = 10 },"
      "    Window{ name = 'upgradewindow', w = 10, h = 10 },"
      "    Window{ name = 'upgrade', w = 10, h = 10 },"
      "    Window{ name = 'multiplayerinfo', w = 10, h = 10 },"
      "    Window{ name = 'language_selectors', w = 10, h = 10 },"
      "    CoinJar{ name = 'coinjar', w = 10, h = 10 } } }",
      -1, 0);
  auto* made = FW51::window_cast<TGame>(dialog->FindChild("maingamewindow", -1));
  ASSERT_NE(made, nullptr);
  TGameFloor* f = made->GetFloor();
  EXPECT_EQ(f->GetLevelPhase(), ePhaseIntro);
  FW51::TWindow* fade = dialog->FindChild("screenfade", -1);
  EXPECT_EQ(made->GetScreenFade(), fade);
  EXPECT_FLOAT_EQ(screens.fades[fade], 0.5f);
  EXPECT_EQ(made->FindChild("levelbackground", -1), nullptr) << "a story level's is removed";
  EXPECT_NE(made->FindChild("careerlevelbackground", -1), nullptr);
  for (const char* hidden : {"upgradewindow", "upgrade", "multiplayerinfo", "language_selectors"})
    EXPECT_FALSE(Shown(made->FindChild(hidden, -1))) << hidden;
  EXPECT_EQ(f->GetCoinJar(), made->FindChild("coinjar", -1));
  EXPECT_EQ(f->GetScoreManager()->GetCoinJar(), f->GetCoinJar());
  // The fade was first in the script. Raising it moves it away from the front of the list, which
  // leaves hud there.
  EXPECT_EQ(dialog->GetChildren().front(), dialog->FindChild("hud", -1)) << "raised";
  EXPECT_GE(screens.releases, 1) << "the loader's level assets are let go";
  EXPECT_NE(made->GetAnimTask(), nullptr);
  // Taken out of the dialog before it is deleted, so that the dialog is not left with a pointer to
  // a dead child.
  dialog->RemoveChild(made);
  delete made;
}

}  // namespace
