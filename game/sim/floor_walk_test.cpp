// Where the walkers go on a small floor of the fixture restaurant: each table with its chairs,
// its seated guests (heads and all) and its shadow is an island that blocks every place where a
// walker's feet would touch it, so a route across a table goes round it; the heroine serves a
// table from a spot on each of its open sides, outside every island, on the floor she walks and
// reaches, taking the one her walk reaches first; seating a party and its leaving change both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/sim/game_floor.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/stations/bus_boy.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/nelo.h"
#include "game/stations/ticket_station.h"
#include "game/testing/service_test_support.h"
#include "game/testing/sim_test_support.h"
#include "game/testing/walk_test_support.h"

namespace {

using FW51::TRect;
using FW51::TVec2;
using sim_test::CareerLevel;
using sim_test::LayoutText;
using walk_test::FeetAt;
using walk_test::PointText;
using walk_test::Touched;

// Where the stand spot lies from what is drawn of its table.
enum class ESide { kFront, kBack, kLeft, kRight, kInside };

ESide SideOf(const TRect& feet, const TRect& around) {
  if (feet.top >= around.bottom) return ESide::kFront;
  if (feet.bottom <= around.top) return ESide::kBack;
  if (feet.right <= around.left) return ESide::kLeft;
  if (feet.left >= around.right) return ESide::kRight;
  return ESide::kInside;
}

const char* SideName(ESide side) {
  switch (side) {
    case ESide::kFront:
      return "in front";
    case ESide::kBack:
      return "behind";
    case ESide::kLeft:
      return "left";
    case ESide::kRight:
      return "right";
    case ESide::kInside:
      break;
  }
  return "inside";
}

class FloorWalkTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
  }

  void Floor(const std::vector<std::string>& rows) {
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(100, LayoutText(rows), {}));
    StartLevel(0);
  }

  // A party as big as each table, seated the game's way.
  void SeatEveryTable() {
    int id = 50;
    for (const auto& table : floor->GetTables()) {
      std::vector<int> colours(static_cast<size_t>(table->GetSeatCount()), eColorRed);
      AddParty(id, colours);
      Seat(id++, table->GetStationId());
    }
    Step();
    for (const auto& table : floor->GetTables()) ASSERT_NE(table->GetSeatedParty(), nullptr);
  }

  // A walk along the heroine's grid from one point to the other, 20 ms a step at her speed: the
  // positions from the step that reaches the route's first waypoint on (a start in something
  // drawn is left by the nearest way), and the route's waypoints.
  struct TWalk {
    std::vector<TVec2> positions;
    std::vector<TVec2> waypoints;
  };
  TWalk Walk(const TVec2& from, const TVec2& to) {
    TPathFinder& grid = floor->GetHeroine(0)->GetPathFinder();
    grid.ClearPath();
    grid.FindPath(from, to);
    TWalk walk;
    TVec2 at = from;
    for (int step = 0; step < 2000; ++step) {
      if (grid.IsDone() && walk.waypoints.empty())
        walk.waypoints.assign(grid.GetWaypoints().begin(), grid.GetWaypoints().end());
      TVec2 next;
      const bool arrived = grid.Step(at, &next, TNelo::kDefaultWalkSpeed, sim_test::kStepSeconds);
      at = next;
      if (!walk.waypoints.empty() && grid.GetWaypoints().size() < walk.waypoints.size())
        walk.positions.push_back(at);
      if (arrived) break;
    }
    grid.ClearPath();
    return walk;
  }

  // Every waypoint of the walk and every place it reaches after its first keep her feet off
  // what is drawn.
  void ExpectClearWalk(const TWalk& walk, const TVec2& to) {
    const std::vector<walk_test::TDrawn> drawn = walk_test::DrawnOn(*floor);
    ASSERT_FALSE(walk.waypoints.empty()) << "a route to " << PointText(to);
    std::vector<TVec2> places = walk.waypoints;
    places.insert(places.end(), walk.positions.begin(), walk.positions.end());
    for (const TVec2& at : places) {
      const std::string touched = Touched(FeetAt(at), drawn);
      EXPECT_EQ(touched, "") << "her feet at " << PointText(at) << " on the way to "
                             << PointText(to);
      if (!touched.empty()) return;
    }
  }
};

