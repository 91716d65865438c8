/*
 * Checks scoring, chains, penalties, tips, popups and level records through the manager's public
 * methods. Each test writes its own small points file with Points and only then builds a
 * TScoreManager, because the constructor reads that file. Time passes through Update calls of 0.02
 * s, so the expected heights and moments follow from counting steps. The last two tests draw into
 * a GL context and look at the pixels.
 */
#include "game/sim/score_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/string_table.h"
#include "game/sim/coin_jar.h"
#include "game/sim/restaurant_layout.h"
#include "game/testing/service_test_support.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"

namespace {

using FW51::str;
using FW51::TColor;

constexpr TColor kWhite{1, 1, 1, 1};
constexpr TColor kRed{1, 0, 0, 1};
constexpr TColor kGreen{0, 1, 0, 1};

class ScoreManagerTest : public service_test::ServiceTest {
 protected:
  void SetUp() override {
    // The base goes first because Write and platform come from it.
    ServiceTest::SetUp();
    std::string rows;
    for (const auto& [label, text] : std::vector<std::pair<std::string, std::string>>{
             {"game.score.orderchain", "Order chain x%1%"},
             {"game.score.foodchain", "Food chain x%1%"},
             {"game.score.colorchain", "Colour x%1%"}}) {
      // A row holds the label in its first cell and the text in its second; %1% is where the
      // chain's number goes.
      rows += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text +
              "</Data></Cell></Row>";
    }
    Write("strings.xml", "<Workbook><Table>" + rows + "</Table></Workbook>");
    platform->GetStringTable()->ClearAndLoad("strings.xml");
  }
  void TearDown() override {
    // The layout is a single shared instance, so snack points loaded by one test would otherwise
    // reach the next. It is cleared before the base is torn down.
    TRestaurantLayout::GetInstance()->Clear();
    ServiceTest::TearDown();
  }

  // Call it before building the manager, since a later change of the file is not read. Empty keys
  // still give a valid section, which leaves the defaults in place.
  void Points(const std::string& keys) {
    Write(TScoreManager::kActionPointsFile,
          "<dataroot><actionpoints>" + keys + "</actionpoints></dataroot>");
  }

