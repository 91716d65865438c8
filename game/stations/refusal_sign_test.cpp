// Visits that do nothing say why, on the fixture's floor in the harness's steps: a station with
// nothing for her now, or a table that wants nothing of what she holds, shows its sign over her
// head for a moment; a visit that does something shows none.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/stations/carried_item.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/nelo.h"
#include "game/stations/refusal_sign.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

class RefusalSignTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Open("<snackChance>100</snackChance>");
  }
  // The fixture's floor of two tables for two and every station, its level's tuning the extra;
  // guests busy for long read the menu, eat and eat dessert for ten minutes.
  void Open(const std::string& extra, bool busyForLong = false) {
    WriteRestaurant("<drinkRefreshMS>10000</drinkRefreshMS><drinkMood>2</drinkMood>");
    const std::string art = std::string(sim_test::kFolder) + "furniture/";
    for (const char* suffix : {"_a", "_b", "_c"}) PutPicture(art + "drinkstation" + suffix, 60, 80);
    for (const char* suffix : {"_a", "_b"}) {
      PutPicture(art + "dessert_shelf" + suffix, 80, 60);
      PutPicture(art + "snackstation" + suffix, 60, 40);
      PutPicture(art + "snackstation2" + suffix, 60, 40);
    }
    for (const char* name :
         {"mop_station_a", "mop_station_b", "highchair_prop_a", "highchair_prop_b"})
      PutPicture(std::string("furniture/") + name, 20, 60);
    PutPicture("furniture/mop_station_c", 40, 30);
    PutPicture(std::string(sim_test::kFolder) + TFlyingObject::kArt, 40, 40);
    // A guest's snack request outlasts the test.
    const std::string types = kxtest::AssetDir() + "/config/customer.xml";
    std::ifstream in(types);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.insert(text.find("</customer>"),
                "<snack_HappyMS>20000</snack_HappyMS><snack_MadMS>30000</snack_MadMS>");
    if (busyForLong) {
      for (const char* key : {"deciding_DurationMS", "eating_DurationMS"}) {
        const size_t at = text.find(std::string("<") + key + ">");
        text.erase(at, text.find("</", at) - at);
        text.insert(at, std::string("<") + key + ">600000");
      }
      text.insert(text.find("</customer>"),
                  "<eatingdessert_DurationMS>600000</eatingdessert_DurationMS>");
    }
    Put("config/customer.xml", text);
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b.....r2b"}, "dysSmh"),
                              {{100, "default", "rb"}, {100, "default", "gy"}}, extra));
    wait = floor_test::RecordedPicture(manager, kRefusalSignArt[eSignWait], 48, 44);
    StartLevel(0);
    nelo = floor->GetHeroine(0);
  }

  // Both parties seated, at tables 0 and 1, in the state.
  void SeatBoth(int state) {
    ASSERT_TRUE(StepUntil([&] { return Party(1) != nullptr; }));
    Seat(0, Table(0)->GetStationId());
    Seat(1, Table(1)->GetStationId());
    Step();
    ASSERT_TRUE(IsSeated(Party(0)) && IsSeated(Party(1)));
    Party(0)->SetState(state);
    Party(1)->SetState(state);
  }
  // She walks to the station through the command queue and uses it; any sign from before has
  // gone by then.
  void Visit(IStation* station) {
    Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
    ASSERT_EQ(nelo->GetSign(), eSignNone);
    Send(station->GetStationId());
    Step();
    ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 500));
  }

  // Queues her visit to the station as a click does, without waiting for it.
  void Click(IStation* station) {
    Send(station->GetStationId());
    Step();
  }
  // Her queued visits to the station, and how many of them wait for it to be ready.
  int VisitsTo(const IStation* station, int* waiting = nullptr) const {
    int count = 0;
    if (waiting) *waiting = 0;
    for (const TNelo::TVisit& visit : nelo->GetVisits()) {
      if (visit.station != station->GetStationId()) continue;
      ++count;
      if (waiting && visit.waiting) ++*waiting;
    }
    return count;
  }
  // A checkmark over the station.
  bool Ticked(const IStation* station) const {
    const auto markers = nelo->GetTaskMarkers(floor->GetStationList());
    return std::any_of(markers.begin(), markers.end(),
                       [station](const auto& marker) { return marker.first == station; });
  }

  floor_test::TRecordedPicture wait;
  TNelo* nelo = nullptr;
};

