/*
 * Chooses, among the places a walker may stand, the one with the shortest walk from a given point.
 * Distances are measured outward from each spot and kept, so later queries only look up their own
 * cell. When the grid yields no route, straight-line distance decides.
 */
#include "game/sim/stand_spots.h"

#include <limits>
#include <utility>

#include "game/sim/path_finder.h"

namespace {

FW51::TVec2 ToVec(const FW51::TPoint& p) {
  return FW51::TVec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

}  // namespace

// The walks are sized from the member, which is declared first and so already holds the moved
// places.
TStandSpots::TStandSpots(std::vector<FW51::TPoint> places, const TPathFinder* walkerGrid)
    : spots(std::move(places)), grid(walkerGrid), walks(spots.size()) {}

FW51::TPoint TStandSpots::NearestFrom(const FW51::TVec2& from,
                                      const FW51::TPoint& fallback) const {
  if (spots.empty()) return fallback;
  if (spots.size() == 1) return spots.front();
  size_t best = spots.size();
  if (grid) {
    // A walk starts from the free cell nearest to where it stands, as the path finder's does.
    int cell = TPathFinder::CellOf(from);
    if (grid->IsBlocked(cell)) cell = grid->NearestFreeCell(cell);
    int shortest = std::numeric_limits<int>::max();
    // A negative cell skips the loop, leaving best at spots.size() for the straight line below.
    for (size_t i = 0; cell >= 0 && i < spots.size(); ++i) {
      if (walks[i].empty()) walks[i] = grid->DistancesFrom(TPathFinder::CellOf(ToVec(spots[i])));
      const int walk = walks[i][static_cast<size_t>(cell)];
      // With walks of -1, 60 and 60 the second spot wins: negative is no route, and a tie replaces
      // nothing.
      if (walk >= 0 && walk < shortest) {
        shortest = walk;
        best = i;
      }
    }
  }
  if (best == spots.size()) {
    float nearest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < spots.size(); ++i) {
      const float distance = (ToVec(spots[i]) - from).Length();
      if (distance < nearest) {
        nearest = distance;
        best = i;
      }
    }
  }
  return spots[best];
}
