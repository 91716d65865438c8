// The game window's in-game display over the headless harness: the scoreboards it fills, the
// level timer's face, the layers' parent check, and the HUD laid out for one or two players in
// either orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/format.h"
#include "game/session/profiles_module.h"
#include "game/sim/game_post_ui_layer.h"
#include "game/sim/game_timer.h"
#include "game/sim/game_ui_layer.h"
#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/testing/sim_test_support.h"
#include "platform/iphone_display.h"
#include "platform/platform_services.h"
#include "render/display.h"
#include "render/texture.h"
#include "sprites/text_graphic.h"
#include "sprites/text_test_support.h"
#include "testing/gl_context.h"
#include "windows/text.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

// 180 degrees, as the text graphic keeps it.
constexpr float kHalfTurn = 3.14159265f;

class GameHudTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    for (int face = 0; face <= 10; ++face)
      PutPicture(FW51::Format("ui/timer/timer%02d", face).c_str(), 40, 40);
    PutPicture("ui/timer/timer_12", 40, 40);
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(1000, LayoutText({"", "", "....r2b"}), {}));
    Put(std::string(sim_test::kFolder) + "levels/level_003.xml",
        CareerLevel(1000, LayoutText({"", "", "....r2b"}), {}));
    if (!TIPhoneDisplay::GetInstance()) {
      TIPhoneDisplay::Create();
      madeDisplay = true;
    }
    Turn(1);
  }
  void TearDown() override {
    Turn(1);
    if (madeDisplay) TIPhoneDisplay::Destroy();
    SimTest::TearDown();
  }

  // The display turned: 1 landscape, 0 portrait.
  static void Turn(int orientation) {
    TScaledDisplayMode mode;
    mode.mode.width = orientation == 0 ? 768 : 1024;
    mode.mode.height = orientation == 0 ? 1024 : 768;
    mode.scaling = TScaledDisplayMode::kScaleFixed;
    mode.orientation = orientation;
    FW51::TPlatformServices::SetDisplayMode(mode);
  }

  static FW51::TText* Label(FW51::TWindow* parent, const char* name) {
    auto* text = new FW51::TText();
    text->SetName(name);
    text->Setup("#", 150, 40, 5, "", 16, FW51::TColor(1, 1, 1, 1));
    parent->AddChild(text, true);
    return text;
  }
  static FW51::TWindow* Plain(FW51::TWindow* parent, const char* name, FW51::TWindow* window = nullptr) {
    if (!window) window = new FW51::TWindow();
    window->SetName(name);
    window->SetSize(40, 40);
    parent->AddChild(window, true);
    return window;
  }
  FW51::TWindow* Board(FW51::TWindow* group, const char* name) {
    FW51::TWindow* board = Plain(group, name);
    for (const char* text : {"goal", "expert", "scoreval", "nameval"}) Label(board, text);
    return board;
  }

  // The game screen's HUD as the window file makes it: the game window's "hud" holds a group
  // with both scoreboards (the far one found first), the timer, the jar, the pause button and
  // the player switches.
  void OpenWithHud(int level, int gameMode = TGameSession::kStoryMode) {
    StartLevel(level, gameMode);
    FW51::TWindow* hud = Plain(game, "hud");
    group = Plain(hud, "hudgroup");
    board0 = Board(group, "scoreboard0");
    levelText = Label(board0, "levelval");
    timer = static_cast<TGameTimer*>(Plain(group, "gametimer", new TGameTimer()));
    for (const char* name : {"pause", "coinjar", "twoplayer", "oneplayer", "oneplayer_upsidedown"})
      Plain(group, name);
    board1 = Board(group, "scoreboard1");
    Reset();
  }

  FW51::TPoint At(const char* name) const {
    const FW51::TRect rect = dialog->FindChild(name, -1)->GetRect();
    return {rect.left, rect.top};
  }
  bool Shown(const char* name) const {
    const FW51::TWindow* window = dialog->FindChild(name, -1);
    const std::uint32_t both = FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled;
    return (window->GetFlags() & both) == both;
  }
  bool Hidden(const char* name) const {
    const FW51::TWindow* window = dialog->FindChild(name, -1);
    return (window->GetFlags() & (FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled)) == 0;
  }
  static std::string LabelOf(FW51::TWindow* board, const char* name) {
    return FW51::window_cast<FW51::TText>(board->FindChild(name, -1))->GetLabel().c_str();
  }
  static float AngleOf(FW51::TWindow* board, const char* name) {
    return FW51::window_cast<FW51::TText>(board->FindChild(name, -1))
        ->GetGraphic()
        ->GetRotation();
  }

  FW51::TWindow* group = nullptr;
  FW51::TWindow* board0 = nullptr;
  FW51::TWindow* board1 = nullptr;
  FW51::TText* levelText = nullptr;
  TGameTimer* timer = nullptr;
  bool madeDisplay = false;
};

