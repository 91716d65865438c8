/*
 * Tests the level's end screen from a small window file written for the purpose. The fixture opens
 * that file in a new modal window, fills the screen in the order a caller must keep (SetStats
 * before SetOutcome) and then steps it. Most tests call Update by hand and count runs, so their
 * numbers follow from the 0.016 s step; the task tests move the clock with Step instead. A second
 * fixture adds a GL context and reads pixels back to check what the stamp and the doodle draw.
 */
#include "game/screens/level_over.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/testing/screens_test_support.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "testing/gl_context.h"
#include "windows/image.h"
#include "windows/modal_window.h"
#include "windows/text.h"

namespace {

using screens_test::ProgressScreensTest;

constexpr const char kOverScript[] = "scripts/levelover.lua";
// The counts stand in a column at x 600 (served 800 px right of its start point); the expert
// picture at (700, 100).
constexpr const char kOverFile[] = R"(
local function Label(name, x, y) return Text{ name = name, x = x or 0, y = y or 0, w = 100, h = 30 } end
local function Knob(name) return Button{ name = name, x = 0, y = 700, w = 100, h = 40 } end
MakeDialog{
  LevelOver{ name = 'leveloverwin', x = 0, y = 0, w = 1024, h = 768,
    Bitmap{ name = 'backgroundimage', x = 0, y = 0 },
    Label('restaurant_name'), Label('thankyou', 10, 10), Label('levelinfo', 20, 20),
    Label('upgradetext', 30, 30), Label('expertlabel', 40, 40),
    Label('tablesserved', 500, 250), Label('served', 1200, 250),
    Label('tableslost', 500, 290), Label('lost', 600, 290),
    Label('levelstr', 500, 330), Label('level', 600, 330),
    Label('levelordersstr', 500, 370), Label('levelorders', 600, 370),
    Label('leveltipsstr', 500, 410), Label('leveltips', 600, 410),
    Label('levelcolormatchesstr', 500, 450), Label('levelcolormatches', 600, 450),
    Label('levelpenaltiesstr', 500, 490), Label('levelpenalties', 600, 490),
    Label('levelscorestr', 500, 530), Label('levelscore', 600, 530),
    Label('score', 600, 600),
    Bitmap{ name = 'upgradeimage', x = 100, y = 400 },
    Bitmap{ name = 'expert', x = 700, y = 100, image = 'ui/expert' },
    Window{ name = 'nelowin', w = 10, h = 10 }, Window{ name = 'nelolose', w = 10, h = 10 },
    LevelOverExpert{ name = 'expertwin', x = 0, y = 0, w = 1024, h = 768 },
    LevelOverDoodle{ name = 'leveloverdoodle', x = 0, y = 0, w = 1024, h = 768 },
    Knob('continue'), Knob('restart'), Knob('tryagain'), Knob('extralevels'), Knob('quit'),
    Knob('highscorebutton'),
    Label('highscoretext'),
  },
}
-- The counts show as they fly in, the buttons at the end.
for _, name in ipairs{ 'served', 'lost', 'levelorders', 'leveltips', 'levelcolormatches',
                       'levelpenalties', 'levelscore', 'score', 'continue', 'restart',
                       'tryagain', 'extralevels', 'quit', 'highscorebutton', 'highscoretext' } do
  SetWindowVisible(name, false)
end
)";

constexpr int kShown = FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled;

// Where the counts stand in the window file.
const std::vector<std::pair<const char*, std::pair<int, int>>> kHomes = {
    {"served", {1200, 250}},           {"lost", {600, 290}},
    {"levelorders", {600, 370}},       {"leveltips", {600, 410}},
    {"levelcolormatches", {600, 450}}, {"levelpenalties", {600, 490}},
    {"levelscore", {600, 530}},        {"score", {600, 600}}};

class LevelOverTest : public ProgressScreensTest {
 protected:
  void SetUp() override {
    ProgressScreensTest::SetUp();
    // The format keeps the first number and the text and drops the rest, so a label such as [1]-10
    // shows both what was written and which number SetOutlinedText was given.
    Strings({{"formattext.outline_rgb_cpp", "[%%1%%]%%5%%"},
             {"restaurant.diner.name", "Nelo's Diner"}});
    WritePng("ui/expert", 40, 20, {255, 0, 0, 255});
    Write(kOverScript, kOverFile);
    Session().SetCurrentRestaurant("diner");
  }

