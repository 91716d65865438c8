// Play input of the game window, by both roads (the pointer slots and the touch handlers): a tap
// on a station queues the heroine's visit, a waiting party is picked, dragged over the tables
// and the bench and dropped, which queues its seating; nothing is queued outside play.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/sim/command_queue.h"
#include "game/sim/customer.h"
#include "game/sim/game.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/dish.h"
#include "game/stations/eating_station.h"
#include "game/stations/food_station.h"
#include "game/stations/oven.h"
#include "game/stations/refusal_sign.h"
#include "game/stations/ticket_station.h"
#include "game/stations/waiting_bench.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"
#include "testing/shell_input.h"
#include "windows/button.h"
#include "windows/event.h"
#include "windows/modal_window.h"
#include "windows/touch_dispatcher.h"
#include "windows/touch_test_support.h"
#include "windows/window_manager.h"

namespace {

using FW51::TPoint;
using sim_test::CareerLevel;
using sim_test::LayoutText;

constexpr int kBegan = FW51::TEvent::TTouchInfo::kBegan;
constexpr int kMoved = FW51::TEvent::TTouchInfo::kMoved;
constexpr int kEnded = FW51::TEvent::TTouchInfo::kEnded;

TPoint Centre(const FW51::TRect& r) {
  return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class GameInputTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant("<benchHeartBoost>2</benchHeartBoost>");
    // The ticket station's art, and a bench beside the line.
    PutAnimation("furniture/ticketstation", 2, 80, 90, 40, 70, {}, {});
    PutAnimation("furniture/bench", 1, 200, 40, 100, 20, {{{"seat1", -80, 0}, {"seat2", -40, 0}}},
                 {});
    Level(CareerLevel(100, LayoutText({"", "", "....r2b.....r4b"}, "e"), {}));
    ResetDispatcher();
  }
  void TearDown() override {
    ResetDispatcher();
    SimTest::TearDown();
  }

  void Level(const std::string& xml) {
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml", xml);
  }
  // A waiting party at the back of the line, the line laid out.
  TParty* AddParty(int id, std::vector<int> colours) {
    TParty* party = SimTest::AddParty(id, std::move(colours));
    floor->LayoutWaitingLine();
    return party;
  }
  const std::list<TCommand>& Pending() { return game->GetCommandQueue().GetPending(); }

  static void ResetDispatcher() { FW51::testing::ResetTouchDispatcher(); }
  // One finger's event through the dispatcher; whether a handler took it.
  static bool Touch(int phase, const TPoint& at) {
    return FW51::testing::SendTouch(phase, at.x, at.y);
  }
  // The point where a party is held.
  static TPoint On(const TParty* party) { return Centre(party->GetBounds()); }
  // A point of the table's drop area.
  static TPoint Over(const TEatingStation* table) { return Centre(table->GetDropBounds()); }
};

TEST_F(GameInputTest, ATapOnAStationQueuesTheHeroinesVisitForTheNextStep) {
  StartLevel(0);
  TTicketStation* station = floor->GetTicketStation();
  const TPoint on = Centre(station->GetBounds());
  EXPECT_TRUE(game->OnMouseDown(on));
  ASSERT_EQ(Pending().size(), 1u);
  EXPECT_EQ(Pending().front().kind, eGoToStation);
  EXPECT_EQ(Pending().front().target, static_cast<int>(station->GetStationId()));
  EXPECT_EQ(Pending().front().dueTime, 20u);
  EXPECT_EQ(station->GetPendingVisits(), 1);
  EXPECT_EQ(screens.clicks, 1) << "the click cursor moves on";
  EXPECT_TRUE(floor->GetHeroine(0)->GetVisits().empty());
  Step();
  EXPECT_TRUE(Pending().empty());
  ASSERT_EQ(floor->GetHeroine(0)->GetVisits().size(), 1u);
  EXPECT_EQ(floor->GetHeroine(0)->GetVisits()[0].station, station->GetStationId());

  // The touch road does the same, without the cursor.
  EXPECT_TRUE(Touch(kBegan, on));
  EXPECT_TRUE(Touch(kEnded, on));
  EXPECT_EQ(Pending().size(), 1u);
  EXPECT_EQ(screens.clicks, 1);
  EXPECT_FALSE(game->OnMouseDown(TPoint(300, 500))) << "bare floor";
}

TEST_F(GameInputTest, ATapOnAFoodCounterOverAStationGoesToTheCounterWithNoVisitCounted) {
  std::string setup = sim_test::kSetup;
  const std::string station = "<ticketstation x=\"520\" y=\"232\"";
  setup.replace(setup.find(station), station.size(), "<ticketstation x=\"620\" y=\"226\"");
  Put(std::string(sim_test::kFolder) + "setup.xml", setup);
  StartLevel(0);
  TFoodStation* slot = floor->GetFoodCounters()[0];
  slot->PutFood(0, std::make_unique<TDish>());
  const TPoint on(618, 226);
  ASSERT_TRUE(slot->GetBounds().Contains(on));
  ASSERT_TRUE(floor->GetTicketStation()->GetBounds().Contains(on));
  for (const bool touch : {false, true}) {
    game->GetCommandQueue().Clear();
    EXPECT_TRUE(touch ? Touch(kBegan, on) : game->OnMouseDown(on));
    if (touch) Touch(kEnded, on);
    ASSERT_EQ(Pending().size(), 1u);
    EXPECT_EQ(Pending().front().target, static_cast<int>(slot->GetStationId()));
    EXPECT_EQ(slot->GetPendingVisits(), 0);
    EXPECT_EQ(floor->GetTicketStation()->GetPendingVisits(), 0);
  }
}

