/*
 * Takes real tables, parties, a heroine and a score through service at an eating station and
 * checks state, points, geometry and drawn pixels against worked-out values. The fixture writes
 * art and data files first, then builds the customer types, the score and a four-seat table from
 * them. A test seats a party, sets its state directly or steps time with Update, and acts through
 * Use or HitTest. What a visit does depends on the party's state and on what the one shared
 * heroine holds, so the order of calls within a test matters.
 */
#include "game/stations/eating_station.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/sim/customer.h"
#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/stations/chair.h"
#include "game/stations/dish.h"
#include "game/stations/food_station.h"
#include "game/stations/nelo.h"
#include "game/stations/table.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/service_test_support.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"

namespace {

using FW51::str;
using FW51::TPoint;
using FW51::TRect;

// A spill chance of 1 makes the spill certain, so no test depends on luck. The 20 s of patience is
// long beside the 1 s of reading and the 2 s meal, so a party does not walk out while a test steps
// through its visit.
constexpr const char* kTypes = R"(
  <type><id>default</id><graphicType>dad</graphicType><timeMood>0</timeMood>
    <baseTip>5</baseTip><leavePenalty>250</leavePenalty><dessertMood>5</dessertMood>
    <spillChance>1</spillChance>
    <deciding_DurationMS>1000</deciding_DurationMS><ready_MadMS>20000</ready_MadMS>
    <ordered_MadMS>20000</ordered_MadMS><eating_DurationMS>2000</eating_DurationMS>
    <orderdessert_MadMS>20000</orderdessert_MadMS><check_MadMS>20000</check_MadMS>
    <snack_MadMS>20000</snack_MadMS><special_MadMS>20000</special_MadMS></type>
  <type><id>family</id><graphicType>mom_female</graphicType><graphicOverride2>dad</graphicOverride2>
    <graphicOverride3>dad</graphicOverride3><ready_MadMS>20000</ready_MadMS>
    <deciding_DurationMS>1000</deciding_DurationMS></type>
)";

// Every action has a different value, so a total shows which actions were scored: 165 in the order
// test is 50 for the ticket, 40 for the food, 15 for the mop and 60 for the check.
constexpr const char* kPoints =
    "<dataroot><actionpoints><ticket>50</ticket><food>40</food><dessert>30</dessert>"
    "<dishes>20</dishes><check>60</check><drinks>10</drinks><roses>70</roses><mop>15</mop>"
    "<camera>25</camera></actionpoints></dataroot>";

// A tutorial that is on, allows the listed events and records what it hears.
class TScriptedTutorial : public ITutorial {
 public:
  void ResetForLevel() override {}
  void SetEnabled(bool on) override { enabled = on; }
  bool IsEnabled() const override { return enabled; }
  // Records whether or not the tutorial is enabled, so a test can switch it off to lift the limits
  // and still read which events the station sent.
  void OnEvent(int event, int key) override { events.emplace_back(event, key); }
  // Switched off, it allows everything; switched on with an empty list, it refuses every event.
  // The key is ignored, so a listed event is allowed for any table.
  bool AllowsEvent(int event, int) const override {
    return !enabled || std::find(allowed.begin(), allowed.end(), event) != allowed.end();
  }
  bool AllowsSeating() const override { return true; }
  // The other questions get answers that hold nothing back, which leaves AllowsEvent as the one
  // place where this tutorial refuses something.
  bool AllowsTable(int) const override { return true; }
  void StepBack(int) override {}
  bool IsWaitingForStart() const override { return false; }
  bool IsOutsideTutorialLevel() const override { return true; }
  bool IsOutsideCookingSteps() const override { return true; }
  void Update(float) override {}
  void Draw() override {}

  bool enabled = true;
  std::vector<int> allowed;
  std::vector<std::pair<int, int>> events;
};

class EatingStationTest : public service_test::ServiceTest {
 protected:
  // The order matters: pictures, the type file and the points file have to exist before the
  // objects made from them. A test that changes one of these files afterwards must build the type
  // table or the station again to see the change.
  void SetUp() override {
    ServiceTest::SetUp();
    CustomerArt("dad");
    CustomerArt("mom_female", true);
    for (int seats : {2, 4, 6}) TableArt(seats);
    TypeFile(kTypes);
    types = std::make_unique<TCustomerTypeTable>();
    Write(TScoreManager::kActionPointsFile, kPoints);
    score = std::make_unique<TScoreManager>();
    table = Table(4);
  }
  void TearDown() override {
    // A station keeps a bare pointer to its seated party. The table goes here, while the parties
    // are still alive; left to the members' own destruction order, the parties would go first.
    table.reset();
    score.reset();
    ServiceTest::TearDown();
  }

  std::unique_ptr<TTable> Table(int seats, int id = 0, TPoint at = TPoint(400, 301),
                                std::vector<int> colours = {}) {
    // Fills up to eight colours, the most seats a station can have, and keeps those given at the
    // front. Four blues become four blues and four reds, and a four-seat table uses the blues
    // alone.
    colours.resize(8, eColorRed);
    return std::make_unique<TTable>("restaurants/diner/", id, seats, colours.data(), at, nullptr);
  }
  // A party of n seated at the table from seat 0, deciding.
  TParty& Seat(int n, const char* type = "default", TEatingStation* station = nullptr) {
    station = station ? station : table.get();
    // Blue guests on the red chairs that Table gives by default match no colour, so seating them
    // scores nothing and a test's total starts from 0.
    parties.push_back(std::make_unique<TParty>(static_cast<int>(parties.size()),
                                               std::vector<int>(static_cast<size_t>(n), eColorBlue),
                                               0, true, type, types.get(), "NoSuchDish"));
    // The vector holds pointers, so this reference stays good when later calls to Seat add more
    // parties and the vector grows.
    TParty& party = *parties.back();
    // Seating has two halves: the party is told its station, then the station its party. The state
    // is set last, so a test that wants another state simply sets it on the returned party.
    party.SeatAtTable(0, station, false);
    station->SeatParty(0, &party, score.get());
    party.SetState(eDeciding);
    return party;
  }
  int Update(TEatingStation& station, bool spills = false) {
    // One step is 0.02 s, so 50 calls make a second. Spills are off unless asked for, since a
    // certain spill would hold up every meal, and dessert is not allowed, so a finished meal leads
    // straight to the check.
    int result = 0;
    Steps(1, [&] {
      result = station.Update(0.02f, {&nelo, nullptr}, counters, score.get(), nullptr, &rings,
                              spills, false, 1);
    });
    return result;
  }
  bool Use(TEatingStation& station, int part = 0, ITutorial* tutorial = nullptr) {
    return station.Use(&nelo, score.get(), tutorial, part);
  }