  // Opens the screen as the game window does: a new modal window with the script run in it.
  TLevelOver* OpenOver() {
    // The modal is pushed before the script runs, because the screen starts its task on the top
    // modal window while it is being built.
    auto* modal = new FW51::TModalWindow();
    modal->SetName(kOverScript);
    windows->PushModal(modal);
    modal->SetSize(1024, 768);
    windows->RunScriptInWindow(modal, kOverScript);
    return Find<TLevelOver>("leveloverwin");
  }

  // Filled as the game window fills a story level.
  TLevelOver* OpenStory(int level, bool passed, bool expert) {
    // The level counts from 0 and has to be set first, as SetStats looks up the upgrade for the
    // session's current level. A level not passed is given as game over.
    Session().SetCurrentLevel(level);
    TLevelOver* over = OpenOver();
    if (!over) return nullptr;
    over->SetStats("7", "1", "5", "12", "40", "3", "-10", "1234");
    over->SetOutcome(passed, !passed, "doodle");
    over->SetExpertReached(expert);
    over->SetLevelInfoText("Well done.");
    return over;
  }

  // A window that does not exist counts as not shown, so an EXPECT_FALSE says something only about
  // a name that stands in the window file.
  bool Shown(const char* name) {
    FW51::TWindow* window = Find(name);
    return window && window->HasFlags(kShown);
  }
  // The names come in the order of this list and not in the order ShowButtons enables them, so an
  // expected list must follow it or be sorted.
  std::vector<std::string> ShownButtons() {
    std::vector<std::string> shown;
    for (const char* name :
         {"continue", "restart", "tryagain", "extralevels", "quit", "highscorebutton",
          "highscoretext"}) {
      if (Shown(name)) shown.emplace_back(name);
    }
    return shown;
  }
  // The phases the screen passes through, each once, until it is done.
  static std::vector<int> Phases(TLevelOver& over) {
    // The cap keeps a screen that does not finish from hanging the test. A whole pass needs far
    // fewer steps: 63 for the pause, 8 x 19 for the counts, 22 for a stamp and 1 for the buttons,
    // 238 together.
    std::vector<int> phases{over.GetPhase()};
    for (int run = 0; run < 2000 && over.GetPhase() != TLevelOver::kDone; ++run) {
      over.Update(TLevelOver::kStepSeconds);
      if (over.GetPhase() != phases.back()) phases.push_back(over.GetPhase());
    }
    return phases;
  }
};

TEST_F(LevelOverTest, TheCountsAndTheEarnedUpgradeOfTheFifthDinerLevel) {
  TLevelOver* over = OpenStory(4, true, false);
  ASSERT_NE(over, nullptr);
  auto* served = Find<FW51::TText>("served");
  ASSERT_NE(served, nullptr);
  EXPECT_EQ(served->GetLabel(), FW51::str("[0]7"));
  EXPECT_EQ(Find<FW51::TText>("levelpenalties")->GetLabel(), FW51::str("[1]-10"));
  EXPECT_EQ(Find<FW51::TText>("levelscore")->GetLabel(), FW51::str("[0]1234"));
  EXPECT_EQ(Find<FW51::TText>("restaurant_name")->GetLabel(), FW51::str("[0]Nelo's Diner"));
  EXPECT_EQ(over->GetUpgradeRow(), 2);
  EXPECT_STREQ(TLevelOver::GetUpgradeRow(2).image, "nelo_upgrade_5_planterbox");
  // No such pictures here: the images get the names' (empty) textures, and stay as they are.
  EXPECT_TRUE(Shown("upgradeimage"));
  EXPECT_TRUE(Shown("upgradetext"));
  EXPECT_FALSE(Shown("levelinfo"));
  EXPECT_TRUE(Shown("nelowin"));
  EXPECT_FALSE(Shown("nelolose"));
  EXPECT_EQ(Find("lost")->GetRect().left, 600) << "nothing moves right";
  EXPECT_EQ(Find<FW51::TText>("upgradetext")->GetLabel(), FW51::str("Well done."));
  EXPECT_EQ(Find<FW51::TText>("levelinfo")->GetLabel(), FW51::str("Well done."));
  // The screen has been filled but not stepped, so the buttons and the expert picture and label
  // are still hidden.
  EXPECT_TRUE(ShownButtons().empty());
  EXPECT_FALSE(Shown("expert"));
  EXPECT_FALSE(Shown("expertlabel"));
}