  // Oldest text first, since new ones are appended; Last gives the newest.
  static std::vector<std::string> Texts(const TScoreManager& score) {
    std::vector<std::string> texts;
    for (const auto& popup : score.GetPopups()) texts.emplace_back(popup->text.c_str());
    return texts;
  }
  static const TScorePopup& Last(const TScoreManager& score) { return *score.GetPopups().back(); }
};

TEST_F(ScoreManagerTest, TheFileGivesActionPointsAndTheChairBonusTheLayoutTheSnack) {
  Points(
      "<ticket>50</ticket><food>30</food><dessert>x</dessert><drinks>20</drinks>"
      "<camera>15</camera><maxChairBonusMultiplier>3</maxChairBonusMultiplier>");
  Write("restaurants/diner/setup.xml", "<restaurant><snackstation points='35'/></restaurant>");
  // The layout has to be loaded before the manager is built, because the constructor takes the
  // snack's 35 points from it.
  TRestaurantLayout::Load(TRestaurantLayout::GetInstance(), "restaurants/diner/setup.xml");
  TScoreManager score;
  const auto& s = score.GetState();
  EXPECT_EQ(s.actionPoints[eActionNone], 0);
  EXPECT_EQ(s.actionPoints[eActionTicket], 50);
  EXPECT_EQ(s.actionPoints[eActionFood], 30);
  // The dessert element exists but holds no number, so it reads as 0; baseChairBonus has no
  // element at all and keeps its 100.
  EXPECT_EQ(s.actionPoints[eActionDessert], 0) << "not a number";
  EXPECT_EQ(s.actionPoints[eActionDrinks], 20);
  EXPECT_EQ(s.actionPoints[eActionCamera], 15);
  EXPECT_EQ(s.actionPoints[eActionSnack], 35);
  EXPECT_EQ(s.maxChairMultiplier, 3);
  EXPECT_EQ(s.baseChairBonus, 100) << "default";
  EXPECT_EQ(s.lastKind[0], TScoreManager::kNoKind);

  // Without the file, or without its sections, every default stays.
  for (const char* text : {"", "<dataroot/>",
                           "<other><actionpoints><ticket>5</ticket>"
                           "</actionpoints></other>"}) {
    Write(TScoreManager::kActionPointsFile, text);
    // Without this the 35 snack points from above would still be in the layout and the all-zero
    // comparison would fail.
    TRestaurantLayout::GetInstance()->Clear();
    TScoreManager plain;
    EXPECT_EQ(plain.GetState().actionPoints, (std::array<int32_t, eActionCount>{})) << text;
    EXPECT_EQ(plain.GetState().maxChairMultiplier, 4) << text;
    EXPECT_EQ(plain.GetState().baseChairBonus, 100) << text;
  }
}

TEST_F(ScoreManagerTest, LikeActionsChainAndMultiplyTheirPoints) {
  Points("<ticket>50</ticket><drinks>20</drinks><check>0</check><dessert>10</dessert>");
  Write("restaurants/diner/setup.xml", "<restaurant><snackstation points='7'/></restaurant>");
  TRestaurantLayout::Load(TRestaurantLayout::GetInstance(), "restaurants/diner/setup.xml");
  TScoreManager score;
  score.AddActionPoints(0, eActionTicket, 100, 200);
  score.AddActionPoints(0, eActionTicket, 100, 200);
  // The first ticket pays 1 * 50 and has no chain line; the second pays 2 * 50 and names the
  // chain, which makes 150 together.
  EXPECT_EQ(Texts(score), (std::vector<std::string>{"+ 50", "+ 100<br>Order chain x2"}));
  EXPECT_EQ(Last(score).color, kWhite);
  EXPECT_EQ(Last(score).x, 100);
  // The new text has two lines (75 high) and the old one a single line (37.5), so it moves 56.25
  // up, to 143.75.
  EXPECT_LT(Last(score).y, 200 - 50) << "born on the first text, it stands above it";
  EXPECT_EQ(score.GetState().longestChain[0], 2);
  EXPECT_EQ(score.GetState().orderPoints[0], 150);
  EXPECT_EQ(score.GetScore(0), 150);

  // Drinks chain too, but have no chain line; their points count with the orders', so that
  // the level's end adds up.
  score.AddActionPoints(0, eActionDrinks, 0, 0);
  score.AddActionPoints(0, eActionDrinks, 0, 0);
  ASSERT_EQ(score.GetPopups().size(), 4u);
  EXPECT_EQ(Texts(score)[2], "+ 20");
  EXPECT_EQ(Texts(score)[3], "+ 40");
  // 150 from the tickets plus 20 and 40 from the drinks.
  EXPECT_EQ(score.GetState().orderPoints[0], 210);
  EXPECT_EQ(score.GetScore(0), 210);

  // Snacks never chain and leave the longest chain alone.
  score.AddActionPoints(0, eActionSnack, 0, 0);
  score.AddActionPoints(0, eActionSnack, 0, 0);
  ASSERT_EQ(score.GetPopups().size(), 6u);
  EXPECT_EQ(Texts(score)[4], "+ 7");
  EXPECT_EQ(Texts(score)[5], "+ 7");
  EXPECT_EQ(score.GetState().chain[0], 1);
  EXPECT_EQ(score.GetState().longestChain[0], 2);

  // A dessert picked up while the last kind was food starts the dessert chain at 0.
  score.ResetChain(0, eActionFood);
  score.ResetChain(0, eActionDessert);
  // Each switch of kind sets the chain to 0. The repeated call below finds dessert already set and
  // changes nothing, so the dessert then scored counts as the first and pays 1 * 10.
  EXPECT_EQ(score.GetState().chain[0], 0);
  score.ResetChain(0, eActionDessert);
  score.AddActionPoints(0, eActionDessert, 0, 0);
  EXPECT_EQ(score.GetState().chain[0], 1);
  EXPECT_EQ(Texts(score).back(), "+ 10");

  // A check worth nothing shows nothing; its group counts as served once it has paid and left.
  const size_t popups = score.GetPopups().size();
  score.AddActionPoints(0, eActionCheck, 0, 0);
  EXPECT_EQ(score.GetPopups().size(), popups);
  EXPECT_EQ(score.GetState().served[0], 0);
  // Player 1 chains on its own.
  score.AddActionPoints(1, eActionTicket, 0, 0);
  // Player 0 has long been scoring, yet player 1's first ticket starts at 1 and pays the single
  // 50.
  EXPECT_EQ(score.GetState().chain[1], 1);
  EXPECT_EQ(score.GetScore(1), 50);
}

TEST_F(ScoreManagerTest, AColourChainPaysTheCappedMultiplierInItsColour) {
  Points("");
  TScoreManager score;
  score.AddColorChainBonus(0, 7, eColorBlue, 10, 20);
  // No keys are given, so the defaults apply: 7 is capped at 4, and 4 * 100 = 400.
  EXPECT_EQ(score.GetScore(0), 400);
  EXPECT_EQ(score.GetState().colorPoints[0], 400);
  EXPECT_EQ(Last(score).text, str("+ 400!<br>Colour x4"));
  EXPECT_EQ(Last(score).color, (TColor{0, 0, 1, 1}));
  EXPECT_EQ(score.GetState().chain[0], 0) << "the action chain is not touched";
  EXPECT_EQ(score.GetState().lastKind[0], TScoreManager::kNoKind);

  // Five colours have an entry in the manager's table; indexes 5 and 6 lie beyond it and leave the
  // text white.
  const TColor colours[] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 1},
                            {1, 0, 1, 1}, kWhite,       kWhite};
  for (int colour = 0; colour < 7; ++colour) {
    score.AddColorChainBonus(0, 1, colour, 0, 0);
    EXPECT_EQ(Last(score).color, colours[colour]) << colour;
    // Unlike an action's chain, the colour line appears at a multiplier of 1 too.
    EXPECT_EQ(Last(score).text, str("+ 100!<br>Colour x1"));
  }
  const size_t popups = score.GetPopups().size();
  score.AddColorChainBonus(0, 0, eColorRed, 0, 0);
  EXPECT_EQ(score.GetPopups().size(), popups) << "a bonus below 1 does nothing";
}

