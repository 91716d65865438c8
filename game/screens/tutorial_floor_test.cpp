// The tutorial overlay on the floor the headless harness builds, played with the pointer as the
// player plays it: parties dragged to tables, stations clicked. The first party goes to the
// table the player picks and the steps after follow it there; clicks queued for the steps
// ahead are kept; a click the step refuses shakes its box; the arrows stay clear of every
// party's hearts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/screens/tutorial.h"
#include "game/sim/party.h"
#include "game/stations/dish_cart.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/eating_station.h"
#include "game/stations/oven.h"
#include "game/stations/ticket_station.h"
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

class TutorialFloorTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    PutAnimation(TTicketStation::kArt, 2, 80, 90, 40, 70, {}, {});
    PutAnimation(TDishCart::kArt, 1, 80, 60, 40, 30, {}, {});
    PutPicture(TTutorial::kBoxTexture, 420, 210);
    PutPicture(TTutorial::kArrowTexture, 40, 70);
    PutPicture(TParty::kHeartArt, 16, 14);
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}), {{2000, "default", "rb"}}));
    TTutorial::Register();
  }
  void TearDown() override {
    ITutorial::SetMaker(nullptr);
    SimTest::TearDown();
  }

  TTutorial& Tutorial() { return *static_cast<TTutorial*>(floor->GetTutorial()); }
  int Row() { return Tutorial().GetStepIndex(); }

  // The pointer drags the party from its middle onto the table's drop area.
  void Drag(const TParty* party, TEatingStation* table) {
    const TPoint from = Centre(party->GetBounds());
    const TPoint to = Centre(table->GetDropBounds());
    game->OnMouseDown(from);
    game->OnMouseMove(to);
    game->OnMouseUp(to);
  }
  // A click on the station's middle; whether it was taken (the heroine's visit queued).
  bool Click(IStation* station) {
    const TPoint at = Centre(station->GetBounds());
    const bool taken = game->OnMouseDown(at);
    game->OnMouseUp(at);
    return taken;
  }
  // Walks the overlay to the row through the events its steps wait for (the floor stands
  // still meanwhile).
  void WalkTo(int row) {
    for (int guard = 0; guard < 60 && Tutorial().IsEnabled() && Row() < row; ++guard) {
      const TTutorial::TTutorialStep& step = TTutorial::GetStep(Row());
      if (step.event == eTutorialFourSeconds || step.event == eTutorialTwoSeconds) {
        Tutorial().Update(5.0f);
        continue;
      }
      const int chosen = Tutorial().GetChosenTable();
      Tutorial().OnEvent(step.event, step.key >= 0 ? step.key : chosen >= 0 ? chosen : 0);
    }
    ASSERT_EQ(Row(), row);
  }
  bool StepUntilRow(int row, int limit = 3000) {
    return StepUntil([&] { return Row() >= row; }, limit);
  }
  // The table nearest the arrow's point.
  const TEatingStation* TableAt(const TTutorial::TTutorialArrow& arrow) const {
    const TEatingStation* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (TEatingStation* table : floor->GetEatingStations()) {
      const TPoint middle = Centre(table->GetBounds());
      const float d = std::hypot(static_cast<float>(middle.x) - arrow.x,
                                 static_cast<float>(middle.y) - arrow.y);
      if (d < best) {
        best = d;
        nearest = table;
      }
    }
    return nearest;
  }
  // Every arrow shown now stays off every party's hearts and every table's place for them.
  void ExpectArrowsClearOfHearts() {
    std::vector<TRect> hearts;
    for (const TEatingStation* table : floor->GetEatingStations())
      hearts.push_back(TParty::GetHeartsBounds(table->GetHeartPoint(), false));
    for (const auto& party : floor->GetParties()) hearts.push_back(party->GetHeartsBounds());
    for (const TTutorial::TTutorialArrow& arrow : Tutorial().GetShownArrows()) {
      const TRect covered = Tutorial().GetArrowBounds(arrow);
      for (const TRect& place : hearts) {
        EXPECT_FALSE(Overlap(covered, place))
            << "row " << Row() << ": the arrow at (" << arrow.x << ", " << arrow.y
            << ") covers hearts at " << place.left << "," << place.top;
      }
    }
  }
};