// The same floor with guests that ask for no snack, so that their reading and eating end only
// when the test says.
class KeptVisitTest : public RefusalSignTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Open("", true);
  }
};

TEST_F(RefusalSignTest, AStationWithNothingForHerNowSaysWhyAndOneThatGivesSaysNothing) {
  ASSERT_FALSE(floor->GetDrinkStation()->IsReady());
  ASSERT_FALSE(floor->GetDessertStation()->IsWanted());
  ASSERT_FALSE(floor->GetHighChairStation().IsWanted());
  ASSERT_FALSE(floor->GetMopStation().IsSpillPresent());
  const struct {
    const char* what;
    IStation* station;
    int sign;
  } refused[] = {
      {"the drinks still refilling", floor->GetDrinkStation(), eSignWait},
      {"the dessert shelf with nobody asking", floor->GetDessertStation(), eSignNothingWanted},
      {"the high chairs with no baby waiting", &floor->GetHighChairStation(), eSignNothingWanted},
      {"the mop with nothing spilled", &floor->GetMopStation(), eSignNothingWanted},
      {"the dish cart with nothing to unload", floor->GetDishCart(), eSignEmptyHands},
      {"the ticket station with no ticket", floor->GetTicketStation(), eSignEmptyHands},
      {"a counter slot whose dish went with its guests", floor->GetFoodCounters().front(),
       eSignNothingWanted},
  };
  for (const auto& visit : refused) {
    Visit(visit.station);
    EXPECT_FALSE(nelo->HasAnyItem()) << visit.what;
    EXPECT_EQ(nelo->GetSign(), visit.sign) << visit.what;
    EXPECT_GT(nelo->GetSignTime(), kRefusalSignSeconds - 0.1f) << visit.what;
  }

  // Ready, the drinks go into her hand, and the mop while a table is spilled: no sign.
  ASSERT_TRUE(StepUntil([&] { return floor->GetDrinkStation()->IsReady(); }));
  Visit(floor->GetDrinkStation());
  EXPECT_TRUE(nelo->HasItem(eDrinks, -1));
  EXPECT_EQ(nelo->GetSign(), eSignNone);
  Table(0)->Spill();
  Visit(&floor->GetMopStation());
  EXPECT_TRUE(nelo->HasItem(eMop, -1));
  EXPECT_EQ(nelo->GetSign(), eSignNone);
}

// The wait sign stands by her where it hides no station: over her head it would hide the drink
// station she came to, so it stands aside. It is drawn there, over everything on the floor,
// until its time is up.
TEST_F(RefusalSignTest, TheWaitSignStandsByHerClearOfTheStationsUntilItsTimeIsUp) {
  Visit(floor->GetDrinkStation());
  ASSERT_EQ(nelo->GetSign(), eSignWait);
  const auto signAt = [](const FW51::TVec2& middle) {
    return FW51::TRect(static_cast<int>(middle.x) - 24, static_cast<int>(middle.y) - 22,
                       static_cast<int>(middle.x) + 24, static_cast<int>(middle.y) + 22);
  };
  const FW51::TRect drinks = floor->GetDrinkStation()->GetBounds();
  const FW51::TVec2 at = nelo->GetPosition();
  const float head = static_cast<float>(nelo->GetBounds().top - TNelo::kDrawLift) - 22.0f;
  ASSERT_TRUE(FW51::TRect::Overlap(signAt(FW51::TVec2(at.x, head)), drinks))
      << "over her head it would hide them";
  const FW51::TVec2 over = nelo->GetSignPoint();
  EXPECT_FALSE(FW51::TRect::Overlap(signAt(over), drinks));
  EXPECT_LT((over - at).Length(), 120.0f) << "by her";
  {
    floor_test::TRecordedFrame frame;
    nelo->DrawSign();
  }
  EXPECT_EQ(floor_test::AlphasAt(wait, over.x, over.y), std::vector<float>{1.0f});
  Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
  EXPECT_EQ(nelo->GetSign(), eSignNone);
  wait->draws.clear();
  {
    floor_test::TRecordedFrame frame;
    nelo->DrawSign();
  }
  EXPECT_TRUE(wait->draws.empty());
}