// A penalty's red text says what the score lost, so that the texts a player saw add up to the
// penalties the level's end shows; it stays in sight longer than a gain's.
TEST_F(ScoreManagerTest, APenaltyNeverTakesTheScoreBelowTheFloor) {
  Points("<ticket>100</ticket>");
  TScoreManager score;
  score.SetScore(0, 500);
  // Makes the 500 the floor. The two tickets then add 100 and 200, which gives the 800 that the
  // penalties start from.
  score.BeginLevel();
  score.AddActionPoints(0, eActionTicket, 0, 0);
  score.AddActionPoints(0, eActionTicket, 0, 0);
  EXPECT_EQ(score.GetScore(0), 800);
  const struct {
    int amount;
    int score;
    const char* text;
  } cases[] = {{200, 600, "-200"},  // all of it
               {250, 500, "-100"},  // only what lay above the level's start
               {300, 500, nullptr},  // nothing left to lose: no "0" floats
               {0, 500, nullptr}};
  // The cases build on one another, each starting from the score the one before left: 800, 600,
  // 500, 500. Their order must stay.
  for (const auto& c : cases) {
    const size_t popups = score.GetPopups().size();
    score.AddPenalty(0, c.amount, 40, 50);
    EXPECT_EQ(score.GetScore(0), c.score) << c.amount;
    if (!c.text) {
      EXPECT_EQ(score.GetPopups().size(), popups) << c.amount;
      continue;
    }
    EXPECT_EQ(Last(score).text, str(c.text)) << c.amount;
    EXPECT_EQ(Last(score).color, kRed);
    // Only x is compared with the given point: AddPopup may move a new text up past the earlier
    // ones, but never sideways.
    EXPECT_EQ(Last(score).x, 40);
    EXPECT_GT(Last(score).duration, TScorePopup::kDuration) << "a loss stays longer";
  }
  // The two penalties that took nothing count as lost parties too. The sum below is 200 + 250 +
  // 300, though the score itself fell by only 300.
  EXPECT_EQ(score.GetState().lost[0], 4);
  EXPECT_EQ(score.GetState().penaltyPoints[0], -750) << "the penalties as they were asked";
}