// The files are written before the screen opens, since SetStats and SetOutcome fetch them by name
// while it is filled. The textures are compared as pointers, which relies on Get handing out one
// texture for one name.
TEST_F(LevelOverTest, TheUpgradePicturesAreTheRowsOwn) {
  WritePng("backgrounds/nelo_upgrade_5_planterbox", 30, 20, {0, 255, 0, 255});
  WritePng("backgrounds/level_over_upgrade", 50, 40, {0, 0, 255, 255});
  WritePng("ui/doodles/doodle", 10, 10, {0, 0, 255, 255});
  TLevelOver* over = OpenStory(4, true, false);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(Find<FW51::TImage>("upgradeimage")->GetTexture(),
            FW51::TTexture::Get("backgrounds/nelo_upgrade_5_planterbox"));
  EXPECT_EQ(Find<FW51::TImage>("backgroundimage")->GetTexture(),
            FW51::TTexture::Get("backgrounds/level_over_upgrade"));
  EXPECT_EQ(Find<TLevelOverDoodle>("leveloverdoodle")->GetTexture(),
            FW51::TTexture::Get("ui/doodles/doodle"));
}

// Level 3 has no row in the table, so 120 pixels are added: 600 becomes 720, 1200 becomes 1320 and
// 40 becomes 160.
TEST_F(LevelOverTest, ALevelWithoutAnUpgradeMovesTheTwentyWindowsRight) {
  TLevelOver* over = OpenStory(3, true, false);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->GetUpgradeRow(), -1);
  EXPECT_EQ(Find("lost")->GetRect().left, 720);
  EXPECT_EQ(Find("served")->GetRect().left, 1320);
  EXPECT_EQ(Find("levelscorestr")->GetRect().left, 620);
  EXPECT_EQ(Find("expertlabel")->GetRect().left, 160);
  EXPECT_EQ(Find("score")->GetRect().left, 600) << "not one of the twenty";
  EXPECT_TRUE(Shown("levelinfo"));
  EXPECT_FALSE(Shown("upgradetext"));
  EXPECT_TRUE(Shown("upgradeimage")) << "passed";

  // Lost, with an upgrade row: the same move, the losing figure.
  windows->DoPopModal(kOverScript);
  windows->Update();
  over = OpenStory(4, false, false);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(Find("lost")->GetRect().left, 720);
  EXPECT_FALSE(Shown("upgradeimage"));
  EXPECT_TRUE(Shown("nelolose"));
  // OpenStory gives a doodle's name here too, but SetOutcome uses it just for a passed level.
  EXPECT_EQ(Find<TLevelOverDoodle>("leveloverdoodle")->GetTexture(), nullptr);
}

// The pause ends once the time is past 1 s: 62 runs make 0.992 and 63 make 1.008. The count then
// moves 12.8 pixels a run, so its 240 pixels need 18.75 runs, that is 19.
TEST_F(LevelOverTest, ThePauseLasts63RunsAndTheFirstCountRises240PixelsUpItsColumnIn19More) {
  TLevelOver* over = OpenStory(4, true, false);
  ASSERT_NE(over, nullptr);
  for (int run = 1; run <= 62; ++run) over->Update(TLevelOver::kStepSeconds);
  EXPECT_EQ(over->GetPhase(), TLevelOver::kPause);
  EXPECT_EQ(over->GetFlyingWindow(), nullptr);
  over->Update(TLevelOver::kStepSeconds);
  ASSERT_EQ(over->GetPhase(), 1);
  FW51::TWindow* served = Find("served");
  ASSERT_EQ(over->GetFlyingWindow(), served);
  EXPECT_EQ(served->GetRect().left, 1200);
  EXPECT_EQ(served->GetRect().top, 490);
  EXPECT_TRUE(served->HasFlags(kShown));
  for (int run = 1; run <= 18; ++run) {
    over->Update(TLevelOver::kStepSeconds);
    ASSERT_EQ(over->GetPhase(), 1) << run;
    EXPECT_EQ(served->GetRect().left, 1200) << "straight up";
  }
  // 490 - 230.4 is 259.6, and the window gets the whole part.
  EXPECT_EQ(served->GetRect().top, 259) << "18 runs cover 230.4 pixels";
  // A full step would reach 246.8, so the count is stopped at 250. The same run places the next
  // one at 290 + 240 = 530.
  over->Update(TLevelOver::kStepSeconds);
  EXPECT_EQ(served->GetRect().top, 250);
  EXPECT_EQ(over->GetPhase(), 2);
  EXPECT_EQ(over->GetFlyingWindow(), Find("lost"));
  EXPECT_EQ(Find("lost")->GetRect().left, 600);
  EXPECT_EQ(Find("lost")->GetRect().top, 530);
}