// Her sign stands clear of the guests seated near her as drawn, their heads included: on a
// guest's head it would read as the guest's.
TEST_F(KeptVisitTest, HerSignLeavesTheSeatedGuestsInSight) {
  SeatBoth(eEating);
  for (TEatingStation* table : {Table(0), Table(1)}) {
    SCOPED_TRACE(table->GetTableId());
    Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
    Click(table);
    ASSERT_TRUE(StepUntil([&] { return nelo->GetSign() == eSignWait; }, 500));
    const FW51::TVec2 middle = nelo->GetSignPoint();
    const FW51::TRect sign(static_cast<int>(middle.x) - 24, static_cast<int>(middle.y) - 22,
                           static_cast<int>(middle.x) + 24, static_cast<int>(middle.y) + 22);
    for (const int k : {0, 1}) {
      for (const auto& guest : Party(k)->GetMembers())
        EXPECT_FALSE(FW51::TRect::Overlap(sign, guest->GetBounds()))
            << "over a guest of table " << k << " at " << middle.x << ", " << middle.y;
    }
  }
}

// A guest at table 0 asks for a snack with her holding the other kind, then table 0 waits for
// its food with her holding table 1's: each visit leaves what she holds in her hands and says it
// is not for them. Empty-handed, an empty table asks for nothing and a seated party is not ready
// for her yet.
TEST_F(RefusalSignTest, ATableThatWantsNothingSheHoldsSaysItIsNotForIt) {
  Visit(Table(0));
  EXPECT_EQ(nelo->GetSign(), eSignNothingWanted) << "an empty table, empty-handed";
  SeatBoth(eDeciding);
  // While the request shows, the guests keep deciding.
  ASSERT_TRUE(StepUntil([&] { return Party(0)->GetSnackRequest() >= 0; }));
  const int asked = Party(0)->GetSnackRequest();
  Visit(Table(0));
  EXPECT_EQ(nelo->GetSign(), eSignEmptyHands) << "a snack asked for, empty-handed";
  EXPECT_EQ(VisitsTo(Table(0)), 0) << "she has to fetch it: the click is not kept";

  ASSERT_TRUE(nelo->TakeItem(eSnack + (1 - asked), 0, 0));
  Visit(Table(0));
  EXPECT_TRUE(nelo->HasItem(eSnack + (1 - asked), -1));
  EXPECT_EQ(Party(0)->GetSnackRequest(), asked);
  EXPECT_EQ(nelo->GetSign(), eSignNotHere) << "the other snack";
  nelo->RemoveItem(eSnack + (1 - asked), -1);
  ASSERT_TRUE(nelo->TakeItem(eSnack + asked, 0, 0));
  Visit(Table(0));
  EXPECT_FALSE(nelo->HasItem(eSnack + asked, -1)) << "served";
  EXPECT_EQ(nelo->GetSign(), eSignNone);

  Party(0)->SetState(eOrdered);
  Party(1)->SetState(eOrdered);
  ASSERT_TRUE(nelo->TakeItem(eFood, Table(1)->GetTableId(), 0));
  Visit(Table(0));
  EXPECT_TRUE(nelo->HasItem(eFood, Table(1)->GetTableId()));
  EXPECT_EQ(Party(0)->GetState(), eOrdered);
  EXPECT_EQ(nelo->GetSign(), eSignNotHere) << "another table's dish";
  Visit(Table(1));
  EXPECT_EQ(Party(1)->GetState(), eEating) << "its own table takes it";
  EXPECT_EQ(nelo->GetSign(), eSignNone);
}