  // Parties are made with a pointer to this table of types. Members are destroyed in reverse
  // order, so standing before the parties keeps it alive until they are gone.
  std::unique_ptr<TCustomerTypeTable> types;
  std::unique_ptr<TScoreManager> score;
  std::unique_ptr<TTable> table;
  std::vector<std::unique_ptr<TParty>> parties;
  // Borrowed pointers: a counter slot pushed here is a local of its test and has to outlive every
  // later Update of that test.
  std::vector<TFoodStation*> counters;
  TNoiseRingList rings;
  TNelo nelo;
};

TEST_F(EatingStationTest, ATableBuildsItsChairsAndGeometryFromItsArt) {
  EXPECT_EQ(table->GetTableId(), 0);
  EXPECT_TRUE(table->IsTable());
  EXPECT_EQ(table->GetChairCount(), 4);
  EXPECT_EQ(table->GetChairDrawList().size(), 4u);
  EXPECT_EQ(table->GetChairDrawList().front()->GetPosition().y, 261) << "sorted by y";
  EXPECT_EQ(table->GetChair(0)->GetPosition(), TPoint(300, 261));
  EXPECT_TRUE(table->GetChair(0)->IsMirrored()) << "on the left half";
  EXPECT_FALSE(table->GetChair(2)->IsMirrored());
  // Chair numbers start at 1, as the art's points "chair1", "chair2" do, while the index starts at
  // 0.
  EXPECT_EQ(table->GetChair(2)->GetNumber(), 3);
  EXPECT_EQ(table->GetPosition(), TPoint(400, 301));
  EXPECT_EQ(table->GetShadowPoint(), TPoint(400, 341));
  EXPECT_EQ(table->GetHeartPoint(), TPoint(413, 249));
  EXPECT_EQ(table->GetNumberPoint(), TPoint(400, 271));
  EXPECT_EQ(table->GetCenter(), TPoint(400, 271));
  // The spill (60 x 30) at the art's front edge, 12 of it under the table.
  EXPECT_EQ(table->GetSpillPoint(), TPoint(400, 354));
  EXPECT_EQ(table->GetOrderBubblePoint(), TPoint(400, 205));
  // The art (160 x 100) at 0.7 joined with the chairs (40 x 50 at 0.7), top 10 lower, bottom
  // 15 higher.
  EXPECT_EQ(table->GetBounds(), TRect(286, 254, 514, 321));
  // The height is the top of the bounds less kStandLift, 254 - 20 = 234; the x is the middle
  // between 286 and 514.
  EXPECT_EQ(table->GetStandPoint(), TPoint(400, 234));
  EXPECT_EQ(table->GetMarkerPoint(), TPoint(400, 264));
  EXPECT_EQ(table->GetSortKey(), 259);
  EXPECT_NE(table->GetDirtArt(), nullptr);
  // The drop area is the bounds grown by 10 at each side, 20 above and 15 below. A table for two
  // reaches 40 above instead of 20.
  EXPECT_EQ(table->GetDropBounds(), TRect(276, 234, 524, 336));
  EXPECT_EQ(Table(2)->GetDropBounds().top, Table(2)->GetBounds().top - 40);
  // The upgrade level is the art's frame.
  table->SetUpgradeLevel(1);
  EXPECT_EQ(table->GetArt()->GetFrame(), 1);
  table->SetUpgradeLevel(0);
}

TEST_F(EatingStationTest, TheTopOfATableIsAlignedToThePathGrid) {
  // Top = y - 35 + 10; at y 198 that is 173, moved up to 168.
  auto moved = Table(4, 1, TPoint(400, 198));
  // 168 is 28 cells of 6 px, so the table moves up by 5 from 198. The fixture's usual height of
  // 301 gives 301 - 35 + 10 = 276, which is 46 cells, so those tables stay where they are put.
  EXPECT_EQ(moved->GetPosition(), TPoint(400, 193));
  // The layout position keeps the point asked for; only the working position and what is measured
  // from it move.
  EXPECT_EQ(moved->GetLayoutPosition(), TPoint(400, 198));
  EXPECT_EQ(moved->GetChair(0)->GetPosition(), TPoint(300, 153)) << "the chairs follow";
  // The bubble stands 96 above the moved position, 193 - 96, just as it stands at 301 - 96 = 205
  // for the fixture's table.
  EXPECT_EQ(moved->GetOrderBubblePoint(), TPoint(400, 97));
  // Without its chairs the top is then 193 - 35 + 10 = 168, a multiple of the 6 px cells.
}

TEST_F(EatingStationTest, TheNumberLabelReadsFromOneAndTheBarsGroupsByLetter) {
  EXPECT_EQ(TEatingStation::NumberText(0), str("1"));
  EXPECT_EQ(TEatingStation::NumberText(11), str("12"));
  // From kFirstBarId, 100, the label is a letter counted on from "A", so 102 is two further, "C".
  // Below that it is the id plus one.
  EXPECT_EQ(TEatingStation::NumberText(100), str("A"));
  EXPECT_EQ(TEatingStation::NumberText(102), str("C"));
  EXPECT_EQ(TEatingStation::NumberText(107), str("H"));
  ASSERT_NE(table->GetNumberLabel(), nullptr);
  EXPECT_EQ(table->GetNumberLabel()->GetText(), str("1"));
}