// Looks after each step for an overlap between the flying count and the other visible captions and
// counts. The level's number is the critical case: "lost" rises from 530 to 290 and passes the
// number's place at 330, so Update keeps the number hidden until then.
TEST_F(LevelOverTest, NoCountCrossesACaptionOrAnotherCountOnItsWay) {
  const char* captions[] = {"tablesserved",   "tableslost",      "levelstr",
                            "levelordersstr", "leveltipsstr",    "levelcolormatchesstr",
                            "levelpenaltiesstr", "levelscorestr"};
  const char* counts[] = {"served",         "lost",           "level",
                          "levelorders",    "leveltips",      "levelcolormatches",
                          "levelpenalties", "levelscore"};
  // Level 3 has no upgrade and shifts the columns, level 4 has one and leaves them where they are.
  for (const int level : {3, 4}) {
    TLevelOver* over = OpenStory(level, true, false);
    ASSERT_NE(over, nullptr);
    int crossings = 0;
    for (int run = 0; run < 2000 && over->GetPhase() != TLevelOver::kDone; ++run) {
      over->Update(TLevelOver::kStepSeconds);
      const FW51::TWindow* flying = over->GetFlyingWindow();
      if (!flying) continue;
      const FW51::TRect at = flying->GetRect();
      for (const auto& names : {std::vector<const char*>(std::begin(captions), std::end(captions)),
                                std::vector<const char*>(std::begin(counts), std::end(counts))}) {
        for (const char* name : names) {
          const FW51::TWindow* other = Find(name);
          if (other == flying || !other->HasFlags(kShown)) continue;
          const FW51::TRect r = other->GetRect();
          // Rectangles that merely touch at an edge do not count as crossing.
          if (at.left < r.right && r.left < at.right && at.top < r.bottom && r.top < at.bottom) {
            ADD_FAILURE() << "level " << level << ": " << flying->GetName().c_str() << " over "
                          << name << " at " << at.left << "," << at.top;
            ++crossings;
          }
        }
      }
      if (crossings > 3) break;
    }
    EXPECT_TRUE(Shown("level")) << "the level's number shows once the counts over it landed";
    windows->DoPopModal(kOverScript);
    windows->Update();
  }
}

