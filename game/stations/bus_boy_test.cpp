/*
 * Runs the bus boy and the drink server on a small level with three tables and checks where they
 * go, what they carry and when they leave. Start builds the level and fetches the tables and both
 * helpers from the floor, so it comes before any use of them. A test then puts a helper on duty,
 * steps the game until something happens, and looks at his state and at the table, party or
 * station he worked on. The step limits keep a helper who never arrives from hanging a test.
 */
#include "game/stations/bus_boy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stations/dish_cart.h"
#include "game/stations/drink_server.h"
#include "game/stations/drink_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/phone_station.h"
#include "game/testing/helpers_test_support.h"
#include "sprites/animated_sprite.h"

namespace {

using FW51::TVec2;

// Where the phone brings them in.
const TVec2 kBusBoyEntry(720 * 0.5333f, 200 * 0.5333f);
const TVec2 kDrinkServerEntry(600 * 0.5333f, 200 * 0.5333f);

class BusBoyTest : public helpers_test::HelpersTest {
 protected:
  // Three tables of two in a row; the floor lists them last to first.
  void Start(int parties, const std::string& features = "") {
    // One group for each party asked for; with 0 parties only dirty tables can give the bus boy
    // work.
    std::vector<sim_test::TGroupSpec> groups;
    for (int i = 0; i < parties; ++i) groups.emplace_back(20);
    Level({"", "", "..r2b..r2b..r2b"}, features, groups);
    StartLevel(0);
    stations = floor->GetEatingStations();
    ASSERT_EQ(stations.size(), 3u);
    // Pins the reversed order the tests rely on: stations[0] is Table(2) and stations[2] is
    // Table(0).
    ASSERT_EQ(stations[0], Table(2));
    boy = floor->GetBusBoy();
    server = floor->GetDrinkServer();
  }