TEST_F(EatingStationTest, TheNearestSeatWinsTiesGoLowAndOccupancyIsNotAsked) {
  const TRect seat2 = table->GetChair(2)->GetBounds();
  table->SetSeatOccupied(2, true);
  // The offsets 14 and 17 are half of the scaled chair's 28 x 35, so this is the middle of chair
  // 2. It is marked occupied and still found; whoever uses the answer has to check occupancy
  // separately.
  EXPECT_EQ(table->FindNearestSeat(TPoint(seat2.left + 14, seat2.top + 17)), 2);
  // The point lies 20 px from chair 0 at y 261 and 20 px from chair 1 at y 301, and the lower
  // index wins the tie.
  EXPECT_EQ(table->FindNearestSeat(TPoint(300, 281)), 0) << "between seats 0 and 1";
  EXPECT_EQ(table->GetSeatColor(3), eColorRed);
  // Seat 9 does not exist at a table for four. The queries answer with -1, (0, 0) and false, so a
  // caller may pass an unchecked seat but must be ready for those values.
  EXPECT_EQ(table->GetSeatColor(9), -1);
  bool mirrored = true;
  EXPECT_EQ(table->GetSeatPoint(9, &mirrored), TPoint(0, 0));
  EXPECT_FALSE(table->ScoreSeatColor(0, 9, eColorRed, score.get()));
}

TEST_F(EatingStationTest, TheOrderFoodAndCheckFlowThroughTheHeroinesHands) {
  TParty& party = Seat(2);
  EXPECT_FALSE(Use(*table)) << "nothing to do while they read";
  while (party.GetState() == eDeciding) Update(*table);
  ASSERT_EQ(party.GetState(), eReady);
  TScriptedTutorial tutorial;
  // Switched off, it refuses nothing but still hears the events, which the check on its list below
  // relies on.
  tutorial.enabled = false;
  EXPECT_TRUE(Use(*table, 0, &tutorial));
  EXPECT_EQ(party.GetState(), eOrdered);
  // The dish has one owner at a time: the party's order, the ticket, the counter slot, her hand as
  // food, the table's served dish, and at last the dirty dishes. Each hand-over leaves the
  // previous holder empty.
  EXPECT_EQ(party.GetOrder(), nullptr);
  ASSERT_TRUE(nelo.HasItem(eOrderTicket, 0));
  EXPECT_NE(nelo.GetHand(0).dish, nullptr) << "the ticket owns the dish";
  EXPECT_EQ(nelo.GetHand(0).extra, -1) << "the order mark";
  EXPECT_EQ(score->GetScore(0), 50);
  EXPECT_EQ(tutorial.events, (std::vector<std::pair<int, int>>{{eTutorialOrderTaken, 0}}));

  // The cooked food comes back in her hand; on its way, the badge turns.
  std::unique_ptr<TDish> dish;
  // The test carries the dish from the ticket to the counter itself, so no cooking has to be
  // simulated.
  nelo.RemoveItem(eOrderTicket, 0, nullptr, &dish);
  TFoodStation slot(600, 200, FW51::TVec2(600, 300));
  counters.push_back(&slot);
  slot.PutFood(0, std::move(dish));
  Update(*table);
  EXPECT_FALSE(table->IsFoodOnItsWay()) << "no heroine is going for it";
  // Food waiting on a counter is not enough: it counts as on its way once a heroine has a visit to
  // that slot queued. The station works this out in Update, so a step has to run before the flag
  // is read.
  nelo.QueueStationVisit(&slot, {}, 0);
  Update(*table);
  EXPECT_TRUE(table->IsFoodOnItsWay());
  ASSERT_TRUE(slot.Use(&nelo, score.get(), nullptr, 0));
  Update(*table);
  EXPECT_TRUE(table->IsFoodCarried());
  EXPECT_TRUE(party.GetMembers()[0]->IsPreFood()) << "they see it coming";
  EXPECT_TRUE(Use(*table));
  EXPECT_EQ(party.GetState(), eEating);
  ASSERT_NE(table->GetServedDish(), nullptr);
  EXPECT_FALSE(table->GetServedDish()->GetPlate().IsNumberShown());
  EXPECT_FALSE(nelo.HasAnyItem());
  EXPECT_EQ(score->GetScore(0), 90);

  // Past half the meal the spill chance is taken once (spill chance 1); the meal waits for the
  // mop.
  for (int i = 0; i < 200 && !table->IsSpilled(); ++i) Update(*table, true);
  // The loop stops after 200 steps, which is 4 s against a meal of 2 s, so a spill that never
  // comes fails here instead of hanging the test.
  ASSERT_TRUE(table->IsSpilled());
  Update(*table, true);
  EXPECT_TRUE(party.WantsMop());
  nelo.TakeItem(eMop, -1, 0);
  EXPECT_TRUE(Use(*table, 1));
  EXPECT_FALSE(table->IsSpilled());
  EXPECT_FALSE(nelo.HasAnyItem()) << "no spill left: the mop goes back";
  for (int i = 0; i < 200 && party.GetState() == eEating; ++i) Update(*table, true);
  ASSERT_EQ(party.GetState(), eCheck);
  EXPECT_FALSE(table->IsSpilled()) << "one spill chance a meal";
  EXPECT_TRUE(Use(*table));
  EXPECT_EQ(party.GetState(), ePaying);
  EXPECT_EQ(party.GetPayingPlayer(), 0);
  // The dirt appears when the check is collected, while the guests are still there, and only at
  // the seats they used, 0 and 1. The served count waits until they have gone.
  EXPECT_TRUE(table->IsDirty());
  EXPECT_TRUE(table->IsSeatDirty(0));
  EXPECT_TRUE(table->IsSeatDirty(1));
  EXPECT_FALSE(table->IsSeatDirty(2));
  EXPECT_EQ(score->GetState().served[0], 0) << "served once it has paid and gone";
  EXPECT_EQ(score->GetScore(0), 90 + 15 + 60);

  // The party pays, leaves; the chairs are free again and the dirty dishes wait.
  int result = 0;
  // There is no step limit here: the loop ends only when Update reports something other than
  // kStillSeated.
  while ((result = Update(*table)) == TEatingStation::kStillSeated) {
  }
  EXPECT_EQ(result, TEatingStation::kPartyLeft);
  EXPECT_EQ(score->GetState().served[0], 1);
  EXPECT_EQ(table->GetSeatedParty(), nullptr);
  EXPECT_FALSE(table->GetChair(0)->IsOccupied());
  EXPECT_TRUE(table->GetChair(0)->IsFlagShown());
  EXPECT_EQ(score->GetState().tipPoints[0], 10 + 0);
  EXPECT_TRUE(Use(*table));
  EXPECT_TRUE(nelo.HasItem(eDirtyDishes, 0));
  EXPECT_NE(nelo.GetHand(0).dish, nullptr) << "the plate goes with the dishes";
  EXPECT_FALSE(table->IsDirty());
  EXPECT_EQ(table->GetServedDish(), nullptr);
}