// The tables are drawn over the food counter: where a table is drawn over a food-counter slot, a
// tap goes to the table, on both roads; a slot with no table over it takes its taps.
TEST_F(GameInputTest, ATapWhereATableIsDrawnOverTheFoodCounterGoesToTheTable) {
  // A point where the two-seat table is drawn (a chair of it, as the harness draws no cloth).
  StartLevel(0);
  const auto twoSeats = [this]() -> TEatingStation* {
    for (TEatingStation* station : floor->GetEatingStations()) {
      if (station->GetSeatCount() == 2) return station;
    }
    return nullptr;
  };
  ASSERT_NE(twoSeats(), nullptr);
  std::optional<TPoint> drawn;
  const FW51::TRect area = twoSeats()->GetBounds();
  for (int y = area.top; y < area.bottom && !drawn; ++y) {
    for (int x = area.left; x < area.right && !drawn; ++x) {
      if (sim_test::FrontSeatingAt(*floor, TPoint(x, y)) == twoSeats()) drawn = TPoint(x, y);
    }
  }
  ASSERT_TRUE(drawn);

  // The first slot of the food counter moved there.
  std::string setup = sim_test::kSetup;
  const std::string slotTag = "<foodstation x=\"620\" y=\"226\"";
  setup.replace(setup.find(slotTag), slotTag.size(),
                "<foodstation x=\"" + std::to_string(drawn->x + 2) + "\" y=\"" +
                    std::to_string(drawn->y) + "\"");
  Put(std::string(sim_test::kFolder) + "setup.xml", setup);
  StartLevel(0);
  TEatingStation* table = twoSeats();
  TFoodStation* under = floor->GetFoodCounters()[0];
  TFoodStation* alone = floor->GetFoodCounters()[1];
  for (TFoodStation* slot : {under, alone}) slot->PutFood(0, std::make_unique<TDish>());

  // The slot's points where the table is drawn.
  std::vector<TPoint> covered;
  const FW51::TRect bounds = under->GetBounds();
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    for (int x = bounds.left; x < bounds.right; ++x) {
      const TPoint point(x, y);
      if (under->HitTest(0, point, nullptr, nullptr) &&
          sim_test::FrontSeatingAt(*floor, point) == table)
        covered.push_back(point);
    }
  }
  ASSERT_FALSE(covered.empty()) << "the table is drawn over the slot";
  for (const TPoint& point : covered) {
    ASSERT_EQ(floor->StationAt(point, nullptr, nullptr), table) << point.x << ", " << point.y;
  }
  const TPoint onAlone = Centre(alone->GetBounds());
  ASSERT_EQ(sim_test::FrontSeatingAt(*floor, onAlone), nullptr);
  const struct {
    TPoint point;
    IStation* station;
  } kTaps[] = {{covered[covered.size() / 2], table}, {onAlone, alone}};
  for (const bool touch : {false, true}) {
    for (const auto& tap : kTaps) {
      SCOPED_TRACE(touch ? "touch" : "pointer");
      game->GetCommandQueue().Clear();
      EXPECT_TRUE(touch ? Touch(kBegan, tap.point) : game->OnMouseDown(tap.point));
      if (touch) Touch(kEnded, tap.point);
      ASSERT_EQ(Pending().size(), 1u);
      EXPECT_EQ(Pending().front().target, static_cast<int>(tap.station->GetStationId()));
    }
  }
  EXPECT_EQ(table->GetPendingVisits(), 2);
  EXPECT_EQ(under->GetPendingVisits(), 0);
}

// A group that walks out of the line shows its loss over its guests as drawn: standing in the
// line, or shown on the chairs of the table it is dragged over.
TEST_F(GameInputTest, AGroupWalkingOutOfTheLineShowsItsLossOverItsGuests) {
  for (const bool dragged : {false, true}) {
    SCOPED_TRACE(dragged ? "dragged over a table" : "in the line");
    StartLevel(0);
    TScoreManager& scores = *floor->GetScoreManager();
    scores.SetScore(0, scores.GetState().scoreFloor[0] + 1000);
    TParty* party = AddParty(0, {eColorRed, eColorBlue});
    floor->LayoutWaitingLine();
    TEatingStation* table = Table(0);
    if (dragged) {
      EXPECT_TRUE(game->OnMouseDown(On(party)));
      EXPECT_FALSE(game->OnMouseMove(Over(table)));
      ASSERT_EQ(table->GetHoverParty(), party);
    }
    const FW51::TRect drawn = party->GetBounds();
    party->LoseMood(party->GetHearts(), -1, nullptr);
    Step();
    ASSERT_TRUE(floor->GetWaitingLine().empty()) << "it went";
    ASSERT_FALSE(scores.GetPopups().empty());
    const TScorePopup& loss = *scores.GetPopups().back();
    EXPECT_EQ(loss.text, FW51::str("-300"));
    EXPECT_TRUE(drawn.Contains(TPoint(static_cast<int>(loss.x), static_cast<int>(loss.y))))
        << loss.x << "," << loss.y;
    if (dragged) game->OnMouseUp(Over(table));
  }
}

