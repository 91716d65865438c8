// Where the walkers may go on the floor and where the heroine stands to use what stands there.
// What stands on the floor is taken as it is drawn, an island a walker keeps off whole: a table
// with its chairs, seated guests and shadow, the bar with its stools and guests, a station she
// is sent to. A walker's grid blocks every place where its feet would touch an island, so a
// route goes round a table and its guests, never between them; and the heroine stands outside
// every island, so one grid serves all her walks: at a table on each of its open sides (behind,
// either end, in front), taking the one her walk reaches first, and in front of its spill or
// beside it to mop it.
#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>

#include "game/sim/customer.h"
#include "game/sim/game_floor.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/stand_spots.h"
#include "game/stations/bar.h"
#include "game/stations/bus_boy.h"
#include "game/stations/chair.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_server.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/nelo.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/rose_station.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

using FW51::TPoint;
using FW51::TRect;
using FW51::TVec2;

namespace {

constexpr int kCell = TPathFinder::kCellSize;
// How far (px) past the first place clear of a table she may stand to use it.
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

// Her figure drawn over the cloth hides it: it covers the cloth's middle or half of it. The
// middle is the art frame's, whose empty rows above the table top may lift it a few pixels over
// the middle as drawn: a cell below it is kept in sight too.
bool ClothHidden(const TRect& figure, const TRect& cloth) {
  const TPoint middle((cloth.left + cloth.right) / 2, (cloth.top + cloth.bottom) / 2);
  if (figure.left <= middle.x && middle.x < figure.right && figure.top <= middle.y + kCell &&
      middle.y < figure.bottom)
    return true;
  const TRect covered(std::max(figure.left, cloth.left), std::max(figure.top, cloth.top),
                      std::min(figure.right, cloth.right), std::min(figure.bottom, cloth.bottom));
  return 2 * Area(covered) >= Area(cloth);
}

bool OverlapsAny(const TRect& rect, const std::vector<TRect>& others) {
  return std::any_of(others.begin(), others.end(),
                     [&rect](const TRect& r) { return !IsEmpty(r) && TRect::Overlap(rect, r); });
}

// One way out from an island: the first waypoint (column, row) whose feet clear it, and the step
// on from there.
struct TWay {
  int column;
  int row;
  int stepColumn;
  int stepRow;
};

// The ways out of the island behind it, at its left and right ends and in front of it: behind
// and in front at the column given, at the ends on the row given.
std::array<TWay, 4> WaysOut(const TRect& island, int column, int row) {
  return {{{column, FloorCells(island.top - TNelo::kFeet.bottom), 0, -1},
           {FloorCells(island.left - TNelo::kFeet.right), row, -1, 0},
           {CeilCells(island.right - TNelo::kFeet.left), row, 1, 0},
           {column, CeilCells(island.bottom - TNelo::kFeet.top), 0, 1}}};
}

constexpr size_t kBehind = 0;
constexpr size_t kInFront = 3;

}  // namespace

std::vector<TRect> TGameFloor::CollectFloorObstacles() {
  std::vector<TRect> obstacles;
  for (const auto& table : tables) table->CollectFloorObstacles(obstacles);
  if (const TRect counter = BarIsland(); !IsEmpty(counter)) obstacles.push_back(counter);
  for (const TRect& station : StationIslands()) obstacles.push_back(station);
  return obstacles;
}

TRect TGameFloor::BarIsland() const {
  if (!bar) return TRect();
  std::vector<TRect> drawn{bar->GetBounds()};
  drawn.front().left += TBar::kBoundsWidening;
  drawn.front().right -= TBar::kBoundsWidening;
  for (const auto& group : bar->GetSeatGroups()) drawn.push_back(group->GetIsland());
  return UnionOf(drawn);
}