TEST_F(EatingStationTest, DessertIsServedOrTheCheckCollectedWithAFreeHand) {
  TParty& party = Seat(2);
  party.SetState(eOrderDessert);
  nelo.TakeItem(eDessert, -1, 0);
  EXPECT_TRUE(Use(*table));
  EXPECT_EQ(party.GetState(), eEatingDessert);
  EXPECT_EQ(score->GetScore(0), 30);

  // The state is set back by hand to try the other branch: with no dessert to give and a hand
  // free, the same request ends in the check.
  party.SetState(eOrderDessert);
  EXPECT_TRUE(Use(*table)) << "no dessert, a free hand";
  EXPECT_EQ(party.GetState(), ePaying);
  EXPECT_EQ(party.GetPayingPlayer(), 0);

  // Both hands full: no check, but the drinks still go out in the same visit.
  auto second = Table(4, 1, TPoint(700, 301));
  TParty& full = Seat(2, "default", second.get());
  full.SetState(eOrderDessert);
  // The drinks carry 3 although this table's id is 1, and they are taken all the same. Together
  // with the rose they fill both hands, so the check, which needs a free one, cannot be collected.
  nelo.TakeItem(eDrinks, 3, 0);
  nelo.TakeItem(eRose, 2, 0);
  EXPECT_TRUE(Use(*second));
  EXPECT_EQ(full.GetState(), eOrderDessert);
  EXPECT_TRUE(full.IsDrinking());
  // 30 for the dessert, 60 for the first table's check and 10 for the drinks; the refused check
  // adds nothing.
  EXPECT_EQ(score->GetScore(0), 30 + 60 + 10);
  EXPECT_TRUE(nelo.HasItem(eRose, 2));
  EXPECT_FALSE(nelo.HasItem(eDrinks, -1));
}

TEST_F(EatingStationTest, FoodAndDrinksInHandServeTheFoodAndKeepTheDrinks) {
  TParty& party = Seat(2);
  party.SetState(eOrdered);
  nelo.TakeItem(eDrinks, 2, 0);
  auto dish = std::make_unique<TDish>();
  // The hand takes the dish over through the pointer. The 0 is the table's id, which marks the
  // food as this party's.
  nelo.TakeItem(eFood, 0, 0, &dish);
  // One visit does one thing, and food comes before drinks, so the drinks need a visit of their
  // own.
  EXPECT_TRUE(Use(*table));
  EXPECT_EQ(party.GetState(), eEating);
  EXPECT_TRUE(nelo.HasItem(eDrinks, 2));
  EXPECT_FALSE(nelo.HasItem(eFood, -1));
}

TEST_F(EatingStationTest, ThreeWithABabyAtAFourSeatTableGetOneHighChair) {
  TParty& party = Seat(3, "family");
  // Three guests at four seats leave one place free, so the one baby can ask for a chair.
  EXPECT_EQ(table->BabiesWantingHighChairs(), 1);
  // The last value is the patience factor in thousandths: 1500 makes the waiting time 1.5 times as
  // long, 30 s instead of 20 s. She holds two chairs to show that one visit uses up just one.
  nelo.TakeItem(eHighChair, -1, 1500);
  nelo.TakeItem(eHighChair, -1, 1500);
  nelo.SetHighChairBoost(2);
  const float waited = party.GetType().timing[eReady].mad;
  EXPECT_TRUE(Use(*table));
  EXPECT_EQ(party.CountBabies(), 0);
  EXPECT_FLOAT_EQ(party.GetType().timing[eReady].mad, waited * 1.5f);
  EXPECT_EQ(party.GetHearts(), 8) << "the high-chair boost";
  EXPECT_EQ(nelo.CountItem(eHighChair), 1);
  EXPECT_EQ(table->BabiesWantingHighChairs(), 0);
  EXPECT_EQ(score->GetScore(0), 0) << "a high chair scores nothing";
  // No second one: 3 < 4 - 1 fails.
  EXPECT_FALSE(Use(*table));
  EXPECT_EQ(nelo.CountItem(eHighChair), 1);
}

// The high chair goes to the first free seat of the preferred order (4 seats: 2, 1, 3, 0; 6:
// 3, 2, 4, 1, 5, 0; 2: 0, 1), drawn there with the baby in it; every guest stays on its chair.
TEST_F(EatingStationTest, AHighChairTakesAFreeSeatWithTheBabyInItAndEveryGuestKeepsItsChair) {
  kxtest::TScopedGLContext context{800, 800};
  ASSERT_TRUE(context.IsValid());
  Picture(TChair::kHighChairArt, 32, 64, FW51::TColor32FromRGBA(0xff, 0x40, 0xc0, 0xff));
  // The guests fill the seats from 0 up. With three at four seats the order 2, 1, 3, 0 finds 2 and
  // 1 taken and stops at 3; at six seats 3 comes first and is free; one guest at two seats leaves
  // seat 1.
  const struct {
    int seats;
    int members;
    int highChair;
  } cases[] = {{4, 3, 3}, {6, 3, 3}, {2, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.seats) + " seats");
    // Each chair has its own colour, so two chairs exchanging places would show up in the
    // comparison of colours below.
    auto station = Table(c.seats, 5, TPoint(400, 401),
                         {eColorRed, eColorBlue, eColorGreen, eColorYellow, eColorPurple, eColorGrey});
    TParty& party = Seat(c.members, "family", station.get());
    ASSERT_EQ(party.CountBabies(), 1);
    std::vector<int> colours;
    for (int i = 0; i < c.seats; ++i) colours.push_back(station->GetChair(i)->GetColor());
    std::vector<std::pair<int, FW51::TVec2>> before;
    for (const auto& member : party.GetMembers())
      before.emplace_back(member->GetSeat(), member->GetPosition());
    nelo.TakeItem(eHighChair, -1, 1000);
    ASSERT_TRUE(Use(*station));
    EXPECT_EQ(party.CountBabies(), 0);
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(party.GetMembers()[i]->GetSeat(), before[i].first) << i;
      EXPECT_EQ(party.GetMembers()[i]->GetPosition(), before[i].second) << i;
    }
    for (int i = 0; i < c.seats; ++i) {
      EXPECT_EQ(station->GetChair(i)->GetColor(), colours[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(station->GetChair(i)->IsHighChair(), i == c.highChair) << i;
    }
    EXPECT_FALSE(station->GetChair(c.highChair)->IsOccupied());

    // Drawn at its seat: the high chair's pixels around the chair's place, none elsewhere.
    const kxtest::TImage image = Frame(800, 800, [&] {
      // The table's own Draw leaves out the chairs and what stands on them, so each seat has to be
      // drawn as well for the high chair to appear.
      station->Draw();
      for (int seat = 0; seat < c.seats; ++seat) station->DrawSeat(seat);
    });
    // The place is read from the chair, not worked out from (400, 401), because a table may be
    // moved up to meet the path grid.
    const TPoint at = station->GetChair(c.highChair)->GetPosition();
    int inPlace = 0;
    int elsewhere = 0;
    for (int y = 0; y < 800; ++y) {
      for (int x = 0; x < 800; ++x) {
        const auto p = image.At(x, y);
        if (p[0] != 0xff || p[1] != 0x40 || p[2] != 0xc0) continue;
        // The picture is 32 x 64 around the chair's position, so 16 and 32 px each way hold all of
        // it. Other drawing may cover some of it, which is why only half of the 2048 pixels must
        // show.
        const bool near = std::abs(x - at.x) <= 16 && std::abs(y - at.y) <= 32;
        (near ? inPlace : elsewhere)++;
      }
    }
    EXPECT_GT(inPlace, 32 * 64 / 2);
    EXPECT_EQ(elsewhere, 0);
  }
}

