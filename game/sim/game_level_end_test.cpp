// A level's opening and closing in the game window: the intro screen, closing time, the level's
// end with its outcome, saved statistics, high score and metrics, the level-over screen's
// values, the medals, the endless upgrade offer and the upgrade hooks, the decor texts and the
// developer's cheat commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/sim/customer_type.h"
#include "game/sim/end_cards.h"
#include "game/sim/game.h"
#include "game/sim/game_post_ui_layer.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/sim/upgrade_flash.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/phone_station.h"
#include "game/stations/waiting_bench.h"
#include "game/testing/session_test_support.h"
#include "game/testing/sim_test_support.h"
#include "platform/kx_hiscores.h"
#include "script/clock.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/window_manager.h"

namespace {

using FW51::str;
using session_test::StatusBlocks;
using sim_test::CareerLevel;
using sim_test::LayoutText;

// The two thresholds that SetUp writes into the three career level files. Tests land on them
// exactly or one point short, so 300 passes, 299 fails and 450 marks the expert. kExpert has to
// stay above kGoal, or no score could pass a level without the expert mark.
constexpr int kGoal = 300;
constexpr int kExpert = 450;

// The fixture writes a small restaurant to disk, and a test then starts a level, sets or earns a
// score and ends the level. What the end left behind is read from three places: the session
// (statistics, high scores, last level played), the status blocks of the metrics, and the
// recording `screens` object, whose lists grow by one entry for each level-over or intro screen
// that gets filled.
class LevelEndTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // Three seconds of closing time are 150 steps at 50 steps a second. The closing tests count
    // their steps against this number, so changing it changes their expected values.
    WriteRestaurant("<closingTimeMS>3000</closingTimeMS>");
    // Two table entries in the third row give the floor Table(0) and Table(1), which the seating
    // and dirty-table tests use by index.
    const std::string tables = LayoutText({"", "", "....r2b.....r4b"});
    for (int level = 1; level <= 3; ++level) {
      // The files are numbered from 1 while StartLevel counts from 0, so StartLevel(0) plays
      // level_001.xml. A test that needs another level writes over the same path before it starts
      // the level.
      Put(FW51::Format("%slevels/level_%03d.xml", sim_test::kFolder, level).c_str(),
          CareerLevel(kGoal, tables, {{8000}}, "<expert>" + std::to_string(kExpert) + "</expert>"));
    }
    // The second goal is a step on top of the first: reaching 2000 moves the goal to 2000 + 1000 =
    // 3000. The extra layout1 with its single table is the further layout that an endless shift
    // can offer, and a test without such an offer has to replace this file.
    Put(std::string(sim_test::kFolder) + "levels/endless.xml",
        "<dataroot><a><level>1</level><goal1>2000</goal1><goal2>1000</goal2><layout>" + tables +
            "</layout><layout1>" + LayoutText({"", "", "", "", "", "", "..r2b"}) +
            "</layout1></a></dataroot>");
    // The window's name matters more than its size: the results are handed to the child called
    // leveloverwin, and a script that names it otherwise gets no results at all. The intro works
    // with levelintrowin in the same way.
    Put("scripts/levelover.lua", "MakeDialog{ Window{ name = 'leveloverwin', w = 10, h = 10 } }");
    Put("scripts/levelintro.lua", "MakeDialog{ Window{ name = 'levelintrowin', w = 10, h = 10 } }");
    PutAnimation(TUpgradeFlash::kArt, 2, 20, 20, 10, 10, {},
                 {{TUpgradeFlash::kTimeline, {{1, 100}, {2, 100}}}});
    windows->RegisterWindowClass(TUpgradeFlash::kTypeName, &TUpgradeFlash::Create);
  }
  void TearDown() override {
    // The maker is set through a static call and would outlast the test that set it, giving later
    // tests a tutorial they did not ask for. It is cleared here for every test, whether or not
    // that test set one.
    ITutorial::SetMaker(nullptr);
    SimTest::TearDown();
  }

  // Looked up through the floor at each call and not kept, so it follows whatever floor the latest
  // StartLevel left.
  TScoreManager& Score() { return *floor->GetScoreManager(); }
  FW51::TModalWindow* Top() {
    return FW51::window_cast<FW51::TModalWindow>(windows->GetTopModal());
  }
  // The values of the status blocks of that name, the block's name lines left out.
  std::vector<std::vector<std::string>> Blocks(const std::string& name) {
    auto blocks = StatusBlocks(*states, name);
    // Drops the first and the last line of a block and keeps the values between them. A block
    // needs at least two lines for this, as the range would otherwise run backwards.
    for (auto& block : blocks) block = std::vector<std::string>(block.begin() + 1, block.end() - 1);
    return blocks;
  }
  // Children of the game window as a window file makes them.
  void AddChildWindow(const char* name, FW51::TWindow* window = nullptr) {
    // A plain window is enough for tests that look only at whether a child exists or is shown; the
    // flash tests pass their own object so that they can ask it whether it plays.
    if (!window) window = new FW51::TWindow();
    window->SetName(name);
    window->SetSize(10, 10);
    game->AddChild(window, true);
  }
  // A child that does not exist counts as not shown, so a false result alone does not prove that
  // the window was hidden.
  bool Shown(const char* name) {
    const FW51::TWindow* window = game->FindChild(name, -1);
    return window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
  // Steps until the level is over; the steps taken, or -1 when it never ended.
  int StepsToLevelOver(int limit) {
    // Counting starts at 1 and the phase is read after the step, so the result is the number of
    // the step in which the level ended. A level that was already over before the call would give
    // 1.
    for (int i = 1; i <= limit; ++i) {
      Step();
      if (floor->GetLevelPhase() == ePhaseLevelOver) return i;
    }
    return -1;
  }
};

