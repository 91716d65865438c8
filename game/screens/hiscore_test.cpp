/*
 * Checks the high-score window against real profiles and saved scores, through a layout built in
 * Lua. A case first creates players with scores in the diner, then opens the table and reads back
 * the labels and flags of its cells. The order matters, because the table is filled when it opens
 * and again only when the page turns. Arrow presses are handed to the window as messages, without
 * clicking the buttons.
 */
#include "game/screens/hiscore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/session/profiles_module.h"
#include "game/testing/screens_test_support.h"
#include "sprites/text_graphic.h"
#include "sprites/text_test_support.h"
#include "windows/message.h"
#include "windows/text.h"

namespace {

using screens_test::ProgressScreensTest;

// Eight rows of cells (the placeholder names a cell to leave out), the arrows, the restaurant
// name and two windows of other layouts.
std::string HiscoreFile(const std::string& missing = "") {
  // The name is pasted into the script between single quotes, so it must not contain one. The
  // cells are appended behind the windows listed first; an empty name matches no cell and leaves
  // the layout complete.
  return R"(
local missing = ')" +
         missing + R"('
local children = { name = 'hiscore', w = 800, h = 600,
  Text{ name = 'restaurant', w = 300, h = 30 },
  Button{ name = 'left', y = 500, w = 10, h = 10 },
  Button{ name = 'right', x = 700, y = 500, w = 10, h = 10 },
  Text{ name = 'server', y = 550, w = 10, h = 10 },
  Window{ name = 'scrollup', y = 560, w = 10, h = 10 },
  Text{ name = 'empty', y = 580, w = 300, h = 20 },
}
for k = 1, 8 do
  for _, name in ipairs({ 'name' .. k, 'score' .. k, tostring(k) }) do
    if name ~= missing then
      children[#children + 1] = Text{ name = name, y = 40 * k, w = 100, h = 20 }
    end
  end
end
MakeDialog{ HiscoreWindow(children) })";
}

class HiscoreTest : public ProgressScreensTest {
 protected:
  void SetUp() override {
    ProgressScreensTest::SetUp();
    Strings({{"highscore.thousands_seperator", ","},
             {"formattext.outline_rgb_cpp", "%%5%%"},
             {"restaurant.diner.name", "Diner"},
             {"restaurant.toshiros.name", "Toshiro's"},
             {"restaurant.karmas.name", "Karma's"}});
  }

