// Where a walker's feet may go on the grid: a position is blocked where the walker's shoes would
// touch something drawn on the floor, the cells a route can join from a start, and a route to a
// goal it cannot join.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/sim/path_finder.h"
#include "game/testing/grid_test_support.h"

namespace {

using FW51::TRect;
using FW51::TVec2;

using grid_test::kPointFeet;

// A walker's feet 22 px wide standing 20 px above its position, as the heroine's: a position is
// blocked exactly where they would touch the obstacle, on every side.
TEST(PathFinderFeetTest, APositionIsBlockedWhereTheFeetWouldTouchAnObstacle) {
  const TRect feet(-11, -27, 12, -19);
  const TRect obstacle(400, 404, 501, 463);
  EXPECT_EQ(TPathFinder::TouchingPositions(obstacle, feet), TRect(389, 424, 511, 489));
  TPathFinder finder;
  finder.RebuildBlocked({obstacle, TRect(800, 600, 800, 700)}, feet);
  const struct {
    float x;
    float y;
    bool blocked;
    const char* where;
  } cases[] = {
      {450, 426, true, "the soles on its top row"},
      {450, 450, true, "feet on the obstacle"},
      {390, 450, true, "the right shoe on its left edge"},
      {384, 450, false, "left of it"},
      {510, 450, true, "the left shoe on its right edge"},
      {516, 450, false, "right of it"},
      {450, 420, false, "feet just above its top"},
      {450, 486, true, "the shoes' tops on its bottom row"},
      {450, 492, false, "feet in front of it"},
      {800, 650, false, "an obstacle drawn empty is none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(finder.IsBlocked(TPathFinder::CellOf(TVec2(c.x, c.y))), c.blocked)
        << c.where << " at " << c.x << "," << c.y;
  }
  EXPECT_TRUE(finder.IsBlocked(TPathFinder::CellOf(TVec2(800, 100)))) << "the fixed areas too";
}

TEST(PathFinderFeetTest, TheReachableCellsAreThoseAFreeRouteJoins) {
  TPathFinder finder;
  // A closed box of walls, 60 px inside.
  finder.RebuildBlocked({TRect(600, 400, 606, 472), TRect(672, 400, 678, 472),
                         TRect(600, 400, 678, 406), TRect(600, 466, 678, 472)},
                        kPointFeet);
  const int inside = TPathFinder::CellOf(TVec2(636, 436));
  const int outside = TPathFinder::CellOf(TVec2(500, 600));
  const std::vector<bool> fromOutside = finder.ReachableFrom(outside);
  EXPECT_TRUE(fromOutside[static_cast<size_t>(outside)]);
  EXPECT_TRUE(fromOutside[static_cast<size_t>(TPathFinder::CellOf(TVec2(1000, 760)))]);
  EXPECT_FALSE(fromOutside[static_cast<size_t>(inside)]) << "walled in";
  EXPECT_FALSE(fromOutside[static_cast<size_t>(TPathFinder::CellOf(TVec2(600, 436)))]) << "a wall";
  const std::vector<bool> fromInside = finder.ReachableFrom(inside);
  int within = 0;
  for (int cell = 0; cell < TPathFinder::kCellCount; ++cell) {
    if (!fromInside[static_cast<size_t>(cell)]) continue;
    const TVec2 at = TPathFinder::WaypointOf(cell);
    EXPECT_TRUE(at.x > 600 && at.x < 678 && at.y > 400 && at.y < 472) << at.x << "," << at.y;
    ++within;
  }
  EXPECT_GT(within, 50) << "the box's inside";
  // From a wall, by its nearest free cell (of those as near either side, the first of its row:
  // the left one, outside), as a route would leave it.
  EXPECT_EQ(finder.ReachableFrom(TPathFinder::CellOf(TVec2(600, 436))), fromOutside);
  TPathFinder full;
  grid_test::BlockOnly(full, {TRect(0, 0, 1024, 768)});
  const std::vector<bool> nowhere = full.ReachableFrom(TPathFinder::CellOf(TVec2(500, 500)));
  EXPECT_EQ(std::count(nowhere.begin(), nowhere.end(), true), 0) << "no free cell anywhere";
}

// A goal walled in: from either side the route leads to the cell nearest to it that the start
// reaches, just outside the wall, not to wherever the search ended.
TEST(PathFinderFeetTest, AGoalWithNoWayToItGetsARouteAsNearAsTheFloorLets) {
  TPathFinder finder;
  finder.RebuildBlocked({TRect(600, 400, 606, 472), TRect(672, 400, 678, 472),
                         TRect(600, 400, 678, 406), TRect(600, 466, 678, 472)},
                        kPointFeet);
  const TVec2 goal(636, 438);
  for (const TVec2& from : {TVec2(480, 438), TVec2(900, 700)}) {
    finder.ClearPath();
    finder.FindPath(from, goal);
    for (int step = 0; step < 100 && !finder.IsDone(); ++step) {
      TVec2 at;
      finder.Step(from, &at, 300, 0.02f);
    }
    ASSERT_TRUE(finder.IsDone());
    ASSERT_FALSE(finder.GetWaypoints().empty());
    // The wall's cells reach 3 px round it (the grid's cells are 6 px): the nearest free cell is
    // the one below the bottom wall, 36 px from the goal (above and left it is 42, right 48).
    EXPECT_EQ(finder.GetWaypoints().back(), TVec2(636, 474)) << "from " << from.x << "," << from.y;
  }
}

}  // namespace