TEST_F(LevelEndTest, AScoreExactlyAtTheGoalPassesSavesTheStatsAndReportsMedalOne) {
  StartLevel(0);
  // Only 120 of the final 300 points are booked as order points. The rest has no line of its own
  // and is added to the service line, which is why the results below show 300 there and not 120.
  Score().GetState().served[0] = 4;
  Score().GetState().orderPoints[0] = 120;
  game->SetLevelScore(kGoal);
  game->EndLevel();

  EXPECT_EQ(floor->GetLevelPhase(), ePhaseLevelOver);
  EXPECT_EQ(Top()->GetName(), str("scripts/levelover.lua"));
  const TLevelStats saved = Session().GetLevelStats(sim_test::kRestaurant, 0);
  EXPECT_EQ(saved.score, kGoal);
  EXPECT_EQ(saved.served, 4);
  EXPECT_EQ(saved.goalReached, 1);
  EXPECT_EQ(saved.expertReached, 0);
  EXPECT_TRUE(Session().GetHiscores()->GetTables().empty() ||
              Session().GetHiscores()->GetTables().begin()->second.empty())
      << "a pass submits no high score";

  // The first value says whether the goal was reached and the second whether the expert score was.
  // A score of exactly 300 gives Yes and No.
  EXPECT_EQ(Blocks("Level_01"),
            (std::vector<std::vector<std::string>>{{"add-value=Yes", "add-value=No"}}));
  // The block's values in order: the level's number from 1, one value that is not checked here,
  // the level's score, the medal (0 for a failed level, 1 for the goal, 2 for the expert score)
  // and YES or NO for the pass.
  const auto complete = Blocks("Complete_Level");
  ASSERT_EQ(complete.size(), 1u);
  ASSERT_EQ(complete[0].size(), 5u);
  EXPECT_EQ(complete[0][0], "add-value=1") << "the level tag + 1";
  EXPECT_EQ(complete[0][2], "add-value=" + std::to_string(kGoal));
  EXPECT_EQ(complete[0][3], "add-value=1") << "the medal value";
  EXPECT_EQ(complete[0][4], "add-value=YES");

  ASSERT_EQ(screens.levelOvers.size(), 1u);
  const IGameScreens::TLevelResults& results = screens.levelOvers[0].second;
  // The screen receives the named child inside the dialog, not the modal window that the script
  // opened.
  EXPECT_EQ(screens.levelOvers[0].first, Top()->FindChild("leveloverwin", -1));
  EXPECT_TRUE(results.passed);
  EXPECT_FALSE(results.failed);
  EXPECT_FALSE(results.highScoreButton);
  EXPECT_FALSE(results.expertReached);
  std::vector<std::string> stats;
  for (const str& text : results.stats) stats.emplace_back(text.c_str());
  // The score was set, not earned: what no line names counts with the service.
  EXPECT_EQ(stats, (std::vector<std::string>{"4", "0", "1", "300", "0", "0", "0", "300"}));
  EXPECT_FLOAT_EQ(screens.GetFade(game->GetScreenFade()), 0.0f) << "no fade window here";
  EXPECT_TRUE(Session().GetSessionClock()->IsPaused());
}

TEST_F(LevelEndTest, TheExpertScoreMarksTheStatsTheMetricsAndTheScreen) {
  StartLevel(0);
  // Exactly 450 already counts as expert, so the comparison includes the threshold, as it does for
  // the goal.
  game->SetLevelScore(kExpert);
  game->EndLevel();
  EXPECT_EQ(Session().GetLevelStats(sim_test::kRestaurant, 0).expertReached, 1);
  EXPECT_EQ(Blocks("Level_01"),
            (std::vector<std::vector<std::string>>{{"add-value=Yes", "add-value=Yes"}}));
  EXPECT_EQ(Blocks("Complete_Level").at(0).at(3), "add-value=2");
  EXPECT_TRUE(screens.levelOvers.at(0).second.expertReached);
}

// An extra level (level mode 1) is played from its own file; won, it keeps its best score apart
// from the story's levels, whose statistics and last level played stay as they were.
TEST_F(LevelEndTest, AnExtraLevelKeepsItsBestScoreApartFromTheStorysLevels) {
  constexpr const char* kFile = "assets/config/levels/extra.xml";
  // The goal of 400 differs from the 300 of the story's level 0, which is started under the same
  // index. Reading 400 back therefore proves that the extra file was loaded.
  Put("config/levels/extra.xml", CareerLevel(kGoal + 100, LayoutText({"", "", "....r2b"}), {{8000}},
                                             "<restaurant>" + std::string(sim_test::kRestaurant) +
                                                 "</restaurant><doodle>moon</doodle>"));
  Publish();
  // A story score of 50 is stored under the very level index that the extra level is played with.
  // If the win were saved in the story's place, the 450 points would replace it.
  TLevelStats before;
  before.score = 50;
  ASSERT_TRUE(Session().SaveLevelStats(sim_test::kRestaurant, 0, before));
  Session().SetLastLevelPlayed(sim_test::kRestaurant, 1);
  ASSERT_TRUE(Session().SetLevelFile(kFile));
  Session().SetLevelMode(1);
  StartLevel(0);
  EXPECT_EQ(floor->GetLevelManager()->GetGoal(), kGoal + 100) << "the extra level's own file";
  game->SetLevelScore(kGoal + 150);
  game->EndLevel();

  EXPECT_EQ(Session().GetLevelFileScore(kFile), kGoal + 150);
  EXPECT_EQ(Session().GetLevelStats(sim_test::kRestaurant, 0).score, 50) << "the story's own";
  str restaurant;
  int level = -1;
  Session().GetLastLevelPlayed(&restaurant, &level);
  EXPECT_EQ(level, 1) << "the story goes on where it was";
  const IGameScreens::TLevelResults& results = screens.levelOvers.at(0).second;
  EXPECT_TRUE(results.passed);
  EXPECT_EQ(results.doodle, str("moon"));

  // A lower score later keeps the best; a lost one keeps nothing.
  StartLevel(0);
  // 420 still beats this file's goal of 400 but stays under the best of 450, so a win alone must
  // not overwrite the record. The next round scores 300, which misses the goal of 400 and is lost.
  game->SetLevelScore(kGoal + 120);
  game->EndLevel();
  StartLevel(0);
  game->SetLevelScore(kGoal);
  game->EndLevel();
  EXPECT_EQ(Session().GetLevelFileScore(kFile), kGoal + 150);
  EXPECT_EQ(Session().GetLevelStats(sim_test::kRestaurant, 0).score, 50);
}

TEST_F(LevelEndTest, BelowTheGoalFailsAndSubmitsTheWholeScore) {
  StartLevel(1);
  // The score floor is the total the player brought into the level. With 1000 there and a total of
  // 1299 the level itself earned 299, one short of the goal, while the high score table receives
  // the full 1299.
  Score().GetState().scoreFloor[0] = 1000;
  Score().SetScore(0, 1000 + kGoal - 1);
  game->EndLevel();

  EXPECT_EQ(Session().GetLevelStats(sim_test::kRestaurant, 1).score, 0) << "nothing saved";
  const auto& tables = Session().GetHiscores()->GetTables();
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables.begin()->second.size(), 1u);
  EXPECT_EQ(tables.begin()->second[0].score, 1000 + kGoal - 1) << "the whole score";
  EXPECT_EQ(tables.begin()->second[0].gameData,
            "lev:" + std::to_string(Session().GetTotalUnlockedLevels()) + ";");
  const IGameScreens::TLevelResults& results = screens.levelOvers.at(0).second;
  EXPECT_FALSE(results.passed);
  EXPECT_TRUE(results.failed);
  EXPECT_TRUE(results.highScoreButton) << "at least the best there was (none)";
  EXPECT_EQ(std::string(results.stats[7].c_str()), std::to_string(kGoal - 1));
  EXPECT_EQ(Blocks("Level_02"),
            (std::vector<std::vector<std::string>>{{"add-value=No", "add-value=No"}}));
  EXPECT_EQ(Blocks("Complete_Level").at(0).at(3), "add-value=0");
  EXPECT_EQ(Blocks("Complete_Level").at(0).at(4), "add-value=NO");
}

