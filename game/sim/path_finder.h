#pragma once
// Walking routes across the restaurant floor for everyone who walks on it by themselves (the
// heroine, her robot, the bus boy, the drink server). The floor is a grid of 170 x 128 square
// cells of 6 px from (0, 0); tables, the bar and two fixed areas (a band along the top, a strip
// along the left) are blocked. A best-first search with a Manhattan heuristic finds a route; it
// expands a fixed number of cells per call, so a long search spreads over several steps while
// the walker waits, and the outcome never depends on how fast the machine is. Routes are cached
// per start and goal cell until the blocked cells change. Step then walks the owner along the
// route, y before x toward each waypoint. Main thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/rect.h"
#include "core/vec.h"

class TPathFinder {
 public:
  static constexpr int kCellSize = 6;
  static constexpr int kColumns = 170;
  static constexpr int kRows = 128;
  static constexpr int kCellCount = kColumns * kRows;
  // Cells expanded by one call of FindPath or Step at most.
  static constexpr int kNodesPerSlice = 4096;
  // The fixed areas nobody walks into.
  static constexpr FW51::TRect kLeftStrip{0, 0, 373, 700};
  static constexpr FW51::TRect kTopBand{0, 0, 1024, 300};

  // Arrival directions.
  enum EDirection : std::int32_t {
    eFromStart = -1,
    eMovingUp = 1,
    eMovingLeft = 2,
    eMovingDown = 3,
    eMovingRight = 4,
  };

  struct TNode {
    std::int32_t parent = -1;
    std::int32_t cell = 0;
    std::int32_t direction = eFromStart;
    float g = 0;
    float f = 0;
    float h = 0;
    bool blocked = false;
    bool closed = false;
  };

  TPathFinder();
  ~TPathFinder();
  TPathFinder(const TPathFinder&) = delete;
  TPathFinder& operator=(const TPathFinder&) = delete;

  // Frees every cell, then blocks exactly the cells whose waypoint is a position where the
  // walker's feet (a rectangle placed relative to its position) would touch one of the
  // obstacles, then the fixed areas.
  void RebuildBlocked(const std::vector<FW51::TRect>& obstacles, const FW51::TRect& feet);
  // The positions from which the feet touch the obstacle, both edges included.
  static FW51::TRect TouchingPositions(const FW51::TRect& obstacle, const FW51::TRect& feet);
  // Every cell reachable from the cell through free cells; from a blocked cell, from its
  // nearest free cell, as a route leaves it.
  std::vector<bool> ReachableFrom(int cell) const;
  // The length (px) of the shortest route from the cell to every cell through free cells, as a
  // walker walks it; -1 where there is none. From a blocked cell, from its nearest free cell.
  std::vector<int> DistancesFrom(int cell) const;

  // Starts a search from the start point to the goal point and runs its first slice. The route
  // found goes in front of the waypoints still held; ClearPath first to replace them. A goal
  // the start has no way to gets a route to the cell nearest to it that the start reaches.
  void FindPath(const FW51::TVec2& start, const FW51::TVec2& goal);
  // While searching: one more slice, the position stays and the answer is false. Then: moves
  // the position by speed (px/s) x seconds along the route; true once the route is walked.
  // Without a search since ClearPath the position stays and the answer is true.
  bool Step(const FW51::TVec2& position, FW51::TVec2* newPosition, float speed, float seconds);
  // No route, no search: done false, walked distance 0.
  void ClearPath();
  // Appends the other's finished route to this one; false (nothing changes) while the other is
  // searching or its route is empty.
  bool CopyPath(const TPathFinder& other);
  // The last waypoint; (0, 0) for an empty route.
  FW51::TVec2 GetPathEnd() const;
  void AppendWaypoint(const FW51::TVec2& point);
  void RemoveLastWaypoint();
  static int GetCellSize() { return kCellSize; }

  // The cell of a point: column (x + 3) / 6 and row (y + 3) / 6, truncated; a column of 170
  // goes on in column 0 of the next row. Points off the floor fall in the nearest cell there.
  static int CellOf(const FW51::TVec2& point);
  // The waypoint of a cell: (column x 6, row x 6).
  static FW51::TVec2 WaypointOf(int cell);

  bool IsDone() const { return done; }
  bool IsBlocked(int cell) const;
  // The free cell nearest to the cell (by the straight line between their waypoints), the cell
  // itself when it is free; -1 when every cell is blocked. A route to or from a blocked cell
  // starts or ends there.
  int NearestFreeCell(int cell) const;
  const std::deque<FW51::TVec2>& GetWaypoints() const { return waypoints; }
  float GetWalkedDistance() const { return walkedDistance; }
  int GetStartCell() const { return startCell; }
  int GetGoalCell() const { return goalCell; }
  size_t GetCachedRouteCount() const { return cache.size(); }

 private:
  // Blocks the cells of the points of a fixed area, its right and bottom edges rounded to the
  // nearer cell.
  void BlockCells(const FW51::TRect& rect);
  // Blocks exactly the cells whose waypoints lie in the area, edges included.
  void BlockWaypoints(const FW51::TRect& area);
  void BlockFixedAreas();
  void StartSearch();
  // Expands cells until the search finishes or the slice's budget is spent; builds the route
  // when it finished.
  void RunSlice();
  // One expansion; true when the search has finished.
  bool ExpandNext();
  void RelaxNeighbour(int neighbour, int current, int direction, float g);
  void InsertOpen(TNode* node, int parent, float g, float f, int direction);
  void BuildPath(int finalCell);
  static std::string CacheKey(int start, int goal);

  std::deque<FW51::TVec2> waypoints;
  std::vector<TNode*> open;
  std::unique_ptr<TNode[]> nodes;
  std::map<std::string, std::vector<FW51::TVec2>> cache;
  int startCell = 0;
  int goalCell = 0;
  int currentCell = 0;
  // Of the cells expanded so far, the first one nearest to the goal.
  int nearestCell = 0;
  bool done = false;
  // A search was started and has not finished.
  bool searching = false;
  float walkedDistance = 0;
};
