#include "game/sim/path_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/testing/grid_test_support.h"
#include "script/clock.h"

namespace {

using FW51::TRect;
using FW51::TVec2;

constexpr int kColumns = TPathFinder::kColumns;

int Cell(int row, int column) { return row * kColumns + column; }

using grid_test::kPointFeet;

// Steps the finder until its search is done; the number of calls it took.
int SearchSteps(TPathFinder& finder, const TVec2& from, FW51::TClock::TPlatformTimeHook* hook) {
  TVec2 to;
  int calls = 1;
  while (!finder.IsDone() && calls < 100) {
    if (hook) hook->Advance(1000);
    finder.Step(from, &to, 300, 0.02f);
    ++calls;
  }
  return calls;
}

// The cells round a goal cell, every one blocked: the search expands every cell it can reach.
std::vector<TRect> Ring(int row, int column) {
  std::vector<TRect> ring;
  for (int r = row - 1; r <= row + 1; ++r) {
    for (int c = column - 1; c <= column + 1; ++c) {
      if (r != row || c != column) ring.push_back(grid_test::CellArea(r, c));
    }
  }
  return ring;
}

TEST(PathFinderTest, PointsMapToCellsAndAColumnPastTheLastWrapsToTheNextRow) {
  EXPECT_EQ(TPathFinder::CellOf(TVec2(0, 0)), 0);
  EXPECT_EQ(TPathFinder::CellOf(TVec2(2.9f, 2.9f)), 0);
  EXPECT_EQ(TPathFinder::CellOf(TVec2(3, 3)), Cell(1, 1));
  EXPECT_EQ(TPathFinder::CellOf(TVec2(1016, 400)), Cell(67, 169));
  EXPECT_EQ(TPathFinder::CellOf(TVec2(1017, 400)), Cell(68, 0)) << "column 170 of row 67";
  EXPECT_EQ(TPathFinder::WaypointOf(Cell(67, 169)), TVec2(1014, 402));
  // Off the floor: the nearest cell there, never an index past the grid.
  EXPECT_EQ(TPathFinder::CellOf(TVec2(-50, -9)), 0);
  EXPECT_EQ(TPathFinder::CellOf(TVec2(300, 5000)), Cell(127, 50));
  EXPECT_EQ(TPathFinder::CellOf(TVec2(5000, 5000)), TPathFinder::kCellCount - 1);
  EXPECT_EQ(TPathFinder::GetCellSize(), 6);
}

TEST(PathFinderTest, RebuildingBlocksTheObjectsAndTheFixedAreas) {
  TPathFinder finder;
  finder.RebuildBlocked({TRect(600, 500, 650, 540), TRect(400, 600, 420, 650)}, kPointFeet);
  EXPECT_TRUE(finder.IsBlocked(TPathFinder::CellOf(TVec2(620, 520))));
  EXPECT_TRUE(finder.IsBlocked(TPathFinder::CellOf(TVec2(410, 620))));
  EXPECT_TRUE(finder.IsBlocked(TPathFinder::CellOf(TVec2(100, 500)))) << "the left strip";
  EXPECT_TRUE(finder.IsBlocked(TPathFinder::CellOf(TVec2(800, 100)))) << "the top band";
  EXPECT_FALSE(finder.IsBlocked(TPathFinder::CellOf(TVec2(100, 720)))) << "below the strip";
  EXPECT_FALSE(finder.IsBlocked(TPathFinder::CellOf(TVec2(700, 400))));
  finder.RebuildBlocked({TRect(400, 600, 420, 650)}, kPointFeet);
  EXPECT_FALSE(finder.IsBlocked(TPathFinder::CellOf(TVec2(620, 520)))) << "built anew";
  // The fixed areas' edges: the strip's foot (y 700) rounds to the cell below it, the band's
  // right edge stays in its row.
  EXPECT_TRUE(finder.IsBlocked(TPathFinder::CellOf(TVec2(100, 702))));
  EXPECT_FALSE(finder.IsBlocked(TPathFinder::CellOf(TVec2(100, 708))));
  EXPECT_TRUE(finder.IsBlocked(TPathFinder::CellOf(TVec2(1014, 300))));
  EXPECT_FALSE(finder.IsBlocked(TPathFinder::CellOf(TVec2(500, 306))));
}

TEST(PathFinderTest, OneFreeCellGivesOneWaypointAndARouteWalksYThenX) {
  TPathFinder finder;
  finder.FindPath(TVec2(600, 400), TVec2(601, 401));
  ASSERT_TRUE(finder.IsDone());
  ASSERT_EQ(finder.GetWaypoints().size(), 1u);
  EXPECT_EQ(finder.GetWaypoints().front(), TVec2(600, 402));

  // Off the grid line: y first to the waypoint's row, then x, 5 px a step.
  TVec2 at;
  EXPECT_FALSE(finder.Step(TVec2(597, 405), &at, 250, 0.02f));
  EXPECT_EQ(at, TVec2(599, 402)) << "3 px of y, then 2 of x";
  EXPECT_TRUE(finder.Step(at, &at, 250, 0.02f));
  EXPECT_EQ(at, TVec2(600, 402));
  EXPECT_TRUE(finder.GetWaypoints().empty());
}

TEST(PathFinderTest, ARouteGoesAroundObstaclesAndIsCached) {
  TPathFinder finder;
  finder.RebuildBlocked({TRect(600, 390, 606, 480)}, kPointFeet);
  const TVec2 from(560, 420);
  const TVec2 to(660, 420);
  finder.FindPath(from, to);
  ASSERT_TRUE(finder.IsDone()) << "a short search ends in its first slice";
  const std::deque<TVec2> route = finder.GetWaypoints();
  ASSERT_GE(route.size(), 2u);
  EXPECT_EQ(route.front(), TPathFinder::WaypointOf(TPathFinder::CellOf(from)));
  EXPECT_EQ(route.back(), TPathFinder::WaypointOf(TPathFinder::CellOf(to)));
  for (size_t i = 1; i < route.size(); ++i) {
    const float step =
        std::abs(route[i].x - route[i - 1].x) + std::abs(route[i].y - route[i - 1].y);
    EXPECT_EQ(step, 6.0f) << "neighbouring cells";
    EXPECT_FALSE(finder.IsBlocked(TPathFinder::CellOf(route[i])));
  }
  EXPECT_EQ(finder.GetCachedRouteCount(), 1u);

  // Walking it: 6 px a step from a waypoint reaches the next one and stops there.
  TVec2 at = route.front();
  TVec2 next;
  finder.Step(at, &next, 300, 0.02f);
  EXPECT_EQ(next, route[1]);
  EXPECT_FLOAT_EQ(finder.GetWalkedDistance(), 6.0f);

  // The same cells again: the cache answers at once.
  finder.ClearPath();
  finder.FindPath(from, to);
  EXPECT_TRUE(finder.IsDone());
  EXPECT_EQ(finder.GetWaypoints(), route);
  // A change of blocked cells empties the cache.
  finder.RebuildBlocked({TRect(600, 390, 606, 480), TRect(700, 700, 706, 706)}, kPointFeet);
  EXPECT_EQ(finder.GetCachedRouteCount(), 0u);
}

// The distance to every cell is the length of the route a search finds there: round a wall,
// not through it; -1 where no way leads; from a blocked cell, from its nearest free cell.
TEST(PathFinderTest, DistancesFromACellAreTheLengthsOfTheRoutesFromIt) {
  TPathFinder finder;
  // A wall from the top band down to y = 480 at x = 600, and a walled-in cell.
  std::vector<TRect> walls = Ring(100, 20);
  walls.push_back(TRect(600, 300, 606, 480));
  finder.RebuildBlocked(walls, kPointFeet);
  const TVec2 from(570, 420);
  const std::vector<int> distances = finder.DistancesFrom(TPathFinder::CellOf(from));
  ASSERT_EQ(distances.size(), static_cast<size_t>(TPathFinder::kCellCount));
  EXPECT_EQ(distances[static_cast<size_t>(TPathFinder::CellOf(from))], 0);
  for (const TVec2& to : {TVec2(570, 600), TVec2(630, 420), TVec2(660, 330)}) {
    finder.ClearPath();
    finder.FindPath(from, to);
    ASSERT_TRUE(finder.IsDone());
    const int route = static_cast<int>(6 * (finder.GetWaypoints().size() - 1));
    EXPECT_EQ(distances[static_cast<size_t>(TPathFinder::CellOf(to))], route)
        << "to (" << to.x << ", " << to.y << ")";
  }
  // Round the wall's foot (its last blocked row is y = 474): down 60, across 60, up 60.
  EXPECT_EQ(distances[static_cast<size_t>(TPathFinder::CellOf(TVec2(630, 420)))], 60 + 2 * 60);
  EXPECT_EQ(distances[static_cast<size_t>(Cell(100, 20))], -1);
  EXPECT_EQ(distances[static_cast<size_t>(Cell(10, 10))], -1) << "the top band";
  // From inside the wall, as from the free cell next to it.
  const int inWall = TPathFinder::CellOf(TVec2(600, 420));
  ASSERT_TRUE(finder.IsBlocked(inWall));
  EXPECT_EQ(finder.DistancesFrom(inWall)[static_cast<size_t>(inWall - 1)], 0);
}

// A blocked goal or start moves to the free cell nearest to it, whichever way that lies: a goal
// just inside an obstacle's right edge ends just outside it, not beyond its far side.
TEST(PathFinderTest, BlockedEndsMoveToTheNearestFreeCell) {
  const TRect obstacle(400, 480, 700, 540);
  const struct {
    const char* what;
    TVec2 goal;
    TVec2 end;
  } cases[] = {
      // The obstacle's cells run to x 696 and y 534: 12 px right, 30 down, 36 up, 294 left.
      {"near its right edge", TVec2(690, 510), TVec2(702, 510)},
      {"near its left edge", TVec2(404, 510), TVec2(396, 510)},
      {"near its foot", TVec2(550, 530), TVec2(552, 540)},
      {"near its top", TVec2(550, 484), TVec2(552, 474)},
      // By a corner, as near across as down: of the two, the first by rows.
      {"near its right corner", TVec2(694, 534), TVec2(702, 534)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPathFinder finder;
    finder.RebuildBlocked({obstacle}, kPointFeet);
    ASSERT_TRUE(finder.IsBlocked(TPathFinder::CellOf(c.goal)));
    finder.FindPath(TVec2(800, 420), c.goal);
    for (int call = 0; call < 20 && !finder.IsDone(); ++call) {
      TVec2 at;
      finder.Step(TVec2(800, 420), &at, 300, 0.02f);
    }
    ASSERT_TRUE(finder.IsDone());
    EXPECT_EQ(finder.GetPathEnd(), c.end);
    EXPECT_EQ(finder.GetGoalCell(), TPathFinder::CellOf(c.end));
    // Leaving from inside it: by the same nearest cell.
    finder.ClearPath();
    finder.FindPath(c.goal, TVec2(800, 420));
    EXPECT_EQ(finder.GetStartCell(), TPathFinder::CellOf(c.end));
  }

  // Nothing free anywhere: no route, and the walker arrives where it stands.
  TPathFinder full;
  grid_test::BlockOnly(full, {TRect(0, 0, 1024, 768)});
  full.FindPath(TVec2(100, 100), TVec2(500, 500));
  EXPECT_TRUE(full.IsDone());
  EXPECT_TRUE(full.GetWaypoints().empty());
  TVec2 at;
  EXPECT_TRUE(full.Step(TVec2(100, 100), &at, 300, 0.02f));
  EXPECT_EQ(at, TVec2(100, 100));
}

TEST(PathFinderTest, AnUnreachableGoalSpreadsTheSearchOverStepsThatTheClockDoesNotChange) {
  const TVec2 from(500, 700);
  const TVec2 goal(900, 400);
  const auto run = [&](bool moveClock, std::deque<TVec2>& route) {
    FW51::TClock::TPlatformTimeHook hook(1000);
    TPathFinder finder;
    grid_test::BlockOnly(finder, Ring(67, 150));
    finder.FindPath(from, goal);
    EXPECT_FALSE(finder.IsDone()) << "every reachable cell is expanded";
    const int calls = SearchSteps(finder, from, moveClock ? &hook : nullptr);
    route = finder.GetWaypoints();
    return calls;
  };
  std::deque<TVec2> still;
  std::deque<TVec2> moving;
  const int stillCalls = run(false, still);
  const int movingCalls = run(true, moving);
  EXPECT_GT(stillCalls, 2) << "more cells than one slice expands";
  EXPECT_LE(stillCalls, 10) << "every reachable cell is expanded once (21,751 of them, plus the "
                               "second listings dropped) in slices of 4,096";
  EXPECT_EQ(stillCalls, movingCalls);
  EXPECT_EQ(still, moving);
  ASSERT_FALSE(still.empty());
  // As near to the goal as the floor lets it get, never wherever the search ended: two cells
  // from it, just outside the ring, on the side the start lies (of the four as near, the one
  // the search met first).
  EXPECT_EQ(TPathFinder::CellOf(still.back()), Cell(67, 148));
}

TEST(PathFinderTest, RoutesAreCopiedAndEdited) {
  TPathFinder heroine;
  TPathFinder robot;
  EXPECT_FALSE(robot.CopyPath(heroine)) << "no search yet";
  heroine.FindPath(TVec2(500, 400), TVec2(530, 400));
  ASSERT_TRUE(robot.CopyPath(heroine));
  EXPECT_TRUE(robot.IsDone());
  EXPECT_EQ(robot.GetWaypoints(), heroine.GetWaypoints());
  robot.AppendWaypoint(TVec2(565, 402));
  EXPECT_EQ(robot.GetPathEnd(), TVec2(565, 402));
  robot.RemoveLastWaypoint();
  EXPECT_EQ(robot.GetPathEnd(), heroine.GetPathEnd());
  robot.ClearPath();
  robot.RemoveLastWaypoint();
  EXPECT_EQ(robot.GetPathEnd(), TVec2());
  EXPECT_FALSE(robot.IsDone());
  EXPECT_FLOAT_EQ(robot.GetWalkedDistance(), 0);
  TVec2 at;
  EXPECT_TRUE(robot.Step(TVec2(10, 10), &at, 300, 0.02f)) << "nothing to walk";
  EXPECT_EQ(at, TVec2(10, 10));
}

}  // namespace
