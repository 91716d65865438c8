#include "game/sim/path_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/format.h"

namespace {

constexpr const char* kCacheKeyFormat = "%d,%d";
// A walker's rounds of moving toward waypoints in one step.
constexpr int kMaxWalkRounds = 100;
// The last x and y that the loops over a rectangle look at: past them every cell is the same.
constexpr int kLoopFirst = -6;
constexpr int kLoopEndX = 1024 + 2 * TPathFinder::kCellSize;
constexpr int kFloorHeight = 768;

// Moves value toward target by at most step, never past it.
float MoveToward(float value, float target, float step) {
  if (value < target) return std::min(target, value + step);
  return std::max(target, value - step);
}

// The first value of start, start + 6, ... that is at least floor.
int AlignedFrom(int start, int floor) {
  if (start >= floor) return start;
  const int steps = (floor - start + TPathFinder::kCellSize - 1) / TPathFinder::kCellSize;
  return start + steps * TPathFinder::kCellSize;
}

}  // namespace

TPathFinder::TPathFinder() : nodes(std::make_unique<TNode[]>(kCellCount)) {
  open.reserve(kCellCount);
  for (int i = 0; i < kCellCount; ++i) nodes[i].cell = i;
}

TPathFinder::~TPathFinder() = default;

int TPathFinder::CellOf(const FW51::TVec2& point) {
  const int x = std::max(0, static_cast<int>(point.x));
  const int y = std::max(0, static_cast<int>(point.y));
  const int column = std::min((x + kCellSize / 2) / kCellSize, kColumns);
  const int row = std::min((y + kCellSize / 2) / kCellSize, kRows - 1);
  return std::min(row * kColumns + column, kCellCount - 1);
}

FW51::TVec2 TPathFinder::WaypointOf(int cell) {
  return FW51::TVec2(static_cast<float>((cell % kColumns) * kCellSize),
                     static_cast<float>((cell / kColumns) * kCellSize));
}

bool TPathFinder::IsBlocked(int cell) const {
  return cell >= 0 && cell < kCellCount && nodes[cell].blocked;
}

void TPathFinder::BlockCells(const FW51::TRect& rect) {
  const int remainder = rect.right % kCellSize;
  const int extension = remainder > 2 ? 0 : 3 - remainder;
  const int xEnd = std::min(rect.right + extension, kLoopEndX);
  const int yEnd = std::min(rect.bottom + kCellSize / 2, kFloorHeight);
  for (int y = AlignedFrom(rect.top, kLoopFirst); y < yEnd; y += kCellSize) {
    const int row = std::clamp((y + kCellSize / 2) / kCellSize, 0, kRows - 1);
    for (int x = AlignedFrom(rect.left, kLoopFirst); x < xEnd; x += kCellSize) {
      const int column = std::clamp((x + kCellSize / 2) / kCellSize, 0, kColumns - 1);
      nodes[row * kColumns + column].blocked = true;
    }
  }
}

void TPathFinder::BlockFixedAreas() {
  BlockCells(kLeftStrip);
  BlockCells(kTopBand);
}

void TPathFinder::RebuildBlocked(const std::vector<FW51::TRect>& obstacles,
                                 const FW51::TRect& feet) {
  cache.clear();
  for (int i = 0; i < kCellCount; ++i) {
    nodes[i].blocked = false;
    nodes[i].cell = i;
  }
  for (const FW51::TRect& obstacle : obstacles) {
    // Nothing drawn, nothing to touch.
    if (obstacle.right <= obstacle.left || obstacle.bottom <= obstacle.top) continue;
    BlockWaypoints(TouchingPositions(obstacle, feet));
  }
  BlockFixedAreas();
}

void TPathFinder::BlockWaypoints(const FW51::TRect& area) {
  // The first multiple of the cell size at or after the value, and the last at or before it.
  const auto up = [](int value) {
    return value >= 0 ? (value + kCellSize - 1) / kCellSize : -(-value / kCellSize);
  };
  const auto down = [](int value) {
    return value >= 0 ? value / kCellSize : -((-value + kCellSize - 1) / kCellSize);
  };
  const int firstColumn = std::max(0, up(area.left));
  const int lastColumn = std::min(kColumns - 1, down(area.right));
  const int firstRow = std::max(0, up(area.top));
  const int lastRow = std::min(kRows - 1, down(area.bottom));
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = firstColumn; column <= lastColumn; ++column)
      nodes[row * kColumns + column].blocked = true;
  }
}

FW51::TRect TPathFinder::TouchingPositions(const FW51::TRect& obstacle, const FW51::TRect& feet) {
  // Both rectangles leave out their right and bottom edges; the area keeps both of its own.
  return FW51::TRect(obstacle.left - feet.right + 1, obstacle.top - feet.bottom + 1,
                     obstacle.right - feet.left - 1, obstacle.bottom - feet.top - 1);
}

