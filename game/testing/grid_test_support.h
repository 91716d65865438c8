#pragma once
// Test support of the walkers' grids: a grid whose blocked cells are given areas, built the way
// the floor builds its grids (from obstacles, with the fixed areas), so that a test blocks a
// floor of its own without a blocking call in the product.
#include <vector>

#include "core/rect.h"
#include "game/sim/path_finder.h"

namespace grid_test {

// Feet of one pixel at the walker's position: the grid blocks the areas themselves, every cell
// whose waypoint lies in one of them (edges included, but the right and bottom edges, which the
// rectangles leave out).
constexpr FW51::TRect kPointFeet{0, 0, 1, 1};

// The grid anew with exactly the areas blocked, and the fixed areas.
inline void BlockOnly(TPathFinder& grid, const std::vector<FW51::TRect>& areas) {
  grid.RebuildBlocked(areas, kPointFeet);
}

// The area of a cell alone: its waypoint and nothing round it.
inline FW51::TRect CellArea(int row, int column) {
  const int x = column * TPathFinder::kCellSize;
  const int y = row * TPathFinder::kCellSize;
  return FW51::TRect(x, y, x + 1, y + 1);
}

}  // namespace grid_test