TEST_F(TutorialFloorTest, TheFirstPartyGoesToTheTableThePlayerPicksAndTheStepsFollowIt) {
  StartLevel(0);
  ASSERT_NE(floor->GetTutorial(), nullptr);
  ASSERT_TRUE(Tutorial().IsEnabled()) << "the first level of the catalogue's first restaurant";
  EXPECT_EQ(Row(), 1);
  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }, 200));
  EXPECT_EQ(Row(), 2) << "the group came in";
  ASSERT_EQ(Tutorial().GetShownArrows().size(), 1u) << "an arrow at the guests";
  ExpectArrowsClearOfHearts();

  // Dragged to the first table, the one the old table refused: taken.
  Drag(Party(0), Table(0));
  Step();
  ASSERT_TRUE(IsSeated(Party(0)));
  EXPECT_EQ(Table(0)->GetSeatedParty(), Party(0));
  EXPECT_EQ(Row(), 4) << "seated: wait until they are ready";
  EXPECT_EQ(Tutorial().GetChosenTable(), 0);

  ASSERT_TRUE(StepUntilRow(5));
  EXPECT_EQ(Row(), 5) << "ready to order";
  EXPECT_TRUE(Tutorial().AllowsEvent(eTutorialOrderTaken, 0));
  EXPECT_FALSE(Tutorial().AllowsEvent(eTutorialOrderTaken, 1));
  const auto arrows = Tutorial().GetShownArrows();
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(TableAt(arrows[0]), Table(0)) << "the arrow points at the party's table";
  ExpectArrowsClearOfHearts();
}

TEST_F(TutorialFloorTest, AWheelClickQueuedWithTheOrderIsKept) {
  StartLevel(0);
  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }, 200));
  Drag(Party(0), Table(1));
  ASSERT_TRUE(StepUntilRow(5));
  ASSERT_EQ(Row(), 5);

  // The table, then at once the ticket wheel, before the heroine has the order.
  EXPECT_TRUE(Click(Table(1)));
  EXPECT_TRUE(Click(floor->GetTicketStation())) << "the click for the next step is kept";
  EXPECT_FALSE(Click(floor->GetDishCart())) << "beyond the cooking, the cart's is not";
  EXPECT_GT(Tutorial().GetShakeTime(), 0.0f) << "and the box says so";
  ASSERT_TRUE(StepUntilRow(7));
  EXPECT_EQ(Row(), 7) << "order taken and handed in: the cook is at work";
  EXPECT_NE(floor->GetOven().GetCookingChain(), nullptr);
}

// A click where a table the step does not want is drawn in front of the one it wants goes on to
// the table drawn behind, as a click a station refuses goes on to the next: the step's table
// takes it, and the box does not shake.
TEST_F(TutorialFloorTest, AClickOnATableTheStepRefusesGoesToTheTableDrawnBehindIt) {
  // The second table stands in the row below the first, drawn over its lower part.
  Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
      CareerLevel(200, LayoutText({"", "", "....r2b", "....r2b"}), {{2000, "default", "rb"}}));
  StartLevel(0);
  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }, 200));
  TEatingStation* back = Table(0);
  TEatingStation* front = Table(1);
  ASSERT_LT(back->GetLayoutPosition().y, front->GetLayoutPosition().y);
  Seat(0, back->GetStationId());
  ASSERT_TRUE(StepUntilRow(5));
  ASSERT_EQ(Row(), 5) << "take the order at the back table";

  // A point where the front table is drawn over the back one.
  const TRect area = TRect::Union(back->GetBounds(), front->GetBounds());
  std::optional<TPoint> over;
  for (int y = area.top; y < area.bottom && !over; y += 2) {
    for (int x = area.left; x < area.right && !over; x += 2) {
      const TPoint point(x, y);
      if (sim_test::FrontSeatingAt(*floor, point) == front &&
          floor->SeatingDrawnAt(point, [&](TEatingStation* s) { return s == back; }) == back)
        over = point;
    }
  }
  ASSERT_TRUE(over) << "the tables are drawn over each other";
  EXPECT_TRUE(game->OnMouseDown(*over));
  game->OnMouseUp(*over);
  ASSERT_EQ(game->GetCommandQueue().GetPending().size(), 1u);
  EXPECT_EQ(game->GetCommandQueue().GetPending().front().target,
            static_cast<int>(back->GetStationId()));
  EXPECT_EQ(Tutorial().GetShakeTime(), 0.0f);
  EXPECT_TRUE(StepUntilRow(6)) << "the order is taken";
}