// A straight line between the two points crosses the table; the route goes round its cloth and
// chairs, and with a party seated round its guests too, in front of them or behind them.
TEST_F(FloorWalkTest, ARouteAcrossATableGoesRoundWhatIsDrawnOfIt) {
  Floor({"", "", "", ".........6", ".........6", ".........6"});
  TEatingStation* table = Table(0);
  ASSERT_NE(table, nullptr);
  const TRect around = walk_test::Around(*table);
  const float middle = static_cast<float>(table->GetPosition().y + TNelo::kDrawLift);
  const TVec2 left(static_cast<float>(around.left - 60), middle);
  const TVec2 right(static_cast<float>(around.right + 60), middle);
  for (const bool seated : {false, true}) {
    SCOPED_TRACE(seated ? "a party seated" : "the table free");
    if (seated) SeatEveryTable();
    const TWalk walk = Walk(left, right);
    ExpectClearWalk(walk, right);
    ASSERT_FALSE(walk.positions.empty());
    EXPECT_EQ(TPathFinder::CellOf(walk.positions.back()), TPathFinder::CellOf(right))
        << "it arrives";
    // Round the table: above its top or below its bottom at its middle.
    const auto past =
        std::find_if(walk.waypoints.begin(), walk.waypoints.end(), [&](const TVec2& at) {
          return std::abs(at.x - static_cast<float>(table->GetPosition().x)) <= 3;
        });
    ASSERT_NE(past, walk.waypoints.end());
    const TRect feet = FeetAt(*past);
    EXPECT_TRUE(feet.top >= walk_test::Around(*table).bottom ||
                feet.bottom <= walk_test::Around(*table).top)
        << "she passes the middle at " << PointText(*past);
  }
}

// The grid the game builds blocks the table's island whole: the cloth's front rows the old
// bounds left open, and with a party seated its guests' whole figures, the heads rising over the
// floor behind the chairs too; the party's leaving frees its guests' place.
TEST_F(FloorWalkTest, SeatingAPartyBlocksItsGuestsAndItsLeavingFreesThem) {
  // Guests reaching well past the sides of their chairs, their legs hanging 40 px below their
  // lap.
  for (const char* art : {"customers/guest/anim", "customers/guest/anim_tint"}) {
    PutAnimation(art, 4, 100, service_test::kCustomerH + 40, 50, service_test::kCustomerH,
                 service_test::CustomerPoints(), service_test::CustomerPoses());
  }
  Floor({"", "", "", ".........4", ".........4"});
  TEatingStation* table = Table(0);
  ASSERT_NE(table, nullptr);
  const TPathFinder& grid = floor->GetHeroine(0)->GetPathFinder();
  const TPathFinder& helper = floor->GetBusBoy()->GetPathFinder();
  // Her feet on the cloth's front rows, under the old bounds.
  const TRect old = table->GetBounds();
  const TVec2 onCloth(static_cast<float>(table->GetPosition().x),
                      static_cast<float>(old.bottom + 6 + TNelo::kDrawLift));
  EXPECT_NE(Touched(FeetAt(onCloth), walk_test::DrawnOf(*table)), "");
  EXPECT_TRUE(grid.IsBlocked(TPathFinder::CellOf(onCloth)));
  EXPECT_TRUE(helper.IsBlocked(
      TPathFinder::CellOf(TVec2(onCloth.x, onCloth.y - static_cast<float>(TNelo::kDrawLift)))))
      << "the bus boy's feet stand on his position";

  // Where her feet touch the island of the seated table and not the free table's: blocked while
  // the party sits, among them the floor behind the back chair under a guest's head.
  const TRect free = table->GetIsland();
  AddParty(7, {eColorRed, eColorBlue, eColorRed, eColorBlue});
  Seat(7, table->GetStationId());
  Step();
  TParty* party = table->GetSeatedParty();
  ASSERT_NE(party, nullptr);
  const TRect seated = table->GetIsland();
  const TChair* back = table->GetChair(0);
  ASSERT_NE(back, nullptr);
  const TRect chair = back->GetDrawnBounds();
  const TVec2 behind(static_cast<float>(chair.left + (chair.right - chair.left) / 2),
                     static_cast<float>(chair.top - 14 + TNelo::kDrawLift));
  ASSERT_FALSE(TRect::Overlap(FeetAt(behind), free));
  EXPECT_TRUE(grid.IsBlocked(TPathFinder::CellOf(behind)))
      << "the guest's head rises over the floor behind its chair";
  std::vector<int> onGuests;
  for (int cell = 0; cell < TPathFinder::kCellCount; ++cell) {
    const TRect feet = FeetAt(TPathFinder::WaypointOf(cell));
    if (TRect::Overlap(feet, seated) && !TRect::Overlap(feet, free)) onGuests.push_back(cell);
  }
  ASSERT_FALSE(onGuests.empty()) << "the guests stand past the free table's island somewhere";
  for (const int cell : onGuests) {
    EXPECT_TRUE(grid.IsBlocked(cell)) << PointText(TPathFinder::WaypointOf(cell));
  }

  party->LoseMood(20, -1, nullptr);
  ASSERT_TRUE(StepUntil([&] { return table->GetSeatedParty() == nullptr; }, 500));
  EXPECT_EQ(table->GetIsland(), free);
  for (const int cell : onGuests) {
    const TVec2 at = TPathFinder::WaypointOf(cell);
    // The fixed areas stay blocked whatever stands there.
    if (at.y <= TPathFinder::kTopBand.bottom) continue;
    EXPECT_FALSE(grid.IsBlocked(cell)) << PointText(at) << " is free again, gone with its guest";
  }
  EXPECT_TRUE(grid.IsBlocked(TPathFinder::CellOf(onCloth))) << "the table stays";
}