std::vector<bool> TPathFinder::ReachableFrom(int cell) const {
  std::vector<bool> reached(kCellCount, false);
  if (cell < 0 || cell >= kCellCount) return reached;
  if (nodes[cell].blocked) cell = NearestFreeCell(cell);
  if (cell < 0) return reached;
  std::vector<int> frontier{cell};
  reached[static_cast<size_t>(cell)] = true;
  while (!frontier.empty()) {
    const int current = frontier.back();
    frontier.pop_back();
    const int column = current % kColumns;
    for (const int next : {column > 0 ? current - 1 : -1, current - kColumns,
                           column < kColumns - 1 ? current + 1 : -1, current + kColumns}) {
      if (next < 0 || next >= kCellCount || nodes[next].blocked) continue;
      if (reached[static_cast<size_t>(next)]) continue;
      reached[static_cast<size_t>(next)] = true;
      frontier.push_back(next);
    }
  }
  return reached;
}

std::vector<int> TPathFinder::DistancesFrom(int cell) const {
  std::vector<int> distances(kCellCount, -1);
  if (cell < 0 || cell >= kCellCount) return distances;
  if (nodes[cell].blocked) cell = NearestFreeCell(cell);
  if (cell < 0) return distances;
  // Breadth first: every step between neighbours is one cell long.
  std::deque<int> frontier{cell};
  distances[static_cast<size_t>(cell)] = 0;
  while (!frontier.empty()) {
    const int current = frontier.front();
    frontier.pop_front();
    const int column = current % kColumns;
    const int next = distances[static_cast<size_t>(current)] + kCellSize;
    for (const int neighbour : {column > 0 ? current - 1 : -1, current - kColumns,
                                column < kColumns - 1 ? current + 1 : -1, current + kColumns}) {
      if (neighbour < 0 || neighbour >= kCellCount || nodes[neighbour].blocked) continue;
      if (distances[static_cast<size_t>(neighbour)] >= 0) continue;
      distances[static_cast<size_t>(neighbour)] = next;
      frontier.push_back(neighbour);
    }
  }
  return distances;
}

std::string TPathFinder::CacheKey(int start, int goal) {
  return FW51::Format(kCacheKeyFormat, start, goal).c_str();
}

void TPathFinder::FindPath(const FW51::TVec2& start, const FW51::TVec2& goal) {
  walkedDistance = 0;
  done = false;
  open.clear();
  startCell = CellOf(start);
  goalCell = CellOf(goal);
  StartSearch();
}

void TPathFinder::StartSearch() {
  if (nodes[startCell].blocked) {
    const int free = NearestFreeCell(startCell);
    startCell = free >= 0 ? free : goalCell;
  }
  if (nodes[goalCell].blocked) {
    const int free = NearestFreeCell(goalCell);
    if (free < 0) {
      done = true;
      return;
    }
    goalCell = free;
  }
  if (const auto cached = cache.find(CacheKey(startCell, goalCell)); cached != cache.end()) {
    waypoints.insert(waypoints.end(), cached->second.begin(), cached->second.end());
    done = true;
    return;
  }
  const int goalRow = goalCell / kColumns;
  const int goalColumn = goalCell % kColumns;
  for (int i = 0; i < kCellCount; ++i) {
    TNode& node = nodes[i];
    node.closed = false;
    node.h = static_cast<float>(kCellSize * std::abs(goalRow - i / kColumns) +
                                kCellSize * std::abs(goalColumn - i % kColumns));
    node.f = node.h;
    node.g = 0;
  }
  TNode& first = nodes[startCell];
  first.parent = -1;
  first.g = 0;
  first.direction = eFromStart;
  open.push_back(&first);
  currentCell = startCell;
  nearestCell = startCell;
  searching = true;
  RunSlice();
}

int TPathFinder::NearestFreeCell(int cell) const {
  if (cell < 0 || cell >= kCellCount) return -1;
  if (!nodes[cell].blocked) return cell;
  const int row = cell / kColumns;
  const int column = cell % kColumns;
  int nearest = -1;
  int nearestSquared = 0;
  // Ring after ring round the cell; a cell of ring r lies at least r cells away, so once a ring
  // starts beyond the nearest found, none nearer is left. Of cells as near, the first of the
  // ring, read row by row from the top, wins.
  const int rings = std::max(kRows, kColumns);
  for (int ring = 1; ring < rings && (nearest < 0 || ring * ring < nearestSquared); ++ring) {
    for (int r = std::max(0, row - ring); r <= std::min(kRows - 1, row + ring); ++r) {
      const bool edgeRow = r == row - ring || r == row + ring;
      const int step = edgeRow ? 1 : 2 * ring;
      for (int c = column - ring; c <= column + ring; c += step) {
        if (c < 0 || c >= kColumns) continue;
        const int index = r * kColumns + c;
        if (nodes[index].blocked) continue;
        const int squared = (r - row) * (r - row) + (c - column) * (c - column);
        if (nearest < 0 || squared < nearestSquared) {
          nearest = index;
          nearestSquared = squared;
        }
      }
    }
  }
  return nearest;
}

void TPathFinder::RunSlice() {
  for (int i = 0; i < kNodesPerSlice; ++i) {
    if (!ExpandNext()) continue;
    done = true;
    searching = false;
    // No way to the goal: as near to it as the walker can get, not wherever the search ended.
    BuildPath(currentCell == goalCell ? currentCell : nearestCell);
    return;
  }
}