TEST_F(TutorialFloorTest, TheTableIsClearedWhileThePartyThatPaidWalksOut) {
  StartLevel(0);
  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }, 200));
  TParty* party = Party(0);
  Drag(party, Table(0));
  ASSERT_TRUE(StepUntilRow(5));
  WalkTo(11);
  party->SetState(eCheck);
  EXPECT_TRUE(Click(Table(0)));
  ASSERT_TRUE(StepUntil([&] { return party->GetState() != eCheck; }, 1000));
  ASSERT_EQ(Row(), 12) << "the check collected";
  ASSERT_TRUE(party->IsFinished());
  ASSERT_EQ(Table(0)->GetSeatedParty(), party) << "still walking out";
  EXPECT_TRUE(Click(Table(0))) << "the dishes wait for nobody";
  ASSERT_TRUE(StepUntilRow(13));
  EXPECT_FALSE(Table(0)->IsDirty());
}

// Once the first party has paid and gone, its chairs show its colours (and a flag where one sat
// on its own colour): two boards point at that table and say so before the next guests come.
TEST_F(TutorialFloorTest, OnceTheFirstPartyHasGoneTwoBoardsPointAtItsTablesColouredChairs) {
  StartLevel(0);
  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }, 200));
  Drag(Party(0), Table(1));
  ASSERT_TRUE(StepUntilRow(5));
  ASSERT_EQ(Tutorial().GetChosenTable(), 1);
  WalkTo(14);
  for (const char* label : {"game.tutorial.13", "game.tutorial.36"}) {
    SCOPED_TRACE(label);
    EXPECT_STREQ(TTutorial::GetStep(Row()).textKey, label);
    EXPECT_EQ(TTutorial::GetStep(Row()).event, eTutorialOkPressed);
    EXPECT_FALSE(Tutorial().IsWaitingForStart()) << "no guests come in while it is read";
    const auto arrows = Tutorial().GetShownArrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(TableAt(arrows[0]), Table(1)) << "the first party's table";
    ExpectArrowsClearOfHearts();
    Tutorial().OnEvent(eTutorialOkPressed, -1);
  }
  EXPECT_TRUE(Tutorial().IsWaitingForStart()) << "then the next guests";
}