// The lines of the level's end add up to its score: points of every action count as service,
// and the penalties show what they took, since the score never falls below the level's start.
TEST_F(LevelEndTest, TheLinesOfTheLevelsEndAddUpToItsScore) {
  // Both cases earn the same 50 + 100 + 10 + 20 = 180 for service, 25 in tips and 200 for colours,
  // 405 in all. Taking 15 leaves 390, which passes 300. The penalties of 250 and 300 ask for 550,
  // but after the first only 155 is left, so the second takes 155 and the line shows -405.
  const struct {
    const char* name;
    std::vector<int> penalties;
    bool won;
    std::vector<std::string> lines;
  } cases[] = {
      // Tickets 50 + 100, the check 10 and drinks 20; a tip of 25; a colour chain of two 200.
      {"a won day, a small penalty", {15}, true, {"1", "1", "2", "180", "25", "200", "-15", "390"}},
      // Penalties of 250 and 300 at 405 take all of it: the score stays at the start.
      {"a lost day, penalties beyond the points",
       {250, 300},
       false,
       {"1", "2", "2", "180", "25", "200", "-405", "0"}},
  };
  // The expected lines rest on these values, so they are written before the first level starts.
  // With a baseChairBonus of 100 the chain of two is worth 200.
  Put("config/actionpoints.xml",
      "<dataroot><actionpoints><ticket>50</ticket><check>10</check><drinks>20</drinks>"
      "<baseChairBonus>100</baseChairBonus></actionpoints></dataroot>");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartLevel(1);
    Score().AddActionPoints(0, eActionTicket, 0, 0);
    Score().AddActionPoints(0, eActionTicket, 0, 0);
    Score().AddActionPoints(0, eActionCheck, 0, 0);
    // Its group paid and left.
    ++Score().GetState().served[0];
    Score().AddActionPoints(0, eActionDrinks, 0, 0);
    Score().AddColorChainBonus(0, 2, eColorRed, 0, 0);
    Score().AddTip(0, 25, 0, 0);
    // Sixty updates of 0.02 s give the score 1.2 s before the penalties strike. The second case
    // depends on all 405 points being in the score by then, since a penalty takes only what is
    // there.
    for (int i = 0; i < 60; ++i) Score().Update(0.02f);
    for (const int amount : c.penalties) Score().AddPenalty(0, amount, 0, 0);
    game->EndLevel();
    // The list of recorded screens keeps growing over the cases, so the latest entry is the one
    // that belongs to this case.
    const IGameScreens::TLevelResults& results = screens.levelOvers.back().second;
    std::vector<std::string> lines;
    for (const str& text : results.stats) lines.emplace_back(text.c_str());
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(results.passed, c.won);
    EXPECT_EQ(results.failed, !c.won);
    // Service, tips, colours and penalties make the score the card shows.
    ASSERT_EQ(lines.size(), 8u);
    // The penalties line is already negative, so a plain sum works: 180 + 25 + 200 - 15 = 390 in
    // the first case and 180 + 25 + 200 - 405 = 0 in the second.
    EXPECT_EQ(std::stoi(lines[3]) + std::stoi(lines[4]) + std::stoi(lines[5]) + std::stoi(lines[6]),
              std::stoi(lines[7]));
    CloseGame();
  }
}

// Every loss the day's end counts was seen on the floor: of three groups, one paid nothing and
// walked out of the line, two were seated and walked out from their tables, each floating its
// red amount where it went (what the score lost: the first walk-outs take the points there
// are; the last finds none left, and no "0" floats for it); the card's lost count is those
// groups, its penalties what the red amounts add up to.
TEST_F(LevelEndTest, TheCardsLossesAreTheRedAmountsSeenOnTheFloor) {
  // Replaces the first level's single group by three, under the same goal and expert score. The
  // loop below seats nobody until all three stand in line together.
  Put(FW51::Format("%slevels/level_001.xml", sim_test::kFolder).c_str(),
      CareerLevel(kGoal, LayoutText({"", "", "....r2b.....r4b"}), {{500}, {200}, {200}},
                  "<expert>" + std::to_string(kExpert) + "</expert>"));
  Publish();
  StartLevel(0);
  // Points earned by service before the groups come.
  Score().GetState().score[0] = Score().GetState().scoreFloor[0] + 450;
  Score().GetState().orderPoints[0] = 450;
  int seen = 0;
  int redTotal = 0;
  bool seated = false;
  // The limit of 50 * 120 steps is two minutes of play at 50 steps a second. It only keeps a level
  // that fails to end from looping forever; the assertion after the loop tells the two ways out
  // apart.
  for (int step = 0; step < 50 * 120 && floor->GetLevelPhase() != ePhaseLevelOver; ++step) {
    // The first two groups to come sit at the two tables; the third stays in line.
    if (!seated && floor->GetWaitingLine().size() == 3) {
      Seat(floor->GetWaitingLine()[0]->GetPartyId(), Table(0)->GetStationId());
      Seat(floor->GetWaitingLine()[1]->GetPartyId(), Table(1)->GetStationId());
      seated = true;
    }
    Step();
    for (const auto& popup : Score().GetPopups()) {
      // A loss's text, born this step: a step ends by moving the texts on once.
      if (popup->duration != TScorePopup::kLossDuration || popup->elapsed > 0.03f) continue;
      EXPECT_EQ(popup->color, FW51::TColor(1, 0, 0, 1));
      ++seen;
      // The text carries its minus sign, so the total is negative and can be compared directly
      // with the penalties line of the card.
      redTotal += std::stoi(popup->text.c_str());
    }
  }
  ASSERT_EQ(floor->GetLevelPhase(), ePhaseLevelOver);
  ASSERT_TRUE(seated);
  // One of the three losses happened in the line, which leaves two for the tables. The card counts
  // all three, while only two of them had points left to take and floated a text.
  EXPECT_EQ(Score().GetDay().lostInLine, 1);
  EXPECT_EQ(seen, 2) << "the last loss took nothing";
  EXPECT_EQ(Score().GetScore(0), Score().GetState().scoreFloor[0]);
  const IGameScreens::TLevelResults& results = screens.levelOvers.back().second;
  EXPECT_EQ(std::string(results.stats[1].c_str()), "3") << "groups lost";
  EXPECT_EQ(std::string(results.stats[6].c_str()), std::to_string(redTotal)) << "penalties";
  // Keeps the comparison above from passing with zero on both sides.
  EXPECT_LT(redTotal, 0);
}

