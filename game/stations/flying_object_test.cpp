// The flying object over the headless harness: its flight at 200 px/s onto a table that spills,
// two bounces, rest, and being taken by the heroine (also after the floor rebuilt its lists).
#include "game/stations/flying_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/stations/carried_item.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/nelo.h"
#include "game/testing/sim_test_support.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

constexpr int kArtSize = 40;
constexpr float kTurn = 2.0f * 3.14159265f;

class FlyingObjectTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    PutPicture(std::string(sim_test::kFolder) + TFlyingObject::kArt, kArtSize, kArtSize);
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}), {}));
    StartLevel(0);
    table = Table(0);
    table->SetNumberPoint(FW51::TPoint(320, 420));
  }

  // A flying object from the start toward the table, kept by the floor.
  TFlyingObject* Launch(const FW51::TVec2& start) {
    auto owned = std::make_unique<TFlyingObject>(start, table);
    TFlyingObject* flight = owned.get();
    floor->AddFlyingObject(std::move(owned));
    return flight;
  }
  bool Listed(IStation::TStationId id) const {
    const auto& list = floor->GetStationList();
    return std::any_of(list.begin(), list.end(),
                       [id](IStation* station) { return station->GetStationId() == id; });
  }
  bool Hits(TFlyingObject* flight, int dx = 0, int dy = 0) {
    const FW51::TPoint at = flight->GetStandPoint();
    return flight->HitTest(0, FW51::TPoint(at.x + dx, at.y + dy), nullptr, nullptr);
  }
  // Steps while the phase stays; the steps taken.
  int StepsThrough(TFlyingObject* flight, int limit = 400) {
    const int phase = flight->GetPhase();
    int steps = 0;
    while (flight->GetPhase() == phase && steps < limit) {
      Step();
      ++steps;
      if (flight->GetPhase() < TFlyingObject::ePhaseResting) {
        EXPECT_FALSE(Hits(flight)) << "no hit while it flies, step " << steps;
      }
    }
    return steps;
  }

  TEatingStation* table = nullptr;
};

TEST_F(FlyingObjectTest, FliesOntoTheTableSpillsItBouncesTwiceAndRests) {
  TFlyingObject* flight = Launch(FW51::TVec2(20, 20));
  EXPECT_EQ(flight->GetSortKey(), 800);
  EXPECT_EQ(flight->GetWayPoint(), FW51::TVec2(320, 420));
  int steps = 0;
  while (flight->GetPhase() == TFlyingObject::ePhaseToTable && steps < 200) {
    const FW51::TVec2 before = flight->GetPosition();
    EXPECT_FALSE(table->IsSpilled()) << "step " << steps;
    EXPECT_FALSE(Hits(flight)) << "step " << steps;
    Step();
    ++steps;
    const FW51::TVec2 moved(flight->GetPosition().x - before.x, flight->GetPosition().y - before.y);
    EXPECT_NEAR(moved.Length(), 4.0f, 1e-3f) << "4 px a tick, step " << steps;
  }
  EXPECT_EQ(steps, 125) << "500 px at 4 px a tick";
  EXPECT_EQ(flight->GetPosition(), FW51::TVec2(320, 420));
  EXPECT_TRUE(table->IsSpilled()) << "the table spills on arrival";
  EXPECT_EQ(flight->GetPhase(), TFlyingObject::ePhaseFirstBounce);

  EXPECT_EQ(StepsThrough(flight), 10) << "36.06 px";
  EXPECT_EQ(flight->GetPosition(), FW51::TVec2(350, 400));
  // Its second bounce, (380, 470), would lay it over the guests' way in along the left and the
  // table's island: it comes to rest on the nearest open floor right of that and below it.
  EXPECT_EQ(StepsThrough(flight), 23) << "89.89 px";
  EXPECT_EQ(flight->GetPosition(), FW51::TVec2(398, 476));
  EXPECT_EQ(flight->GetPhase(), TFlyingObject::ePhaseResting);
  EXPECT_FALSE(flight->IsInTheAir());

  // Resting: it stays, upright, and a tap on its art (40 x 40 about its centre) reaches it.
  EXPECT_EQ(flight->GetSpin(), 0.0f) << "it lands upright";
  Steps(50);
  EXPECT_EQ(flight->GetPosition(), FW51::TVec2(398, 476));
  EXPECT_EQ(flight->GetSpin(), 0.0f) << "no turning at rest";
  EXPECT_EQ(flight->GetBounds(), FW51::TRect(378, 456, 418, 496));
  EXPECT_TRUE(Hits(flight));
  EXPECT_TRUE(Hits(flight, -20, -20));
  EXPECT_TRUE(Hits(flight, 19, 19));
  EXPECT_FALSE(Hits(flight, 20, 0));
  EXPECT_FALSE(Hits(flight, 0, -21));
}