TEST_F(GameHudTest, TwoPlayersInPortraitPutPlayerZeroAtTheBottomAndTurnTheFarBoard) {
  // The display takes a mode only with a view to show it.
  kxtest::TScopedGLContext context{768, 1024};
  ASSERT_TRUE(context.IsValid());
  Turn(0);
  TScaledDisplayMode mode;
  FW51::TPlatformServices::GetDisplayMode(mode);
  ASSERT_EQ(mode.orientation, 0);
  OpenWithHud(2);
  game->SetTwoPlayerStatus(true);
  EXPECT_TRUE(TGame::GetTwoPlayerStatus());
  EXPECT_EQ(At("scoreboard0"), FW51::TPoint(20, 860));
  EXPECT_EQ(At("pause"), FW51::TPoint(60, 940));
  EXPECT_EQ(At("gametimer"), FW51::TPoint(22, 900));
  EXPECT_EQ(At("coinjar"), FW51::TPoint(20, 850));
  EXPECT_EQ(At("scoreboard1"), FW51::TPoint(20, 140));
  EXPECT_TRUE(Shown("scoreboard1"));
  EXPECT_TRUE(Hidden("twoplayer"));
  EXPECT_EQ(At("oneplayer"), FW51::TPoint(230, 170));
  EXPECT_EQ(At("oneplayer_upsidedown"), FW51::TPoint(230, 170));
  EXPECT_TRUE(Shown("oneplayer"));
  EXPECT_TRUE(Shown("oneplayer_upsidedown"));
  for (const char* text : {"goal", "expert", "scoreval"}) {
    EXPECT_NEAR(AngleOf(board1, text), kHalfTurn, 1e-5f) << "the far board's " << text;
    EXPECT_EQ(AngleOf(board0, text), 0.0f) << "the near board's " << text;
  }

  // Back to one player: the group at the top, the far board and its switches hidden, the texts
  // stay turned.
  game->SetTwoPlayerStatus(false);
  EXPECT_EQ(At("scoreboard0"), FW51::TPoint(20, 140));
  EXPECT_EQ(At("pause"), FW51::TPoint(60, 220));
  EXPECT_TRUE(Hidden("scoreboard1"));
  EXPECT_TRUE(Hidden("oneplayer"));
  EXPECT_TRUE(Hidden("oneplayer_upsidedown"));
  EXPECT_TRUE(Shown("twoplayer"));
  EXPECT_EQ(At("twoplayer"), FW51::TPoint(230, 170));
  EXPECT_NEAR(AngleOf(board1, "goal"), kHalfTurn, 1e-5f);
}

TEST_F(GameHudTest, TwoPlayersInLandscapeShowTheSecondBoardAtTheRight) {
  OpenWithHud(2);
  game->SetTwoPlayerStatus(true);
  EXPECT_EQ(At("scoreboard0"), FW51::TPoint(20, 40));
  EXPECT_EQ(At("coinjar"), FW51::TPoint(20, 30));
  EXPECT_EQ(At("scoreboard1"), FW51::TPoint(720, 40));
  EXPECT_EQ(At("oneplayer"), FW51::TPoint(960, 70));
  EXPECT_TRUE(Shown("oneplayer"));
  EXPECT_TRUE(Hidden("oneplayer_upsidedown"));
  EXPECT_TRUE(Hidden("twoplayer"));
  EXPECT_EQ(AngleOf(board1, "goal"), 0.0f);

  game->SetTwoPlayerStatus(false);
  EXPECT_TRUE(Hidden("scoreboard1"));
  EXPECT_EQ(At("scoreboard1"), FW51::TPoint(20, 860));
  EXPECT_TRUE(Hidden("oneplayer"));
  EXPECT_TRUE(Shown("twoplayer"));
  EXPECT_EQ(At("twoplayer"), FW51::TPoint(230, 70));
}

