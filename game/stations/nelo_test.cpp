/*
 * Checks the heroine: the items in her hands, her queue of station visits, her walk, idle pose,
 * photo and phone, and the load she passes to the robot. The first tests use a bare TNelo. The
 * others load a small level through HeroineTest and step her alone with Walk, giving her the list
 * of stations that count as being on the floor. Spy stations record each use and each leaving, so
 * the tests can tell what a visit led to and when.
 */
#include "game/stations/nelo.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/stations/dish.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/table.h"
#include "game/testing/service_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

// The multiplier holds until the next level reset, which puts it back to 1.
TEST(NeloTest, TheSpeedMultiplierIsOneAfterEachLevelReset) {
  TNelo nelo;
  EXPECT_EQ(nelo.GetSpeedMultiplier(), 1.0f);
  nelo.SetSpeedMultiplier(1.25f);
  EXPECT_EQ(nelo.GetSpeedMultiplier(), 1.25f);
  nelo.ResetForLevel();
  EXPECT_EQ(nelo.GetSpeedMultiplier(), 1.0f);
}

class NeloHandsTest : public service_test::ServiceTest {};

TEST_F(NeloHandsTest, ItemsFillTheHandsInUseInOrderAndCloseUpWhenOneIsTaken) {
  TNelo nelo;
  EXPECT_EQ(nelo.GetHandsInUse(), 2);
  auto dish = std::make_unique<TDish>();
  TDish* raw = dish.get();
  // The second argument is the table and the third an extra number; RemoveItem gives both back
  // further down. The dish moves into the hand only when the item is taken.
  EXPECT_TRUE(nelo.TakeItem(eOrderTicket, 3, 1, &dish));
  EXPECT_EQ(dish, nullptr) << "the hand owns the dish";
  EXPECT_TRUE(nelo.TakeItem(eDrinks, 2, 0));
  auto third = std::make_unique<TDish>();
  // With two hands in use a third item is refused, and the dish stays with the caller, so the same
  // pointer can be offered again below.
  EXPECT_FALSE(nelo.TakeItem(eFood, 3, 0, &third));
  EXPECT_NE(third, nullptr) << "the caller keeps the dish";
  EXPECT_EQ(nelo.CountHeldItems(), 2);

  nelo.SetHandsInUse(4);
  EXPECT_TRUE(nelo.TakeItem(eFood, 3, 0, &third));
  EXPECT_TRUE(nelo.HasItem(eFood, 3));
  EXPECT_FALSE(nelo.HasItem(eFood, 4));
  // A table of -1 matches an item for any table.
  EXPECT_TRUE(nelo.HasItem(eFood, -1));
  int extra = 0;
  std::unique_ptr<TDish> out;
  // The item leaves from hand 0, so the two behind it move up one place, the food together with
  // its dish. The result is the item's table, or -1 when nothing matches.
  EXPECT_EQ(nelo.RemoveItem(eOrderTicket, -1, &extra, &out), 3);
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(out.get(), raw);
  EXPECT_EQ(nelo.GetHand(0).kind, eDrinks);
  EXPECT_EQ(nelo.GetHand(1).kind, eFood);
  EXPECT_NE(nelo.GetHand(1).dish, nullptr);
  EXPECT_TRUE(nelo.GetHand(2).IsEmpty());
  EXPECT_EQ(nelo.RemoveItem(eOrderTicket, -1), -1);
  EXPECT_EQ(nelo.RemoveItem(eFood, 4), -1) << "another table's food";
  EXPECT_EQ(nelo.CountItem(eDrinks), 1);

  nelo.StartPhoto(1.25f, eCamera);
  EXPECT_TRUE(nelo.IsPhotoRunning());
  // The reset empties the hands and also ends a photo that is still running.
  nelo.ResetForLevel();
  EXPECT_FALSE(nelo.HasAnyItem());
  EXPECT_FALSE(nelo.IsPhotoRunning());
}