TEST_F(FlyingObjectTest, StraightAlongOneAxisItMovesOnAtTheNextTick) {
  TFlyingObject* flight = Launch(FW51::TVec2(320, 20));
  Steps(100);
  EXPECT_EQ(flight->GetPosition(), FW51::TVec2(320, 420));
  EXPECT_EQ(flight->GetPhase(), TFlyingObject::ePhaseToTable)
      << "x was already there: only y arrived";
  EXPECT_FALSE(table->IsSpilled());
  const float spin = flight->GetSpin();
  Step();
  EXPECT_EQ(flight->GetPhase(), TFlyingObject::ePhaseFirstBounce);
  EXPECT_TRUE(table->IsSpilled()) << "the table still spills";
  EXPECT_EQ(flight->GetPosition(), FW51::TVec2(320, 420)) << "no move in that tick";
  EXPECT_EQ(flight->GetSpin(), spin) << "no turn in that tick";
}

TEST_F(FlyingObjectTest, TurnsTwiceASecondWhileItMoves) {
  TFlyingObject* flight = Launch(FW51::TVec2(20, 20));
  EXPECT_EQ(flight->GetSpin(), 0.0f);
  Steps(6);
  EXPECT_NEAR(flight->GetSpin(), 6 * 0.02f * 2 * kTurn, 1e-4f);
  Steps(19);
  EXPECT_NEAR(std::fmod(flight->GetSpin() + 0.5f, kTurn) - 0.5f, 0.0f, 1e-3f)
      << "a whole turn in 0.5 s";
  for (int i = 0; i < 200; ++i) {
    Step();
    EXPECT_GE(flight->GetSpin(), 0.0f);
    EXPECT_LT(flight->GetSpin(), kTurn);
  }
}

TEST_F(FlyingObjectTest, TheHeroineTakesItAtRestAndTheFloorLetsItGo) {
  TFlyingObject* flight = Launch(FW51::TVec2(20, 20));
  const IStation::TStationId id = flight->GetStationId();
  ASSERT_TRUE(StepUntil([&] { return !flight->IsInTheAir(); }));
  // The level's stations are listed again from scratch: it stays within reach.
  floor->RebuildStationLists();
  EXPECT_TRUE(Listed(id)) << "still takeable after a station-list rebuild";
  Send(id);
  Send(id);
  TNelo* nelo = floor->GetHeroine(0);
  ASSERT_TRUE(StepUntil([&] { return floor->GetFlyingObjects().empty(); }, 1000));
  EXPECT_TRUE(nelo->HasItem(eFlyingObject, 0));
  EXPECT_EQ(nelo->CountItem(eFlyingObject), 1) << "a second visit finds nothing to take";
  EXPECT_FALSE(Listed(id)) << "gone from the station list";
  Steps(200);
  EXPECT_EQ(nelo->CountItem(eFlyingObject), 1);
}

TEST_F(FlyingObjectTest, WithEveryHandFullItStaysOnTheFloor) {
  TFlyingObject* flight = Launch(FW51::TVec2(20, 20));
  ASSERT_TRUE(StepUntil([&] { return !flight->IsInTheAir(); }));
  TNelo* nelo = floor->GetHeroine(0);
  while (nelo->TakeItem(eDrinks, 1, 0)) {
  }
  EXPECT_FALSE(flight->Use(nelo, floor->GetScoreManager(), nullptr, 0));
  EXPECT_FALSE(flight->IsTaken());
  Step();
  ASSERT_EQ(floor->GetFlyingObjects().size(), 1u);
  EXPECT_TRUE(Hits(flight)) << "it can be tapped again";
}

TEST_F(FlyingObjectTest, ATakenObjectIsNotListedAgainAndGoesAtTheNextStep) {
  TFlyingObject* flight = Launch(FW51::TVec2(20, 20));
  const IStation::TStationId id = flight->GetStationId();
  ASSERT_TRUE(StepUntil([&] { return !flight->IsInTheAir(); }));
  EXPECT_TRUE(flight->Use(floor->GetHeroine(0), floor->GetScoreManager(), nullptr, 0));
  EXPECT_FALSE(Hits(flight)) << "taken";
  floor->RebuildStationLists();
  EXPECT_FALSE(Listed(id));
  Step();
  EXPECT_TRUE(floor->GetFlyingObjects().empty());
}