TEST_F(GameHudTest, TheFirstLevelsStartForOnePlayerAndLaterOnesKeepTheStatus) {
  OpenWithHud(2);
  game->SetTwoPlayerStatus(true);
  Reset();
  EXPECT_TRUE(TGame::GetTwoPlayerStatus()) << "level 3 keeps it";
  EXPECT_TRUE(Shown("scoreboard1"));
  OpenWithHud(0);
  EXPECT_FALSE(TGame::GetTwoPlayerStatus()) << "level 1 clears it";
  EXPECT_TRUE(Hidden("scoreboard1"));
}

TEST_F(GameHudTest, FirstTwoPlayerInSessionIsTrueOnce) {
  StartLevel(0);
  // Asked through Lua as the scripts ask it.
  script->DoLuaString("firstAnswer = FirstTwoPlayerInSession()", -1, 0);
  script->DoLuaString("secondAnswer = FirstTwoPlayerInSession()", -1, 0);
  lua_State* state = script->GetLuaState();
  lua_getglobal(state, "firstAnswer");
  lua_getglobal(state, "secondAnswer");
  EXPECT_TRUE(lua_toboolean(state, -2));
  EXPECT_FALSE(lua_toboolean(state, -1));
  lua_pop(state, 2);
  EXPECT_FALSE(game->FirstTwoPlayerInSession());
}

TEST_F(GameHudTest, TheScoreboardsShowTheLevelTheGoalOrExpertLineAndTheScore) {
  OpenWithHud(0);
  EXPECT_NE(LabelOf(board0, "goal").find("1000"), std::string::npos) << LabelOf(board0, "goal");
  EXPECT_FALSE(board0->FindChild("expert", -1)->HasFlags(FW51::TWindow::kFlagVisible));
  EXPECT_EQ(LabelOf(board0, "scoreval"), "<outline color='000000' size='2'>0</outline>");
  EXPECT_EQ(std::string(levelText->GetLabel().c_str()),
            floor->GetLevelManager()->GetCurrentLevelStr().c_str());
  TScoreManager& scores = *floor->GetScoreManager();
  scores.SetScore(1, scores.GetState().scoreFloor[1] + 40);
  Step();
  EXPECT_EQ(LabelOf(board1, "scoreval"), "<outline color='000000' size='2'>0</outline>")
      << "the far board, hidden for one player, is not filled";

  scores.SetScore(0, scores.GetState().scoreFloor[0] + 1000);
  Step();
  EXPECT_EQ(LabelOf(board0, "scoreval"), "<outline color='000000' size='2'>1000</outline>");
  FW51::TWindow* expert = board0->FindChild("expert", -1);
  EXPECT_TRUE(expert->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled));
  EXPECT_FALSE(board0->FindChild("goal", -1)->HasFlags(FW51::TWindow::kFlagVisible))
      << "at the goal the expert line shows";
  const std::string line = LabelOf(board0, "expert");
  EXPECT_EQ(line.rfind("<outline color='000000' size='1'>", 0), 0u) << line;
  EXPECT_NE(line.find("2000</outline>"), std::string::npos) << line;

  game->SetTwoPlayerStatus(true);
  EXPECT_EQ(LabelOf(board1, "scoreval"), "<outline color='000000' size='2'>40</outline>")
      << "filled as it appears";
  EXPECT_EQ(LabelOf(board1, "nameval"), std::string(game->GetPlayerNameText(1, true).c_str()))
      << "player 1 is the computer's";
}