TEST_F(ScoreManagerTest, ATipCountsAtOnceAndPaysWhenItsCoinLandsASecondLater) {
  Points("");
  TScoreManager score;
  score.AddTip(0, 25, 300, 400);
  score.AddTip(0, 0, 300, 400);
  EXPECT_EQ(score.GetState().tipPoints[0], 25);
  EXPECT_EQ(score.GetScore(0), 0);
  ASSERT_EQ(score.GetCoins().size(), 1u) << "a tip below 1 makes no coin";
  // This reference ends when the coin lands and is erased, so the steps below ask the list again.
  const TCoinFlip& coin = *score.GetCoins().front();
  ASSERT_NE(coin.sprite, nullptr);
  EXPECT_TRUE(coin.sprite->IsAnimating(0));

  int steps = 0;
  // y decreases upwards, so the highest point of the flight is the smallest y seen.
  float highest = 400;
  Steps(49, [&] {
    score.Update(0.02f);
    ++steps;
    if (!score.GetCoins().empty()) highest = std::min(highest, score.GetCoins().front()->y);
  });
  EXPECT_EQ(score.GetScore(0), 0) << "still in the air after 0.98 s";
  // The peak of 400 - 40 = 360 falls at 0.5 s, near the 25th step; the tolerance allows for the
  // summed steps not hitting it exactly.
  EXPECT_NEAR(highest, 360, 0.5f) << "40 above its start at half the flight";
  Steps(1, [&] { score.Update(0.02f); });
  EXPECT_EQ(score.GetScore(0), 25) << "landed after 1.0 s";
  EXPECT_TRUE(score.GetCoins().empty());
  EXPECT_EQ(Last(score).text, str("+ 25!"));
  EXPECT_EQ(Last(score).color, kGreen);
  EXPECT_TRUE(Last(score).ease);
  EXPECT_EQ(Last(score).x, 300);
  // Update moves coins before texts, so the new text has already risen 0.02 * 100 = 2 from 400.
  EXPECT_FLOAT_EQ(Last(score).y, 398) << "made where the coin started, risen one step";
}

TEST_F(ScoreManagerTest, EveryGainRestartsTheCoinJarsBlinkAPenaltyDoesNot) {
  Points("<ticket>50</ticket>");
  TScoreManager score;
  EXPECT_EQ(score.GetCoinJar(), nullptr);
  score.AddActionPoints(0, eActionTicket, 0, 0);  // no jar: nothing to blink
  TCoinJar jar;
  EXPECT_FLOAT_EQ(jar.GetBlinkTime(), TCoinJar::kBlinkSeconds) << "not blinking when made";
  score.SetCoinJar(&jar);
  EXPECT_EQ(score.GetCoinJar(), &jar);

  // Stopping the blink first takes its time away from 0, so a 0 afterwards shows that the action
  // itself restarted it.
  const auto restarts = [&](const std::function<void()>& act) {
    jar.StopBlink();
    act();
    return jar.GetBlinkTime() == 0;
  };
  EXPECT_TRUE(restarts([&] { score.AddActionPoints(0, eActionTicket, 0, 0); }));
  EXPECT_TRUE(restarts([&] { score.AddColorChainBonus(1, 1, eColorRed, 0, 0); }));
  EXPECT_FALSE(restarts([&] { score.AddActionPoints(0, eActionFood, 0, 0); })) << "worth 0";
  EXPECT_FALSE(restarts([&] { score.AddPenalty(0, 100, 0, 0); }));
  // This and the next two checks follow one coin: thrown, 49 steps in the air, and landed on the
  // 50th. They only work in this order.
  EXPECT_FALSE(restarts([&] { score.AddTip(0, 25, 0, 0); })) << "not before the coin lands";
  EXPECT_FALSE(restarts([&] { Steps(49, [&] { score.Update(0.02f); }); }));
  EXPECT_TRUE(restarts([&] { Steps(1, [&] { score.Update(0.02f); }); })) << "the coin landed";
  // The jar is a local that the manager merely points to, so it is detached here; a gain without a
  // jar then leaves its blink alone.
  score.SetCoinJar(nullptr);
  EXPECT_FALSE(restarts([&] { score.AddActionPoints(0, eActionTicket, 0, 0); }));
}

TEST_F(ScoreManagerTest, PopupsRiseAndGoAfterThreeQuartersOfASecond) {
  Points("<ticket>5</ticket>");
  TScoreManager score;
  score.AddActionPoints(0, eActionTicket, 0, 100);
  for (int i = 0; i < 37; ++i) score.Update(0.02f);
  ASSERT_EQ(score.GetPopups().size(), 1u);
  // 37 steps make 0.74 s, still within the 0.75 s, and each rises 0.02 * 100 = 2. The next step
  // brings 0.76 s and the text goes.
  EXPECT_NEAR(Last(score).y, 100 - 37 * 2.0f, 0.01f);
  score.Update(0.02f);
  EXPECT_TRUE(score.GetPopups().empty()) << "gone once past 0.75 s";

  // A tip's text rises for half its time and falls back as far.
  score.AddTip(0, 5, 0, 100);
  // 50 steps bring the coin down, and the last of them already moves the new text once. The 36
  // steps below take it to 0.74 s, just before it expires.
  for (int i = 0; i < 50; ++i) score.Update(0.02f);
  ASSERT_EQ(score.GetPopups().size(), 1u);
  float lowest = 100;
  for (int i = 0; i < 36; ++i) {
    score.Update(0.02f);
    ASSERT_FALSE(score.GetPopups().empty());
    lowest = std::min(lowest, Last(score).y);
  }
  // The smallest y is the top of the rise: 100 - 18.75 = 81.25. Moving in whole steps overshoots
  // by about 1, which the tolerance of 1.5 covers.
  EXPECT_NEAR(lowest, 100 - 0.375f * 100 * 0.5f, 1.5f);
  EXPECT_GT(Last(score).y, lowest + 15) << "and falls back";
}