// Compares the whole chain of phases. In a story game 7 comes before 6. In an endless one the
// second count flies in phase 6, which a story game uses for "levelscore", and "score" follows it
// in phase 8.
TEST_F(LevelOverTest, AStoryLevelShowsEveryCountAndAnEndlessOneThreeThenOnlyQuit) {
  TLevelOver* over = OpenStory(4, true, false);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(Phases(*over), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 6, 8, 10, 11}));
  // Level 4 has an upgrade, so nothing is shifted and the counts must end exactly at their places
  // in the file.
  for (const auto& [name, home] : kHomes) {
    EXPECT_EQ(Find(name)->GetRect().left, home.first) << name;
    EXPECT_EQ(Find(name)->GetRect().top, home.second) << name;
    EXPECT_TRUE(Shown(name)) << name;
  }
  EXPECT_EQ(ShownButtons(), (std::vector<std::string>{"continue", "restart", "quit"}));
  windows->DoPopModal(kOverScript);
  windows->Update();

  // The mode is read when a count lands and when the buttons are chosen, so it is set before the
  // first step.
  Session().SetCurrentGameMode(TGameSession::kEndlessMode);
  over = OpenOver();
  ASSERT_NE(over, nullptr);
  over->EnableHighScoreButton();
  over->SetStats("7", "1", "5", "12", "40", "3", "-10", "1234");
  over->SetOutcome(false, true, "");
  over->SetExpertReached(false);
  EXPECT_EQ(Phases(*over), (std::vector<int>{0, 1, 6, 8, 10, 11}));
  for (const char* name : {"served", "lost", "score"}) EXPECT_TRUE(Shown(name)) << name;
  // Their flights are skipped, so nothing enables them after the script has hidden them.
  for (const char* name : {"levelorders", "levelpenalties", "levelscore"}) {
    EXPECT_FALSE(Shown(name)) << name;
  }
  EXPECT_EQ(ShownButtons(), (std::vector<std::string>{"quit", "highscorebutton", "highscoretext"}));
}

// Runs each case to its end and compares the buttons alone. Modes 1 and 2 are extra levels; one of
// these cases asks for high scores and must still not show them, because ShowButtons returns
// before it reaches them.
TEST_F(LevelOverTest, TheButtonsFollowTheOutcomeAndTheLevelMode) {
  const struct {
    bool passed;
    bool gameOver;
    int levelMode;
    bool highScores;
    std::vector<std::string> buttons;
  } cases[] = {
      {true, false, 0, false, {"continue", "restart", "quit"}},
      {false, true, 0, false, {"tryagain", "quit"}},
      {false, false, 0, false, {"tryagain"}},
      {true, false, 0, true, {"continue", "restart", "quit", "highscorebutton", "highscoretext"}},
      // A won extra level leads on to the other extra levels, again, or to the menu.
      {true, false, 1, true, {"extralevels", "restart", "quit"}},
      {false, true, 1, false, {"tryagain", "quit"}},
      {false, true, 2, false, {"tryagain", "quit"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.passed) + " " + std::to_string(c.gameOver) + " " +
                 std::to_string(c.levelMode));
    Session().SetLevelMode(c.levelMode);
    Session().SetCurrentLevel(3);
    TLevelOver* over = OpenOver();
    ASSERT_NE(over, nullptr);
    if (c.highScores) over->EnableHighScoreButton();
    over->SetStats("", "", "", "", "", "", "", "");
    over->SetOutcome(c.passed, c.gameOver, "");
    over->SetExpertReached(false);
    Phases(*over);
    std::vector<std::string> want = c.buttons;
    // Sorted on both sides, so the table may list the buttons in any order.
    std::sort(want.begin(), want.end());
    std::vector<std::string> got = ShownButtons();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    windows->DoPopModal(kOverScript);
    windows->Update();
  }
}

// In this phase the time grows by 0.032 a run, one step in Update and one in UpdateExpertStamp.
// Run 21 ends at 0.672 and run 22 at 0.704, past the 0.7 where the stamp has settled. So scales[i]
// belongs to the time (i + 1) x 0.032.
TEST_F(LevelOverTest, TheExpertStampGrowsSwellsAndSettlesIn22Runs) {
  TLevelOver* over = OpenStory(4, true, true);
  ASSERT_NE(over, nullptr);
  auto* stamp = Find<TLevelOverExpert>("expertwin");
  ASSERT_NE(stamp, nullptr);
  while (over->GetPhase() != TLevelOver::kExpertStamp) over->Update(TLevelOver::kStepSeconds);
  // Entering the phase does not touch the stamp; the phase's first step switches it on, with the
  // time starting from 0.
  EXPECT_FALSE(stamp->IsActive());
  EXPECT_EQ(over->GetPhaseTime(), 0.0f);
  std::vector<float> scales;
  int runs = 0;
  while (over->GetPhase() == TLevelOver::kExpertStamp) {
    over->Update(TLevelOver::kStepSeconds);
    scales.push_back(stamp->GetScale());
    ++runs;
  }
  EXPECT_EQ(runs, 22);
  EXPECT_TRUE(stamp->IsActive());
  EXPECT_NEAR(scales[0], 0.064f, 1e-4) << "t = 0.032";
  EXPECT_NEAR(scales[14], 0.96f, 1e-4) << "t = 0.48";
  // 0.044 into the 0.1 s of swelling: 1 + 0.44 x 0.1.
  EXPECT_NEAR(scales[16], 1.044f, 1e-3) << "t = 0.544";
  // 0.008 into the 0.1 s of settling: 1 + 0.92 x 0.1 = 1.092.
  EXPECT_NEAR(scales[18], 1.1f - 0.008f, 1e-3) << "t = 0.608";
  EXPECT_EQ(scales.back(), 1.0f);
  EXPECT_TRUE(Shown("expertlabel"));
  EXPECT_EQ(over->GetPhase(), TLevelOver::kShowButtons);
  // The stamp's last step just changes the phase; the buttons come with the next one.
  over->Update(TLevelOver::kStepSeconds);
  EXPECT_EQ(ShownButtons(), (std::vector<std::string>{"continue", "restart", "quit"}));
}