// A click kept for eating guests who then ask for a snack waits on with its tick while the snack
// is not in her hand; once they have it and want the check she comes back by herself.
TEST_F(RefusalSignTest, AKeptClickWaitsThroughASnackAskedForInPassing) {
  SeatBoth(eEating);
  ASSERT_LT(Party(0)->GetSnackRequest(), 0) << "no request yet";
  Click(Table(0));
  int waiting = 0;
  ASSERT_TRUE(StepUntil([&] { return VisitsTo(Table(0), &waiting) == 1 && waiting == 1; }, 500));
  ASSERT_TRUE(StepUntil([&] { return Party(0)->GetSnackRequest() >= 0; }));
  ASSERT_TRUE(StepUntil([&] { return !nelo->IsWalking(); }, 500));
  const FW51::TVec2 standing = nelo->GetPosition();
  Steps(100);
  EXPECT_EQ(nelo->GetPosition(), standing) << "she does not go empty-handed";
  EXPECT_EQ(VisitsTo(Table(0), &waiting), 1);
  EXPECT_TRUE(Ticked(Table(0)));
  Party(0)->ServeSnack();
  Party(0)->SetState(eCheck);
  ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 500));
  EXPECT_EQ(Party(0)->GetState(), ePaying) << "she came back for the check";
}

// Her hands full at a table that wants to order: her full hands are the reason given, not the
// dishes she holds for another table.
TEST_F(RefusalSignTest, FullHandsAreTheReasonWhenAnOrderFindsNoHand) {
  SeatBoth(eReady);
  ASSERT_TRUE(nelo->TakeItem(eFood, Table(1)->GetTableId(), 0));
  ASSERT_TRUE(nelo->TakeItem(eFood, Table(1)->GetTableId(), 0));
  Visit(Table(0));
  EXPECT_EQ(Party(0)->GetState(), eReady);
  EXPECT_EQ(nelo->GetSign(), eSignFullHands);
}

// A click on a table whose guests are busy with what ends by itself (reading the menu, eating,
// their dessert) waits its turn: she shows the hourglass there, her visit stays queued with its
// checkmark, the click queued after it (the ticket station) is served, she waits where she
// stands, and once the guests are ready she comes back by herself and does what they need.
TEST_F(KeptVisitTest, AClickOnABusyTableWaitsItsTurnWithItsTickAndTheClicksAfterItGoOn) {
  const struct {
    const char* what;
    int busy;
    int ready;
    int after;  // the party's state once she came back
  } cases[] = {
      {"reading the menu, then ready to order", eDeciding, eReady, eOrdered},
      {"eating, then wanting the check", eEating, eCheck, ePaying},
      {"eating the dessert, then wanting the check", eEatingDessert, eCheck, ePaying},
  };
  SeatBoth(eOrdered);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Party(0)->SetState(c.busy);
    ASSERT_TRUE(Table(0)->IsBusy());
    ASSERT_TRUE(nelo->TakeItem(eOrderTicket, Table(1)->GetTableId(), 0));
    Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
    Click(Table(0));
    Click(floor->GetTicketStation());
    ASSERT_TRUE(StepUntil([&] { return nelo->GetSign() != eSignNone; }, 500));
    EXPECT_EQ(nelo->GetSign(), eSignWait);
    int waiting = 0;
    EXPECT_EQ(VisitsTo(Table(0), &waiting), 1) << "the click is kept";
    EXPECT_EQ(waiting, 1);
    EXPECT_TRUE(Ticked(Table(0))) << "with its tick";
    ASSERT_TRUE(StepUntil([&] { return !nelo->HasItem(eOrderTicket, -1); }, 500))
        << "the ticket station queued after it is served";
    ASSERT_TRUE(StepUntil([&] { return !nelo->IsWalking(); }, 500));
    const FW51::TVec2 standing = nelo->GetPosition();
    Steps(50);
    EXPECT_EQ(nelo->GetPosition(), standing) << "she waits where she is";
    EXPECT_EQ(Party(0)->GetState(), c.busy);
    EXPECT_TRUE(Ticked(Table(0)));

    Party(0)->SetState(c.ready);
    ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 500));
    EXPECT_EQ(Party(0)->GetState(), c.after) << "she came back and did it";
    EXPECT_FALSE(Ticked(Table(0)));
    nelo->RemoveItem(eOrderTicket, -1);
    if (c.after == ePaying) {
      Party(0)->SetState(eOrdered);
      Table(0)->ClearDirt();
    }
  }
}

