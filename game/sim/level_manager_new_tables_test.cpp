// Which tables of a new day the decor reveal blinks in: those the day adds to the floor before,
// and none when the day moved the tables, since hiding them would show a floor of neither day.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/sim/level_manager.h"
#include "game/stations/bar.h"
#include "game/testing/sim_test_support.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

class LevelManagerNewTablesTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Session().SetCurrentRestaurant(sim_test::kRestaurant);
    Session().SetCurrentGameMode(TLevelManager::kStoryMode);
  }

  // The day (from 1) on the floor as the day before left it: which of its tables are new, in
  // the order the layout places them.
  std::vector<bool> Day(int number, const std::vector<std::string>& rows) {
    Put(std::string(sim_test::kFolder) + "levels/level_00" + std::to_string(number) + ".xml",
        CareerLevel(300, LayoutText(rows), {{1000}}));
    Publish();
    Session().SetCurrentLevel(number - 1);
    TLevelManager manager(TLevelManager::kStoryMode);
    manager.LoadLevel(tables, bar, sim_test::kFolder, nullptr);
    std::vector<bool> fresh;
    for (const auto& table : tables) fresh.push_back(table->IsNew());
    return fresh;
  }

  TTableList tables;
  std::unique_ptr<TBar> bar;
};

TEST_F(LevelManagerNewTablesTest, OnlyTablesAddedToAFloorThatKeepsItsTablesAreNew) {
  EXPECT_EQ(Day(1, {"r2b.....r2b"}), (std::vector<bool>{true, true})) << "an empty floor before";
  EXPECT_EQ(Day(2, {"r2b.....r2b", "", "", "", "", "r2b"}), (std::vector<bool>{false, false, true}))
      << "the third table added";
  // The bottom two-seat becomes a four-seat further right: the top two stay where they were,
  // but the floor before had a table that is gone.
  EXPECT_EQ(Day(3, {"r2b.....r2b", "", "", "", "", "...r4b", "...r4b"}),
            (std::vector<bool>{false, false, false}))
      << "a moved table: no day's floor to blink back to";
  EXPECT_EQ(Day(4, {"r2b.....r2b", "", "", "", "", "...r4b", "...r4b"}),
            (std::vector<bool>{false, false, false}))
      << "the same floor again";
}

}  // namespace