  std::vector<TEatingStation*> stations;
  TBusBoy* boy = nullptr;
  TDrinkServer* server = nullptr;
};

TEST_F(BusBoyTest, HeComesAndGoesWithAPoofAndReadsHisSpeedFromTheGlobals) {
  // Written before Start, because the speed is read only when the helper is built.
  WriteRestaurant("<waiterSpeed>240</waiterSpeed>");
  PutFixture();
  Start(0);
  EXPECT_EQ(boy->GetSpeed(), 240.0f);
  EXPECT_FALSE(boy->IsOnDuty());
  Steps(5);
  EXPECT_EQ(boy->GetPosition(), TVec2()) << "off duty nothing happens";

  boy->StartDuty(kBusBoyEntry.x, kBusBoyEntry.y, 1.0f);
  EXPECT_TRUE(boy->IsOnDuty());
  EXPECT_EQ(boy->GetPoofPosition(), kBusBoyEntry);
  EXPECT_TRUE(boy->GetPoof()->IsAnimating(-1));
  EXPECT_TRUE(boy->GetIdle()->IsAnimating(-1));
  // At 0.02 s a step this uses 0.98 s of the 1 s. Rounding decides whether the next step or the
  // one after takes the time below zero, so two are allowed.
  Steps(49);
  EXPECT_TRUE(boy->IsOnDuty());
  EXPECT_TRUE(StepUntil([&] { return !boy->IsOnDuty(); }, 2)) << "gone once 1 s has run out";
  EXPECT_TRUE(boy->GetPoof()->IsAnimating(-1));
  // The second poof belongs where he left, not where he came in.
  EXPECT_EQ(boy->GetPoofPosition(), boy->GetPosition());
  // A new level: the poof stops.
  Reset();
  EXPECT_FALSE(boy->GetPoof()->IsAnimating(-1));
}

TEST_F(BusBoyTest, APartyWaitingForItsCheckComesFirstAndGivesNoLoad) {
  Start(1);
  SeatWhenHere(0, 2);
  Table(1)->MakeDirty(false);
  Table(0)->MakeDirty(false);
  TParty* party = Party(0);
  party->SetState(eCheck);

  boy->StartDuty(kBusBoyEntry.x, kBusBoyEntry.y, 60);
  // A single step is enough for him to choose a target, though not to reach it.
  Step();
  EXPECT_EQ(boy->GetTarget(), Table(2)) << "earlier in the list than the dirty tables";
  ASSERT_TRUE(StepUntil([&] { return party->GetState() != eCheck; }, 1000));
  EXPECT_EQ(party->GetState(), ePaying);
  // Matches the 0 that the bus boy passes to CollectCheck.
  EXPECT_EQ(party->GetPayingPlayer(), 0);
  EXPECT_EQ(boy->GetLoads(), 0);
  EXPECT_TRUE(boy->GetIdle()->IsAnimating(-1)) << "empty-handed he stands idle";

  // Then the dirty tables in list order: two loads, then the dish cart.
  Step();
  EXPECT_EQ(boy->GetTarget(), Table(1));
  ASSERT_TRUE(StepUntil([&] { return boy->GetLoads() == 1; }, 1000));
  EXPECT_FALSE(Table(1)->IsDirty());
  // Arriving used up the last step, so the next table is chosen only in this one.
  Step();
  EXPECT_EQ(boy->GetTarget(), Table(0));
  ASSERT_TRUE(StepUntil([&] { return boy->GetLoads() == 2; }, 1000));
  Step();
  EXPECT_TRUE(boy->IsReturning());
  EXPECT_EQ(boy->GetTarget(), nullptr) << "with two loads he chooses no more";
  // Read before he arrives, so the check below counts just his own two loads.
  const int before = floor->GetDishCart()->GetLoadCount();
  ASSERT_TRUE(StepUntil([&] { return boy->GetLoads() == 0; }, 1000));
  EXPECT_EQ(floor->GetDishCart()->GetLoadCount(), before + 2);
  EXPECT_FALSE(boy->IsReturning());
}

TEST_F(BusBoyTest, WithHisTimeUpHeLeavesOnlyAfterUnloadingAtTheDishCart) {
  Start(0);
  Table(0)->MakeDirty(false);
  // He comes in at the table, where he stands for it (his feet where hers stand there): its
  // dishes are his at once.
  const FW51::TPoint stand = Table(0)->GetStandPoint();
  // The same lift that SetOutFor takes off a station's stand point, so his path has no length and
  // he arrives in the first step.
  boy->StartDuty(static_cast<float>(stand.x), static_cast<float>(stand.y - TNelo::kDrawLift), 0.5f);
  Step();
  ASSERT_EQ(boy->GetLoads(), 1);
  // The time goes on falling below zero while he carries the dishes.
  ASSERT_TRUE(StepUntil([&] { return boy->GetDutyTime() < 0; }));
  EXPECT_TRUE(boy->IsOnDuty()) << "his hands are full";
  EXPECT_TRUE(boy->IsReturning());
  const int before = floor->GetDishCart()->GetLoadCount();
  ASSERT_TRUE(StepUntil([&] { return floor->GetDishCart()->GetLoadCount() != before; }, 1000));
  EXPECT_EQ(floor->GetDishCart()->GetLoadCount(), before + 1);
  EXPECT_TRUE(boy->IsOnDuty()) << "unloading takes his step";
  // Duty is counted before any walking, so in the next step he leaves from the very spot where he
  // unloaded.
  const TVec2 at = boy->GetPosition();
  Step();
  EXPECT_FALSE(boy->IsOnDuty());
  EXPECT_EQ(boy->GetPoofPosition(), at);
  EXPECT_TRUE(boy->GetPoof()->IsAnimating(-1));
}

TEST_F(BusBoyTest, WithEmptyHandsHisTimeUpEndsHisWalk) {
  Start(0);
  Table(0)->MakeDirty(false);
  boy->StartDuty(kBusBoyEntry.x, kBusBoyEntry.y, 0.5f);
  // 24 steps use 0.48 s of the 0.5 s, so he is still on his way to the table.
  Steps(24);
  EXPECT_TRUE(boy->IsOnDuty());
  EXPECT_EQ(boy->GetTarget(), Table(0));
  ASSERT_TRUE(StepUntil([&] { return !boy->IsOnDuty(); }, 2));
  // A target does not hold him back, only loads do, so the dishes stay on the table.
  EXPECT_TRUE(Table(0)->IsDirty());
}

TEST_F(BusBoyTest, ATableThatLeavesTheFloorIsDroppedAndHeWalksTurningHisHalves) {
  Start(0);
  Table(0)->MakeDirty(false);
  boy->StartDuty(kBusBoyEntry.x, kBusBoyEntry.y, 60);
  Steps(20);
  ASSERT_EQ(boy->GetTarget(), Table(0));
  EXPECT_FALSE(boy->GetIdle()->IsAnimating(-1)) << "walking shows his halves";
  EXPECT_TRUE(boy->GetLower()->IsAnimating(-1));
  EXPECT_NE(boy->GetFacing(), eFacingNone);
  // Update is called directly below, so the clock is moved on by hand for that step of 0.02 s.
  clock->SetTime(clock->GetTime() + 20);
  // The empty list stands for a floor without tables. In one call he drops his target and sets out
  // for the cart.
  boy->Update(0.02f, {}, floor->GetDishCart());
  EXPECT_EQ(boy->GetTarget(), nullptr);
  EXPECT_TRUE(boy->IsReturning()) << "nothing left to do: off to wait by the dish cart";
}

// Called in with nothing to do, he does not stay where the phone brought him in (over the
// kitchen wall, behind the money jar): he waits beside the dish cart, in sight, until a table
// needs him.
TEST_F(BusBoyTest, WithNothingToDoHeWaitsBesideTheDishCartInSight) {
  Start(0);
  boy->StartDuty(kBusBoyEntry.x, kBusBoyEntry.y, 60);
  const TVec2 cart = FloatPoint(floor->GetDishCart()->GetStandPoint());
  // The path ends on the free spot nearest the cart's stand point.
  ASSERT_TRUE(StepUntil([&] { return (boy->GetPosition() - cart).Length() < 30; }, 1000));
  // Within 30 px he may still be walking; only arrival ends the return.
  ASSERT_TRUE(StepUntil([&] { return !boy->IsReturning(); }, 50));
  const TVec2 there = boy->GetPosition();
  // His position equals the stored waiting spot, so no new walk to the cart begins.
  Steps(50);
  EXPECT_EQ(boy->GetPosition(), there) << "he stays there";
  EXPECT_FALSE(boy->IsReturning());
  // He did arrive at the cart, but with 0 loads to hand over.
  EXPECT_EQ(floor->GetDishCart()->GetLoadCount(), 0);
  Table(0)->MakeDirty(false);
  Steps(5);
  EXPECT_EQ(boy->GetTarget(), Table(0)) << "and goes when a table needs him";
}

TEST_F(BusBoyTest, TheDrinkServerServesTheSecondOfPartiesWithFourTwoAndTwoHearts) {
  Start(3, "d");
  // Party 0 goes to Table(2), party 1 to Table(1) and party 2 to Table(0), so party numbers match
  // the indexes in stations.
  for (int id = 0; id < 3; ++id) SeatWhenHere(id, 2 - id);
  // In list order: 4, 2 and 2 hearts.
  Party(0)->LoseMood(2, -1, nullptr);
  Party(1)->LoseMood(4, -1, nullptr);
  Party(2)->LoseMood(4, -1, nullptr);
  // Parties 1 and 2 tie at 2 hearts, and the earlier one in the list is expected to get the drink.
  ASSERT_EQ(stations[1]->GetSeatedParty(), Party(1));
  TDrinkStation* drinks = floor->GetDrinkStation();
  ASSERT_TRUE(drinks->IsEnabled());
  EXPECT_FALSE(drinks->IsReady());

  server->StartDuty(kDrinkServerEntry.x, kDrinkServerEntry.y, 60);
  Step();
  EXPECT_TRUE(drinks->IsReady()) << "ready at once while he is on duty";
  EXPECT_TRUE(server->IsHeading());
  ASSERT_TRUE(StepUntil([&] { return server->GetLoads() == 1; }, 1000));
  EXPECT_EQ(server->GetTarget(), stations[1]);
  EXPECT_FALSE(server->IsWaiting());
  EXPECT_TRUE(drinks->IsReady()) << "made ready again at the end of his step";
  ASSERT_TRUE(StepUntil([&] { return server->GetTarget() == nullptr; }, 1000));
  EXPECT_TRUE(Party(1)->IsDrinking());
  EXPECT_FALSE(Party(2)->IsDrinking());
  EXPECT_EQ(server->GetLoads(), 0);
  Step();
  EXPECT_TRUE(server->IsHeading()) << "back for another tray";
}

TEST_F(BusBoyTest, WithEveryPartyDrinkingOrAtFullHeartsTheDrinkServerWaitsHoldingHisTray) {
  Start(3, "d");
  for (int id = 0; id < 3; ++id) SeatWhenHere(id, id);
  server->StartDuty(kDrinkServerEntry.x, kDrinkServerEntry.y, 60);
  // He must hold a tray and have no target before the parties change below, or he could already be
  // on his way to one.
  ASSERT_TRUE(StepUntil([&] { return server->IsWaiting(); }, 1000));
  // Before his tray is filled, every party is either drinking or full of hearts.
  Party(0)->GiveDrinks(1);
  Party(1)->AddMood(10, false);
  Party(2)->AddMood(10, false);
  const TVec2 at = server->GetPosition();
  Steps(10);
  EXPECT_EQ(server->GetLoads(), 1);
  EXPECT_EQ(server->GetTarget(), nullptr);
  EXPECT_TRUE(server->IsWaiting());
  EXPECT_EQ(server->GetPosition(), at);
  EXPECT_LE(server->GetLoads(), 1) << "never more than one tray";
}

TEST_F(BusBoyTest, WithoutADrinkStationTheDrinkServerNeverActs) {
  Start(0);
  server->SetDrinkStation(nullptr);
  server->StartDuty(kDrinkServerEntry.x, kDrinkServerEntry.y, 0.1f);
  // About 0.4 s, well past the 0.1 s of duty, so a running clock would have sent him away.
  Steps(20);
  EXPECT_TRUE(server->IsOnDuty()) << "not even his time runs";
  EXPECT_EQ(server->GetPosition(), kDrinkServerEntry);
}

}  // namespace