  // Profiles of the names; each scores the levels' scores in the diner, the first made current.
  static void Scores(const std::vector<std::pair<std::string, std::vector<int>>>& players) {
    // SaveLevelStats names no profile, so the scores go to the current one: each player's scores
    // have to be saved before the next player is created. Profile numbers follow the order of the
    // list.
    TProfilesModule* profiles = TProfilesModule::GetInstance();
    for (const auto& [name, levels] : players) {
      profiles->CreateNewUser(name.c_str());
      for (size_t level = 0; level < levels.size(); ++level) {
        TLevelStats stats;
        stats.score = levels[level];
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(Session().SaveLevelStats("diner", static_cast<int>(level), stats));
      }
    }
    // Player 0 is made current at the end, so the first name given is the one whose row is red.
    profiles->SetCurrentUser(0, true);
  }
  THiscore* OpenTable(const std::string& missing = "") {
    Open("windows/hiscore.lua", HiscoreFile(missing));
    return FW51::window_cast<THiscore>(Find("hiscore"));
  }
  FW51::TText* Cell(const std::string& name) {
    return FW51::window_cast<FW51::TText>(Find(name.c_str()));
  }
  std::string Label(const std::string& name) {
    FW51::TText* text = Cell(name);
    return text ? text->GetLabel().c_str() : "<none>";
  }
  bool Shown(const std::string& name) {
    // The table hides things by clearing the enabled flag alone, so visibility by itself would not
    // tell a hidden cell. The named window has to exist.
    return Find(name.c_str())->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
  // Row k as "name score level", or "-" when hidden.
  std::string Row(int k) {
    const std::string n = std::to_string(k);
    if (!Shown("name" + n)) return "-";
    return Label("name" + n) + " " + Label("score" + n) + " " + Label(n);
  }
  static bool Press(THiscore* table, const char* button) {
    // Goes straight to OnMessage and therefore works even for an arrow that is switched off. The
    // cases must keep within the pages themselves.
    FW51::TMessage press(FW51::TMessage::kButtonPress, button, nullptr);
    return table->OnMessage(&press);
  }
};

TEST(HiscoreFormat, ASeparatorStandsBeforeEveryThirdDigitFromTheRight) {
  // 123 and 1000 stand on either side of the first separator, and 999999 fills two groups without
  // a leading one.
  const struct {
    int total;
    const char* text;
  } cases[] = {{1234567, "1,234,567"}, {123, "123"}, {1000, "1,000"},
               {999999, "999,999"},    {0, "0"},     {12, "12"}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(THiscore::FormatTotal(c.total, ",").c_str()), c.text) << c.total;
  }
  // The separator comes from the string table and may be longer than one character.
  EXPECT_EQ(std::string(THiscore::FormatTotal(1234567, ". ").c_str()), "1. 234. 567");
}

TEST_F(HiscoreTest, ProfilesRankByTotalWithTheirBestLevelAndEqualTotalsKeepTheirOrder) {
  // Bob's two levels add up to 1234567. Ann and Cyd tie at 123 and rank in the order they were
  // created. Dee has no score and gets no row.
  Scores({{"Ann", {123}}, {"Bob", {1000000, 234567}}, {"Cyd", {0, 0, 0, 0, 123}}, {"Dee", {}}});
  // Forgets what the set-up reported, so that only the opening of the table is counted.
  states->clear();
  THiscore* table = OpenTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(*states, (std::vector<std::string>{"HighScorePressedCount=1"})) << "counted once";
  EXPECT_EQ(Row(1), "Bob 1,234,567 2");
  EXPECT_EQ(Row(2), "Ann 123 1");
  EXPECT_EQ(Row(3), "Cyd 123 5") << "level index 4 alone shows 5";
  for (int k = 4; k <= 8; ++k) EXPECT_EQ(Row(k), "-") << k;
  EXPECT_EQ(Label("restaurant"), "Diner");
  // The current profile's row in red, the others in blue.
  ASSERT_NE(Cell("name2")->GetGraphic(), nullptr);
  // Ann is the current profile but ranks second, so the red follows the profile and not the top
  // row.
  EXPECT_EQ(Cell("name2")->GetGraphic()->GetColor(), FW51::TColor(163.0f / 255.0f, 0.1f, 0.1f, 1));
  EXPECT_EQ(Cell("score1")->GetGraphic()->GetColor(),
            FW51::TColor(3.0f / 255.0f, 3.0f / 255.0f, 163.0f / 255.0f, 1));
  // Windows of other layouts are switched off.
  EXPECT_FALSE(Find("server")->HasFlags(FW51::TWindow::kFlagEnabled));
  EXPECT_FALSE(Find("scrollup")->HasFlags(FW51::TWindow::kFlagEnabled));
  FW51::TRect design;
  EXPECT_TRUE(table->GetDesignRect(&design));
  EXPECT_EQ(design, FW51::TRect(0, 0, 800, 600));
  EXPECT_FALSE(table->GetDesignRect(nullptr));
}

// A player's name is what the player typed: markup in it shows as typed.
TEST_F(HiscoreTest, ANameWithMarkupShowsAsTyped) {
  // The check reads the lines as drawn, because the label itself holds the escaped form.
  Scores({{"<u>Zed</u>", {5}}});
  ASSERT_NE(OpenTable(), nullptr);
  ASSERT_NE(Cell("name1")->GetGraphic(), nullptr);
  EXPECT_EQ(FW51::testing::ShownLines(*Cell("name1")->GetGraphic()),
            std::vector<std::string>{"<u>Zed</u>"});
}

TEST_F(HiscoreTest, TheArrowsPageThroughTheThreeRestaurants) {
  Scores({{"Ann", {50}}});
  THiscore* table = OpenTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetPage(), 0) << "only the diner is open";
  EXPECT_FALSE(Shown("left"));
  EXPECT_TRUE(Shown("right"));
  EXPECT_TRUE(Press(table, "right"));
  EXPECT_EQ(Label("restaurant"), "Toshiro's");
  EXPECT_EQ(Row(1), "-") << "nothing played there";
  EXPECT_TRUE(Shown("left"));
  EXPECT_TRUE(Press(table, "right"));
  EXPECT_EQ(table->GetPage(), 2);
  EXPECT_FALSE(Shown("right"));
  // Two presses lead from page 2 back to the diner, where the row must have returned after two
  // pages without scores.
  EXPECT_TRUE(Press(table, "left"));
  EXPECT_TRUE(Press(table, "left"));
  EXPECT_EQ(Row(1), "Ann 50 1");
  EXPECT_FALSE(Press(table, "other"));
  // The right name with the wrong message type: both have to match before a press is consumed.
  FW51::TMessage changed(FW51::TMessage::kTextEditChanged, "left", nullptr);
  EXPECT_FALSE(table->OnMessage(&changed));
}

