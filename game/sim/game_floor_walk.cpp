// Where the walkers may go on the floor and where the heroine stands to serve a table. What
// stands on the floor is taken as it is drawn: a table's art, its chairs and its seated guests,
// the bar's counter, stools and guests. A walker's grid blocks every place where its feet would
// touch any of it, so a route goes round a table and its guests, never over them; and the
// heroine serves a table from in front of it, else behind it, else beside it, outside all that
// is drawn of it (so never between its guests), on a cell she can reach from her start.
#include <algorithm>
#include <optional>

#include "game/sim/game_floor.h"
#include "game/sim/path_finder.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/bar.h"
#include "game/stations/bus_boy.h"
#include "game/stations/drink_server.h"
#include "game/stations/eating_station.h"
#include "game/stations/nelo.h"

using FW51::TPoint;
using FW51::TRect;

namespace {

constexpr int kCell = TPathFinder::kCellSize;
// How far (px) past the first place clear of a table the heroine may stand to serve it.
constexpr int kStandReach = 36;

// The waypoint column or row at or after the coordinate, at or before it, and nearest to it.
int CeilCells(int value) { return value >= 0 ? (value + kCell - 1) / kCell : -(-value / kCell); }
int FloorCells(int value) { return value >= 0 ? value / kCell : -((-value + kCell - 1) / kCell); }
int Nearest(int value) { return FloorCells(value + kCell / 2); }

bool IsEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

TRect UnionOf(const std::vector<TRect>& rects) {
  TRect around;
  bool first = true;
  for (const TRect& r : rects) {
    if (IsEmpty(r)) continue;
    around = first ? r : TRect::Union(around, r);
    first = false;
  }
  return around;
}

TRect MovedTo(const TRect& r, const TPoint& at) {
  return TRect(r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y);
}

}  // namespace

std::vector<TRect> TGameFloor::CollectFloorObstacles() const {
  std::vector<TRect> obstacles;
  for (const auto& table : tables) table->CollectFloorObstacles(obstacles);
  if (bar) bar->CollectFloorObstacles(obstacles);
  return obstacles;
}

void TGameFloor::RebuildPathGrids() {
  for (const auto& table : tables) table->SetUpgradeLevel(scene.GetTableUpgradeLevel());
  UpdateWalkingFloor();
  for (TNelo* heroine : heroines) {
    if (heroine) heroine->ForgetStation();
  }
}

void TGameFloor::UpdateWalkingFloor() {
  const std::vector<TRect> obstacles = CollectFloorObstacles();
  for (TNelo* heroine : heroines) {
    if (heroine) heroine->SetFloorObstacles(obstacles);
  }
  busBoy->SetFloorObstacles(obstacles);
  drinkServer->SetFloorObstacles(obstacles);
  PlaceStandSpots();
}

std::vector<bool> TGameFloor::ReachedFloor() const {
  const auto first = std::find_if(heroines.begin(), heroines.end(),
                                  [](const TNelo* heroine) { return heroine != nullptr; });
  if (first == heroines.end()) return {};
  return (*first)->GetPathFinder().ReachableFrom(TPathFinder::CellOf(
      TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(),
                                       eNelo1 + (*first)->GetPlayer())));
}

void TGameFloor::PlaceStandSpots() {
  const std::vector<bool> reached = ReachedFloor();
  if (reached.empty()) return;
  const auto walkable = [&reached](int cell) { return reached[static_cast<size_t>(cell)]; };

  std::vector<std::vector<TRect>> drawn(tables.size());
  for (size_t i = 0; i < tables.size(); ++i) tables[i]->CollectFloorObstacles(drawn[i]);
  std::vector<TRect> counter;
  if (bar) bar->CollectFloorObstacles(counter);

  for (size_t i = 0; i < tables.size(); ++i) {
    const TRect around = UnionOf(drawn[i]);
    if (IsEmpty(around)) continue;
    // Her figure there covers nothing of another table or of the bar.
    const auto clear = [&](const TPoint& spot) {
      const TRect figure = MovedTo(TNelo::kFigure, spot);
      for (size_t j = 0; j < drawn.size(); ++j) {
        if (j == i) continue;
        for (const TRect& r : drawn[j]) {
          if (TRect::Overlap(figure, r)) return false;
        }
      }
      return std::none_of(counter.begin(), counter.end(),
                          [&figure](const TRect& r) { return TRect::Overlap(figure, r); });
    };
    const TPoint at = tables[i]->GetPosition();
    const int middle = Nearest(around.left + (around.right - around.left) / 2);
    const int beside = Nearest(at.y + TNelo::kDrawLift);
    // The first waypoint (column, row) whose feet are clear of the table, and the way on from
    // it: in front, behind, left and right.
    const struct {
      int column;
      int row;
      int stepColumn;
      int stepRow;
    } ways[] = {{middle, CeilCells(around.bottom - TNelo::kFeet.top), 0, 1},
                {middle, FloorCells(around.top - TNelo::kFeet.bottom), 0, -1},
                {FloorCells(around.left - TNelo::kFeet.right), beside, -1, 0},
                {CeilCells(around.right - TNelo::kFeet.left), beside, 1, 0}};
    // The first walkable place that leaves her figure clear of the rest; else the first
    // walkable; else in front (her walk ends on the nearest free cell).
    std::optional<TPoint> walkableSpot;
    std::optional<TPoint> clearSpot;
    for (const auto& way : ways) {
      for (int k = 0; k <= kStandReach / kCell && !clearSpot; ++k) {
        const int column = way.column + way.stepColumn * k;
        const int row = way.row + way.stepRow * k;
        if (column < 0 || column >= TPathFinder::kColumns || row < 0 || row >= TPathFinder::kRows)
          break;
        const int cell = row * TPathFinder::kColumns + column;
        if (!walkable(cell)) continue;
        const TPoint spot(column * kCell, row * kCell);
        if (clear(spot)) clearSpot = spot;
        if (!walkableSpot) walkableSpot = spot;
        break;
      }
      if (clearSpot) break;
    }
    const TPoint chosen = clearSpot      ? *clearSpot
                          : walkableSpot ? *walkableSpot
                                         : TPoint(ways[0].column * kCell, ways[0].row * kCell);
    tables[i]->SetStandPoint(chosen);
  }
}