TEST_F(TutorialFloorTest, BothOrdersAndTheWheelThenBothTablesAndTheCartAreKept) {
  StartLevel(0);
  WalkTo(18);
  TParty* first = AddParty(10, {eColorRed, eColorBlue});
  TParty* second = AddParty(11, {eColorRed, eColorBlue});
  floor->LayoutWaitingLine();
  ExpectArrowsClearOfHearts();
  Drag(first, Table(0));
  Step();
  Drag(second, Table(1));
  ASSERT_TRUE(
      StepUntil([&] { return first->GetState() == eReady && second->GetState() == eReady; }, 3000));
  ASSERT_EQ(Row(), 20) << "take both orders";
  ExpectArrowsClearOfHearts();
  EXPECT_EQ(Tutorial().GetShownArrows().size(), 2u);

  // Both tables and the wheel in a row: every click queued.
  EXPECT_TRUE(Click(Table(0)));
  EXPECT_TRUE(Click(Table(1)));
  EXPECT_TRUE(Click(floor->GetTicketStation())) << "the wheel click during the orders";
  ASSERT_TRUE(StepUntilRow(24));
  EXPECT_EQ(Row(), 24) << "both tickets handed in: drag the new one onto the big one";
  TOven& oven = floor->GetOven();
  ASSERT_NE(oven.GetCookingChain(), nullptr);
  EXPECT_EQ(oven.GetWaitingChains().size(), 1u) << "the kitchen waited for both tickets";

  // On to the checks; both parties ask for theirs.
  WalkTo(33);
  first->SetState(eCheck);
  second->SetState(eCheck);
  // Each table twice (the check, then the dishes) and the cart, before the heroine moves.
  EXPECT_TRUE(Click(Table(0)));
  EXPECT_TRUE(Click(Table(1)));
  EXPECT_TRUE(Click(Table(0))) << "the second click on a table whose check is on its way";
  EXPECT_TRUE(Click(Table(1)));
  EXPECT_TRUE(Click(floor->GetDishCart())) << "the cart click during the clearing";
  ASSERT_TRUE(StepUntilRow(39));
  EXPECT_EQ(Row(), 39) << "checks, dishes and the cart done";
  EXPECT_FALSE(Table(0)->IsDirty());
  EXPECT_FALSE(Table(1)->IsDirty());
}

TEST_F(TutorialFloorTest, TheSecondRowOfAPairPointsOnlyAtTheTableStillWaiting) {
  StartLevel(0);
  WalkTo(18);
  TParty* first = AddParty(10, {eColorRed, eColorBlue});
  TParty* second = AddParty(11, {eColorRed, eColorBlue});
  floor->LayoutWaitingLine();
  Drag(first, Table(0));
  Step();
  Drag(second, Table(1));
  ASSERT_TRUE(
      StepUntil([&] { return first->GetState() == eReady && second->GetState() == eReady; }, 3000));
  ASSERT_EQ(Row(), 20);
  EXPECT_TRUE(Click(Table(1)));
  ASSERT_TRUE(StepUntilRow(21));
  const auto arrows = Tutorial().GetShownArrows();
  ASSERT_EQ(arrows.size(), 1u) << Tutorial().GetText().c_str();
  EXPECT_EQ(TableAt(arrows[0]), Table(0));
  ExpectArrowsClearOfHearts();
}

// Skip stands where the game screen puts it, and beside the open cooking window while the
// window would lie under it, on the side with more room; the window moved away or closed, Skip
// is back. The overlay places it at every step of play.
TEST_F(TutorialFloorTest, SkipStandsBesideTheOpenCookingWindowAndNeverOverIt) {
  StartLevel(0);
  ASSERT_TRUE(Tutorial().IsEnabled());
  auto* skip = new FW51::TWindow();
  skip->SetName(TTutorial::kSkipButton);
  skip->SetSize(120, 48);
  skip->SetPosition(888, 12);
  dialog->AddChild(skip, true);
  auto* cooking = new TCookingGestureWindow();
  cooking->SetName(TCookingGestureWindow::kWindowName);
  cooking->SetSize(150, 330);
  dialog->AddChild(cooking, true);
  floor->GetOven().Init(cooking, floor->GetTutorial(), nullptr);
  const struct {
    const char* where;
    TPoint corner;
    bool open;
    int skipX;
  } kCases[] = {
      {"where it first opens, the top right", {874, 0}, true, 874 - 8 - 120},
      {"closed there", {874, 0}, false, 888},
      {"moved left of Skip", {600, 0}, true, 888},
      {"under Skip's left end", {800, 0}, true, 800 - 8 - 120},
      {"low on the right, clear of Skip", {874, 300}, true, 888},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.where);
    cooking->SetPosition(c.corner.x, c.corner.y);
    if (c.open) {
      cooking->Open();
    } else {
      cooking->Close();
    }
    Step();
    EXPECT_EQ(skip->GetRect(), TRect(c.skipX, 12, c.skipX + 120, 60));
    if (c.open) EXPECT_FALSE(Overlap(skip->GetGlobalRect(), cooking->GetGlobalRect()));
  }
}

}  // namespace