// Bounced toward the middle of the other table's cloth, it comes to rest beside that table, on
// the nearest open floor, where a click reaches it.
TEST_F(FlyingObjectTest, ItComesToRestOnTheOpenFloorNearestWhereItWouldLieOnATable) {
  TEatingStation* other = Table(1);
  ASSERT_NE(other, nullptr);
  const FW51::TPoint cloth = sim_test::ClothMiddle(*other);
  table->SetNumberPoint(
      FW51::TPoint(cloth.x - TFlyingObject::kBounceX[1], cloth.y - TFlyingObject::kBounceY[1]));
  TFlyingObject* flight = Launch(FW51::TVec2(20, 20));
  ASSERT_TRUE(StepUntil([&] { return !flight->IsInTheAir(); }));
  EXPECT_EQ(flight->GetPosition(), flight->GetRestingPoint());
  const FW51::TRect bust = flight->GetBounds();
  std::vector<TSortedObject*> seating;
  floor->AddSeating(seating);
  for (TSortedObject* object : seating) {
    const FW51::TRect on = FW51::TRect::Intersection(bust, object->GetBounds());
    EXPECT_FALSE(on.left < on.right && on.top < on.bottom) << "off every table and chair";
  }
  const FW51::TRect cloths = other->GetBounds();
  const FW51::TVec2 wanted = FloatPoint(cloth);
  EXPECT_LE(
      (flight->GetPosition() - wanted).Length(),
      static_cast<float>(std::max(cloths.right - cloths.left, cloths.bottom - cloths.top)) / 2 +
          kArtSize)
      << "beside the table";
  EXPECT_EQ(floor->StationAt(flight->GetStandPoint(), nullptr, nullptr), flight);
}

// Resting behind a table for two, within the taps that table takes above its drawing, the object
// is drawn over the table's area, and a click on it reaches it, not the table.
TEST_F(FlyingObjectTest, AClickOnItAtRestReachesItBeforeTheTableWhoseAreaItLiesIn) {
  // Tables far enough below the wall for it to rest above one.
  Put(std::string(sim_test::kFolder) + "levels/level_002.xml",
      CareerLevel(200, LayoutText({"", "", "", "", "....r2b.....r2b"}), {}));
  StartLevel(1);
  table = Table(0);
  // All that is drawn of the table on the floor, as the walkers keep off it.
  std::vector<FW51::TRect> parts;
  table->CollectFloorObstacles(parts);
  FW51::TRect drawn = table->GetBounds();
  for (const FW51::TRect& part : parts) drawn = FW51::TRect::Union(drawn, part);
  const FW51::TPoint above((drawn.left + drawn.right) / 2, drawn.top - kArtSize / 2 - 2);
  table->SetNumberPoint(
      FW51::TPoint(above.x - TFlyingObject::kBounceX[1], above.y - TFlyingObject::kBounceY[1]));
  TFlyingObject* flight = Launch(FW51::TVec2(20, 20));
  ASSERT_TRUE(StepUntil([&] { return !flight->IsInTheAir(); }));
  const FW51::TPoint middle = flight->GetStandPoint();
  ASSERT_EQ(middle, above) << "open floor: it rests where it bounces";
  ASSERT_TRUE(table->HitTest(0, middle, nullptr, nullptr)) << "within the table's taps";
  int part = -1;
  EXPECT_EQ(floor->StationAt(middle, nullptr, &part), flight);
  EXPECT_EQ(part, 0);
  // Taken, the table has its taps again.
  ASSERT_TRUE(flight->Use(floor->GetHeroine(0), floor->GetScoreManager(), nullptr, 0));
  EXPECT_EQ(floor->StationAt(middle, nullptr, nullptr), table);
}

TEST_F(FlyingObjectTest, WithoutArtOrTableItRestsWhereItIsAndNothingHitsIt) {
  // Another restaurant's folder has no such art.
  Session().SetCurrentRestaurant("elsewhere");
  TFlyingObject bare(FW51::TVec2(5.5f, 7.5f), nullptr);
  EXPECT_EQ(bare.GetBounds(), FW51::TRect(5, 7, 5, 7));
  for (int i = 0; i < 3; ++i) bare.Update(0.02f);
  EXPECT_EQ(bare.GetPhase(), TFlyingObject::ePhaseResting);
  EXPECT_EQ(bare.GetPosition(), FW51::TVec2(5.5f, 7.5f));
  EXPECT_FALSE(bare.HitTest(0, FW51::TPoint(5, 7), nullptr, nullptr));
  bare.Draw();
}

}  // namespace