// A table clicked before the counter slot its dish waits on: the click waits for the dish. She
// shows the hourglass at the table, fetches the dish and comes back with it by herself.
TEST_F(KeptVisitTest, ATableClickedBeforeItsDishIsFetchedWaitsForTheDish) {
  SeatBoth(eOrdered);
  TFoodStation* counter = floor->GetFoodCounters().front();
  counter->PutFood(Table(0)->GetTableId(), nullptr);
  Click(Table(0));
  Click(counter);
  ASSERT_TRUE(StepUntil([&] { return nelo->GetSign() != eSignNone; }, 500));
  EXPECT_EQ(nelo->GetSign(), eSignWait);
  EXPECT_TRUE(Ticked(Table(0)));
  ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 1000));
  EXPECT_FALSE(counter->HasFood());
  EXPECT_EQ(Party(0)->GetState(), eEating) << "served";
}

// Two clicks kept for one busy table are both made once it is ready, one after the other (the
// check, then the dishes of the guests paying); a kept click whose guests walk out meanwhile
// ends at their table with the empty bubble.
TEST_F(KeptVisitTest, KeptClicksAreNeverDroppedWithoutASign) {
  SeatBoth(eEating);
  Click(Table(0));
  ASSERT_TRUE(StepUntil([&] { return VisitsTo(Table(0)) == 1 && !nelo->IsWalking(); }, 500));
  Click(Table(0));
  ASSERT_TRUE(StepUntil([&] { return !nelo->IsWalking(); }, 500));
  int waiting = 0;
  EXPECT_EQ(VisitsTo(Table(0), &waiting), 2);
  EXPECT_EQ(waiting, 2);
  EXPECT_EQ(nelo->GetTaskMarkers(floor->GetStationList()).size(), 2u) << "a tick each";
  Party(0)->SetState(eCheck);
  ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 500));
  EXPECT_EQ(Party(0)->GetState(), ePaying) << "the first collects the check";
  EXPECT_TRUE(nelo->HasItem(eDirtyDishes, Table(0)->GetTableId())) << "the second their dishes";

  Click(Table(1));
  ASSERT_TRUE(StepUntil([&] { return VisitsTo(Table(1), &waiting) == 1 && waiting == 1; }, 500));
  Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
  ASSERT_EQ(nelo->GetSign(), eSignNone);
  Party(1)->SetState(eDitching);
  ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 500));
  EXPECT_EQ(nelo->GetSign(), eSignNothingWanted) << "its guests walked out";
}

// One visit does one thing: drinks carried to a table that wants to order take the order, and
// the drinks stay in her hand; she says one more click gives them, and it does. With no hand
// free for the order, the drinks go first and one more click takes the order. Two clicks queued
// at once do both with no sign.
TEST_F(RefusalSignTest, DrinksAtATableReadyToOrderTakeTheOrderAndAskForOneMoreClick) {
  SeatBoth(eReady);
  ASSERT_TRUE(nelo->TakeItem(eDrinks, 2, 0));
  Visit(Table(0));
  EXPECT_EQ(Party(0)->GetState(), eOrdered);
  EXPECT_TRUE(nelo->HasItem(eOrderTicket, Table(0)->GetTableId()));
  EXPECT_TRUE(nelo->HasItem(eDrinks, -1));
  EXPECT_EQ(nelo->GetSign(), eSignOneMore);
  Visit(Table(0));
  EXPECT_FALSE(nelo->HasItem(eDrinks, -1)) << "the second click gives them";
  EXPECT_EQ(Party(0)->GetDrinksGiven(), 1);
  EXPECT_EQ(nelo->GetSign(), eSignNone);

  // Her hands full with the drinks and a ticket: the drinks go, the order waits for a hand, and
  // one more click takes it.
  ASSERT_TRUE(nelo->TakeItem(eDrinks, 2, 0));
  Visit(Table(1));
  EXPECT_EQ(Party(1)->GetState(), eReady);
  EXPECT_FALSE(nelo->HasItem(eDrinks, -1));
  EXPECT_EQ(nelo->GetSign(), eSignOneMore);
  Visit(Table(1));
  EXPECT_EQ(Party(1)->GetState(), eOrdered);
  nelo->RemoveItem(eOrderTicket, -1);
  nelo->RemoveItem(eOrderTicket, -1);

  Party(1)->SetState(eReady);
  ASSERT_TRUE(nelo->TakeItem(eDrinks, 2, 0));
  Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
  Click(Table(1));
  Click(Table(1));
  ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 500));
  EXPECT_EQ(Party(1)->GetState(), eOrdered);
  EXPECT_FALSE(nelo->HasItem(eDrinks, -1));
  EXPECT_EQ(nelo->GetSign(), eSignNone) << "the click after it gave them";
}