TEST_F(GameInputTest, ADropOnATableQueuesTheSeatingAndHidesThePartyUntilTheStep) {
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed, eColorBlue});
  TEatingStation* table = Table(0);
  EXPECT_TRUE(game->OnMouseDown(On(party)));
  EXPECT_EQ(floor->GetDragState(), 1);
  EXPECT_EQ(screens.cursors.back(), IGameScreens::kCursorGrab);
  EXPECT_TRUE(dialog->IsMouseTracker(game));
  EXPECT_FALSE(game->OnMouseMove(Over(table)));
  EXPECT_EQ(floor->GetHoverTable(), table);
  EXPECT_EQ(table->GetHoverParty(), party);
  EXPECT_TRUE(party->IsAtTable()) << "shown seated while it hovers";
  const int seat = party->GetRequestedSeat();
  EXPECT_FALSE(game->OnMouseUp(Over(table)));
  EXPECT_NE(screens.cursors.back(), IGameScreens::kCursorGrab) << "the hand went with the party";

  ASSERT_EQ(Pending().size(), 1u);
  const TCommand& command = Pending().front();
  EXPECT_EQ(command.kind, eSeatParty);
  EXPECT_EQ(command.target, static_cast<int>(table->GetStationId()));
  EXPECT_EQ(command.partyId, 0);
  EXPECT_EQ(command.seat, seat);
  EXPECT_TRUE(game->GetCommandQueue().HasPendingSeat(0));
  // Until the step: neither at the table (its hover is gone) nor drawn in the line.
  EXPECT_EQ(table->GetHoverParty(), nullptr);
  EXPECT_EQ(table->GetSeatedParty(), nullptr);
  EXPECT_FALSE(party->IsAtTable());
  EXPECT_EQ(floor->GetDragState(), 0);
  EXPECT_FALSE(dialog->IsMouseTracker(game));
  Step();
  EXPECT_FALSE(game->GetCommandQueue().HasPendingSeat(0));
  EXPECT_EQ(table->GetSeatedParty(), party);
}

TEST_F(GameInputTest, TheTouchRoadDragsAndDropsAsThePointerDoes) {
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed, eColorBlue});
  TEatingStation* table = Table(1);
  EXPECT_TRUE(Touch(kBegan, On(party)));
  EXPECT_EQ(floor->GetDraggedParty(), party);
  EXPECT_FALSE(dialog->IsMouseTracker(game)) << "the touch road tracks nothing";
  Touch(kMoved, Over(table));
  EXPECT_EQ(floor->GetLastDragPoint(), Over(table));
  EXPECT_EQ(floor->GetHoverTable(), table);
  Touch(kEnded, Over(table));
  ASSERT_EQ(Pending().size(), 1u);
  EXPECT_EQ(Pending().front().target, static_cast<int>(table->GetStationId()));
  EXPECT_EQ(floor->GetDragState(), 0);
  EXPECT_TRUE(screens.cursors.empty()) << "nor does it set the cursor";
}

TEST_F(GameInputTest, SlidingOntoAWaitingPartyPicksItUp) {
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed});
  EXPECT_FALSE(game->OnMouseMove(TPoint(400, 600)));
  EXPECT_EQ(screens.cursors.back(), IGameScreens::kCursorArrow);
  EXPECT_FALSE(game->OnMouseMove(Centre(floor->GetTicketStation()->GetBounds())));
  EXPECT_EQ(screens.cursors.back(), IGameScreens::kCursorClick) << "over a station";
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(game->OnMouseMove(On(party)));
  EXPECT_EQ(floor->GetDraggedParty(), party);
  EXPECT_EQ(screens.cursors.back(), IGameScreens::kCursorGrab);
}

// The mouse with no press only asks: the cursor shows what a press would do, nothing is picked.
TEST_F(GameInputTest, AHoverShowsTheGrabHandOverAWaitingPartyAndPicksNothing) {
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed});
  const struct {
    TPoint at;
    int cursor;
  } kCases[] = {{On(party), IGameScreens::kCursorGrab},
                {Centre(floor->GetTicketStation()->GetBounds()), IGameScreens::kCursorClick},
                {TPoint(400, 600), IGameScreens::kCursorArrow}};
  for (const auto& c : kCases) {
    EXPECT_TRUE(game->OnPointerQuery(c.at));
    EXPECT_EQ(screens.cursors.back(), c.cursor);
    EXPECT_EQ(floor->GetDragState(), 0);
    EXPECT_EQ(floor->GetDraggedParty(), nullptr);
  }
  EXPECT_TRUE(Pending().empty());
}