// Each table's stand spots, with a party at every table: one on each open side (behind, left
// end, right end, in front: the spots in that order), her feet there touching nothing drawn,
// outside the table's island (never between its guests), on a cell she reaches from her start;
// a visit takes the one her walk reaches first, and she gets there round every island.
TEST_F(FloorWalkTest, EveryTableIsServedFromEachOpenSideTheNearestByHerWalk) {
  const struct {
    const char* what;
    std::vector<std::string> rows;
    // A table art of that name drawn this tall (160 px wide), "" for the fixture's.
    std::string art;
    int artHeight;
    // Per table, its open sides, and the side her walk from the ticket station reaches first.
    std::vector<std::vector<ESide>> sides;
    std::vector<ESide> fromKitchen;
  } cases[] = {
      // The left strip beside the first, its front too near for her figure to leave the cloth
      // in sight.
      {"two tables with room behind",
       {"", "", "", "", "...2.........2"},
       "",
       0,
       {{ESide::kBack, ESide::kRight}, {ESide::kBack, ESide::kLeft, ESide::kRight}},
       {ESide::kBack, ESide::kBack}},
      // Their backs on the top band: each served from its ends, the one toward the ticket
      // station (520) nearer.
      {"two tables against the counter, left and right of the ticket station",
       {"...2.........2"},
       "",
       0,
       {{ESide::kRight}, {ESide::kLeft, ESide::kRight}},
       {ESide::kRight, ESide::kLeft}},
      {"a table for six reaching the floor's front edge",
       {"", "", "", "", "", "", "", "......6", "......6", "......6"},
       "6top",
       200,
       {{ESide::kBack, ESide::kLeft, ESide::kRight}},
       {ESide::kBack}},
      {"a table for four from the top band to the front edge, the left strip beside it",
       {"", "", "", "", "....4", "....4"},
       "4top",
       470,
       {{ESide::kRight}},
       {ESide::kRight}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.art.empty()) {
      PutAnimation(std::string(sim_test::kFolder) + "tables/" + c.art, 2, 160, c.artHeight, 80,
                   c.artHeight / 2, {service_test::TablePoints(c.art[0] - '0')}, {});
    }
    Floor(c.rows);
    SeatEveryTable();
    TNelo& heroine = *floor->GetHeroine(0);
    const std::vector<walk_test::TDrawn> drawn = walk_test::DrawnOn(*floor);
    const TVec2 start = heroine.GetPosition();
    const TVec2 kitchen = FloatPoint(floor->GetTicketStation()->GetStandPoint());
    ASSERT_EQ(floor->GetTables().size(), c.sides.size());
    for (size_t i = 0; i < c.sides.size(); ++i) {
      TEatingStation& table = *floor->GetTables()[i];
      SCOPED_TRACE("table " + std::to_string(table.GetTableId() + 1));
      const TRect island = table.GetIsland();
      std::vector<std::string> sides;
      for (const FW51::TPoint& at : table.GetStandPoints()) {
        const TVec2 spot = FloatPoint(at);
        sides.push_back(SideName(SideOf(FeetAt(spot), island)));
        EXPECT_EQ(Touched(FeetAt(spot), drawn), "") << "her feet at " << PointText(spot);
        EXPECT_FALSE(heroine.GetPathFinder().IsBlocked(TPathFinder::CellOf(spot)));
        EXPECT_EQ(TPathFinder::WaypointOf(TPathFinder::CellOf(spot)), spot)
            << "she stops where she stands";
        const TWalk walk = Walk(start, spot);
        ExpectClearWalk(walk, spot);
        EXPECT_EQ(walk.positions.back(), spot) << "she gets there from her start";
      }
      std::vector<std::string> expected;
      for (const ESide side : c.sides[i]) expected.push_back(SideName(side));
      EXPECT_EQ(sides, expected);
      EXPECT_EQ(FloatPoint(table.GetStandPoint()), FloatPoint(table.GetStandPoints().front()));
      EXPECT_STREQ(SideName(SideOf(FeetAt(FloatPoint(table.GetStandPointFrom(kitchen))), island)),
                   SideName(c.fromKitchen[i]));
    }
  }
}

}  // namespace