TEST_F(EatingStationTest, ARoseOnAnEmptyTableGreetsTheNextParty) {
  nelo.TakeItem(eRose, 4, 0);
  EXPECT_TRUE(Use(*table));
  EXPECT_TRUE(table->IsRoseWaiting());
  EXPECT_FALSE(nelo.HasAnyItem());
  nelo.TakeItem(eRose, 4, 0);
  EXPECT_FALSE(Use(*table)) << "one rose at a time";
  TParty& party = Seat(2);
  EXPECT_FALSE(table->IsRoseWaiting());
  EXPECT_EQ(party.GetHearts(), 8);
  // The points come when the party sits down, not when the rose is laid. Blue guests on red chairs
  // add nothing, so 70 is the rose alone.
  EXPECT_EQ(score->GetScore(0), 70);
  EXPECT_EQ(score->GetPopups().back()->y, 301 - 20);
}

// How a rose is given, shown where it matters: while she carries one, each table it would go on
// (nobody there, clean, no rose yet) shows it faintly where it would lie, and no other table
// does; brought to a seated party it stays in her hand and the table says it is not for them;
// brought to an empty table it lies there, whole, where the faint one showed, until the next
// party sits down.
TEST_F(EatingStationTest, WhileSheCarriesARoseTheTablesItWouldGoOnShowWhereItWouldLie) {
  kxtest::TScopedGLContext context{800, 800};
  ASSERT_TRUE(context.IsValid());
  // A green no other art of the table has: over the grey cloth or the black ground, its alpha
  // is what its green stands above its red and blue.
  Picture(TEatingStation::kRoseArt, 16, 32, FW51::TColor32FromRGBA(0x00, 0xff, 0x00, 0xff));
  // Tables made now, with the rose's picture.
  table = Table(4);
  auto seated = Table(2, 1, TPoint(200, 301));
  auto dirty = Table(2, 2, TPoint(600, 301));
  auto given = Table(2, 3, TPoint(400, 601));
  TParty& guests = Seat(2, "default", seated.get());
  dirty->MakeDirty(false);
  const std::vector<TEatingStation*> tables = {table.get(), seated.get(), dirty.get(), given.get()};
  // The hint is renewed in Update from what the heroine carries, so every change in her hands
  // needs a step before the flags or the picture are looked at.
  const auto updateAll = [&] {
    for (TEatingStation* each : tables) Update(*each);
  };
  // The rose's pixels about a table's number point: how many, and the strongest.
  struct TSeen {
    int pixels = 0;
    int strongest = 0;
  };
  const auto seen = [&](TEatingStation& station) {
    const kxtest::TImage image = Frame(800, 800, [&] { station.Draw(); });
    const TPoint at = station.GetNumberPoint();
    TSeen found;
    for (int y = at.y - 24; y < at.y + 24; ++y) {
      for (int x = at.x - 16; x < at.x + 16; ++x) {
        const auto p = image.At(x, y);
        // Grey has equal red, green and blue and gives 0 here, so only the rose's green counts. At
        // the hint's lowest alpha, 0.25, it would still give about 64, well over the limit of 20.
        const int green = p[1] - std::max(p[0], p[2]);
        if (green < 20) continue;
        ++found.pixels;
        found.strongest = std::max(found.strongest, green);
      }
    }
    return found;
  };

  // Empty-handed: no table shows a rose.
  updateAll();
  for (TEatingStation* each : tables) {
    EXPECT_FALSE(each->IsRoseHinted()) << each->GetTableId();
    EXPECT_EQ(seen(*each).pixels, 0) << each->GetTableId();
  }
  // With a rose: the empty, clean tables show it faintly; the seated and the dirty one do not.
  nelo.TakeItem(eRose, 2, 0);
  updateAll();
  for (TEatingStation* each : tables) {
    const bool takes = each == table.get() || each == given.get();
    SCOPED_TRACE(each->GetTableId());
    EXPECT_EQ(each->TakesRose(), takes);
    EXPECT_EQ(each->IsRoseHinted(), takes);
    const TSeen faint = seen(*each);
    if (takes) {
      EXPECT_GT(faint.pixels, 16 * 32 / 2) << "where it would lie";
      // The highest hint alpha is 0.6, and 0.6 x 255 = 153; the 2 more leave room for rounding.
      EXPECT_LE(faint.strongest, static_cast<int>(0xff * TEatingStation::kRoseHintHigh) + 2)
          << "faintly";
      EXPECT_GT(each->GetRoseHintAlpha(), 0.0f);
    } else {
      EXPECT_EQ(faint.pixels, 0);
    }
  }
  // At the seated table it stays in her hand, and the table says why. (Guests still reading the
  // menu would keep the click for later instead.)
  guests.SetState(eOrdered);
  EXPECT_FALSE(Use(*seated));
  EXPECT_TRUE(nelo.HasItem(eRose, 2));
  EXPECT_EQ(nelo.GetSign(), eSignNotHere);
  EXPECT_FALSE(seated->IsRoseWaiting());
  // At an empty table it lies there, whole, where the faint one showed.
  EXPECT_TRUE(Use(*given));
  EXPECT_FALSE(nelo.HasAnyItem());
  EXPECT_TRUE(given->IsRoseWaiting());
  updateAll();
  const TSeen lying = seen(*given);
  EXPECT_GT(lying.pixels, 16 * 32 / 2);
  EXPECT_GE(lying.strongest, 0xfd) << "the rose itself";
  for (TEatingStation* each : tables) EXPECT_FALSE(each->IsRoseHinted()) << each->GetTableId();
  EXPECT_EQ(seen(*table).pixels, 0) << "nothing carried, nothing hinted";
  // The next party seated there turns it into hearts and points.
  TParty& party = Seat(2, "default", given.get());
  EXPECT_FALSE(given->IsRoseWaiting());
  EXPECT_EQ(party.GetHearts(), 8);
  EXPECT_EQ(score->GetScore(0), 70);
}

