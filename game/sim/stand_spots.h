#pragma once
// The places a walker may stand to use something (a table's open sides, the floor round a spill)
// and which of them a walk from a point reaches first. The walk's length to every cell is
// measured once a spot, the first time it is asked for, on the grid the spots were placed on.
// Main thread only.
#include <vector>

#include "core/rect.h"
#include "core/vec.h"

class TPathFinder;

class TStandSpots {
 public:
  TStandSpots() = default;
  // grid: the walker's, which must outlive these spots (may be null: the straight line decides).
  TStandSpots(std::vector<FW51::TPoint> spots, const TPathFinder* grid);

  const std::vector<FW51::TPoint>& GetSpots() const { return spots; }
  bool IsEmpty() const { return spots.empty(); }
  // The spot whose walk from the point is shortest, the first of them on a tie; where no route
  // leads to any (or without a grid), the nearest by the straight line; fallback when there is
  // none.
  FW51::TPoint NearestFrom(const FW51::TVec2& from, const FW51::TPoint& fallback) const;

 private:
  std::vector<FW51::TPoint> spots;
  const TPathFinder* grid = nullptr;
  // Per spot, the walk (px) from it to every cell, measured when first needed.
  mutable std::vector<std::vector<int>> walks;
};