TEST_F(NeloHandsTest, TheMopGoesBackWhenNoTableIsSpilled) {
  TableArt(2);
  const int colours[8] = {};
  TTable first("restaurants/diner/", 0, 2, colours, FW51::TPoint(200, 301), nullptr);
  TTable second("restaurants/diner/", 1, 2, colours, FW51::TPoint(600, 301), nullptr);
  TNelo nelo;
  nelo.SetTableList({&first, &second});
  nelo.TakeItem(eMop, -1, 0);
  second.Spill();
  nelo.PutAwayMopIfNoSpill();
  EXPECT_TRUE(nelo.HasItem(eMop, -1));
  // The spill still exists, but only tables in her list are looked at, so without the second table
  // the mop goes.
  nelo.SetTableList({&first});
  nelo.PutAwayMopIfNoSpill();
  EXPECT_FALSE(nelo.HasItem(eMop, -1));

  // The visit is queued although the station list passed with it is empty; the list is not used to
  // turn visits away here.
  nelo.QueueStationVisit(&first, {}, 0);
  EXPECT_TRUE(nelo.IsVisitQueued(&first));
  EXPECT_FALSE(nelo.IsVisitQueued(&second));
}

using FW51::TPoint;
using FW51::TVec2;

// A station that records its visits.
class TSpyStation : public IStation {
 public:
  explicit TSpyStation(const TPoint& stand) : stand(stand) {}
  int GetSortKey() override { return 0; }
  void Draw() override {}
  FW51::TRect GetBounds() override {
    return FW51::TRect(stand.x - 5, stand.y - 5, stand.x + 5, stand.y + 5);
  }
  TPoint GetStandPoint() override { return stand; }
  TPoint GetMarkerPoint() override { return TPoint(stand.x, stand.y - 50); }
  bool HitTest(int, const TPoint&, ITutorial*, int*) override { return false; }
  // Records which part was asked for, the number given as the last argument of QueueStationVisit.
  bool Use(TNelo*, TScoreManager*, ITutorial*, int part) override {
    uses.push_back(part);
    return true;
  }
  void OnHeroineLeave(TNelo*) override { ++leaves; }

  TPoint stand;
  std::vector<int> uses;
  int leaves = 0;
};

// SetUp only writes the restaurant and level data. A test must call Start before it touches nelo,
// which is null until the level is loaded.
class HeroineTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(100, sim_test::LayoutText({}), {}));
  }
  void Start(bool robot = false) {
    // The helper setting goes into the setup text just before the closing tag, and the robot's art
    // is written too. Both must be in place before StartLevel reads them.
    if (robot) {
      std::string setup = sim_test::kSetup;
      setup.insert(setup.find("</restaurant>"), "<generaltuning helper=\"robot\"/>");
      Put(std::string(sim_test::kFolder) + "setup.xml", setup);
      PutAnimation(TNeloHelper::kRobotArt, 2, 30, 40, 15, 40, {}, {{"IdleForward", {{1, 200}}}});
    }
    StartLevel(0);
    nelo = floor->GetHeroine(0);
  }
  // One step of the heroine alone over the stations.
  void Walk(int steps, const std::vector<IStation*>& stations,
            const std::vector<TEatingStation*>& tables = {}) {
    for (int i = 0; i < steps; ++i) {
      // The clock moves first, so animations that follow it agree with the step passed to Update.
      clock->SetTime(clock->GetTime() + sim_test::kStepMs);
      nelo->Update(sim_test::kStepSeconds, stations, tables, floor->GetScoreManager(), nullptr);
      nelo->Tick();
    }
  }

  TNelo* nelo = nullptr;
};