TEST_F(EatingStationTest, TheMopCleansASpillWithOrWithoutAParty) {
  auto second = Table(4, 1, TPoint(700, 301));
  // The heroine needs the list of tables to know whether another spill is left, which decides if
  // the mop stays in her hand after use.
  nelo.SetTableList({table.get(), second.get()});
  table->Spill();
  second->Spill();
  EXPECT_TRUE(table->GetSpillSprite()->IsAnimating(0));
  nelo.TakeItem(eMop, -1, 0);
  EXPECT_TRUE(Use(*table));
  EXPECT_FALSE(table->IsSpilled());
  EXPECT_EQ(score->GetScore(0), 15);
  EXPECT_TRUE(nelo.HasItem(eMop, -1)) << "another table is still spilled";
  TParty& party = Seat(2, "default", second.get());
  party.SetState(eEating);
  EXPECT_TRUE(Use(*second, 1));
  EXPECT_EQ(party.GetHearts(), 7);
  EXPECT_FALSE(nelo.HasItem(eMop, -1)) << "the last spill: the mop goes back";
  // A table dirty from the start with a spill: no dish points when cleared.
  table->MakeDirty(true);
  EXPECT_TRUE(table->IsSpilled());
  EXPECT_EQ(table->GetSpillSprite()->GetFrame(), 2) << "already spread";
  EXPECT_FALSE(table->GivesDishPoints());
  // A new mop is needed because the last one went back when no spill was left.
  nelo.TakeItem(eMop, -1, 0);
  EXPECT_TRUE(Use(*table));
  EXPECT_TRUE(table->IsDirty()) << "the mop first";
  EXPECT_EQ(nelo.GetSign(), eSignOneMore) << "its dishes are one more click";
  EXPECT_TRUE(Use(*table));
  EXPECT_FALSE(table->IsDirty());
  EXPECT_EQ(nelo.GetSign(), eSignNone) << "the click it asked for came";
  EXPECT_TRUE(nelo.HasItem(eDirtyDishes, 0));
  EXPECT_EQ(nelo.GetHand(0).dish, nullptr) << "no plate on a table dirty from the start";
  // The mop's 15 points grow along the chain: 15 x 1, 15 x 2 and 15 x 3 make 90. The dishes add no
  // 20, since MakeDirty turned their points off.
  EXPECT_EQ(score->GetScore(0), 15 + 30 + 45) << "three mops in a chain, no dishes";
}

TEST_F(EatingStationTest, ADitchingPartyCostsPlayerZeroItsPenaltyAndLeavesNoDirt) {
  score->SetScore(0, 1000);
  TParty& party = Seat(2);
  party.SetState(eReady);
  // The heroine belongs to player 1, yet the penalty falls on player 0.
  nelo.SetPlayer(1);
  auto ticket = std::make_unique<TDish>();
  // The ticket carries this table's id, 0, and the food another one, 5, so only the ticket goes
  // when the party walks out.
  nelo.TakeItem(eOrderTicket, 0, 0, &ticket);
  nelo.TakeItem(eFood, 5, 0);
  // This ring lies a fraction of a pixel off the table's position, (400, 301), and still counts as
  // the party's own; the one at (10, 10) does not.
  rings.push_back(std::make_unique<TNoiseRing>(FW51::TVec2(400.7f, 301.2f), 10, 10, 1, false));
  rings.push_back(std::make_unique<TNoiseRing>(FW51::TVec2(10, 10), 10, 10, 1, false));
  party.LoseMood(6, -1, &rings);
  ASSERT_EQ(party.GetState(), eDitching);
  int result = 0;
  while ((result = Update(*table)) == TEatingStation::kStillSeated) {
  }
  EXPECT_EQ(result, TEatingStation::kPartyDitched);
  // The type's leave penalty of 250 comes off the 1000 set at the start.
  EXPECT_EQ(score->GetScore(0), 750);
  EXPECT_EQ(score->GetState().lost[0], 1);
  EXPECT_FALSE(nelo.HasItem(eOrderTicket, -1)) << "this table's ticket is thrown away";
  EXPECT_TRUE(nelo.HasItem(eFood, 5));
  ASSERT_EQ(rings.size(), 1u) << "the party's own ring goes with it";
  // Dirt comes with collecting the check, and this party never got that far.
  EXPECT_FALSE(table->IsDirty());
  // kStillSeated is also the answer when nobody sits here, so a caller cannot use it to tell that
  // a party is present.
  EXPECT_EQ(Update(*table), TEatingStation::kStillSeated) << "an empty table";
}

