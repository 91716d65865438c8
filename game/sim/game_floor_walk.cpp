// Where the walkers may go on the floor and where the heroine stands to serve a table. What
// stands on the floor is taken as it is drawn: a table's art, its chairs and its seated guests,
// the bar's counter, stools and guests. A walker's grid blocks every place where its feet would
// touch any of it, so a route goes round a table and its guests, never over them; and the
// heroine serves a table from behind it, else from the side her walk from the kitchen reaches
// first (in front of it or beside it), outside all that is drawn of it (so never between its
// guests), on a cell she can reach from her start, her figure in no chair and, drawn over the
// table, leaving its cloth in sight.
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "game/sim/customer.h"
#include "game/sim/game_floor.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/bar.h"
#include "game/stations/bus_boy.h"
#include "game/stations/chair.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_server.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/nelo.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/rose_station.h"
#include "game/stations/ticket_station.h"

using FW51::TPoint;
using FW51::TRect;
using FW51::TVec2;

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

TVec2 ToVec(const TPoint& p) { return TVec2(static_cast<float>(p.x), static_cast<float>(p.y)); }

long Area(const TRect& r) {
  return IsEmpty(r) ? 0 : static_cast<long>(r.right - r.left) * (r.bottom - r.top);
}

// Her figure drawn over the cloth hides it: it covers the cloth's middle or half of it.
bool ClothHidden(const TRect& figure, const TRect& cloth) {
  const TPoint middle((cloth.left + cloth.right) / 2, (cloth.top + cloth.bottom) / 2);
  if (figure.left <= middle.x && middle.x < figure.right && figure.top <= middle.y &&
      middle.y < figure.bottom)
    return true;
  const TRect covered(std::max(figure.left, cloth.left), std::max(figure.top, cloth.top),
                      std::min(figure.right, cloth.right), std::min(figure.bottom, cloth.bottom));
  return 2 * Area(covered) >= Area(cloth);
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
  // Her robot comes to rest drawn over no table, chair or seated guest (head and all), nor the
  // dish cart or the rose vase.
  std::vector<TNeloHelper::TKeepClear> robotClear;
  for (const auto& table : tables) {
    if (table->IsTable() && table->GetArt())
      robotClear.push_back(
          {ArtBoundsAt(table->GetArt().get(), table->GetPosition()), table->GetSortKey()});
    for (const TChair* chair : table->GetChairDrawList())
      robotClear.push_back({chair->GetDrawnBounds(), chair->GetFeetLine()});
    if (const TParty* party = table->GetSeatedParty()) {
      for (const auto& member : party->GetMembers()) {
        const TChair* chair = table->GetChair(member->GetSeat());
        robotClear.push_back(
            {member->GetBounds(), chair ? chair->GetFeetLine() : table->GetSortKey()});
      }
    }
  }
  if (bar) {
    std::vector<TRect> counter;
    bar->CollectFloorObstacles(counter);
    for (const TRect& r : counter) robotClear.push_back({r, bar->GetSortKey()});
  }
  if (dishCart) robotClear.push_back({dishCart->GetBounds(), dishCart->GetSortKey()});
  if (roseStation && roseStation->IsEnabled())
    robotClear.push_back({roseStation->GetBounds(), roseStation->GetSortKey()});
  for (TNelo* heroine : heroines) {
    if (!heroine) continue;
    heroine->SetFloorObstacles(obstacles);
    heroine->SetHelperKeepClear(robotClear);
  }
  busBoy->SetFloorObstacles(obstacles);
  drinkServer->SetFloorObstacles(obstacles);
  PlaceStandSpots();
}

TNelo* TGameFloor::FirstHeroine() const {
  const auto first = std::find_if(heroines.begin(), heroines.end(),
                                  [](const TNelo* heroine) { return heroine != nullptr; });
  return first == heroines.end() ? nullptr : *first;
}

std::vector<bool> TGameFloor::ReachedFloor() const {
  TNelo* heroine = FirstHeroine();
  if (!heroine) return {};
  return heroine->GetPathFinder().ReachableFrom(
      TPathFinder::CellOf(TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(),
                                                           eNelo1 + heroine->GetPlayer())));
}

