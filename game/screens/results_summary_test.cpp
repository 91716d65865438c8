/*
 * Checks the text that the results page writes into its named windows. The fixture builds a dialog
 * with one text window per field and makes diner the current restaurant; each test then sets the
 * level, files or saved results, opens the page and reads the labels after an update.
 */
#include "game/screens/results_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "game/testing/screens_test_support.h"
#include "windows/text.h"

namespace {

using screens_test::ProgressScreensTest;

constexpr const char* kFields[] = {"level",
                                   "goal",
                                   "expert",
                                   "restaurant_name",
                                   "best_score_val",
                                   "customers_served_val",
                                   "customers_lost_val",
                                   "results_max_chain_val",
                                   "results_color_matches_val",
                                   "results_orders_val"};

class ResultsSummaryTest : public ProgressScreensTest {
 protected:
  void SetUp() override {
    ProgressScreensTest::SetUp();
    // The format puts the outline width in brackets before the text, so a level of 2 with outline
    // 3 reads "[3]2" and the tests check both at once.
    Strings({{"formattext.outline_rgb_cpp", "[%%4%%]%%5%%"}, {"restaurant.diner.name", "Diner"}});
    std::string file = "MakeDialog{ ResultsSummary{ name = 'results', w = 800, h = 600,\n";
    int y = 0;
    for (const char* field : kFields) {
      file += std::string("  Text{ name = '") + field + "', y = " + std::to_string(y += 30) +
              ", w = 200, h = 20 },\n";
    }
    page = file + "} }";
    Session().SetCurrentRestaurant("diner");
  }
  std::string Label(const char* name) {
    auto* text = FW51::window_cast<FW51::TText>(Find(name));
    // Tells a missing text window from one whose label is still empty.
    return text ? text->GetLabel().c_str() : "<none>";
  }
  std::string Page() {
    std::string all;
    for (const char* field : kFields) all += Label(field) + " ";
    return all;
  }

  std::string page;
};

// Index 1 is the second level, hence level_002.xml and the shown 2. The file's expert goal of 0
// comes out as 1400, twice the goal of 700.
TEST_F(ResultsSummaryTest, ThePageShowsTheSavedResultsOfTheCurrentLevelAtEveryUpdate) {
  Write("restaurants/diner/levels/level_002.xml",
        "<dataroot><career><goal>700</goal><expert>0</expert></career></dataroot>");
  Session().SetCurrentLevel(1);
  TLevelStats stats;
  stats.score = 950;
  stats.served = 12;
  stats.lost = 3;
  stats.longestChain = 4;
  stats.colorMatchPoints = 5;
  stats.orderPoints = 6;
  ASSERT_TRUE(Session().SaveLevelStats("diner", 1, stats));
  Open("windows/results.lua", page);
  ASSERT_NE(FW51::window_cast<TResultsSummary>(Find("results")), nullptr);
  EXPECT_EQ(Label("level"), "") << "filled at the first update";
  Step(16);
  const std::string filled = "[3]2 [3]700 [3]1400 [3]Diner [2]950 [3]12 [3]3 [3]4 [3]5 [3]6 ";
  EXPECT_EQ(Page(), filled);
  Step(16);
  Step(16);
  EXPECT_EQ(Page(), filled) << "the same at every update";
}

// Nothing is written or saved here, so goals and results are 0, while level index 0 still shows as
// 1.
TEST_F(ResultsSummaryTest, ALevelNeverPlayedShowsZerosAndAMissingLevelFileNoGoals) {
  Open("windows/results.lua", page);
  Step(16);
  EXPECT_EQ(Page(), "[3]1 [3]0 [3]0 [3]Diner [2]0 [3]0 [3]0 [3]0 [3]0 [3]0 ");
}

// Index 1 picks the entry with level 2, so the goal is its goal1 of 900 and not 300. The expert
// goal stays 0 and is not doubled as in career mode.
TEST_F(ResultsSummaryTest, AnEndlessLevelShowsTheGoalOfItsFirstStage) {
  Write("restaurants/diner/levels/endless.xml",
        "<dataroot><easy><level>1</level><goal1>300</goal1></easy>"
        "<hard><level>2</level><goal1>900</goal1></hard></dataroot>");
  Session().SetCurrentGameMode(TGameSession::kEndlessMode);
  Session().SetCurrentLevel(1);
  Open("windows/results.lua", page);
  Step(16);
  EXPECT_EQ(Label("goal"), "[3]900");
  EXPECT_EQ(Label("expert"), "[3]0");
}

}  // namespace