// A group that runs out of patience at its table shows the loss there as its guests get up: the
// penalty's red amount over the table at once, every guest standing up fuming, its hearts all
// empty; once gone, its chairs show no colour flags, which only a group that paid leaves.
TEST_F(EatingStationTest, AGroupWalkingOutShowsItsLossAtItsTableAsItsGuestsGetUp) {
  for (const bool walksOut : {false, true}) {
    SCOPED_TRACE(walksOut ? "walks out" : "pays");
    const TPoint at(640, 301);
    auto station = Table(4, 1, at, std::vector<int>(4, eColorBlue));
    score->SetScore(0, 1000);
    TParty& party = Seat(2, "default", station.get());
    ASSERT_EQ(station->GetChair(0)->GetMatchCount(), 1) << "blue guests on blue chairs";
    // The seating's colour texts have gone.
    while (!score->GetPopups().empty()) {
      // Both are stepped, because the popups age in the score. Any left over would be mixed up
      // with the loss counted below.
      Update(*station);
      score->Update(0.02f);
    }
    // Read after seating, since the blue guests on blue chairs have already earned colour points
    // on top of the 1000.
    const int before = score->GetScore(0);
    if (walksOut) {
      party.LoseMood(party.GetHearts(), -1, &rings);
    } else {
      party.SetState(ePaying);
    }
    // The loss is taken in this first step of the walk-out, long before Update answers
    // kPartyDitched. The comparison after the loop shows that it is not taken again at the end.
    EXPECT_EQ(Update(*station), TEatingStation::kStillSeated) << "its guests are still there";
    if (walksOut) {
      EXPECT_EQ(score->GetScore(0), before - 250) << "the loss comes as they get up";
      ASSERT_EQ(score->GetPopups().size(), 1u);
      const TScorePopup& loss = *score->GetPopups().back();
      EXPECT_EQ(loss.text, str("-250"));
      EXPECT_EQ(loss.color, FW51::TColor(1, 0, 0, 1));
      EXPECT_FLOAT_EQ(loss.x, static_cast<float>(at.x)) << "over its own table";
      EXPECT_NEAR(loss.y, static_cast<float>(at.y), 1.0f);
      for (const auto& member : party.GetMembers()) {
        EXPECT_EQ(member->GetAnimationName(), str("Ditch1"));
        EXPECT_TRUE(member->GetArt().smoke->IsAnimating(0)) << "fuming";
      }
      EXPECT_LE(party.GetHearts(), 0);
    } else {
      EXPECT_TRUE(score->GetPopups().empty());
    }
    int result = TEatingStation::kStillSeated;
    int steps = 0;
    while ((result = Update(*station)) == TEatingStation::kStillSeated) {
      score->Update(0.02f);
      ++steps;
      if (walksOut) {
        for (const auto& member : party.GetMembers())
          EXPECT_TRUE(member->GetArt().smoke->IsAnimating(0)) << "fuming until gone, " << steps;
      }
    }
    EXPECT_EQ(result, walksOut ? TEatingStation::kPartyDitched : TEatingStation::kPartyLeft);
    if (walksOut) {
      EXPECT_EQ(score->GetScore(0), before - 250) << "charged once";
      EXPECT_EQ(score->GetState().lost[0], 1);
      EXPECT_FALSE(score->GetPopups().empty()) << "the amount is still there as they go";
    }
    for (int seat = 0; seat < 4; ++seat) {
      // The two guests sat on chairs 0 and 1, so those alone can show a flag, and only after a
      // party that paid.
      EXPECT_EQ(station->GetChair(seat)->IsFlagVisible(), !walksOut && seat < 2) << seat;
    }
    // The second round starts without old guests or popups. The parties can go while the station
    // still stands because the loop above ran until it had let its party go.
    parties.clear();
    score = std::make_unique<TScoreManager>();
  }
}

TEST_F(EatingStationTest, PhotosAndSnacksAreServedAtTheTable) {
  TypeFile(std::string(kTypes) +
           "<type><id>tourist</id><graphicType>dad</graphicType><graphicOverride2>tourist"
           "</graphicOverride2><specialChance>1</specialChance>"
           "<deciding_DurationMS>5000</deciding_DurationMS></type>");
  // Rebuilt because the fixture's table of types was made before this type was written. That has
  // to happen before any party is created, as each one is given a pointer to the table.
  types = std::make_unique<TCustomerTypeTable>();
  CustomerArt("tourist");
  TParty& party = Seat(2, "tourist");
  while (!party.WantsPhoto()) Update(*table);
  // Two drinks fill both hands. The camera needs a free one, so the first visit hands over drinks
  // and the second takes the photo.
  nelo.TakeItem(eDrinks, 1, 0);
  nelo.TakeItem(eDrinks, 1, 0);
  EXPECT_TRUE(Use(*table)) << "hands full: the drinks instead";
  EXPECT_TRUE(party.WantsPhoto());
  EXPECT_TRUE(Use(*table));
  EXPECT_FALSE(party.WantsPhoto());
  EXPECT_TRUE(nelo.HasItem(eCamera, -1));
  EXPECT_TRUE(nelo.IsPhotoRunning());
  EXPECT_FLOAT_EQ(nelo.GetPhotoTime(), 1.25f);
  EXPECT_EQ(nelo.GetPhotoItem(), eCamera);
  EXPECT_EQ(score->GetScore(0), 10 + 25);
  // The camera and the second drink are taken away so that the snack part starts with empty hands.
  nelo.RemoveItem(eCamera, -1);
  nelo.RemoveItem(eDrinks, -1);

  auto second = Table(4, 1, TPoint(700, 301));
  // Made by hand because Seat passes 0 as the third argument; this party is given 100, and the
  // loop below has no limit but waits until a snack is asked for.
  parties.push_back(std::make_unique<TParty>(9, std::vector<int>{eColorRed}, 100, true, "default",
                                             types.get(), "NoSuchDish"));
  TParty& hungry = *parties.back();
  hungry.SeatAtTable(0, second.get(), false);
  second->SeatParty(0, &hungry, score.get());
  hungry.SetState(eDeciding);
  while (hungry.GetSnackRequest() < 0) Update(*second);
  EXPECT_FALSE(Use(*second)) << "no snack in hand";
  nelo.TakeItem(eSnack, -1, 0);
  EXPECT_TRUE(Use(*second));
  EXPECT_EQ(hungry.GetSnackRequest(), -1);
  EXPECT_FALSE(nelo.HasItem(eSnack, -1));
}