// The tracked mouse that goes away (a pop-up, the focus lost) cuts its drag short, as a
// cancelled touch cuts the finger's: the party goes back to its place, never onto the table
// under the pointer's last point.
TEST_F(GameInputTest, APointerDragCutShortPutsThePartyBackInItsPlace) {
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed});
  const TPoint home = party->GetPosition();
  for (const bool finger : {false, true}) {
    SCOPED_TRACE(finger ? "a finger's touch cancelled" : "the mouse gone");
    if (finger) {
      EXPECT_TRUE(Touch(kBegan, On(party)));
      Touch(kMoved, Over(Table(0)));
    } else {
      EXPECT_TRUE(game->OnMouseDown(On(party)));
      game->OnMouseMove(Over(Table(0)));
    }
    ASSERT_TRUE(party->IsAtTable());
    if (finger) {
      FW51::TTouchDispatcher::GetInstance()->CancelAllTouches();
    } else {
      game->OnMouseLeave();
    }
    EXPECT_EQ(floor->GetDragState(), 0);
    EXPECT_EQ(floor->GetDraggedParty(), nullptr);
    EXPECT_EQ(Table(0)->GetHoverParty(), nullptr);
    EXPECT_FALSE(party->IsAtTable());
    EXPECT_EQ(party->GetPosition(), home);
    EXPECT_FALSE(dialog->IsMouseTracker(game));
    EXPECT_TRUE(Pending().empty());
    ResetDispatcher();
  }
  EXPECT_FALSE(game->OnMouseLeave()) << "nothing more to end";
  EXPECT_TRUE(Pending().empty());
}

TEST_F(GameInputTest, ADropOffTheTablesPutsThePartyBackInItsPlace) {
  StartLevel(0);
  TParty* first = AddParty(0, {eColorRed});
  TParty* second = AddParty(1, {eColorBlue});
  const TPoint home = second->GetPosition();
  EXPECT_TRUE(game->OnMouseDown(On(second)));
  game->OnMouseMove(Over(Table(0)));
  game->OnMouseMove(TPoint(500, 600));
  EXPECT_EQ(floor->GetHoverTable(), nullptr);
  EXPECT_EQ(Table(0)->GetHoverParty(), nullptr);
  EXPECT_FALSE(second->IsAtTable());
  game->OnMouseUp(TPoint(500, 600));
  EXPECT_EQ(screens.cursors.back(), IGameScreens::kCursorArrow) << "over the bare floor";
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(second->GetPosition(), home);
  EXPECT_EQ(first->GetPosition(), TPoint(90, 690));
}

TEST_F(GameInputTest, WithColourMatchingADropOnARefusingTableQueuesNothing) {
  Level(CareerLevel(100, LayoutText({"", "", "....r2b.....r4b"}), {}, "<mustcolor>1</mustcolor>"));
  StartLevel(0);
  TParty* party = AddParty(0, {eColorGreen, eColorGreen});
  ASSERT_FALSE(Table(0)->ColorsAllowParty(party));
  game->OnMouseDown(On(party));
  game->OnMouseMove(Over(Table(0)));
  ASSERT_EQ(floor->GetHoverTable(), Table(0)) << "it may hover";
  EXPECT_EQ(Table(0)->GetDropRefusal(), eSignChairColours) << "and the table says why not";
  game->OnMouseUp(Over(Table(0)));
  EXPECT_TRUE(Pending().empty());
  EXPECT_FALSE(party->IsAtTable());
  EXPECT_EQ(party->GetPosition(), TPoint(90, 690)) << "back in the line";
  EXPECT_EQ(Table(0)->GetDropRefusal(), eSignChairColours) << "a moment after the drop";

  // Chairs of its colours take it with no sign (its first guest takes the right-hand chair).
  TParty* matching = AddParty(1, {Table(0)->GetSeatColor(1), Table(0)->GetSeatColor(0)});
  game->OnMouseDown(On(matching));
  game->OnMouseMove(Over(Table(0)));
  ASSERT_EQ(floor->GetHoverTable(), Table(0));
  ASSERT_TRUE(Table(0)->ColorsAllowParty(matching));
  EXPECT_EQ(Table(0)->GetDropRefusal(), eSignNone);
  game->OnMouseUp(Over(Table(0)));
  EXPECT_EQ(Pending().size(), 1u);
}

// A party with more guests than a table has seats gets no preview at it: the table says it is
// too small while the party is over it and a moment after a drop there sends the party back.
TEST_F(GameInputTest, ATableTooSmallForTheDraggedPartySaysSo) {
  StartLevel(0);
  TEatingStation* two = Table(0);
  TEatingStation* four = Table(1);
  ASSERT_EQ(two->GetSeatCount(), 2);
  TParty* three = AddParty(0, {eColorRed, eColorBlue, eColorGreen});
  const TPoint home = three->GetPosition();
  ASSERT_TRUE(game->OnMouseDown(On(three)));
  game->OnMouseMove(Over(two));
  EXPECT_EQ(floor->GetHoverTable(), nullptr);
  EXPECT_EQ(two->GetDropRefusal(), eSignTooSmall);
  game->OnMouseMove(Over(four));
  EXPECT_EQ(floor->GetHoverTable(), four);
  EXPECT_EQ(two->GetDropRefusal(), eSignNone) << "gone with the party";
  EXPECT_EQ(four->GetDropRefusal(), eSignNone);
  game->OnMouseMove(Over(two));
  game->OnMouseUp(Over(two));
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(three->GetPosition(), home) << "back in the line";
  EXPECT_EQ(two->GetDropRefusal(), eSignTooSmall) << "a moment after the drop";
}