TEST_F(HeroineTest, SheWalksToTheStandPointAndUsesTheStationOnArrival) {
  Start();
  TSpyStation first(TPoint(700, 500));
  TSpyStation second(TPoint(760, 450));
  TSpyStation gone(TPoint(800, 600));
  const std::vector<IStation*> stations = {&first, &second};
  EXPECT_EQ(nelo->GetPosition(), TVec2(620, 400));
  nelo->QueueStationVisit(&first, stations, 3);
  // This station is not in the list, so its visit has to be dropped rather than hold up the one
  // queued behind it.
  nelo->QueueStationVisit(&gone, stations, 0);
  nelo->QueueStationVisit(&second, stations, 1);
  Walk(1, stations);
  EXPECT_EQ(nelo->GetFacing(), eFacingDown) << "y is walked first";
  EXPECT_GT(nelo->GetPosition().y, 400.0f);
  int steps = 1;
  bool walked = false;
  // Stops in the step of her arrival, so the checks below see the state right after the first use.
  // The limit keeps a failed walk from looping without end.
  while (first.uses.empty() && steps < 500) {
    Walk(1, stations);
    walked |= nelo->GetBodyAnimation().Find("Walk") == 0;
    ++steps;
  }
  EXPECT_TRUE(walked) << "a walking pose once her standing pose had played";
  EXPECT_EQ(first.uses, std::vector<int>{3});
  // She stops at the waypoint of the cell that holds the stand point, which need not be the stand
  // point itself.
  EXPECT_EQ(nelo->GetPosition(), TPathFinder::WaypointOf(TPathFinder::CellOf(TVec2(700, 500))));
  EXPECT_EQ(nelo->GetCurrentStation(), first.GetStationId());
  // With another visit waiting, using a station and leaving it fall in the same step, though the
  // first station is still the current one.
  EXPECT_EQ(first.leaves, 1) << "she set out for the next station on the floor at once";
  ASSERT_EQ(nelo->GetVisits().size(), 1u) << "the station that is gone was dropped";
  EXPECT_EQ(nelo->GetVisits()[0].station, second.GetStationId());
  // From (620, 400) to (700, 500) she walks 100 px down and 80 px across. At 300 px/s those 180 px
  // take 0.6 s, about 30 steps of 20 ms.
  EXPECT_LT(steps, 40) << "300 px/s";
  Walk(100, stations);
  EXPECT_EQ(second.uses, std::vector<int>{1});
  EXPECT_TRUE(gone.uses.empty());
  EXPECT_EQ(nelo->GetFacing(), eFacingDown);
  EXPECT_EQ(nelo->GetBodyAnimation(), FW51::str("TransToIdleForwardUpper"));
  EXPECT_TRUE(nelo->GetVisits().empty());
}

// A station removed while a visit to it waits, and another made in its place (the same
// address here): the visit is dropped, and the new station is neither used nor told she leaves.
TEST_F(HeroineTest, AVisitToAStationThatWasRebuiltIsDropped) {
  Start();
  TSpyStation first(TPoint(700, 500));
  std::optional<TSpyStation> slot;
  slot.emplace(TPoint(760, 450));
  nelo->QueueStationVisit(&first, {&first, &*slot}, 0);
  nelo->QueueStationVisit(&*slot, {&first, &*slot}, 1);
  EXPECT_TRUE(nelo->IsVisitQueued(&*slot));
  const TSpyStation* before = &*slot;
  slot.reset();
  // Built again in the same storage, so it has the old address but is a new station with an id of
  // its own.
  slot.emplace(TPoint(760, 450));
  // Without equal addresses the test would prove nothing, since a queue that compared pointers
  // would pass as well.
  ASSERT_EQ(&*slot, before);
  const std::vector<IStation*> stations = {&first, &*slot};
  // Visits hold station ids, so the new station does not match the visit meant for the old one.
  EXPECT_FALSE(nelo->IsVisitQueued(&*slot));
  Walk(200, stations);
  EXPECT_EQ(first.uses, std::vector<int>{0});
  EXPECT_TRUE(slot->uses.empty());
  EXPECT_EQ(slot->leaves, 0);
  EXPECT_TRUE(nelo->GetVisits().empty());
  EXPECT_EQ(nelo->GetCurrentStation(), first.GetStationId());
}