std::vector<TRect> TGameFloor::StationIslands() {
  std::vector<TRect> drawn;
  if (dishCart) drawn.push_back(dishCart->GetBounds());
  if (dessertStation && dessertStation->IsEnabled()) drawn.push_back(dessertStation->GetBounds());
  for (const auto& snack : snackStations) {
    if (snack && snack->IsEnabled()) drawn.push_back(snack->GetBounds());
  }
  if (drinkStation && drinkStation->IsEnabled()) drawn.push_back(drinkStation->GetBounds());
  if (roseStation && roseStation->IsEnabled()) drawn.push_back(roseStation->GetBounds());
  if (highChair.IsEnabled()) drawn.push_back(highChair.GetBounds());
  if (mop.IsEnabled()) drawn.push_back(mop.GetStandingBounds());
  if (phone.IsEnabled()) drawn.push_back(phone.GetBounds());
  if (podium.IsEnabled()) drawn.push_back(podium.GetBounds());
  // What stands on the kitchen's counter stands above the floor.
  std::vector<TRect> onFloor;
  for (TRect r : drawn) {
    r.top = std::max(r.top, TPathFinder::kTopBand.bottom);
    if (!IsEmpty(r)) onFloor.push_back(r);
  }
  return onFloor;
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
  TNelo* heroine = FirstHeroine();
  const std::vector<bool> reached = ReachedFloor();
  if (!heroine || reached.empty()) return;
  const TPathFinder& grid = heroine->GetPathFinder();
  const auto walkable = [&reached](int column, int row) {
    return column >= 0 && column < TPathFinder::kColumns && row >= 0 && row < TPathFinder::kRows &&
           reached[static_cast<size_t>(row * TPathFinder::kColumns + column)];
  };
  // Her walk from the kitchen's ticket station to each cell: where no side of a table is open,
  // she serves it from the side that walk reaches first.
  const std::vector<int> fromKitchen =
      ticketStation ? grid.DistancesFrom(TPathFinder::CellOf(ToVec(ticketStation->GetStandPoint())))
                    : std::vector<int>(TPathFinder::kCellCount, 0);

  std::vector<TRect> islands;
  // What her figure may not cover of another table: the table as drawn, its faint shadow aside.
  std::vector<TRect> drawn;
  std::vector<TRect> chairs;
  for (const auto& table : tables) {
    islands.push_back(table->GetIsland());
    drawn.push_back(table->GetIsland(false));
    for (const TChair* chair : table->GetChairDrawList()) chairs.push_back(chair->GetDrawnBounds());
  }
  const TRect counter = BarIsland();

  for (size_t i = 0; i < tables.size(); ++i) {
    TEatingStation& table = *tables[i];
    const TRect& island = islands[i];
    if (IsEmpty(island)) continue;
    std::vector<TRect> others;
    for (size_t j = 0; j < drawn.size(); ++j) {
      if (j != i) others.push_back(drawn[j]);
    }
    others.push_back(counter);
    const TRect cloth = table.IsTable() && table.GetArt()
                            ? ArtBoundsAt(table.GetArt().get(), table.GetPosition())
                            : TRect();
    // How well she serves from a place: 2 for her figure in no chair, leaving the cloth in sight
    // (where she stands in front, drawn over it) and covering nothing of another table or the
    // bar; 1 for the first two alone; 0 for on the floor alone.
    const auto serving = [&](const TPoint& spot) {
      const TRect figure = MovedTo(TNelo::kFigure, spot);
      if (OverlapsAny(figure, chairs)) return 0;
      const bool inFront = spot.y - TNelo::kDrawLift > table.GetSortKey();
      if (inFront && !IsEmpty(cloth) && ClothHidden(figure, cloth)) return 0;
      return OverlapsAny(figure, others) ? 1 : 2;
    };
    const int middle = Nearest(island.left + (island.right - island.left) / 2);
    // At an end she stands level with the island's foot, her feet its last row: a walk from one
    // end to the next table's goes round the front of the island, barely longer than the line.
    const int beside =
        std::min(FloorCells(island.bottom - TNelo::kFeet.top - 1), TPathFinder::kRows - 1);
    struct TCandidate {
      TPoint spot;
      int passes = -1;
      int walk = 0;
    };
    // Each way's first place on the floor she reaches within reach that passes the most; its
    // open spot when that passes every test.
    std::vector<TPoint> open;
    std::optional<TCandidate> best;
    const std::array<TWay, 4> ways = WaysOut(island, middle, beside);
    for (const TWay& way : ways) {
      std::optional<TCandidate> found;
      for (int k = 0; k <= kStandReach / kCell; ++k) {
        const int column = way.column + way.stepColumn * k;
        const int row = way.row + way.stepRow * k;
        if (!walkable(column, row)) continue;
        const TPoint spot(column * kCell, row * kCell);
        const int passes = serving(spot);
        if (!found || passes > found->passes) {
          const int walk = fromKitchen[static_cast<size_t>(row * TPathFinder::kColumns + column)];
          found = TCandidate{spot, passes, walk < 0 ? std::numeric_limits<int>::max() : walk};
        }
        if (passes == 2) break;
      }
      if (!found) continue;
      if (found->passes == 2) open.push_back(found->spot);
      if (!best || found->passes > best->passes ||
          (found->passes == best->passes && found->walk < best->walk))
        best = found;
    }
    if (open.empty()) {
      // Nowhere open: the best place of those; nowhere at all, in front (her walk ends on the
      // nearest free cell).
      open.push_back(best ? best->spot
                          : TPoint(ways[kInFront].column * kCell, ways[kInFront].row * kCell));
    }
    // The spill: from in front of it or beside it, on its line, where she reaches it and her
    // figure covers nothing of another table or the bar.
    std::vector<TPoint> spill;
    const TPoint at = table.GetSpillPoint();
    const std::array<TWay, 4> toSpill =
        WaysOut(island, Nearest(at.x), Nearest(at.y + TNelo::kDrawLift));
    for (size_t w = 0; w < toSpill.size(); ++w) {
      if (w == kBehind) continue;
      const TWay& way = toSpill[w];
      for (int k = 0; k <= kStandReach / kCell; ++k) {
        const int column = way.column + way.stepColumn * k;
        const int row = way.row + way.stepRow * k;
        if (!walkable(column, row)) continue;
        const TPoint spot(column * kCell, row * kCell);
        if (OverlapsAny(MovedTo(TNelo::kFigure, spot), others)) continue;
        spill.push_back(spot);
        break;
      }
    }
    table.SetStandSpots(TStandSpots(std::move(open), &grid), TStandSpots(std::move(spill), &grid));
  }

  // At the bar, on the lane right of its island, level with each seat group.
  if (!bar || IsEmpty(counter)) return;
  for (const auto& group : bar->GetSeatGroups()) {
    const TPoint stand = group->GetStandPoint();
    const int row = Nearest(stand.y);
    if (stand.x + TNelo::kFeet.left >= counter.right && walkable(Nearest(stand.x), row)) continue;
    int column = std::max(Nearest(stand.x), CeilCells(counter.right - TNelo::kFeet.left));
    for (int k = 0; k <= kStandReach / kCell && !walkable(column, row); ++k) ++column;
    if (walkable(column, row)) group->SetStandPoint(TPoint(column * kCell, row * kCell));
  }
}