TEST_F(LevelEndTest, TheHighScoreButtonShowsForABestScoreUnlessScoresAreLocal) {
  // Every score here is below the goal of 300, because a passed career level submits nothing. The
  // row count includes the earlier player's row, so a best of 80 and a new 80 make two. With local
  // scores the row is still stored and only the button stays away; in the other level mode neither
  // appears.
  const struct {
    const char* name;
    int best;  // a row of the player before; 0 for none
    int score;
    bool local;
    int levelMode;
    bool button;
    size_t rows;
  } cases[] = {
      {"no best before", 0, 50, false, 0, true, 1},
      {"equal to the best", 80, 80, false, 0, true, 2},
      {"below the best", 90, 80, false, 0, false, 2},
      {"local scores only", 0, 50, true, 0, false, 1},
      {"another level mode submits nothing", 0, 50, false, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written for both values of the flag, so that a case does not inherit the setting of the one
    // before it.
    FW51::TPlatform::SetSetting("hiscorelocal", c.local ? "1" : "0");
    // The file goes before the new session is made, so that rows saved by an earlier case do not
    // count towards this one's best score or its number of rows.
    std::filesystem::remove(kxtest::UserDir() + "/hiscore.dat");
    CloseGame();
    TGameSession::Create();
    // The fixture's clock belongs to the session, so it has to be taken again once a new session
    // stands in place of the old one.
    clock = Session().GetGameClock();
    if (c.best > 0) Session().GetHiscores()->SubmitScore(c.best, 0, "");
    Session().SetLevelMode(c.levelMode);
    StartLevel(0);
    Score().SetScore(0, c.score);
    game->EndLevel();
    EXPECT_EQ(screens.levelOvers.back().second.highScoreButton, c.button);
    size_t rows = 0;
    for (const auto& [name, table] : Session().GetHiscores()->GetTables()) rows += table.size();
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(LevelEndTest, TheMetricsLabelNumbersLevelsAcrossTheRestaurants) {
  StartLevel(0);
  // The number is the level's index plus 1 plus an offset of ten for each restaurant before it:
  // toshiros adds 10 and karmas 20, so karmas with index 2 gives 20 + 2 + 1 = 23. Index 9 of the
  // bistro gives 10, right before the 11 of toshiros. The endless mode does not change the
  // numbering.
  const struct {
    const char* restaurant;
    int level;
    int mode;
    const char* label;
  } cases[] = {{"karmas", 2, TGameSession::kStoryMode, "Level_23"},
               {"toshiros", 0, TGameSession::kStoryMode, "Level_11"},
               {"diner", 0, TGameSession::kStoryMode, "Level_01"},
               {"bistro", 9, TGameSession::kStoryMode, "Level_10"},
               {"karmas", 4, TGameSession::kEndlessMode, "Level_25"}};
  for (const auto& c : cases) {
    Session().SetCurrentGameMode(c.mode);
    Session().SetCurrentRestaurant(c.restaurant);
    Session().SetCurrentLevel(c.level);
    EXPECT_EQ(game->GetLevelMetricLabel(), str(c.label)) << c.restaurant << " " << c.level;
  }
}

TEST_F(LevelEndTest, AnEndlessLevelAlwaysPassesAndSubmitsItsScore) {
  Put("gamestrings.xml", FW51::testing::StringFile("leveloutro.gameover", "Game over"));
  Publish();
  platform->GetStringTable()->Load("gamestrings.xml");
  StartLevel(0, TGameSession::kEndlessMode);
  // 700 is far below the first endless goal of 2000 and the level passes all the same. Unlike a
  // passed career level, it also leaves a high score.
  Score().SetScore(0, 700);
  game->EndLevel();
  const IGameScreens::TLevelResults& results = screens.levelOvers.at(0).second;
  EXPECT_TRUE(results.passed);
  EXPECT_FALSE(results.expertReached);
  EXPECT_TRUE(results.infoText.IsEmpty()) << "the game-over text is for a failed level";
  EXPECT_TRUE(results.doodle.IsEmpty());
  EXPECT_FALSE(Session().GetHiscores()->GetTables().empty());
  EXPECT_EQ(Blocks("Level_01").at(0), (std::vector<std::string>{"add-value=Yes", "add-value=No"}));
  // The end of an endless level does not produce a failed result by itself, so the completion is
  // called directly with a failed outcome to see the game-over text filled in.
  game->CompleteLevel(Top(), false, true, false);
  EXPECT_EQ(screens.levelOvers.back().second.infoText, str("Game over"));
}

// A day's end card says what the day's statistics earn: the first of the day's lines of its
// outcome whose condition holds (the phone's helper, a critic walking out), the plain won or
// lost line when none does, and the level's own line for a day the end cards do not name.
TEST_F(LevelEndTest, TheEndCardShowsTheFirstLineTheDaysStatisticsEarn) {
  const std::pair<const char*, const char*> rows[] = {
      {"restaurant.bistro.01.succeed", "Kept up alone"},
      {"restaurant.bistro.01.succeed.helped", "Help came in time"},
      {"restaurant.bistro.01.fail", "Call for help next time"},
      {"restaurant.bistro.01.fail.critic", "The critic walked out"},
      {"restaurant.bistro.02.succeed", "Day two won"},
      {"genericwin", "Goal reached"},
      {"genericlose", "Not this time"}};
  std::string file = "<?xml version=\"1.0\"?>\n<Workbook><Table>";
  for (const auto& [label, text] : rows) {
    file += std::string("<Row><Cell><Data>") + label + "</Data></Cell><Cell><Data>" + text +
            "</Data></Cell></Row>";
  }
  Put("gamestrings.xml", file + "</Table></Workbook>\n");
  // The order within an outcome decides. A lost day with a critic gone and no helper called meets
  // both lost conditions, and the critic's line wins because it stands first. Day 3 is named but
  // has no lines, and day 2 is not named at all.
  Put(TEndCards::kFile, R"(<endcards><day restaurant="bistro" number="1">
      <won label="restaurant.bistro.01.succeed" when="helpersCalled=0 lost=0"/>
      <won label="restaurant.bistro.01.succeed.helped" when="helpersCalled>0"/>
      <lost label="restaurant.bistro.01.fail.critic" when="criticsLost>0"/>
      <lost label="restaurant.bistro.01.fail" when="helpersCalled=0"/>
    </day><day restaurant="bistro" number="3"/></endcards>)");
  Publish();
  platform->GetStringTable()->Load("gamestrings.xml");
  // The levels count from 0, so level 0 is day 1 of the file. A lost day with a helper called and
  // no critic lost meets neither lost condition and falls to genericlose. Level 1 is not in the
  // file and uses its own label restaurant.bistro.02.succeed, while level 2 is there without lines
  // and ends on genericwin.
  const struct {
    int level;
    bool helped;
    int criticsLost;
    int score;
    const char* line;
  } cases[] = {{0, false, 0, kGoal, "Kept up alone"},
               {0, true, 0, kGoal, "Help came in time"},
               {0, false, 0, 0, "Call for help next time"},
               {0, false, 1, 0, "The critic walked out"},
               {0, true, 0, 0, "Not this time"},
               {1, true, 0, kGoal, "Day two won"},
               {2, false, 0, kGoal, "Goal reached"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    StartLevel(c.level);
    TPhoneStation& phone = floor->GetPhoneStation();
    if (c.helped) {
      phone.ShowPanel(true);
      phone.CallHelper(0);
    }
    EXPECT_EQ(phone.HasCalledHelper(), c.helped);
    // Set after the level has started, so that the count belongs to the statistics of this case's
    // day.
    Score().GetDay().criticsLost = c.criticsLost;
    game->SetLevelScore(c.score);
    game->EndLevel();
    EXPECT_EQ(screens.levelOvers.back().second.infoText, str(c.line));
  }
  // The next level's start forgets the call.
  StartLevel(0);
  EXPECT_FALSE(floor->GetPhoneStation().HasCalledHelper());
}

// After a won day the map opens on the day it leads to; a lost one leaves it on the day lost.
TEST_F(LevelEndTest, AWonDayLeavesTheMapOnTheNextDayALostOneOnItself) {
  // The level begins at -1, so a call that writes nothing cannot be taken for the first level.
  const auto last = [] {
    str restaurant;
    int level = -1;
    Session().GetLastLevelPlayed(&restaurant, &level);
    return level;
  };
  StartLevel(0);
  // Starting a level already records it as the last one played; winning then moves the record on
  // by one.
  EXPECT_EQ(last(), 0);
  game->SetLevelScore(kGoal);
  game->EndLevel();
  EXPECT_EQ(last(), 1) << "won: the next day";
  StartLevel(1);
  game->SetLevelScore(kGoal - 1);
  game->EndLevel();
  EXPECT_EQ(last(), 1) << "lost: the same day again";
}

// A night level's night stays behind its end card, where the banners of the goal and the
// expert score no longer show; the next level's start takes the night away when it is a day.
TEST_F(LevelEndTest, TheEndCardStandsOverTheDaysOwnSkyWithoutAStillBanner) {
  std::string setup = sim_test::kSetup;
  // The cover is put inside the restaurant's element. The setup text must contain that closing
  // tag, because inserting at a position that was not found throws.
  setup.insert(setup.find("</restaurant>"),
               "<flashlightcover file=\"sky/night\" x=\"960\" y=\"720\" w=\"1920\" h=\"1440\"/>");
  Put(std::string(sim_test::kFolder) + "setup.xml", setup);
  PutPicture(std::string(sim_test::kFolder) + "sky/night", 1024, 768);
  const std::string tables = LayoutText({"", "", "....r2b.....r4b"});
  // Only the first level gets the night flag. Level 2 keeps the file from SetUp without it, which
  // makes the next level a day.
  Put(FW51::Format("%slevels/level_%03d.xml", sim_test::kFolder, 1).c_str(),
      CareerLevel(kGoal, tables, {{8000}}, "<flashlight>1</flashlight>"));
  StartLevel(0);
  ASSERT_NE(floor->GetScene().GetFlashlightCover(), nullptr) << "a night from the start";
  // 450 is above the goal, and the few steps that follow let the floor notice it and put up its
  // banner. Without the check while playing, the empty list after the end would prove nothing.
  Score().SetScore(0, kExpert);
  Steps(5);
  EXPECT_FALSE(TGamePostUILayer::ShownBanners(*game).empty()) << "the banners while playing";
  game->EndLevel();
  EXPECT_NE(floor->GetScene().GetFlashlightCover(), nullptr) << "still night behind the card";
  EXPECT_TRUE(TGamePostUILayer::ShownBanners(*game).empty()) << "no banner behind the card";
  // The card's Continue: the next level, a day.
  game->GoToNextLevel();
  EXPECT_TRUE(TGamePostUILayer::ShownBanners(*game).empty()) << "nor while the day fades out";
  HoldTime();
  // The next level is not there when GoToNextLevel returns; it starts in a later frame, once the
  // old day has faded. The loop waits for the level index to change and gives up after 500 frames,
  // which the assertion below then reports.
  for (int frame = 0; frame < 500 && Session().GetCurrentLevel() != 1; ++frame) Frame(20);
  ASSERT_EQ(Session().GetCurrentLevel(), 1);
  EXPECT_EQ(floor->GetScene().GetFlashlightCover(), nullptr) << "the next day is a day";
}

TEST_F(LevelEndTest, WithoutTheLevelOverWindowNothingIsFilledOrReported) {
  Put("scripts/levelover.lua", "MakeDialog{ Window{ name = 'other', w = 10, h = 10 } }");
  StartLevel(0);
  game->SetLevelScore(kGoal);
  game->EndLevel();
  EXPECT_TRUE(screens.levelOvers.empty());
  EXPECT_TRUE(Blocks("Complete_Level").empty());
  EXPECT_EQ(floor->GetLevelPhase(), ePhaseLevelOver) << "the level is over all the same";
  // The level's own block is written even without the window. Only Complete_Level and the screen's
  // values depend on finding it.
  EXPECT_EQ(Blocks("Level_01").size(), 1u);
}

TEST_F(LevelEndTest, AnEmptyCleanRestaurantClosesOneSecondAfterTheLastPartyLeft) {
  StartLevel(0);
  TParty* party = AddParty(50, {0, 1});
  // Ends the schedule, so that no further group is due and only the waiting party keeps the
  // restaurant open. The 100 steps are two seconds, twice the delay of an empty restaurant, and
  // the closing timer has not even started.
  game->ActivateCheat("close");
  Steps(100);
  EXPECT_EQ(floor->GetLevelPhase(), ePhasePlaying) << "a party still waits";
  EXPECT_EQ(floor->GetLevelState().perLevel.closingTimer, 0.0f);
  // Taking the party out of the line leaves nobody on the floor and no dirty table. The timer then
  // needs its full second, which is 50 steps, and the level ends in the step after them.
  std::erase(floor->GetWaitingLine(), party);
  EXPECT_EQ(StepsToLevelOver(200), 51) << "one second has passed in the 51st step";
}

TEST_F(LevelEndTest, ADirtyTableKeepsTheRestaurantOpenUntilTheClosingTime) {
  StartLevel(0);
  // Nobody is in the restaurant, so without the dirty table it would close after one second. The
  // dirt makes it wait for the full closing time: 3 s are 150 steps, and the end comes in the
  // 151st.
  Table(0)->MakeDirty(false);
  game->ActivateCheat("close");
  EXPECT_EQ(StepsToLevelOver(400), 151) << "the closing time of 3 s";
}

// The game window runs no step after the level's end; a caller that steps on anyway gets no
// second end.
TEST_F(LevelEndTest, ALevelEndsOnceHoweverManyStepsFollowItsEnd) {
  StartLevel(1);
  // One point below the goal makes the level fail, and a failed level submits a high score. A
  // second end would therefore show up as a second row, besides a second screen and second status
  // blocks.
  Score().SetScore(0, kGoal - 1);
  game->ActivateCheat("close");
  ASSERT_GT(StepsToLevelOver(200), 0);
  Steps(100);
  EXPECT_EQ(floor->GetLevelPhase(), ePhaseLevelOver);
  EXPECT_EQ(screens.levelOvers.size(), 1u);
  const auto& tables = Session().GetHiscores()->GetTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables.begin()->second.size(), 1u) << "one score submitted";
  EXPECT_EQ(Blocks("Level_02").size(), 1u);
  EXPECT_EQ(Blocks("Complete_Level").size(), 1u);
}

TEST_F(LevelEndTest, WhileTheScheduleRunsTheRestaurantNeverCloses) {
  StartLevel(0);
  // Six seconds go by, twice the closing time, with an empty and clean floor. The schedule still
  // has its group to send, so the timer stays at zero.
  Steps(300);
  EXPECT_EQ(floor->GetLevelPhase(), ePhasePlaying);
  EXPECT_EQ(floor->GetLevelState().perLevel.closingTimer, 0.0f);
}

TEST_F(LevelEndTest, WhileTheTutorialIsOnClosingTimeNeverEndsTheLevel) {
  // The maker has to be in place before the level starts, since the start makes the tutorial. Its
  // `last` pointer then leads to that object, which can only be switched on afterwards.
  ITutorial::SetMaker(&sim_test::TTestTutorial::Make);
  StartLevel(0);
  sim_test::TTestTutorial::last->enabled = true;
  game->ActivateCheat("close");
  // 400 steps are eight seconds, well past the closing time of three. The tutorial holds back only
  // the end of the level and not the timer, which the last check shows by its value above 5.
  Steps(400);
  EXPECT_EQ(floor->GetLevelPhase(), ePhasePlaying);
  EXPECT_GT(floor->GetLevelState().perLevel.closingTimer, 5.0f) << "the timer runs on";
}

TEST_F(LevelEndTest, TheIntroOpensFilledOverThePausedGame) {
  Put("gamestrings.xml", FW51::testing::StringFile("restaurant.bistro.02.intro", "Welcome in"));
  Publish();
  platform->GetStringTable()->Load("gamestrings.xml");
  StartLevel(1);
  // The clock is set running first, so that finding it paused afterwards is the work of the intro.
  Session().GetSessionClock()->Start();
  game->ShowLevelIntro();
  EXPECT_EQ(Top()->GetName(), str("scripts/levelintro.lua"));
  ASSERT_EQ(screens.intros.size(), 1u);
  EXPECT_EQ(screens.intros[0].window, Top()->FindChild("levelintrowin", -1));
  EXPECT_EQ(screens.intros[0].gameMode, TGameSession::kStoryMode);
  // The text's label is built from the restaurant and the level's number from 1 in two digits, so
  // level index 1 finds restaurant.bistro.02.intro.
  EXPECT_EQ(screens.intros[0].text, "Welcome in");
  EXPECT_EQ(screens.intros[0].goal, kGoal);
  EXPECT_EQ(screens.intros[0].expert, kExpert);
  EXPECT_FALSE(screens.intros[0].tutorialOn);
  EXPECT_TRUE(Session().GetSessionClock()->IsPaused());

  StartLevel(0, TGameSession::kEndlessMode);
  game->ShowLevelIntro();
  ASSERT_EQ(screens.intros.size(), 2u);
  EXPECT_EQ(screens.intros[1].gameMode, TGameSession::kEndlessMode);
  EXPECT_EQ(screens.intros[1].goal, game->GetFloor()->GetLevelManager()->GetGoal())
      << "the shift's first goal";
  EXPECT_GT(screens.intros[1].goal, 0);
  // An endless shift has no expert score, and the intro receives 0 for it.
  EXPECT_EQ(screens.intros[1].expert, 0);
}

TEST_F(LevelEndTest, TheBackgroundThatDoesNotFitTheModeGoes) {
  for (const int mode : {TGameSession::kStoryMode, TGameSession::kEndlessMode}) {
    StartLevel(0, mode);
    AddChildWindow("levelbackground");
    AddChildWindow("careerlevelbackground");
    game->RemoveOtherLevelBackground();
    const bool endless = mode == TGameSession::kEndlessMode;
    EXPECT_EQ(game->FindChild("levelbackground", -1) != nullptr, endless);
    EXPECT_EQ(game->FindChild("careerlevelbackground", -1) != nullptr, !endless);
    // Called again when the unfitting background is already gone, which it has to bear.
    game->RemoveOtherLevelBackground();
  }
}

TEST_F(LevelEndTest, TheMedalsListFinishedRestaurantsAndTheCareer) {
  StartLevel(0);
  EXPECT_TRUE(game->GetMedalList().IsEmpty());
  // Ten levels make up the whole restaurant. With goal and expert marked on all of them the list
  // holds three medals: the restaurant's, the career's and the expert career's.
  for (int level = 0; level < 10; ++level) {
    TLevelStats stats;
    stats.score = 10;
    stats.goalReached = 1;
    stats.expertReached = 1;
    ASSERT_TRUE(Session().SaveLevelStats(sim_test::kRestaurant, level, stats));
  }
  EXPECT_EQ(game->BuildMedalList(),
            str("<medal name=\"bistrova_restaurant_bistro\" per=\"game\"/>"
                "<medal name=\"bistrova_career_complete\" per=\"game\"/>"
                "<medal name=\"bistrova_career_complete_expert\" per=\"game\"/>"));
  // GetMedalList returns a stored text and BuildMedalList works it out anew from the saved
  // statistics. The stored one stays empty until the level's end refreshes it.
  EXPECT_TRUE(game->GetMedalList().IsEmpty()) << "kept from the window's making";
  game->EndLevel();
  EXPECT_EQ(game->GetMedalList(), game->BuildMedalList()) << "a level's end updates it";
}

// Cheats

TEST_F(LevelEndTest, CheatWordsMatchExactlyAndSetTheScoreTheyName) {
  // The first three words differ from a real one by case, by a trailing space or by being empty,
  // and must change nothing. The scores are the level's own, counted from the floor of 500:
  // endlevel keeps what was earned, 510 - 500 = 10, while windollar sets 2 * 450 = 900.
  const struct {
    const char* word;
    int score;  // -1: the level does not end
    bool passed;
  } cases[] = {
      {"WINLEVEL", -1, false},   {"winlevel ", -1, false},     {"", -1, false},
      {"winlevel", kGoal, true}, {"winexpert", kExpert, true}, {"windollar", 2 * kExpert, true},
      {"endlevel", 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    StartLevel(0);
    Score().GetState().scoreFloor[0] = 500;
    Score().SetScore(0, 510);
    // The list of screens carries over from case to case, so the test compares with its size
    // before the word and not with a fixed number.
    const size_t before = screens.levelOvers.size();
    game->ActivateCheat(c.word);
    if (c.score < 0) {
      EXPECT_EQ(floor->GetLevelPhase(), ePhasePlaying);
      EXPECT_EQ(Score().GetScore(0), 510);
      EXPECT_EQ(screens.levelOvers.size(), before);
      continue;
    }
    EXPECT_EQ(floor->GetLevelPhase(), ePhaseLevelOver);
    EXPECT_EQ(game->GetLevelScore(), c.score);
    ASSERT_EQ(screens.levelOvers.size(), before + 1);
    EXPECT_EQ(screens.levelOvers.back().second.passed, c.passed);
    EXPECT_EQ(std::string(screens.levelOvers.back().second.stats[7].c_str()),
              std::to_string(c.score));
  }
}

TEST_F(LevelEndTest, WinLevelFromLuaEndsOnTheExpertScore) {
  StartLevel(0);
  // The Lua function goes further than the cheat word winlevel: it ends on the expert score of
  // 450, where the word sets only the goal of 300.
  Call("WinLevel");
  EXPECT_EQ(floor->GetLevelPhase(), ePhaseLevelOver);
  EXPECT_EQ(game->GetLevelScore(), kExpert);
  EXPECT_EQ(Session().GetLevelStats(sim_test::kRestaurant, 0).expertReached, 1);
}

TEST_F(LevelEndTest, DrawTouchAreasTogglesHideCheatHidesAndCloseStopsTheSchedule) {
  StartLevel(0);
  Call("ActivateCheat", {std::string("drawtouchareas")});
  EXPECT_TRUE(game->IsDrawingTouchAreas());
  Call("ActivateCheat", {std::string("drawtouchareas")});
  EXPECT_FALSE(game->IsDrawingTouchAreas()) << "twice changes nothing";

  auto* cheat = new FW51::TWindow();
  cheat->SetName("cheat");
  // The window is made visible first, so that the cheat has something to hide.
  cheat->SetFlags(cheat->GetFlags() | FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  dialog->AddChild(cheat, true);
  game->ActivateCheat("hidecheat");
  EXPECT_FALSE(cheat->HasFlags(FW51::TWindow::kFlagVisible));

  EXPECT_FALSE(floor->GetLevelManager()->IsScheduleDone());
  // The cheat only marks the schedule as done. The level goes on, and its end is left to the
  // closing rules of the steps that follow.
  game->ActivateCheat("close");
  EXPECT_TRUE(floor->GetLevelManager()->IsScheduleDone());
  EXPECT_EQ(floor->GetLevelPhase(), ePhasePlaying);
}

// Upgrades during play

TEST_F(LevelEndTest, ReachingTheEndlessGoalAdvancesItAndFlashesTheUpgradeInThatStep) {
  // One upgrade in the catalog is enough for something to be on offer when the goal is reached.
  Put(TUpgradeCatalog::kFile, R"(<upgrades>
    <upgrade id="stereo"><level name="st1"><props patienceMultiplier="1.2"/></level></upgrade>
  </upgrades>)");
  StartLevel(0, TGameSession::kEndlessMode);
  AddChildWindow("upgrade");
  auto* flash = new TUpgradeFlash();
  AddChildWindow("upgradeanim", flash);
  // The button is switched off beforehand, so that seeing it later is the effect of the goal and
  // not of how the child was made.
  EnableChildWindow(game, "upgrade", 0);
  ASSERT_EQ(floor->GetLevelManager()->GetGoal(), 2000);
  // The goal is compared with the sum of both scores: 1500 + 499 = 1999 misses it by one, and one
  // more point reaches 2000. The new goal is then 2000 + 1000 = 3000.
  Score().SetScore(0, 1500);
  Score().SetScore(1, 499);
  Step();
  EXPECT_EQ(floor->GetLevelManager()->GetGoal(), 2000);
  EXPECT_FALSE(Shown("upgrade"));
  Score().SetScore(1, 500);
  Step();
  EXPECT_EQ(floor->GetLevelManager()->GetGoal(), 3000) << "advanced in the step";
  EXPECT_TRUE(Shown("upgrade"));
  EXPECT_TRUE(flash->IsPlaying());
  EXPECT_EQ(floor->GetLevelPhase(), ePhasePlaying) << "an endless level goes on";
}

// The shop hides the flash when it opens; the next goal reached brings it back.
TEST_F(LevelEndTest, TheNextGoalShowsTheFlashThatTheShopHid) {
  Put(TUpgradeCatalog::kFile, R"(<upgrades>
    <upgrade id="stereo"><level name="st1"><props patienceMultiplier="1.2"/></level></upgrade>
  </upgrades>)");
  StartLevel(0, TGameSession::kEndlessMode);
  AddChildWindow("upgrade");
  auto* flash = new TUpgradeFlash();
  AddChildWindow("upgradeanim", flash);
  Score().SetScore(0, 2000);
  Step();
  ASSERT_TRUE(Shown("upgradeanim"));
  // Puts both windows in the state that the opened shop leaves them in. The next goal stands at
  // 3000, and reaching it must undo both.
  EnableChildWindow(game, "upgrade", 0);
  EnableChildWindow(game, "upgradeanim", 0);
  Score().SetScore(0, 3000);
  Step();
  EXPECT_TRUE(Shown("upgrade"));
  EXPECT_TRUE(Shown("upgradeanim"));
  EXPECT_TRUE(flash->IsPlaying());
}

TEST_F(LevelEndTest, WithNothingLeftToOfferTheGoalAdvancesQuietly) {
  Put(TUpgradeCatalog::kFile, "<upgrades/>");
  // Both sources of an offer have to be empty: the catalog has no upgrades, and this endless file
  // leaves out the layout1 that SetUp's version holds.
  Put(std::string(sim_test::kFolder) + "levels/endless.xml",
      "<dataroot><a><level>1</level><goal1>2000</goal1><goal2>1000</goal2><layout>" +
          LayoutText({"", "", "....r2b"}) + "</layout></a></dataroot>");
  StartLevel(0, TGameSession::kEndlessMode);
  AddChildWindow("upgrade");
  auto* flash = new TUpgradeFlash();
  AddChildWindow("upgradeanim", flash);
  EnableChildWindow(game, "upgrade", 0);
  ASSERT_FALSE(game->HasNextLayout());
  Score().SetScore(0, 2000);
  Step();
  EXPECT_EQ(floor->GetLevelManager()->GetGoal(), 3000);
  EXPECT_FALSE(Shown("upgrade"));
  EXPECT_FALSE(flash->IsPlaying());
}

TEST_F(LevelEndTest, AFurtherTableLayoutIsOfferedAndPlacesItsTables) {
  // With an empty catalog the only thing left to offer is the further table layout of SetUp's
  // endless file.
  Put(TUpgradeCatalog::kFile, "<upgrades/>");
  StartLevel(0, TGameSession::kEndlessMode);
  AddChildWindow("upgrade");
  EnableChildWindow(game, "upgrade", 0);
  ASSERT_TRUE(game->HasNextLayout());
  Score().SetScore(0, 2000);
  Step();
  EXPECT_TRUE(Shown("upgrade")) << "the further layout is on offer";
  const size_t tables = floor->GetTables().size();
  // The further layout holds a single table, so buying it adds exactly one. No third layout
  // follows, and HasNextLayout turns false.
  game->GetUpgradeCatalog().BuyUpgrade(TUpgradeCatalog::kTableId, game);
  EXPECT_EQ(floor->GetTables().size(), tables + 1);
  EXPECT_EQ(floor->GetEatingStations().size(), tables + 1) << "the station lists are rebuilt";
  EXPECT_FALSE(game->HasNextLayout());
}

TEST_F(LevelEndTest, StereoReachesWaitingSeatedAndLaterParties) {
  StartLevel(0, TGameSession::kEndlessMode);
  TParty* first = AddParty(50, {0, 1});
  TParty* second = AddParty(51, {0, 1});
  TParty* seated = AddParty(52, {0, 1});
  Seat(52, Table(0)->GetStationId());
  // Seating takes effect in the step. The assertion after it makes sure that one of the three
  // parties really sits before the multipliers are set.
  Step();
  ASSERT_EQ(Table(0)->GetSeatedParty(), seated);
  // The value goes to every party already present, in line or seated, and also to the level
  // manager, which hands it to those still to come.
  game->SetPatienceMultiplier(1.75f);
  for (const TParty* party : {first, second, seated})
    EXPECT_EQ(party->GetPatienceMultiplier(), 1.75f);
  EXPECT_EQ(floor->GetLevelManager()->GetPatienceMultiplier(), 1.75f) << "for parties to come";

  // Only parties standing in line take the line multiplier. The seated one keeps 1, but the
  // manager stores the value for later arrivals.
  game->SetLinePatienceMultiplier(0.5f);
  EXPECT_EQ(first->GetLineMultiplier(), 0.5f);
  EXPECT_EQ(second->GetLineMultiplier(), 0.5f);
  EXPECT_EQ(seated->GetLineMultiplier(), 1.0f) << "a seated party waits in no line";
  EXPECT_EQ(floor->GetLevelManager()->GetLinePatienceMultiplier(), 0.5f);
  EXPECT_TRUE(game->GetUpgradeTuning().maitreD);
}

TEST_F(LevelEndTest, TheBenchAndDrinkHooksSwitchTheFloorsStationsOnAndOvenChangesNothing) {
  StartLevel(0, TGameSession::kEndlessMode);
  game->EnableBench(1.5f, true);
  EXPECT_TRUE(floor->GetBench().IsEnabled());
  EXPECT_TRUE(floor->GetBench().IsLuxury());
  EXPECT_EQ(floor->GetLevelState().benchUpgradeMultiplier, 1.5f);
  game->EnableDrinkStation(8.0f, 3);
  const TDrinkStation& drinks = *floor->GetDrinkStation();
  EXPECT_TRUE(drinks.IsEnabled());
  // Switching the station on does not make it ready at once, although it is already enabled.
  EXPECT_FALSE(drinks.IsReady());
  EXPECT_EQ(drinks.GetRefillTime(), 8.0f);
  EXPECT_EQ(drinks.GetMood(), 3);
  // The trace line captures the state before the call, so an equal line afterwards shows that the
  // oven's hook left that state alone.
  const std::string before = TraceLine();
  game->SetFoodReadyTime(1.0f);
  EXPECT_EQ(TraceLine(), before);
}

TEST_F(LevelEndTest, DecorTextsComeFromTheStringTableByRestaurantAndItem) {
  Put("gamestrings.xml",
      "<?xml version=\"1.0\"?>\n<Workbook><Table>"
      "<Row><Cell><Data>decor_toshiros_3</Data></Cell><Cell><Data>Lanterns</Data></Cell></Row>"
      "<Row><Cell><Data>decor_toshiros_3_descrip</Data></Cell><Cell><Data>Warm light"
      "</Data></Cell></Row></Table></Workbook>\n");
  Publish();
  platform->GetStringTable()->Load("gamestrings.xml");
  StartLevel(0);
  // The labels start as x and y, so that both the filling and the later clearing can be told from
  // an untouched text.
  script->DoLuaString(
      "MakeDialog{ Text{ name = 'upgradename', w = 200, h = 20, label = 'x' },"
      "  Text{ name = 'upgradedescrip', w = 200, h = 20, label = 'y' } }",
      -1, 0);
  auto* name = FW51::window_cast<FW51::TText>(dialog->FindChild("upgradename", -1));
  auto* description = FW51::window_cast<FW51::TText>(dialog->FindChild("upgradedescrip", -1));
  ASSERT_NE(name, nullptr);
  ASSERT_NE(description, nullptr);
  // Changed after the level has started, as the level itself is played in the bistro. The item
  // counts from 0 and its label from 1, so item 2 reads decor_toshiros_3 and, for the description,
  // the same label with _descrip added.
  Session().SetCurrentRestaurant("toshiros");
  game->ShowDecorInfo(2);
  EXPECT_EQ(name->GetLabel(), str("Lanterns"));
  EXPECT_EQ(description->GetLabel(), str("Warm light"));
  // A negative item stands for no item and empties both texts.
  game->ShowDecorInfo(-1);
  EXPECT_TRUE(name->GetLabel().IsEmpty());
  EXPECT_TRUE(description->GetLabel().IsEmpty());
}

TEST_F(LevelEndTest, HidingTheUpgradeWindowPausesTheUpgradeClock) {
  StartLevel(0);
  // The clock runs before each call, or a paused clock afterwards would prove nothing. It has to
  // be started again for the second round, since the first call paused it.
  Session().ActivateUpgradeClock(true);
  game->HideUpgradeWindow();
  EXPECT_TRUE(Session().GetUpgradeClock()->IsPaused()) << "without the window too";
  AddChildWindow("upgradewindow");
  EnableChildWindow(game, "upgradewindow", 1);
  Session().ActivateUpgradeClock(true);
  game->HideUpgradeWindow();
  EXPECT_FALSE(Shown("upgradewindow"));
  EXPECT_TRUE(Session().GetUpgradeClock()->IsPaused());
}

}  // namespace