TEST_F(ScoreManagerTest, LevelStatsAreTheLevelsOwnAndARestartStartsThemAgain) {
  Points("<ticket>50</ticket><check>10</check>");
  TScoreManager score;
  score.SetScore(0, 1000);
  // The 1000 becomes the floor, so the record below holds only what this level adds.
  score.BeginLevel();
  score.AddActionPoints(0, eActionTicket, 0, 0);
  score.AddActionPoints(0, eActionTicket, 0, 0);
  score.AddActionPoints(0, eActionCheck, 0, 0);
  // Its group paid and left (the floor counts it as it goes).
  ++score.GetState().served[0];
  score.AddColorChainBonus(0, 2, eColorRed, 0, 0);
  score.AddTip(0, 25, 0, 0);
  for (int i = 0; i < 50; ++i) score.Update(0.02f);
  score.AddPenalty(0, 15, 0, 0);
  const int levelScore = score.GetScore(0) - 1000;
  // Two tickets in a row, a check that starts a new chain, a colour chain of 2 at 100 each, the
  // landed tip and the penalty: 370 in all.
  EXPECT_EQ(levelScore, 50 + 100 + 10 + 200 + 25 - 15);

  TLevelStats stats;
  // The goal is set exactly at the level score and the expert mark one above, to show that
  // reaching a mark is enough and missing it by 1 is not.
  score.FillLevelStats(stats, levelScore, levelScore + 1);
  EXPECT_EQ(stats.served, 1);
  EXPECT_EQ(stats.lost, 1);
  EXPECT_EQ(stats.longestChain, 2);
  EXPECT_EQ(stats.orderPoints, 160);
  EXPECT_EQ(stats.tipPoints, 25);
  EXPECT_EQ(stats.colorMatchPoints, 200);
  EXPECT_EQ(stats.penaltyPoints, -15);
  EXPECT_EQ(stats.score, levelScore);
  EXPECT_EQ(stats.goalReached, 1) << "the score equals the goal";
  EXPECT_EQ(stats.expertReached, 0);

  // The stored record: 36 bytes, little-endian, at its offsets.
  std::vector<uint8_t> bytes(TLevelStats::kStoredSize, 0xAA);
  stats.ToBytes(bytes.data());
  // Puts four bytes together, lowest first. The cast brings back the sign, which the penalty of
  // -15 needs.
  const auto word = [&](int offset) {
    return static_cast<int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                bytes[offset + 3] << 24);
  };
  EXPECT_EQ(TLevelStats::kStoredSize, 36);
  EXPECT_EQ(word(0), 1);
  EXPECT_EQ(word(4), 1);
  EXPECT_EQ(word(8), 2);
  EXPECT_EQ(word(12), 160);
  EXPECT_EQ(word(16), 25);
  EXPECT_EQ(word(20), 200);
  EXPECT_EQ(word(24), -15);
  EXPECT_EQ(word(28), levelScore);
  EXPECT_EQ(bytes[32], 1);
  EXPECT_EQ(bytes[33], 0);
  EXPECT_EQ(bytes[34], 0);
  EXPECT_EQ(bytes[35], 0);

  // A restart: the score falls back, and nothing of the failed attempt stays in the record.
  score.AddTip(0, 5, 0, 0);
  score.RestartLevel();
  EXPECT_EQ(score.GetScore(0), 1000);
  EXPECT_TRUE(score.GetPopups().empty());
  EXPECT_TRUE(score.GetCoins().empty());
  // The marks are 1 because a level score of 0 would meet a mark of 0 and set its flag, and the
  // record would no longer equal an empty one.
  score.FillLevelStats(stats, 1, 1);
  EXPECT_EQ(stats, (TLevelStats{}));

  // A new level: the score stays and becomes the floor; the counters start again.
  score.AddActionPoints(0, eActionTicket, 0, 0);
  score.BeginLevel();
  // The 50 shows that the ticket started a new chain after the restart, and that a new level keeps
  // what was earned.
  EXPECT_EQ(score.GetScore(0), 1050);
  EXPECT_EQ(score.GetState().scoreFloor[0], 1050);
  // With a goal of 0 and an expert mark of 1, the fresh level score of 0 reaches the first.
  score.FillLevelStats(stats, 0, 1);
  EXPECT_EQ(stats.orderPoints, 0);
  EXPECT_EQ(stats.longestChain, 0);
  EXPECT_EQ(stats.goalReached, 1);
  EXPECT_EQ(score.GetState().lastKind[0], TScoreManager::kNoKind);
}