void TGameFloor::PlaceStandSpots() {
  const std::vector<bool> reached = ReachedFloor();
  if (reached.empty()) return;
  const auto walkable = [&reached](int cell) { return reached[static_cast<size_t>(cell)]; };
  // Her walk from the kitchen's ticket station to each cell: where a table's back is closed,
  // she serves it from the side that walk reaches first.
  const std::vector<int> fromKitchen =
      ticketStation ? FirstHeroine()->GetPathFinder().DistancesFrom(
                          TPathFinder::CellOf(ToVec(ticketStation->GetStandPoint())))
                    : std::vector<int>(TPathFinder::kCellCount, 0);

  std::vector<std::vector<TRect>> drawn(tables.size());
  std::vector<TRect> chairs;
  for (size_t i = 0; i < tables.size(); ++i) {
    tables[i]->CollectFloorObstacles(drawn[i]);
    for (const TChair* chair : tables[i]->GetChairDrawList())
      chairs.push_back(chair->GetDrawnBounds());
  }
  std::vector<TRect> counter;
  if (bar) bar->CollectFloorObstacles(counter);

  for (size_t i = 0; i < tables.size(); ++i) {
    TEatingStation& table = *tables[i];
    const TRect around = UnionOf(drawn[i]);
    if (IsEmpty(around)) continue;
    const TRect cloth = table.IsTable() && table.GetArt()
                            ? ArtBoundsAt(table.GetArt().get(), table.GetPosition())
                            : TRect();
    // Her figure there covers nothing of another table or of the bar.
    const auto clearOfOthers = [&](const TRect& figure) {
      for (size_t j = 0; j < drawn.size(); ++j) {
        if (j == i) continue;
        for (const TRect& r : drawn[j]) {
          if (TRect::Overlap(figure, r)) return false;
        }
      }
      return std::none_of(counter.begin(), counter.end(),
                          [&figure](const TRect& r) { return TRect::Overlap(figure, r); });
    };
    // Her figure stands in no chair's picture, and drawn over the table it leaves the cloth in
    // sight: its middle and most of it.
    const auto servesInSight = [&](const TPoint& spot, const TRect& figure) {
      if (std::any_of(chairs.begin(), chairs.end(),
                      [&figure](const TRect& r) { return TRect::Overlap(figure, r); }))
        return false;
      if (IsEmpty(cloth) || spot.y - TNelo::kDrawLift <= table.GetSortKey()) return true;
      return !ClothHidden(figure, cloth);
    };
    const TRect bounds = table.GetBounds();
    const int middle = Nearest(bounds.left + (bounds.right - bounds.left) / 2);
    const int beside = Nearest(table.GetPosition().y + TNelo::kDrawLift);
    // The first waypoint (column, row) of each way whose feet are clear of the table, and the
    // way on from it: behind (from the stand point of its bounds, 20 px above them), in front,
    // left and right.
    const struct {
      int column;
      int row;
      int stepColumn;
      int stepRow;
    } ways[] = {{middle,
                 std::min(Nearest(bounds.top - TEatingStation::kStandLift),
                          FloorCells(around.top - TNelo::kFeet.bottom)),
                 0, -1},
                {middle, CeilCells(around.bottom - TNelo::kFeet.top), 0, 1},
                {FloorCells(around.left - TNelo::kFeet.right), beside, -1, 0},
                {CeilCells(around.right - TNelo::kFeet.left), beside, 1, 0}};
    // Of each way, the first place on the floor she reaches within reach that passes the most
    // of the tests: 2 for in sight and clear of the others, 1 for in sight alone, 0 for on the
    // floor; and her walk there from the kitchen.
    struct TCandidate {
      TPoint spot;
      int passes = -1;
      int walk = 0;
    };
    std::optional<TCandidate> best;
    bool bestBehind = false;
    for (size_t w = 0; w < std::size(ways); ++w) {
      const auto& way = ways[w];
      std::optional<TCandidate> found;
      for (int k = 0; k <= kStandReach / kCell; ++k) {
        const int column = way.column + way.stepColumn * k;
        const int row = way.row + way.stepRow * k;
        if (column < 0 || column >= TPathFinder::kColumns || row < 0 || row >= TPathFinder::kRows)
          break;
        const int cell = row * TPathFinder::kColumns + column;
        if (!walkable(cell)) continue;
        const TPoint spot(column * kCell, row * kCell);
        const TRect figure = MovedTo(TNelo::kFigure, spot);
        const int passes = servesInSight(spot, figure) ? (clearOfOthers(figure) ? 2 : 1) : 0;
        if (!found || passes > found->passes) {
          const int walk = fromKitchen[static_cast<size_t>(cell)];
          found = TCandidate{spot, passes, walk < 0 ? std::numeric_limits<int>::max() : walk};
        }
        if (passes == 2) break;
      }
      if (!found) continue;
      // Behind first; else the way her walk from the kitchen reaches first, the first of them
      // on a tie.
      if (!best || found->passes > best->passes ||
          (found->passes == best->passes && !bestBehind && found->walk < best->walk)) {
        best = found;
        bestBehind = w == 0;
      }
    }
    // Nowhere: in front (her walk ends on the nearest free cell).
    tables[i]->SetStandPoint(best ? best->spot
                                  : TPoint(ways[1].column * kCell, ways[1].row * kCell));
  }
}