// The board shows the level score after every step and moves straight from one score to the
// next, never through a value between that the score did not have: gains, a group walking out
// at its table whose loss (no more than the score holds above the day's start) drops the board
// by the amount its red text over the table says, and a second walk-out at the day's start.
TEST_F(GameHudTest, TheScoreboardMovesStraightToEachScoreAndALossByTheAmountItsTextSays) {
  OpenWithHud(0);
  TScoreManager& scores = *floor->GetScoreManager();
  const auto shown = [&] {
    const std::string label = LabelOf(board0, "scoreval");
    const size_t open = label.find('>');
    return std::stoi(label.substr(open + 1, label.find('<', open) - open - 1));
  };
  const auto level = [&] { return scores.GetScore(0) - scores.GetState().scoreFloor[0]; };
  int before = shown();
  const auto stepAndCheck = [&] {
    Step();
    const int now = level();
    EXPECT_EQ(shown(), now);
    EXPECT_GE(shown(), std::min(before, now));
    EXPECT_LE(shown(), std::max(before, now));
    before = now;
  };
  for (const int amount : {370, 20}) {
    SCOPED_TRACE(amount);
    scores.SetScore(0, scores.GetState().scoreFloor[0] + amount);
    stepAndCheck();
    TParty* party = AddParty(40 + amount, {eColorRed, eColorBlue});
    Seat(party->GetPartyId(), Table(0)->GetStationId());
    stepAndCheck();
    ASSERT_TRUE(IsSeated(party));
    while (!scores.GetPopups().empty()) stepAndCheck();
    const int held = level();
    party->LoseMood(party->GetHearts(), -1, &floor->GetNoiseRings());
    stepAndCheck();
    ASSERT_FALSE(scores.GetPopups().empty());
    const TScorePopup& loss = *scores.GetPopups().back();
    EXPECT_EQ(std::stoi(loss.text.c_str()), level() - held) << "the red text is the drop";
    EXPECT_EQ(level(), std::max(0, held - party->GetLeavePenalty()));
    EXPECT_TRUE(StepUntil([&] {
      stepAndCheck();
      return !IsSeated(party);
    }));
  }
}

// Two players switched on while the game is paused (their welcome lies over it): the second
// board shows this level's goal at once, not what an earlier level left on it.
TEST_F(GameHudTest, TheSecondBoardShowsTheLevelsGoalTheMomentItAppears) {
  OpenWithHud(2);
  ASSERT_TRUE(Hidden("scoreboard1"));
  FW51::window_cast<FW51::TText>(board1->FindChild("goal", -1))->SetLabel("Goal 300");
  game->PauseGame(true);
  game->SetTwoPlayerStatus(true);
  EXPECT_TRUE(Shown("scoreboard1"));
  EXPECT_NE(LabelOf(board1, "goal").find("1000</outline>"), std::string::npos)
      << LabelOf(board1, "goal");
}

// An endless shift's level number counts its goals from 1, with the tutorial on or off.
TEST_F(GameHudTest, AnEndlessShiftsLevelNumberCountsItsGoalsFromOneWithOrWithoutTheTutorial) {
  const ITutorial::TMaker previous = ITutorial::SetMaker(&sim_test::TTestTutorial::Make);
  OpenWithHud(0, TGameSession::kEndlessMode);
  ASSERT_NE(sim_test::TTestTutorial::last, nullptr);
  for (const bool tutorial : {true, false}) {
    sim_test::TTestTutorial::last->enabled = tutorial;
    game->RefreshScoreboards();
    EXPECT_EQ(std::string(levelText->GetLabel().c_str()), "1") << "tutorial " << tutorial;
  }
  ITutorial::SetMaker(previous);
}

// The player's name on the scoreboard is what the player typed: markup in it shows as typed.
TEST_F(GameHudTest, ThePlayersNameOnTheScoreboardShowsAsTypedNotAsMarkup) {
  TProfilesModule::GetInstance()->CreateNewUser("<b>x</b><br><br>");
  OpenWithHud(0);
  Step();
  const FW51::TTextGraphic* graphic =
      FW51::window_cast<FW51::TText>(board0->FindChild("nameval", -1))->GetGraphic();
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(FW51::testing::ShownLines(*graphic), std::vector<std::string>{"<b>x</b><br><br>"});
  EXPECT_FALSE(FW51::testing::ShowsBold(*graphic));
}