TEST_F(HeroineTest, EveryVisitOfOneStationShowsItsOwnCheckmark) {
  Start();
  TSpyStation table(TPoint(700, 500));
  TSpyStation other(TPoint(760, 450));
  TSpyStation gone(TPoint(800, 600));
  const std::vector<IStation*> stations = {&table, &other};
  // Seven visits are queued, five of them to the table. The one to the station outside the list
  // gets no marker, so six are expected, in the order of the queue.
  for (IStation* station : {static_cast<IStation*>(&table), static_cast<IStation*>(&other),
                            static_cast<IStation*>(&table), static_cast<IStation*>(&gone),
                            static_cast<IStation*>(&table), static_cast<IStation*>(&table),
                            static_cast<IStation*>(&table)})
    nelo->QueueStationVisit(station, stations, 0);
  const auto markers = nelo->GetTaskMarkers(stations);
  const float s = TNelo::kWideArtScale;
  // The offset depends on how many visits to the same station came before, not on the place in the
  // queue: the other station starts again at (0, 0). Offsets are scaled to wide art like
  // positions.
  const std::vector<std::pair<IStation*, TVec2>> expected = {
      {&table, TVec2(0, 0)},           {&other, TVec2(0, 0)},
      {&table, TVec2(25 * s, 0)},      {&table, TVec2(10 * s, 15 * s)},
      {&table, TVec2(35 * s, 15 * s)}, {&table, TVec2(20 * s, 30 * s)}};
  EXPECT_EQ(markers, expected) << "the fourth and fifth visits of one station show theirs apart; "
                                  "a station that is gone shows none";
}

TEST_F(HeroineTest, SheStrikesAnIdlePoseAfterThreeSecondsOfStandingIdle) {
  Start();
  const std::vector<IStation*> none;
  int steps = 0;
  // Waits for her standing pose to run out; the loop ends with one step of idle time already
  // counted.
  while (nelo->GetIdleTime() == 0 && steps < 100) {
    Walk(1, none);
    ++steps;
  }
  ASSERT_GT(nelo->GetIdleTime(), 0) << "idle once her standing pose has played";
  // With the step counted above this makes 150 steps of 20 ms, exactly 3.0 s. The pose needs more
  // than that, so it comes with the next step.
  Walk(149, none);
  EXPECT_EQ(nelo->GetBodyAnimation(), FW51::str("IdleForward")) << "3.0 s have not passed";
  Walk(1, none);
  const std::string pose = nelo->GetBodyAnimation().c_str();
  EXPECT_TRUE(pose == "Idle1" || pose == "Idle2" || pose == "Idle3") << pose;
  EXPECT_EQ(nelo->GetFacing(), eFacingNone);
  EXPECT_EQ(nelo->GetIdleTime(), 0);

  // Holding anything, or on the phone, she never idles.
  nelo->ResetForLevel();
  ASSERT_TRUE(nelo->TakeItem(eDrinks, 2, 0));
  // 400 steps are 8 s, well past the 3 s after which an empty-handed heroine would strike a pose.
  Walk(400, none);
  EXPECT_EQ(nelo->GetBodyAnimation(), FW51::str("OneHandForward"));
  nelo->ResetForLevel();
  nelo->SetOnPhone(true);
  EXPECT_EQ(nelo->GetBodyAnimation(), FW51::str("Phone"));
  Walk(400, none);
  EXPECT_EQ(nelo->GetBodyAnimation(), FW51::str("Phone"));
  nelo->SetOnPhone(false);
  EXPECT_EQ(nelo->GetBodyAnimation(), FW51::str("IdleForward"));
}