TEST_F(ScoreManagerTest, TheCoinsAndTextsDrawAtTheirPoints) {
  kxtest::TScopedGLContext context{200, 200};
  ASSERT_TRUE(context.IsValid());
  AnimFile("ui/coinflip", 1, 20, 20, 10, 10, {}, {{"main", {{1, 1000}}}},
           FW51::TColor32FromRGBA(0xff, 0xd0, 0x00, 0xff));
  Points("<ticket>5</ticket>");
  TScoreManager score;
  score.AddTip(0, 5, 50, 150);
  // The penalty needs points above the floor to lose, or no text would be made: 400 - 300 leaves
  // 100, and the text reads "-300".
  score.SetScore(0, 400);
  score.AddPenalty(0, 300, 140, 100);
  const kxtest::TImage image = Frame(200, 200, [&] {
    FW51::TBegin2dGuard in2d(FW51::TRenderer::GetInstance()->Begin2d());
    score.Draw();
  });
  const auto coin = image.At(50, 150);
  EXPECT_EQ(coin[0], 0xff);
  EXPECT_EQ(coin[1], 0xd0);
  // The red "-300" lies around its point.
  int red = 0;
  for (int y = 80; y < 120; ++y) {
    for (int x = 100; x < 180; ++x) {
      const auto p = image.At(x, y);
      // The limits leave room for blended letter edges, and the low green keeps the coin's yellow
      // from counting as red.
      red += p[0] > 200 && p[1] < 60 && p[2] < 60;
    }
  }
  EXPECT_GT(red, 20);
}

TEST_F(ScoreManagerTest, TwoColourBonusesBornCloseTogetherAreDrawnApart) {
  kxtest::TScopedGLContext context{400, 400};
  ASSERT_TRUE(context.IsValid());
  Points("");
  TScoreManager score;
  // Two guests' bonuses born a few pixels apart.
  score.AddColorChainBonus(0, 1, eColorRed, 200, 260);
  // Each text has two lines, the longer of 9 characters, so it measures 162 by 75. The points are
  // 15 and 10 apart, so the second goes up to 260 - 75 = 185.
  score.AddColorChainBonus(0, 1, eColorBlue, 185, 250);
  const kxtest::TImage image = Frame(400, 400, [&] {
    FW51::TBegin2dGuard in2d(FW51::TRenderer::GetInstance()->Begin2d());
    score.Draw();
  });
  // Each text keeps rows of its own: no row holds both colours' letters.
  int redRows = 0;
  int blueRows = 0;
  int sharedRows = 0;
  for (int y = 0; y < 400; ++y) {
    bool red = false;
    bool blue = false;
    for (int x = 0; x < 400; ++x) {
      const auto p = image.At(x, y);
      red = red || (p[0] > 200 && p[1] < 60 && p[2] < 60);
      blue = blue || (p[2] > 200 && p[0] < 60 && p[1] < 60);
    }
    redRows += red;
    blueRows += blue;
    sharedRows += red && blue;
  }
  EXPECT_GT(redRows, 20);
  EXPECT_GT(blueRows, 20);
  EXPECT_EQ(sharedRows, 0);

  // They rise together, so they stay apart; one far off keeps its own place.
  const float gap = score.GetPopups().front()->y - score.GetPopups().back()->y;
  for (int i = 0; i < 10; ++i) score.Update(0.02f);
  EXPECT_NEAR(score.GetPopups().front()->y - score.GetPopups().back()->y, gap, 0.01f);
  // At x 20 it is 165 or more to the side of both, over the 162 that would make it overlap, and
  // far below them too, so it is not moved.
  score.AddColorChainBonus(0, 1, eColorGreen, 20, 390);
  EXPECT_EQ(Last(score).y, 390.0f);
}

}  // namespace