// Here "expertwin" is a plain Window, so the cast to TLevelOverExpert gives null and phase 9 lasts
// one step. The counts are missing as well: a flight without a window counts as landed at once,
// yet the phases still come in their full order.
TEST_F(LevelOverTest, WithoutAStampTheButtonsFollowTheScore) {
  Write(kOverScript,
        "MakeDialog{ LevelOver{ name = 'leveloverwin', w = 1024, h = 768, "
        "Window{ name = 'expertwin', w = 10, h = 10 }, "
        "Button{ name = 'continue', w = 10, h = 10 } } }");
  TLevelOver* over = OpenStory(4, true, true);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(Phases(*over), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11}));
  EXPECT_TRUE(Shown("continue"));
}

// The runs are counted during the pause, where phaseTime grows by 0.016 a run and is not reset
// before 1 s has passed.
TEST_F(LevelOverTest, TheTaskStepsTheScreenEvery16MsAndEndsWithTheButtons) {
  TLevelOver* over = OpenStory(4, true, false);
  ASSERT_NE(over, nullptr);
  ASSERT_NE(over->GetTask(), nullptr);
  FW51::TModalWindow* modal = over->GetModalParent();
  EXPECT_TRUE(modal->GetTaskList()->Contains(over->GetTask()));
  Step(16);
  EXPECT_NEAR(over->GetPhaseTime(), 0.016f, 1e-6);
  // Late: the runs due before now are caught up at once.
  Step(48);
  // Three runs in all at 64 ms; the fourth is due exactly now and is made by the next step.
  EXPECT_NEAR(over->GetPhaseTime(), 0.048f, 1e-6);
  Step(0);
  EXPECT_NEAR(over->GetPhaseTime(), 0.064f, 1e-6) << "the one due now";
  // The hold gives null once Run has returned false. The limit of 1000 steps ends the loop if that
  // does not happen.
  for (int i = 0; i < 1000 && over->GetTask(); ++i) Step(16);
  EXPECT_EQ(over->GetTask(), nullptr);
  EXPECT_EQ(over->GetPhase(), TLevelOver::kDone);
  EXPECT_EQ(ShownButtons(), (std::vector<std::string>{"continue", "restart", "quit"}));
}

// The task keeps a plain pointer to the screen, so it must not run again once the modal is gone.
// The 100 steps after closing would use that pointer if it did.
TEST_F(LevelOverTest, AScreenClosedEarlyTakesItsTaskAlong) {
  ASSERT_NE(OpenStory(4, true, true), nullptr);
  Step(16);
  windows->DoPopModal(kOverScript);
  windows->Update();
  for (int i = 0; i < 100; ++i) Step(16);
  EXPECT_EQ(windows->GetTopModal(), dialog);
}