// The scoreboard's name field as the window file makes it (74 px wide, one line shrunk to fit):
// a name too wide for it at 13 px is cut there with an ellipsis, on one line inside the field; a
// name that fits shows whole, markup in it as typed.
TEST_F(GameHudTest, ANameTooWideForTheScoreboardIsCutWithAnEllipsisAtALegibleSize) {
  constexpr const char* kEllipsis = "\xE2\x80\xA6";
  constexpr int kLegible = 13;
  const struct {
    const char* name;
    bool cut;
  } cases[] = {
      {"Ann", false},
      {"WWWWWWWWWWWWWWWW", true},
      {"Wolfgang Maximus", true},
      {"<<<<<<<<<<<<<<<<", true},
  };
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  OpenWithHud(0);
  FW51::TWindow* old = board0->FindChild("nameval", -1);
  board0->RemoveChild(old);
  delete old;
  auto* field = new FW51::TText();
  field->SetName("nameval");
  field->Setup("#", 74, 22,
               FW51::kTextCenter | FW51::kTextMiddle | FW51::kTextNoWrap | FW51::kTextAutoShrink,
               "", 16, FW51::TColor(1, 1, 1, 1));
  board0->AddChild(field, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    profiles->CreateNewUser(c.name);
    profiles->SetCurrentUser(profiles->GetNumUsers() - 1, true);
    game->RefreshScoreboards(true);
    const FW51::TTextGraphic& graphic = *field->GetGraphic();
    const std::string text = graphic.GetText().c_str();
    const std::vector<std::string> lines = FW51::testing::ShownLines(graphic);
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_GE(graphic.GetSize(), kLegible) << text;
    EXPECT_LE(graphic.GetLines()[0]->runs.back().endX, graphic.GetWidth()) << text;
    const bool endsCut = text.size() >= 3 && text.compare(text.size() - 3, 3, kEllipsis) == 0;
    EXPECT_EQ(endsCut, c.cut) << text;
    const std::string name = c.name;
    if (!c.cut) {
      EXPECT_EQ(lines[0], name);
      EXPECT_EQ(graphic.GetSize(), 16) << "a short name at the field's own size";
    } else {
      // What shows before the ellipsis is the name's beginning, markup as typed.
      const std::string start = lines[0].substr(0, lines[0].size() - 1);
      EXPECT_GE(start.size(), 3u) << text;
      EXPECT_EQ(name.compare(0, start.size(), start), 0) << text;
    }
  }
}

TEST_F(GameHudTest, TheTimerShowsElevenFacesAndNoneOnceTheTimeIsUp) {
  EXPECT_EQ(TGameTimer::FaceFor(0.0f), 0);
  EXPECT_EQ(TGameTimer::FaceFor(0.5f), 5);
  EXPECT_EQ(TGameTimer::FaceFor(0.999f), 10);
  EXPECT_EQ(TGameTimer::FaceFor(1.0f), -1);
  OpenWithHud(0);
  EXPECT_EQ(timer->GetFace(), FW51::TTexture::Get(TGameTimer::kFirstFace));
  floor->GetLevelState().perLevel.levelTimeFraction = 0.999f;
  timer->Draw();
  EXPECT_EQ(timer->GetFace(), FW51::TTexture::Get("ui/timer/timer10"));
  floor->GetLevelState().perLevel.levelTimeFraction = 0.3f;
  Session().SetCurrentGameMode(TGameSession::kEndlessMode);
  timer->Draw();
  EXPECT_EQ(timer->GetFace(), FW51::TTexture::Get("ui/timer/timer10")) << "nothing in endless mode";
  Session().SetCurrentGameMode(TGameSession::kStoryMode);
  timer->Draw();
  EXPECT_EQ(timer->GetFace(), FW51::TTexture::Get("ui/timer/timer03"));
  floor->GetLevelState().perLevel.levelTimeFraction = 1.0f;
  timer->Draw();
  EXPECT_EQ(timer->GetFace(), FW51::TTexture::Get("ui/timer/timer03")) << "none at 1.0";
}

TEST_F(GameHudTest, LayersDrawNothingUnderAnotherParent) {
  StartLevel(0);
  TGameUILayer scoreLayer;
  TGamePostUILayer bannerLayer;
  scoreLayer.Draw();
  bannerLayer.Draw();
  EXPECT_EQ(TGamePostUILayer::BannerAlpha(1.0f), 0.5f);
  EXPECT_EQ(TGamePostUILayer::BannerCentreY(1.0f, 384), 192) << "halfway up at t = 1";
  EXPECT_EQ(TGamePostUILayer::BannerCentreY(0.3f, 384), 384);
}

}  // namespace