bool TPathFinder::ExpandNext() {
  if (open.empty()) return true;
  TNode* node = open.front();
  open.erase(open.begin());
  // A cell listed twice comes up again after it was expanded: expanding it again would list
  // its neighbours again, and an unreachable goal's search would never end.
  if (node->closed) return false;
  currentCell = node->cell;
  node->closed = true;
  if (node->h < nodes[nearestCell].h) nearestCell = currentCell;
  if (currentCell == goalCell) return true;
  const int column = currentCell % kColumns;
  const float g = node->g;
  if (column > 0) RelaxNeighbour(currentCell - 1, currentCell, eMovingLeft, g);
  if (currentCell >= kColumns) RelaxNeighbour(currentCell - kColumns, currentCell, eMovingUp, g);
  if (column < kColumns - 1) RelaxNeighbour(currentCell + 1, currentCell, eMovingRight, g);
  if (currentCell < kCellCount - kColumns)
    RelaxNeighbour(currentCell + kColumns, currentCell, eMovingDown, g);
  return false;
}

void TPathFinder::RelaxNeighbour(int neighbour, int current, int direction, float g) {
  TNode& node = nodes[neighbour];
  if (node.blocked || neighbour == nodes[current].parent) return;
  const int apart = std::abs(neighbour / kColumns - current / kColumns) +
                    std::abs(neighbour % kColumns - current % kColumns);
  const float newG = g + static_cast<float>(kCellSize * apart);
  if (node.closed) {
    if (node.g <= newG) return;
    node.g = newG;
    node.f = newG + node.h;
    node.closed = false;
    node.parent = current;
    node.direction = direction;
  }
  InsertOpen(&node, current, newG, newG + node.h, direction);
}

void TPathFinder::InsertOpen(TNode* node, int parent, float g, float f, int direction) {
  const auto set = [&] {
    node->parent = parent;
    node->g = g;
    node->f = f;
    node->direction = direction;
  };
  if (open.empty() || open.back()->f < f) {
    set();
    open.push_back(node);
    return;
  }
  // Equal f keeps arrival order: the newer entry goes after. A node already listed that the
  // search does not meet is listed twice.
  int lo = 0;
  int hi = static_cast<int>(open.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    TNode* entry = open[static_cast<size_t>(mid)];
    if (entry == node) {
      if (g < node->g) set();
      return;
    }
    if (entry->f > f) {
      if (lo == hi) {
        set();
        open.insert(open.begin() + mid, node);
        return;
      }
      hi = std::max(mid - 1, lo);
    } else {
      if (lo == hi) {
        set();
        open.insert(open.begin() + mid + 1, node);
        return;
      }
      lo = std::min(mid + 1, hi);
    }
  }
}

void TPathFinder::BuildPath(int finalCell) {
  std::vector<FW51::TVec2> route;
  // The parent chain ends at the start; a chain longer than the grid has a loop, cut there.
  for (int cell = finalCell, count = 0; cell >= 0 && count < kCellCount;
       cell = nodes[cell].parent, ++count) {
    route.push_back(WaypointOf(cell));
  }
  std::reverse(route.begin(), route.end());
  waypoints.insert(waypoints.begin(), route.begin(), route.end());
  cache[CacheKey(startCell, goalCell)] = std::move(route);
}

bool TPathFinder::Step(const FW51::TVec2& position, FW51::TVec2* newPosition, float speed,
                       float seconds) {
  *newPosition = position;
  if (!done) {
    // Without a search there is nothing to walk: the walker is where it wanted to be.
    if (!searching) return true;
    RunSlice();
    return false;
  }
  if (waypoints.empty()) return true;
  const float budget = speed * seconds;
  float remaining = budget;
  FW51::TVec2 p = position;
  for (int round = 0; round < kMaxWalkRounds && remaining > 0 && !waypoints.empty(); ++round) {
    const FW51::TVec2 from = p;
    const FW51::TVec2 w = waypoints.front();
    if (w.y != p.y) {
      p.y = MoveToward(p.y, w.y, remaining);
    } else {
      p.x = MoveToward(p.x, w.x, remaining);
    }
    if (p == w) waypoints.pop_front();
    remaining -= (p - from).Length();
  }
  walkedDistance += budget - remaining;
  *newPosition = p;
  return waypoints.empty();
}

void TPathFinder::ClearPath() {
  waypoints.clear();
  open.clear();
  done = false;
  searching = false;
  walkedDistance = 0;
}

bool TPathFinder::CopyPath(const TPathFinder& other) {
  if (!other.done || other.waypoints.empty()) return false;
  done = true;
  searching = false;
  waypoints.insert(waypoints.end(), other.waypoints.begin(), other.waypoints.end());
  return true;
}

FW51::TVec2 TPathFinder::GetPathEnd() const {
  return waypoints.empty() ? FW51::TVec2() : waypoints.back();
}

void TPathFinder::AppendWaypoint(const FW51::TVec2& point) { waypoints.push_back(point); }

void TPathFinder::RemoveLastWaypoint() {
  if (!waypoints.empty()) waypoints.pop_back();
}