// The sound is due when the time crosses 0.25 s: 15 runs make 0.240 and 16 make 0.256.
TEST_F(LevelOverTest, ThePassSoundPlaysOnThe16thRun) {
  FW51::soundtest::MakeOgg("audio/sfx/sfx_button_general.ogg", 2.0);
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  // The sound thread reads the clocks: the screen is stepped by hand, on no held time.
  now.reset();
  // Made before the screen, whose constructor looks up the sound and whose opening plays it.
  auto sound = std::make_unique<FW51::TSoundManager>();
  TLevelOver* over = OpenStory(4, true, false);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(sound->GetInstanceCount(), 1u) << "the screen opens with it";
  for (int run = 1; run <= 15; ++run) over->Update(TLevelOver::kStepSeconds);
  EXPECT_EQ(sound->GetInstanceCount(), 1u);
  over->Update(TLevelOver::kStepSeconds);
  EXPECT_EQ(sound->GetInstanceCount(), 2u) << "0.256 s";
  // The rest of the pause, to see that the sound is not played again. Run 63 starts the first
  // count, which makes no sound.
  for (int run = 17; run <= 63; ++run) over->Update(TLevelOver::kStepSeconds);
  EXPECT_EQ(sound->GetInstanceCount(), 2u);
  // The windows go first, as the screen holds the button sound and should let go of it while the
  // manager still exists.
  windows.reset();
  sound.reset();
}

TEST_F(LevelOverTest, ALostLevelPlaysNoPassSound) {
  FW51::soundtest::MakeOgg("audio/sfx/sfx_button_general.ogg", 2.0);
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  now.reset();
  auto sound = std::make_unique<FW51::TSoundManager>();
  TLevelOver* over = OpenStory(4, false, false);
  ASSERT_NE(over, nullptr);
  for (int run = 1; run <= 63; ++run) over->Update(TLevelOver::kStepSeconds);
  // The one instance is from the opening; a lost level crosses 0.25 s without playing.
  EXPECT_EQ(sound->GetInstanceCount(), 1u);
  windows.reset();
  sound.reset();
}

// Drawing the stamp and the doodle on a 1024 x 768 surface over a white screen.
class LevelOverDrawTest : public LevelOverTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    LevelOverTest::SetUp();
    StartRenderer(1024, 768);
    root->color = FW51::TColor(1, 1, 1, 1);
  }
  // The renderer goes after the base class has torn down, and the GL context, a member of the
  // fixture, outlives both.
  void TearDown() override {
    LevelOverTest::TearDown();
    FW51::TRenderer::DeleteInstance();
  }
  kxtest::TImage Frame() {
    windows->Draw();
    return kxtest::ReadPixels(0, 0, 1024, 768, true);
  }
  kxtest::TScopedGLContext context{1024, 768};
};

// Nothing is stepped here: the stamp is switched on and scaled by hand, so the two Draw methods
// are tested apart from the phases.
TEST_F(LevelOverDrawTest, TheStampDrawsTheExpertPictureAtItsPlaceAndTheDoodleAt260By205) {
  WritePng("ui/doodles/doodle", 20, 10, {0, 0, 255, 255});
  TLevelOver* over = OpenStory(4, true, true);
  ASSERT_NE(over, nullptr);
  auto* stamp = Find<TLevelOverExpert>("expertwin");
  ASSERT_NE(stamp, nullptr);
  kxtest::TImage image = Frame();
  EXPECT_EQ(image.At(720, 110), (std::array<uint8_t, 4>{255, 255, 255, 255}))
      << "the expert picture hidden, the stamp not begun";
  EXPECT_EQ(image.At(260, 205), (std::array<uint8_t, 4>{0, 0, 255, 255})) << "the doodle";
  // The doodle, 20 pixels wide, is centred on 260 and ends at 270; drawn from its corner it would
  // cover 272 as well.
  EXPECT_EQ(image.At(272, 205), (std::array<uint8_t, 4>{255, 255, 255, 255}));

  stamp->SetActive(true);
  stamp->SetScale(2.0f);
  image = Frame();
  kxtest::SavePng(kxtest::ArtifactDir() + "/level_over_stamp.png", image);
  // The 40 x 20 picture round (720, 110), twice its size.
  EXPECT_EQ(image.At(720, 110), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  // Twice the size covers x 680 to 760 and y 90 to 130. The points at x 685 and y 125 lie outside
  // the unscaled picture (700 to 740 by 100 to 120), so they prove the scale, and y 135 lies
  // outside both.
  EXPECT_EQ(image.At(685, 110), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.At(720, 125), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.At(720, 135), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

}  // namespace