TEST_F(HeroineTest, APhotoKeepsHerStillAndTakesTheCameraWhenItEnds) {
  Start();
  TSpyStation table(TPoint(700, 500));
  const std::vector<IStation*> stations = {&table};
  ASSERT_TRUE(nelo->TakeItem(eCamera, -1, 0));
  nelo->QueueStationVisit(&table, stations, 0);
  nelo->StartPhoto(1.25f, eCamera);
  // 62 steps make 1.24 s, just short of the 1.25 s photo; step 63 passes it. The visit queued
  // before the photo waits all this time.
  Walk(62, stations);
  EXPECT_EQ(nelo->GetPosition(), TVec2(620, 400));
  EXPECT_TRUE(nelo->HasItem(eCamera, -1));
  Walk(1, stations);
  EXPECT_FALSE(nelo->IsPhotoRunning());
  // Removed when the photo ends, not when it starts: she still held it one step earlier.
  EXPECT_FALSE(nelo->HasItem(eCamera, -1));
  EXPECT_EQ(nelo->GetPosition(), TVec2(620, 400)) << "the step the photo ends she stands too";
  Walk(1, stations);
  EXPECT_NE(nelo->GetPosition(), TVec2(620, 400));
}

TEST_F(HeroineTest, HighChairsNobodyWantsLeaveHerHands) {
  Start();
  ASSERT_TRUE(nelo->TakeItem(eHighChair, 0, 1500));
  ASSERT_TRUE(nelo->TakeItem(eHighChair, 0, 1500));
  // No tables are passed, so nobody can want a high chair, and a single step clears both.
  Walk(1, {});
  EXPECT_EQ(nelo->CountItem(eHighChair), 0);
}

TEST_F(HeroineTest, AVisitQueuedWhileSheStandsAtTheStationSheUsedMakesHerLeaveIt) {
  Start();
  TSpyStation podium(TPoint(700, 500));
  TSpyStation table(TPoint(760, 450));
  const std::vector<IStation*> stations = {&podium, &table};
  nelo->QueueStationVisit(&podium, stations, 0);
  // With no other visit queued she stays at the podium after using it, the state this test needs.
  Walk(100, stations);
  ASSERT_EQ(podium.uses.size(), 1u);
  nelo->SetOnPodium(true, true);
  EXPECT_EQ(nelo->GetPodiumAnimation(), FW51::str("Podium"));
  nelo->QueueStationVisit(&table, stations, 0);
  // The station hears of her leaving as soon as the visit is queued, before any further step.
  EXPECT_EQ(podium.leaves, 1);
  nelo->QueueStationVisit(&podium, stations, 0);
  EXPECT_EQ(podium.leaves, 1) << "while she walks a visit only joins the queue";
  EXPECT_TRUE(nelo->IsVisitQueued(&podium));
}

TEST_F(HeroineTest, WithTheRobotHerThirdAndFourthItemsAreItsLoad) {
  Start(true);
  ASSERT_NE(nelo->GetHelper(), nullptr);
  EXPECT_EQ(nelo->GetHandsInUse(), 4);
  // The robot starts from her position (620, 400), scaled, plus the unscaled 35 px to the right.
  EXPECT_EQ(nelo->GetHelper()->GetPosition(),
            TVec2(620 * TNelo::kWideArtScale + 35, 400 * TNelo::kWideArtScale));
  // Four different tables, so that a single drink can be removed by its table below.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(nelo->TakeItem(eDrinks, i, 0)) << i;
  EXPECT_FALSE(nelo->TakeItem(eDrinks, 9, 0));
  nelo->UpdateHelperLoad();
  EXPECT_EQ(nelo->GetHelper()->GetLoad(), 2);
  // The robot points at her own record for hand 2 instead of a copy, and its load counts from
  // there.
  EXPECT_EQ(nelo->GetHelper()->GetShownHands(), &nelo->GetHand(2));
  // Taking the drink from hand 0 moves the others up, so three items remain: two in her own hands
  // and one for the robot. The robot sees the new count only after UpdateHelperLoad.
  nelo->RemoveItem(eDrinks, 0);
  nelo->UpdateHelperLoad();
  EXPECT_EQ(nelo->GetHelper()->GetLoad(), 1);
}

}  // namespace