// A page where nobody has scored says so instead of standing blank.
TEST_F(HiscoreTest, APageWithoutScoresShowsItsEmptyLine) {
  Scores({{"Ann", {50}}});
  THiscore* table = OpenTable();
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(Shown("empty"));
  EXPECT_TRUE(Press(table, "right"));
  EXPECT_EQ(Row(1), "-");
  EXPECT_TRUE(Shown("empty"));
  EXPECT_TRUE(Press(table, "left"));
  EXPECT_FALSE(Shown("empty"));
}

TEST_F(HiscoreTest, ItOpensOnTheLastRestaurantWithAnUnlockedLevel) {
  Scores({{"Ann", {}}});
  // Beating the diner's levels opens the second restaurant, so the table opens on page 1 although
  // nobody has scored there.
  Beat("diner", 10);
  ASSERT_NE(OpenTable(), nullptr);
  EXPECT_EQ(FW51::window_cast<THiscore>(Find("hiscore"))->GetPage(), 1);
  EXPECT_EQ(Label("restaurant"), "Toshiro's");
}

TEST_F(HiscoreTest, StoryModeGoesBackToTheFirstLevel) {
  Session().SetCurrentLevel(6);
  ASSERT_NE(OpenTable(), nullptr);
  EXPECT_EQ(Session().GetCurrentLevel(), 0);
  // The same visit in endless mode leaves the level at 6, since only story mode is sent back.
  Session().SetCurrentGameMode(TGameSession::kEndlessMode);
  Session().SetCurrentLevel(6);
  ASSERT_NE(OpenTable(), nullptr);
  EXPECT_EQ(Session().GetCurrentLevel(), 6);
}

TEST_F(HiscoreTest, AMissingCellIsSkippedAndEveryOtherCellIsFilled) {
  // Five players fill the rows down to the fifth, where the score cell is missing. Ann's 10 is the
  // lowest total and lands there; her name and level must still appear.
  Scores({{"Ann", {10}}, {"Bob", {20}}, {"Cyd", {30}}, {"Dee", {40}}, {"Eve", {50}}});
  ASSERT_NE(OpenTable("score5"), nullptr);
  EXPECT_EQ(Cell("score5"), nullptr);
  EXPECT_EQ(Row(1), "Eve 50 1");
  EXPECT_EQ(Row(4), "Bob 20 1");
  EXPECT_TRUE(Shown("name5"));
  EXPECT_EQ(Label("name5"), "Ann");
  EXPECT_EQ(Label("5"), "1");
}

}  // namespace
