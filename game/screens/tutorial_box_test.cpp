// Where the tutorial's board stands on the floor: never over the table it asks the player to
// seat guests at, nor over those guests, wherever the floor puts that table.
#include <gtest/gtest.h>

#include <string>

#include "game/screens/tutorial.h"
#include "game/sim/party.h"
#include "game/stations/dish_cart.h"
#include "game/stations/eating_station.h"
#include "game/stations/ticket_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using FW51::TPoint;
using FW51::TRect;
using sim_test::CareerLevel;
using sim_test::LayoutText;

TPoint Centre(const TRect& r) { return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

constexpr int kBoxW = 412;
constexpr int kBoxH = 145;

class TutorialBoxTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    PutAnimation(TTicketStation::kArt, 2, 80, 90, 40, 70, {}, {});
    PutAnimation(TDishCart::kArt, 1, 80, 60, 40, 30, {}, {});
    PutPicture(TTutorial::kArrowTexture, 40, 70);
    PutPicture(TParty::kHeartArt, 16, 14);
    box = floor_test::RecordedPicture(manager, TTutorial::kBoxTexture, kBoxW, kBoxH);
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}), {{2000, "default", "rb"}}));
    TTutorial::Register();
  }
  void TearDown() override {
    ITutorial::SetMaker(nullptr);
    SimTest::TearDown();
  }

  TTutorial& Tutorial() { return *static_cast<TTutorial*>(floor->GetTutorial()); }

  // The second day with its third table where the layout puts it; at the step that asks for
  // that table, with the guests in line.
  void AtTheThirdTableStep(const std::string& thirdTableRow) {
    Put(std::string(sim_test::kFolder) + "levels/level_002.xml",
        CareerLevel(200, LayoutText({"", "", "...r2b....r2b", "", "", "", "", thirdTableRow}),
                    {{1000, "default", "rb"}}));
    StartLevel(1);
    ASSERT_TRUE(Tutorial().IsEnabled());
    ASSERT_TRUE(StepUntil([&] { return Tutorial().GetStepIndex() >= 44; }, 500));
    ASSERT_EQ(Tutorial().GetStepIndex(), 44);
    ASSERT_EQ(std::string(TTutorial::GetStep(44).textKey), "game.tutorial.28");
  }

  // What the board must leave in sight: the table with its guests' hearts and the guests.
  void ExpectBoardClear(const char* when) {
    SCOPED_TRACE(when);
    TRect table;
    ASSERT_TRUE(floor->FindTableTarget(2, table));
    const TRect board = Tutorial().GetBoxRect();
    ASSERT_EQ(board.right - board.left, kBoxW);
    EXPECT_FALSE(Overlap(board, table))
        << "board " << board.left << "," << board.top << " over table 3 at " << table.left << ","
        << table.top << " - " << table.right << "," << table.bottom;
    EXPECT_FALSE(Overlap(board, Table(2)->GetDropBounds())) << "over where the guests are dropped";
    TRect guests;
    if (floor->FindGuestsInLine(guests)) EXPECT_FALSE(Overlap(board, guests)) << "over the guests";
    EXPECT_GE(board.left, 0);
    EXPECT_GE(board.top, 0);
    EXPECT_LE(board.right, 1024);
    EXPECT_LE(board.bottom, 768);
    // Drawn where it says it stands.
    box->draws.clear();
    {
      floor_test::TRecordedFrame frame;
      ASSERT_TRUE(frame.IsDrawing());
      Tutorial().Draw();
    }
    ASSERT_EQ(box->draws.size(), 1u);
    const TPoint drawn(static_cast<int>(box->draws[0].matrix[2].x),
                       static_cast<int>(box->draws[0].matrix[2].y));
    EXPECT_EQ(drawn, Centre(board));
  }

  floor_test::TRecordedPicture box;
};

TEST_F(TutorialBoxTest, TheBoardThatAsksForTableThreeLeavesItAndItsGuestsInSight) {
  // Under the board's own place, low on the right.
  AtTheThirdTableStep(".........r2b");
  ExpectBoardClear("the guests in line");
  // The guests dragged over the table sit there as a preview.
  TParty* party = floor->GetWaitingLine().empty() ? nullptr : floor->GetWaitingLine().front();
  ASSERT_NE(party, nullptr);
  const TRect drop = Table(2)->GetDropBounds();
  game->OnMouseDown(Centre(party->GetBounds()));
  game->OnMouseMove(Centre(drop));
  ASSERT_EQ(Table(2)->GetHoverParty(), party);
  ExpectBoardClear("the guests over the table");
  EXPECT_FALSE(Overlap(Tutorial().GetBoxRect(), party->GetBounds())) << "over the preview";
  game->OnMouseUp(Centre(drop));
}

TEST_F(TutorialBoxTest, ABoardClearOfTheTableStaysAtItsOwnPlace) {
  AtTheThirdTableStep("...r2b");
  const TRect board = Tutorial().GetBoxRect();
  EXPECT_EQ(Centre(board), TPoint(810, 662));
  ExpectBoardClear("the table on the left");
}

}  // namespace
