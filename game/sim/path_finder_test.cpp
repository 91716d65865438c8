#include "game/sim/path_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "script/clock.h"

namespace {

using FW51::TRect;
using FW51::TVec2;

constexpr int kColumns = TPathFinder::kColumns;

int Cell(int row, int column) { return row * kColumns + column; }

// Feet of one pixel at the walker's position: the grid blocks the obstacles themselves.
constexpr TRect kPointFeet(0, 0, 1, 1);

// The blocked columns of a row.
std::vector<int> BlockedColumns(const TPathFinder& finder, int row) {
  std::vector<int> columns;
  for (int column = 0; column < kColumns; ++column) {
    if (finder.IsBlocked(Cell(row, column))) columns.push_back(column);
  }
  return columns;
}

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

// A goal cell enclosed by blocked cells: the search expands every cell it can reach.
void Enclose(TPathFinder& finder, int row, int column) {
  for (int r = row - 1; r <= row + 1; ++r) {
    for (int c = column - 1; c <= column + 1; ++c) {
      if (r != row || c != column)
        finder.BlockRect(TRect(c * 6 - 3, r * 6 - 3, c * 6 - 3 + 1, r * 6 - 3 + 1), 0);
    }
  }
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

TEST(PathFinderTest, TheMarginWidensLeftAndRightByTheRuleOfTheRightEdge) {
  struct TCase {
    TRect rect;
    int margin;
    std::vector<int> columns;
  };
  const TCase cases[] = {
      // Right edge 126, a multiple of 6: x runs from 109 below 126 + 8 = 134 (133 is column 22).
      {{114, 400, 126, 404}, 5, {18, 19, 20, 21, 22}},
      // Right edge 129, remainder 3: below 129 + 5 = 134, so 136 is not reached.
      {{117, 400, 129, 404}, 5, {19, 20, 21, 22}},
      // Remainder 5: exactly the margin too.
      {{119, 400, 131, 404}, 5, {19, 20, 21, 22}},
      // Remainder 1 without a margin: 3 - 1 = 2 px past the edge, below 129.
      {{114, 400, 127, 404}, 0, {19, 20, 21}},
  };
  for (const TCase& c : cases) {
    TPathFinder finder;
    finder.BlockRect(c.rect, c.margin);
    EXPECT_EQ(BlockedColumns(finder, 67), c.columns) << c.rect.left << ".." << c.rect.right;
    EXPECT_TRUE(BlockedColumns(finder, 66).empty()) << "no margin above";
    EXPECT_EQ(BlockedColumns(finder, 68), c.columns) << "y runs below bottom + 3";
    EXPECT_TRUE(BlockedColumns(finder, 69).empty()) << "no margin below";
  }
}

TEST(PathFinderTest, BlockingToTheRightEdgeMarksTheWrappedCellAndNothingOffTheGrid) {
  TPathFinder finder;
  finder.BlockRect(TRect(1000, 400, 1024, 404), 0);
  EXPECT_EQ(BlockedColumns(finder, 67), (std::vector<int>{167, 168, 169}));
  EXPECT_TRUE(finder.IsBlocked(Cell(68, 0))) << "column 170 of row 67 is column 0 of row 68";
  EXPECT_FALSE(finder.IsBlocked(Cell(68, 1)));

  // Rectangles reaching past the floor mark the cells at its edges and nothing else.
  TPathFinder off;
  off.BlockRect(TRect(-40, 760, 10, 900), 5);
  EXPECT_EQ(BlockedColumns(off, 127), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(BlockedColumns(off, 126).empty()) << "x left of the floor stays in its row";
  off.BlockRect(TRect(100, -30, 106, -20), 0);
  EXPECT_TRUE(BlockedColumns(off, 0).empty());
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
  finder.UnblockRect(TRect(600, 500, 650, 540), 0);
  EXPECT_FALSE(finder.IsBlocked(TPathFinder::CellOf(TVec2(620, 520))));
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
  finder.BlockRect(TRect(700, 700, 706, 706), 0);
  EXPECT_EQ(finder.GetCachedRouteCount(), 0u);
}

// The distance to every cell is the length of the route a search finds there: round a wall,
// not through it; -1 where no way leads; from a blocked cell, from its nearest free cell.
TEST(PathFinderTest, DistancesFromACellAreTheLengthsOfTheRoutesFromIt) {
  TPathFinder finder;
  // A wall from the top band down to y = 480 at x = 600, and a walled-in cell.
  finder.RebuildBlocked({TRect(600, 300, 606, 480)}, kPointFeet);
  Enclose(finder, 100, 20);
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
  // From inside the wall, as from the free cell next to it (the first free of above, below,
  // right, left).
  const int inWall = TPathFinder::CellOf(TVec2(600, 420));
  ASSERT_TRUE(finder.IsBlocked(inWall));
  EXPECT_EQ(finder.DistancesFrom(inWall)[static_cast<size_t>(inWall + 1)], 0);
}

TEST(PathFinderTest, BlockedEndsMoveToTheNearestFreeCell) {
  TPathFinder finder;
  finder.RebuildBlocked({TRect(600, 500, 660, 560)}, kPointFeet);
  // The goal inside the table: the nearest free cell is the first left of it in its row.
  finder.FindPath(TVec2(480, 400), TVec2(630, 530));
  ASSERT_TRUE(finder.IsDone());
  const int end = TPathFinder::CellOf(finder.GetPathEnd());
  EXPECT_FALSE(finder.IsBlocked(end));
  EXPECT_EQ(end, finder.GetGoalCell());
  EXPECT_EQ(finder.GetGoalCell(), Cell(88, 99));

  // Nothing free anywhere near a goal: no route, and the walker arrives where it stands.
  TPathFinder full;
  full.BlockRect(TRect(0, 0, 1024, 768), 0);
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
    Enclose(finder, 67, 150);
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