TEST_F(GameInputTest, ADropOnATableTheTutorialRefusesKeepsItsStepWhereOtherDropsStepBack) {
  const ITutorial::TMaker previous = ITutorial::SetMaker(&sim_test::TTestTutorial::Make);
  StartLevel(0);
  ITutorial::SetMaker(previous);
  sim_test::TTestTutorial* tutorial = sim_test::TTestTutorial::last;
  ASSERT_EQ(floor->GetTutorial(), tutorial);
  tutorial->enabled = true;
  tutorial->allowedTable = 1;
  TParty* party = AddParty(0, {eColorRed});
  const TPoint home = party->GetPosition();

  // Over the refused table nothing hovers; the drop there queues nothing and keeps the step.
  EXPECT_TRUE(game->OnMouseDown(On(party)));
  game->OnMouseMove(Over(Table(0)));
  EXPECT_EQ(floor->GetHoverTable(), nullptr);
  game->OnMouseUp(Over(Table(0)));
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(party->GetPosition(), home);
  EXPECT_EQ(tutorial->refusals, 1);
  EXPECT_TRUE(tutorial->stepBacks.empty());

  // Dropped on the bare floor, the party goes back and the tutorial steps back.
  EXPECT_TRUE(game->OnMouseDown(On(party)));
  game->OnMouseMove(TPoint(500, 600));
  game->OnMouseUp(TPoint(500, 600));
  EXPECT_EQ(tutorial->refusals, 1);
  EXPECT_EQ(tutorial->stepBacks, std::vector<int>{eTutorialPartySeated});
}

TEST_F(GameInputTest, ABenchTakesADroppedPartyForGoodWithItsHeartBoost) {
  StartLevel(0);
  TWaitingBench& bench = floor->GetBench();
  ASSERT_TRUE(bench.IsEnabled());
  const TPoint seat = Centre(bench.GetBounds());
  for (const bool touch : {false, true}) {
    TParty* party = AddParty(touch ? 1 : 0, {eColorRed, eColorBlue});
    const int hearts = party->GetHearts();
    if (touch) {
      Touch(kBegan, On(party));
      Touch(kMoved, seat);
      EXPECT_TRUE(party->IsOnBench());
      Touch(kEnded, seat);
    } else {
      game->OnMouseDown(On(party));
      game->OnMouseMove(seat);
      EXPECT_TRUE(party->IsOnBench());
      game->OnMouseUp(seat);
    }
    EXPECT_TRUE(party->IsOnBench()) << touch;
    EXPECT_EQ(party->GetHearts(), hearts + 2) << touch;
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(floor->GetDragState(), 0);
    // Dropped on a table, it gets up: the bench is free for the next party.
    game->OnMouseDown(On(party));
    EXPECT_EQ(floor->GetDraggedParty(), party) << touch;
    game->OnMouseMove(Over(Table(touch ? 1 : 0)));
    game->OnMouseUp(Over(Table(touch ? 1 : 0)));
    EXPECT_TRUE(party->IsOnBench()) << "until the step";
    Step();
    EXPECT_FALSE(party->IsOnBench());
    EXPECT_FALSE(bench.IsOccupied());
  }
}

TEST_F(GameInputTest, NoPartyOfMoreThanSixEverSitsOnTheBench) {
  StartLevel(0);
  lines.clear();
  TParty* crowd = AddParty(0, {0, 1, 2, 3, 4, 0, 1});
  EXPECT_EQ(crowd->GetMemberCount(), 6) << "a group of seven makes a party of six";
  EXPECT_FALSE(lines.empty()) << "with a trace line";
  game->OnMouseDown(On(crowd));
  game->OnMouseMove(Centre(floor->GetBench().GetBounds()));
  EXPECT_TRUE(crowd->IsOnBench());
  EXPECT_LE(crowd->GetMemberCount(), TGame::kMaxBenchParty);
}

TEST_F(GameInputTest, OutsidePlayTapsAndDragsQueueNothingOnEitherRoad) {
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed});
  const TPoint station = Centre(floor->GetTicketStation()->GetBounds());
  for (const int phase : {ePhaseLevelDone, ePhaseFadeIn, ePhaseIntroFade, ePhaseLevelOver}) {
    floor->SetLevelPhase(phase);
    EXPECT_FALSE(game->OnMouseDown(station)) << phase;
    EXPECT_FALSE(Touch(kBegan, station)) << phase;
    Touch(kEnded, station);
    EXPECT_FALSE(game->OnMouseDown(On(party))) << phase;
    EXPECT_FALSE(game->OnMouseMove(On(party))) << phase;
    EXPECT_FALSE(Touch(kBegan, On(party))) << phase;
    Touch(kEnded, On(party));
    EXPECT_TRUE(Pending().empty()) << phase;
    EXPECT_EQ(floor->GetDraggedParty(), nullptr) << phase;
  }
  // A drag that was on when play stopped ends without a seating.
  floor->SetLevelPhase(ePhasePlaying);
  game->OnMouseDown(On(party));
  game->OnMouseMove(Over(Table(0)));
  floor->SetLevelPhase(ePhaseLevelOver);
  game->OnMouseUp(Over(Table(0)));
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(floor->GetDragState(), 0);
}