// With the mop in her hand for another table's spill, a table's own needs are met as they are
// without it. At a spilled table whose guests want the check and ask for the mop, the mop goes
// first (one visit, one thing) and she says one more click collects the check. A dish carried to
// a table whose guests wait for the mop is served.
TEST_F(KeptVisitTest, TheMopInHerHandStandsInTheWayOfNothingElse) {
  SeatBoth(eOrdered);
  Table(1)->Spill();
  ASSERT_TRUE(nelo->TakeItem(eMop, 0, 0));
  const struct {
    const char* what;
    int state;
    int after;
  } cases[] = {
      {"guests ready to order", eReady, eOrdered},
      {"guests wanting the check", eCheck, ePaying},
  };
  for (const auto& c : cases) {
    Party(0)->SetState(c.state);
    Visit(Table(0));
    EXPECT_EQ(Party(0)->GetState(), c.after) << c.what;
    EXPECT_TRUE(nelo->HasItem(eMop, -1)) << c.what;
    EXPECT_EQ(nelo->GetSign(), eSignNone) << c.what;
    nelo->RemoveItem(eOrderTicket, -1);
    Party(0)->SetState(eOrdered);
    Table(0)->ClearDirt();
  }

  Party(1)->SetState(eCheck);
  ASSERT_TRUE(StepUntil([&] { return Party(1)->WantsMop(); }, 500));
  Visit(Table(1));
  EXPECT_FALSE(Table(1)->IsSpilled()) << "the mop first: they ask for it";
  EXPECT_FALSE(nelo->HasItem(eMop, -1)) << "put away: nothing else is spilled";
  EXPECT_EQ(Party(1)->GetState(), eCheck);
  EXPECT_EQ(nelo->GetSign(), eSignOneMore) << "their check is one more click";
  Visit(Table(1));
  EXPECT_EQ(Party(1)->GetState(), ePaying);

  Table(0)->Spill();
  ASSERT_TRUE(StepUntil([&] { return Party(0)->WantsMop(); }, 500));
  ASSERT_TRUE(nelo->TakeItem(eFood, Table(0)->GetTableId(), 0));
  Visit(Table(0));
  EXPECT_FALSE(nelo->HasItem(eFood, -1));
  EXPECT_EQ(Party(0)->GetState(), eEating);
}

// A second click on the flying object, which the first picked up and the floor then took away:
// that visit ends with a sign, not in silence.
TEST_F(RefusalSignTest, AVisitToAStationGoneFromTheFloorEndsWithASign) {
  auto owned = std::make_unique<TFlyingObject>(FW51::TVec2(20, 20), Table(0));
  TFlyingObject* bust = owned.get();
  floor->AddFlyingObject(std::move(owned));
  ASSERT_TRUE(StepUntil([&] { return !bust->IsInTheAir(); }, 2000));
  Click(bust);
  Click(bust);
  ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 500));
  EXPECT_TRUE(nelo->HasItem(eFlyingObject, -1));
  EXPECT_EQ(nelo->GetSign(), eSignNothingWanted);
}

}  // namespace