TEST_F(EatingStationTest, TapsHitTheTableItsSpillOrItsParty) {
  int part = -1;
  // The tap area reaches 5 px above the bounds, so y 249 hits and 248 misses. Below it goes at
  // least 9 px further, to 330, while on the right 513 is the last column, as a rectangle's right
  // edge lies outside it.
  EXPECT_TRUE(table->HitTest(0, TPoint(286, 254 - 5), nullptr, &part));
  EXPECT_EQ(part, 0);
  EXPECT_FALSE(table->HitTest(0, TPoint(286, 254 - 6), nullptr, &part));
  EXPECT_TRUE(table->HitTest(0, TPoint(513, 321 + 9), nullptr, &part));
  EXPECT_FALSE(table->HitTest(0, TPoint(514, 321), nullptr, &part));
  auto two = Table(2, 1, TPoint(700, 301));
  EXPECT_TRUE(two->HitTest(0, TPoint(700, two->GetBounds().top - 45), nullptr, &part));
  // The spill, below the table.
  table->Spill();
  // The puddle covers y 339 to 369 around its middle at 354. At 340 the tap is past the table's
  // own area, so it can only be the spill.
  EXPECT_TRUE(table->HitTest(0, TPoint(400, 340), nullptr, &part));
  EXPECT_EQ(part, 1);
  // A party member standing out of the table's rectangle.
  TParty& party = Seat(1);
  // The guest now stands far below both the table and the puddle, so the tap at y 470 can only
  // land on the guest.
  party.GetMembers()[0]->MoveTo(TPoint(400, 500), false, false);
  EXPECT_TRUE(table->HitTest(0, TPoint(400, 470), nullptr, &part));
  EXPECT_EQ(part, 0);
}

TEST_F(EatingStationTest, ASpillShowsInFrontOfItsTableAndATapWhereItShowsReachesIt) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  // A deep table, as the museum's for six (150 x 176): what the spill adds to its picture is
  // what a player sees of it. Mid-floor it lies at the table's front edge; at the floor's foot,
  // where that edge leaves no room, over the table's front.
  AnimFile("restaurants/diner/tables/6top", 2, 150, 176, 75, 88, {service_test::TablePoints(6)},
           {});
  // The art reaches 88 px below its middle. From about 301 that ends near 389 with room to spare,
  // but from 700 it would end near 788, past the 768 px of the frame.
  for (const TPoint at : {TPoint(400, 301), TPoint(400, 700)}) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    table = Table(6, 0, at);
    const kxtest::TImage clean = Frame(1024, 768, [&] { table->Draw(); });
    table->Spill();
    const kxtest::TImage spilled = Frame(1024, 768, [&] { table->Draw(); });
    int shown = 0;
    std::vector<TPoint> points;
    for (int y = 0; y < 768; ++y) {
      for (int x = 0; x < 1024; ++x) {
        if (clean.At(x, y) == spilled.At(x, y)) continue;
        ++shown;
        // Only one pixel in 35 is kept for tapping, which still covers the whole puddle without a
        // HitTest for each of its many pixels.
        if (x % 7 == 0 && y % 5 == 0) points.emplace_back(x, y);
      }
    }
    EXPECT_GT(shown, 60 * 30 / 2) << "most of the puddle shows";
    ASSERT_FALSE(points.empty());
    for (const TPoint& point : points) {
      int part = -1;
      EXPECT_TRUE(table->HitTest(0, point, nullptr, &part)) << point.x << "," << point.y;
      // The part must be 1 also where the puddle lies over the table's front: there both areas
      // hold the point, and the spill has to win.
      EXPECT_EQ(part, 1) << point.x << "," << point.y;
    }
  }
}

TEST_F(EatingStationTest, DuringTheTutorialATableTakesOnlyTheTapsItsStepWaitsFor) {
  TScriptedTutorial tutorial;
  const TPoint centre(400, 280);
  EXPECT_FALSE(table->HitTest(0, centre, &tutorial, nullptr)) << "no event allowed";
  tutorial.allowed = {eTutorialDishesTaken};
  // The table is clean here, so the tap depends on the allowed event and the empty seats, not on
  // any dirt.
  EXPECT_TRUE(table->HitTest(0, centre, &tutorial, nullptr)) << "no party: dishes may be taken";
  TParty& party = Seat(2);
  EXPECT_FALSE(table->HitTest(0, centre, &tutorial, nullptr)) << "a party sits";
  tutorial.allowed = {eTutorialOrderTaken};
  EXPECT_FALSE(table->HitTest(0, centre, &tutorial, nullptr)) << "still deciding";
  party.SetState(eReady);
  EXPECT_TRUE(table->HitTest(0, centre, &tutorial, nullptr));
  // Stands in for a click already on its way to the table. The visit made by Use below takes it
  // off again, which brings the count back to 0.
  table->AddPendingVisit();
  EXPECT_FALSE(table->HitTest(0, centre, &tutorial, nullptr)) << "a visit is queued already";
  EXPECT_TRUE(Use(*table, 0, &tutorial));
  EXPECT_EQ(table->GetPendingVisits(), 0);
  EXPECT_EQ(tutorial.events.back(), (std::pair<int, int>{eTutorialOrderTaken, 0}));

  // A visit queued for the check leaves the table to be cleared: a second click for the dishes
  // is taken, not a second one for the check; a party that has paid leaves its dishes to the
  // next click as it walks out.
  party.SetState(eCheck);
  tutorial.allowed = {eTutorialCheckCollected, eTutorialDishesTaken};
  EXPECT_TRUE(table->HitTest(0, centre, &tutorial, nullptr));
  table->AddPendingVisit();
  tutorial.allowed = {eTutorialCheckCollected};
  EXPECT_FALSE(table->HitTest(0, centre, &tutorial, nullptr)) << "the check is on its way";
  tutorial.allowed = {eTutorialDishesTaken};
  EXPECT_TRUE(table->HitTest(0, centre, &tutorial, nullptr)) << "then the dishes";
  // Two visits now wait, the check and the dishes, and that is as much as this table has to offer,
  // so a third click is refused.
  table->AddPendingVisit();
  EXPECT_FALSE(table->HitTest(0, centre, &tutorial, nullptr)) << "both visits queued";
  table->ResetPendingVisits();
  party.SetState(ePaying);
  EXPECT_TRUE(table->HitTest(0, centre, &tutorial, nullptr)) << "paid and walking out";
}

}  // namespace
