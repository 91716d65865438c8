// The money jar: its frame from both players' level score against the goal and the expert
// score, the dollar's blink after a gain, and the jar with the game window's steps and levels.
#include "game/sim/coin_jar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/testing/sim_test_support.h"
#include "sprites/animated_sprite.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

TEST(CoinJarFrameTest, FillsTowardTheGoalAndOnTowardTheExpertScore) {
  struct TCase {
    int score;
    int goal;
    int expert;
    bool endless;
    int frame;
  };
  const TCase cases[] = {
      {0, 1000, 2000, false, 0},    {1, 1000, 2000, false, 1},    {199, 1000, 2000, false, 1},
      {200, 1000, 2000, false, 2},  {399, 1000, 2000, false, 2},  {400, 1000, 2000, false, 3},
      {599, 1000, 2000, false, 3},  {600, 1000, 2000, false, 4},  {999, 1000, 2000, false, 4},
      {1000, 1000, 2000, false, 6}, {1499, 1000, 2000, false, 6}, {1500, 1000, 2000, false, 7},
      {1999, 1000, 2000, false, 7}, {2000, 1000, 2000, false, 8}, {2499, 1000, 2000, false, 8},
      {2500, 1000, 2000, false, 9}, {90000, 1000, 2000, false, 9},
      // A goal below 5 has no step: frame 1 up to the goal; an expert score below 4 frame 5.
      {1, 4, 8, false, 1},          {3, 4, 8, false, 1},          {5, 4, 3, false, 5},
      // Endless mode keeps the frame at and above the goal.
      {1200, 1000, 2000, true, 3},  {500, 1000, 2000, true, 3},
      // Penalties alone leave the jar empty.
      {-50, 1000, 2000, false, 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TCoinJar::FrameFor(c.score, c.goal, c.expert, c.endless, 3), c.frame)
        << c.score << " of " << c.goal << "/" << c.expert << (c.endless ? " endless" : "");
  }
  for (int score = 0; score < 4000; ++score)
    ASSERT_NE(TCoinJar::FrameFor(score, 1000, 2000, false, 0), 5) << score;
}

class CoinJarTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    sim_test::SimTest::PutAnimation("ui/ui_jar", 10, 80, 96, 0, 0, {}, {});
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(1000, LayoutText({"", "", "....r2b"}), {}));
    HoldTime();
    jar = new TCoinJar();
    jar->SetName("coinjar");
    dialog->AddChild(jar, true);
    StartLevel(0);
  }
  void TearDown() override {
    CloseGame();
    dialog->RemoveChild(jar);
    delete jar;
    SimTest::TearDown();
  }
  int JarFrame() const { return jar->GetJar()->GetFrame(); }
  void Score(int player, int levelScore) {
    TScoreManager& scores = *floor->GetScoreManager();
    scores.SetScore(player, scores.GetState().scoreFloor[static_cast<size_t>(player)] + levelScore);
  }

  TCoinJar* jar = nullptr;
};

TEST_F(CoinJarTest, TheStepFillsTheJarFromBothPlayersLevelScores) {
  EXPECT_EQ(floor->GetCoinJar(), jar);
  EXPECT_EQ(floor->GetScoreManager()->GetCoinJar(), jar);
  EXPECT_EQ(JarFrame(), 0);
  Step();
  EXPECT_EQ(JarFrame(), 0);
  Score(0, 150);
  Step();
  EXPECT_EQ(JarFrame(), 1);
  Score(1, 500);
  Step();
  EXPECT_EQ(JarFrame(), 4) << "650 together";
  Score(0, 700);
  Step();
  EXPECT_EQ(JarFrame(), 6) << "1200 together";
  Score(0, 2000);
  Step();
  EXPECT_EQ(JarFrame(), 9);
}

TEST_F(CoinJarTest, TheDollarBlinksTwiceASecondForTwoAndAHalfSecondsAfterAGain) {
  EXPECT_FALSE(jar->IsDollarShown());
  // A gain starts the blink (the score manager's part).
  jar->StartBlink();
  // Steps of 20 ms: shown during each first quarter second of a half, hidden in the second.
  for (int step = 1; step <= 140; ++step) {
    Step();
    const float t = 0.02f * static_cast<float>(step);
    const float quarter = t * 4.0f;
    // Near a quarter-second edge the steps' rounding may fall either way.
    if (std::abs(quarter - std::round(quarter)) < 0.01f) continue;
    const bool shown = t < 2.5f && static_cast<int>(quarter) % 2 == 0;
    EXPECT_EQ(jar->IsDollarShown(), shown) << "at " << t << " s";
  }
  EXPECT_FALSE(jar->IsDollarShown());
  // A penalty does not blink; a new level stops a blink.
  jar->StopBlink();
  floor->GetScoreManager()->AddPenalty(0, 10, 100, 100);
  EXPECT_EQ(jar->GetBlinkTime(), TCoinJar::kBlinkSeconds);
  jar->StartBlink();
  Reset();
  EXPECT_EQ(jar->GetBlinkTime(), TCoinJar::kBlinkSeconds);
}

TEST_F(CoinJarTest, ARestartedLevelEmptiesTheJarAtOnce) {
  Score(0, 1200);
  Step();
  ASSERT_EQ(JarFrame(), 6);
  game->RestartLevel();
  Frame(1100);
  EXPECT_EQ(JarFrame(), 0) << "updated with no time as the level restarts";
}

TEST_F(CoinJarTest, TheNextLevelStartsWithAnEmptyJarUnderItsIntro) {
  Put(std::string(sim_test::kFolder) + "levels/level_002.xml",
      CareerLevel(1000, LayoutText({"", "", "....r2b"}), {}));
  Score(0, 2500);
  Step();
  ASSERT_EQ(JarFrame(), 9);
  // The level is won: its end, then the next level's fades; its intro opens over a jar without
  // coins, before any step of the new level.
  floor->SetLevelPhase(ePhaseLevelOver);
  Call("GoToNextLevel");
  for (int i = 0; i < 400 && floor->GetLevelPhase() != ePhaseIntro; ++i) Frame(16);
  ASSERT_EQ(floor->GetLevelPhase(), ePhaseIntro);
  EXPECT_EQ(Session().GetCurrentLevel(), 1);
  EXPECT_EQ(JarFrame(), 0);
  EXPECT_FALSE(jar->IsDollarShown());
}

}  // namespace