TEST_F(GameInputTest, TouchesReachTheGameOnlyWhileItsScreenIsOnTop) {
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed});
  auto* popup = new FW51::TModalWindow();
  windows->PushModal(popup);
  EXPECT_FALSE(Touch(kBegan, Centre(floor->GetTicketStation()->GetBounds())));
  Touch(kEnded, Centre(floor->GetTicketStation()->GetBounds()));
  EXPECT_FALSE(Touch(kBegan, On(party)));
  Touch(kEnded, On(party));
  EXPECT_TRUE(Pending().empty());
  windows->PopModal();
  windows->DeleteQueuedWindows();
  ResetDispatcher();
  EXPECT_TRUE(Touch(kBegan, On(party)));
}

// The floor's touch handlers hear a touch before the buttons made over it (the phone's call
// panel comes before the game window): a button there keeps its touches from the table or the
// party beneath, while the panel's frame and a window that takes no press let them through.
TEST_F(GameInputTest, AButtonOverTheFloorKeepsItsTouchesFromTheFloorBeneath) {
  auto* panel = new FW51::TWindow();
  panel->SetName("phonebox2");
  panel->SetSize(40, 20);
  dialog->AddChild(panel, true);
  auto* button = new FW51::TButton();
  button->SetName("phone1");
  button->SetSize(20, 20);
  button->SetFlags(button->GetFlags() | FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  panel->AddChild(button, true);
  StartLevel(0);
  // The level start closed it; the heroine picks up.
  panel->SetFlags(panel->GetFlags() | FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  panel->SetZOrder(FW51::TWindow::kZOrderFront);
  TParty* party = AddParty(0, {eColorRed});
  const TPoint station = Centre(floor->GetTicketStation()->GetBounds());
  for (const TPoint& at : {station, On(party)}) {
    panel->SetPosition(at.x - 10, at.y - 10);
    Touch(kBegan, at);
    Touch(kEnded, at);
  }
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(floor->GetDraggedParty(), nullptr);
  // Beside the button, on the panel's frame, the touch reaches the floor.
  panel->SetPosition(station.x - 30, station.y - 10);
  EXPECT_TRUE(Touch(kBegan, station));
  Touch(kEnded, station);
  EXPECT_EQ(Pending().size(), 1u);
}

// Play as the player makes it through the shell: the mouse and a touch screen's finger as the
// desktop delivers them.
class GameInputShellTest : public GameInputTest {
 protected:
  void SetUp() override {
    GameInputTest::SetUp();
    PutPicture("gestures/ui/ticket_sm", 40, 50);
    PutPicture("gestures/ui/ticket_big", 80, 100);
    Publish();
    Eval("TicketPositions = {{100, 60}, {200, 60}, {260, 60}}");
    shell.emplace();
    ASSERT_TRUE(shell->IsValid());
  }
  void TearDown() override {
    shell.reset();
    GameInputTest::TearDown();
  }

  std::optional<kxtest::TShellInput> shell;
};

// A drag ends with its press, however that ends: the focus lost (the release the desktop may
// send after it is nothing), or the release outside the window the pointer left, which seats
// nobody; a finger's drag ends when the focus loss cancels its touch. Each time the party goes
// back to its place, and only a release over the table seats it.
TEST_F(GameInputShellTest, APartysDragEndsWithItsPressAndOnlyAReleaseOverATableSeatsIt) {
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed});
  const TPoint home = party->GetPosition();
  const TPoint outside(-40, 900);
  using TStep = std::function<void()>;
  const struct {
    const char* what;
    TStep press;
    TStep end;
  } kCases[] = {
      {"the mouse, the focus lost",
       [&] {
         shell->Press(On(party));
         shell->Move(Over(Table(0)));
       },
       [&] {
         shell->LoseFocus();
         shell->Release(Over(Table(0)));
       }},
      {"the mouse, released outside the window it left",
       [&] {
         shell->Press(On(party));
         shell->Move(Over(Table(0)));
       },
       [&] {
         shell->Leave();
         shell->Move(outside);
         EXPECT_EQ(floor->GetDraggedParty(), party) << "a held drag goes on off the screen";
         shell->Release(outside);
       }},
      {"a finger, its touch cancelled by the focus loss",
       [&] {
         shell->Finger(kBegan, On(party));
         shell->Finger(kMoved, Over(Table(0)));
       },
       [&] {
         shell->LoseFocus();
         shell->Finger(kEnded, Over(Table(0)));
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    c.press();
    ASSERT_EQ(floor->GetDraggedParty(), party);
    ASSERT_TRUE(party->IsAtTable());
    c.end();
    EXPECT_EQ(floor->GetDraggedParty(), nullptr);
    EXPECT_EQ(floor->GetDragState(), 0);
    EXPECT_FALSE(party->IsAtTable());
    EXPECT_EQ(party->GetPosition(), home);
    EXPECT_FALSE(dialog->IsMouseTracker(game));
    EXPECT_TRUE(Pending().empty());
  }
  shell->Press(On(party));
  shell->Move(Over(Table(0)));
  shell->Release(Over(Table(0)));
  ASSERT_EQ(Pending().size(), 1u) << "the release over the table seats it";
  EXPECT_EQ(Pending().front().kind, eSeatParty);
}

// Guests who paid stand up to leave table 1; another party dragged there by the mouse, as the
// desktop delivers it, is not seated: the table's sign says to wait, over it while the party is
// there and for a moment after the release sent the party back to the line.
TEST_F(GameInputShellTest, APartyDroppedWhereGuestsAreLeavingGoesBackAndTheTableSaysToWait) {
  StartLevel(0);
  TEatingStation* four = Table(1);
  TParty* leaving = AddParty(0, {eColorRed});
  Seat(0, four->GetStationId());
  Step();
  ASSERT_EQ(four->GetSeatedParty(), leaving);
  leaving->SetState(ePaying);
  TParty* next = AddParty(1, {eColorGreen, eColorBlue});
  const TPoint home = next->GetPosition();
  shell->Press(On(next));
  shell->Move(Over(four));
  ASSERT_EQ(floor->GetDraggedParty(), next);
  EXPECT_FALSE(next->IsAtTable()) << "no preview";
  EXPECT_EQ(four->GetDropRefusal(), eSignWait);
  shell->Release(Over(four));
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(next->GetPosition(), home);
  EXPECT_EQ(four->GetDropRefusal(), eSignWait) << "a moment after the release";
  Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
  EXPECT_EQ(four->GetDropRefusal(), eSignNone);
}

// A ticket the mouse drags follows the pointer over any window until its release; when the focus
// goes it goes back to its place, and the release after it joins nothing.
TEST_F(GameInputShellTest, ATicketDraggedByTheMouseGoesBackWhenTheFocusGoes) {
  StartLevel(0);
  TOven& oven = floor->GetOven();
  // As the game screen's file has the game window do once it is built.
  oven.Init(nullptr, floor->GetTutorial(), game);
  for (int table = 0; table < 2; ++table) {
    auto dish = std::make_unique<TDish>();
    dish->Load("MinestroneSoupDish");
    oven.AddOrder(table, std::move(dish));
  }
  ASSERT_EQ(oven.GetWaitingChainCount(), 2u);
  const TPoint second(260, 60);
  const TPoint first(200, 60);
  shell->Press(second);
  ASSERT_NE(oven.GetDraggedChain(), nullptr);
  EXPECT_TRUE(dialog->IsMouseTracker(game));
  shell->Move(first);
  EXPECT_EQ(oven.GetDragPoint(), first);
  shell->LoseFocus();
  EXPECT_EQ(oven.GetDraggedChain(), nullptr);
  EXPECT_FALSE(dialog->IsMouseTracker(game));
  shell->Release(first);
  EXPECT_EQ(oven.GetWaitingChainCount(), 2u) << "joined nothing";

  // Pressed again, the same ticket joins the other at its release.
  shell->Press(second);
  shell->Move(first);
  shell->Release(first);
  EXPECT_EQ(oven.GetDraggedChain(), nullptr);
  EXPECT_EQ(oven.GetWaitingChainCount(), 1u);
}

// The cooking window closes by itself when its dish is done: the clicks meant for it that come
// a moment later reach nothing beneath it, on either road; later ones do.
TEST_F(GameInputTest, APressOnTheCookingWindowItsDishJustClosedReachesNothingBeneath) {
  PutPicture("cooking/board", 150, 330);
  PutAnimation("cooking/pot", 4, 40, 40, 20, 20, {}, {});
  PutPicture("cooking/icon", 48, 48);
  Publish();
  auto* window = new TCookingGestureWindow();
  window->SetName(TCookingGestureWindow::kWindowName);
  dialog->AddChild(window, true);
  window->SetSize(150, 330);
  window->Close();
  StartLevel(0);
  // As the game screen's start binds it.
  floor->GetOven().Init(window, floor->GetTutorial(), game);
  Eval(R"(
    QuickDish = {icon = "cooking/icon", steps = {{background = "cooking/board", slots = {{
      ingredient = {ingredientType = "Acceleration", anim = "cooking/pot", grannyAnim = "stir"},
      gesture = {gestures = {"Roll"}}, time = 0.2, timeBonus = 0.05}}}}}
  )");
  TTicketStation* station = floor->GetTicketStation();
  const TPoint on = Centre(station->GetBounds());
  auto dish = std::make_unique<TDish>();
  dish->Load("QuickDish");
  floor->GetOven().AddOrder(0, std::move(dish));
  Step();
  ASSERT_NE(window->GetDish(), nullptr) << "the order cooks";
  window->Open();
  ASSERT_TRUE(window->IsOpen());
  window->SetPosition(on.x - 75, on.y - 165);
  for (int i = 0; i < 100 && window->IsOpen(); ++i) Step();
  ASSERT_FALSE(window->IsOpen()) << "closed by its finished dish";

  EXPECT_TRUE(game->OnMouseDown(on)) << "taken, for the window";
  EXPECT_FALSE(Touch(kBegan, on));
  Touch(kEnded, on);
  Steps(static_cast<int>(std::lround(TOven::kClosedWindowGuard / sim_test::kStepSeconds)) - 2);
  EXPECT_TRUE(game->OnMouseDown(on));
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(station->GetPendingVisits(), 0);

  Steps(3);
  EXPECT_TRUE(game->OnMouseDown(on));
  EXPECT_EQ(Pending().size(), 1u) << "the moment past, the click is the floor's again";
}

TEST_F(GameInputTest, AHoverOnABarSeatGroupThatMergedAwayIsForgotten) {
  Level(CareerLevel(100, LayoutText({"r2b...4......<", "", "", "", "", "", "", ""}), {}));
  StartLevel(0);
  TParty* party = AddParty(0, {eColorRed, eColorBlue});
  ASSERT_NE(floor->GetBar(), nullptr);
  TEatingStation* stools = floor->GetBar()->GetSeatGroups()[0].get();
  game->OnMouseDown(On(party));
  game->OnMouseMove(Over(stools));
  ASSERT_EQ(floor->GetHoverTable(), stools);
  // The seat group goes (as a merge takes it) while the party hovers over it.
  floor->GetOwnedBar().reset();
  floor->RebuildStationLists();
  game->OnMouseMove(TPoint(500, 600));
  EXPECT_EQ(floor->GetHoverTable(), nullptr);
  game->OnMouseUp(TPoint(500, 600));
  EXPECT_EQ(screens.cursors.back(), IGameScreens::kCursorArrow) << "over the bare floor";
  EXPECT_TRUE(Pending().empty());
  EXPECT_FALSE(party->IsAtTable());
}

// A table that refuses the party dragged over it shows why while the party is over it and for a
// moment after a drop there sends the party back to the line; a table that takes it shows
// nothing. A couple sits only at a table for two.
TEST_F(GameInputTest, ATableThatRefusesADraggedPartyShowsWhyWhileOverItAndAMomentAfter) {
  const std::string types = kxtest::AssetDir() + "/config/customer.xml";
  std::ifstream in(types);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text.insert(text.find("</dataroot>"),
              "<customer><id>lovers</id><graphicType>guest</graphicType>"
              "<graphicOverride1>guest</graphicOverride1>"
              "<graphicOverride2>lovebird</graphicOverride2></customer>");
  Put("config/customer.xml", text);
  const auto sign = floor_test::RecordedPicture(manager, kRefusalSignArt[eSignTableForTwo], 48, 44);
  StartLevel(0);
  TEatingStation* two = Table(0);
  TEatingStation* four = Table(1);
  ASSERT_EQ(four->GetSeatCount(), 4);
  TParty* lovers = SimTest::AddParty(0, {eColorRed, eColorBlue}, "lovers");
  floor->LayoutWaitingLine();
  ASSERT_TRUE(lovers->IsCouple());
  const TPoint home = lovers->GetPosition();

  ASSERT_TRUE(game->OnMouseDown(On(lovers)));
  game->OnMouseMove(Over(four));
  EXPECT_EQ(floor->GetHoverTable(), nullptr) << "no preview at the table of four";
  EXPECT_EQ(four->GetDropRefusal(), eSignTableForTwo);
  EXPECT_EQ(two->GetDropRefusal(), eSignNone);
  Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
  EXPECT_EQ(four->GetDropRefusal(), eSignTableForTwo) << "shown as long as the couple is there";
  game->OnMouseMove(Over(two));
  EXPECT_EQ(floor->GetHoverTable(), two);
  EXPECT_EQ(four->GetDropRefusal(), eSignNone) << "gone with the couple";
  EXPECT_EQ(two->GetDropRefusal(), eSignNone) << "the table for two takes it";
  game->OnMouseMove(Over(four));
  game->OnMouseUp(Over(four));
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(lovers->GetPosition(), home) << "back in the line";
  EXPECT_EQ(four->GetDropRefusal(), eSignTableForTwo) << "a moment after the drop";

  // Drawn over the table with the party signs, where the floor draws what a player reads.
  const TPoint at = four->GetDropRefusalPoint();
  EXPECT_LT(at.y, four->GetBounds().top) << "above the table";
  {
    floor_test::TRecordedFrame frame;
    four->DrawPartySigns();
  }
  EXPECT_EQ(floor_test::AlphasAt(sign, static_cast<float>(at.x), static_cast<float>(at.y)),
            std::vector<float>{1.0f});
  Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
  EXPECT_EQ(four->GetDropRefusal(), eSignNone);
}

TEST_F(GameInputTest, TwoCommandsOfOneStepApplyByDueTimePlayerAndPushOrder) {
  StartLevel(0);
  const auto station = [this](int i) {
    return static_cast<std::int32_t>(
        floor->GetStationList()[static_cast<size_t>(i)]->GetStationId());
  };
  TCommand later;
  later.kind = eGoToStation;
  later.dueTime = 20;
  later.target = station(2);
  later.player = 1;
  TCommand first = later;
  first.target = station(0);
  first.player = 0;
  TCommand second = first;
  second.target = station(1);
  game->GetCommandQueue().Push(later);
  game->GetCommandQueue().Push(first);
  game->GetCommandQueue().Push(second);
  std::vector<std::int32_t> order;
  for (const TCommand& command : Pending()) order.push_back(command.target);
  EXPECT_EQ(order, (std::vector<std::int32_t>{station(0), station(1), station(2)}));
  Step();
  const auto& visits = floor->GetHeroine(0)->GetVisits();
  ASSERT_EQ(visits.size(), 2u) << "player 1 has no heroine here";
  EXPECT_EQ(visits[0].station, floor->GetStationList()[0]->GetStationId());
  EXPECT_EQ(visits[1].station, floor->GetStationList()[1]->GetStationId());
  EXPECT_TRUE(Pending().empty());
}

}  // namespace
