// The walk check fails where a player meets the fault, each of its rules on its own: copies of the
// diner's first day with its layout replaced (and its setup or the floor as opened changed), each
// failing for its own rule alone, naming the walk, the island, the aisle, the stand spot or what
// lies under the window, and passing every other rule. Her grid on these floors is the test's
// (walk_test::BlockWhatIsDrawn), so that each floor's faults are the check's to find whatever the
// walkers' own obstacles are: it blocks every island but for a graze at its rim, each table
// served from behind clear of its guests' heads; or, where a case lets her walk where the islands
// are, only what is drawn on the floor, each table served where the floor says. The whole-floor
// pass over the kinds of guest is run on two of them, and the walk limits are pinned by walks
// round a wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/session/game_session.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/path_finder.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/stations/nelo.h"
#include "game/testing/asset_text_test_support.h"
#include "game/testing/sim_test_support.h"
#include "game/testing/walk_test_support.h"
#include "testing/test_support.h"

namespace {

using FW51::TPoint;
using FW51::TRect;
using FW51::TVec2;
using walk_test::ERule;
using walk_test::TFault;

constexpr int kCell = TPathFinder::kCellSize;
constexpr const char* kFirstDay = "restaurants/diner/levels/level_001.xml";
constexpr const char* kSetup = "restaurants/diner/setup.xml";

// An element of the setup given new attributes (asset_text::SetAttributes), whatever else its
// line says.
struct TSetupChange {
  const char* element;
  const char* attributes;
};
// The dish cart in the top right corner, where the cooking window opens over it; she uses it
// from outside the window.
constexpr TSetupChange kDishCartUnderTheWindow{"dishcart",
                                               R"(x="960" y="280" standx="-120" standy="80")"};
// The dish cart clear of the window, but used from a spot where the window hides her.
constexpr TSetupChange kDishCartUsedUnderTheWindow{"dishcart",
                                                   R"(x="985" y="420" standx="-55" standy="-50")"};
// The dish cart low on the right wall, clear of every table of the layouts here.
constexpr TSetupChange kDishCartAside{"dishcart", R"(x="985" y="650" standx="-60" standy="20")"};
// The dish cart lower on the right wall, used from where she stands behind the tables of the
// middle row (y 498).
constexpr TSetupChange kDishCartLevelWithTheMiddleRow{
    "dishcart", R"(x="960" y="478" standx="-105" standy="20")"};
// Her start below the back row rather than in it.
constexpr TSetupChange kStartBelowTheBackRow{"nelo1", R"(x="880" y="520")"};
// The ticket station used from the kitchen's wall, where she never walks.
constexpr TSetupChange kTicketStationFromTheWall{"ticketstation",
                                                 R"(x="520" y="232" standx="0" standy="60")"};
// The phone on the floor right of the middle row's right table, where the way from the dish cart
// level with that row passes.
constexpr TSetupChange kPhoneInTheWay{"phone", R"(x="800" y="520" standx="95" standy="0")"};

// A table for six under the ticket station, in the middle row.
constexpr const char kTableForSix[] = R"(
----------------
----------------
----------------
................
................
................
................
................
.....g6g........
.....b6p........
.....r6y........
................
................
    )";

// One table for two in the middle of the floor, below the middle row.
constexpr const char kOneTable[] = R"(
----------------
----------------
----------------
................
................
................
................
................
................
................
........r2b.....
................
................
    )";

// A back row of tables for two from the guests' way in, their chairs closer than her shoes: a
// table in front of it is reached round its right end.
constexpr const char kBackRowClosed[] = R"(
----------------
----------------
----------------
................
................
.r2b..r2b..r2b..
................
................
................
................
................
....g2y.........
................
    )";

// A table for four and a table for six side by side, their guests closer than her figure.
constexpr const char kTablesTooClose[] = R"(
----------------
----------------
----------------
................
................
................
................
..p4b....g6g....
..y4g....b6p....
.........r6y....
................
................
................
    )";

// A table for two at the front left of the floor, its front reached from above on either side.
constexpr const char kTableAtTheFront[] = R"(
----------------
----------------
----------------
................
................
................
................
................
................
................
..r2b...........
................
................
    )";

// Two tables for two in the middle row, the phone's desk on the floor right of them.
constexpr const char kMiddleRow[] = R"(
--------p-------
----------------
----------------
................
................
................
................
................
..r2b...g2y.....
................
................
................
................
    )";

// The bar along the left wall and a table for two beside the foot of its counter, below its
// lowest stools, closer than her figure.
constexpr const char kTableByTheBar[] = R"(
----------------
----------------
----------------
r&lt;..............
g...............
b...............
y...............
r...............
g...............
b...............
y...............
....r2b.........
................
    )";

// The high chairs on the floor at the right and a table for four beside them, closer than her
// figure.
constexpr const char kTableByTheHighChairs[] = R"(
h---------------
----------------
----------------
................
................
................
................
................
................
................
............p4b.
............y4g.
................
    )";

// The waypoint of the column nearest to x in the row at or below y.
TPoint WaypointAtOrBelow(int x, int y) {
  return TPoint((x + kCell / 2) / kCell * kCell, (y + kCell - 1) / kCell * kCell);
}

// Every table served from behind, clear of its guests' heads: at its middle on the row where her
// feet graze its island's top, where she reaches it.
void ServeBehindTheGuests(TGameFloor& floor, walk_test::TScopedStandSpots& spots) {
  const std::vector<bool> reached = floor.GetHeroine(0)->GetPathFinder().ReachableFrom(
      TPathFinder::CellOf(floor.GetHeroine(0)->GetPosition()));
  for (const walk_test::TIsland& island : walk_test::Islands(floor, false)) {
    for (const auto& table : floor.GetTables()) {
      if (island.stations.empty() || island.stations.front() != table.get()) continue;
      const int feet = island.box.top + walk_test::kGraze - TNelo::kFeet.bottom;
      const TPoint spot((table->GetPosition().x + kCell / 2) / kCell * kCell, feet / kCell * kCell);
      const TVec2 at(static_cast<float>(spot.x), static_cast<float>(spot.y));
      if (reached[static_cast<size_t>(TPathFinder::CellOf(at))]) spots.Set(table.get(), spot);
    }
  }
}

// How far down her position must be for her feet to keep out of the first table's island.
int BelowTheFirstIsland(TGameFloor& floor) {
  return walk_test::Islands(floor, false).front().box.bottom - walk_test::kGraze - TNelo::kFeet.top;
}

// The first waypoint in front of the first table's island, in the column of the x.
TPoint InFrontOfTheFirstTable(TGameFloor& floor, int x) {
  return WaypointAtOrBelow(x, BelowTheFirstIsland(floor));
}

// The first table's stand spot in front of its middle, where her figure rises over its cloth.
void ServeOverTheCloth(TGameFloor& floor, walk_test::TScopedStandSpots& spots) {
  TEatingStation& table = *floor.GetTables().front();
  spots.Set(&table, InFrontOfTheFirstTable(floor, table.GetPosition().x));
}

// The first table's stand spot in front of its right chair: her figure rises over the chair.
void ServeInFrontOfAChair(TGameFloor& floor, walk_test::TScopedStandSpots& spots) {
  TEatingStation& table = *floor.GetTables().front();
  spots.Set(&table, InFrontOfTheFirstTable(floor, table.GetChair(1)->GetPosition().x));
}

// The first table's stand spot in front of it, in the middle, on the first waypoint clear of
// its island where her figure leaves the cloth's middle in sight.
void ServeFromTheFrontOnly(TGameFloor& floor, walk_test::TScopedStandSpots& spots) {
  TEatingStation& table = *floor.GetTables().front();
  const TRect around = walk_test::Around(table);
  const TRect cloth = walk_test::DrawnOf(table).front().rect;
  const int below =
      std::max(BelowTheFirstIsland(floor), (cloth.top + cloth.bottom) / 2 + 1 - TNelo::kFigure.top);
  spots.Set(&table, WaypointAtOrBelow((around.left + around.right) / 2, below));
}

// Her grid without the first table's first chair: she may stand on its picture.
void LeaveAChairOffHerGrid(TGameFloor& floor, walk_test::TScopedStandSpots&) {
  walk_test::BlockWhatIsDrawn(floor, "table 1's chair 1");
}

// Her start a pixel or three off its cell's waypoint, by the corner of one of the first table's
// chairs: her feet there touch nothing drawn and nor do they at the waypoint, but on her way to
// it, down or up first and then across, they pass over the chair's corner; nowhere is she more
// than a graze into the table's island.
void StartByAChairsCorner(TGameFloor& floor, walk_test::TScopedStandSpots&) {
  TNelo& heroine = *floor.GetHeroine(0);
  const std::vector<walk_test::TDrawn> drawn = walk_test::DrawnOn(floor);
  const TRect island = walk_test::Islands(floor, false).front().box;
  const std::vector<bool> reached =
      heroine.GetPathFinder().ReachableFrom(TPathFinder::CellOf(heroine.GetPosition()));
  const auto clear = [&](const TVec2& at) {
    return walk_test::Touched(walk_test::FeetAt(at), drawn).empty();
  };
  for (const walk_test::TDrawn& chair : drawn) {
    if (chair.what.find("table 1's chair") != 0) continue;
    for (int cell = 0; cell < TPathFinder::kCellCount; ++cell) {
      const TVec2 waypoint = TPathFinder::WaypointOf(cell);
      if (!reached[static_cast<size_t>(cell)] || !clear(waypoint) ||
          std::abs(waypoint.x - static_cast<float>(chair.rect.left + chair.rect.right) / 2) > 60 ||
          std::abs(waypoint.y - static_cast<float>(chair.rect.bottom)) > 60)
        continue;
      for (int dx = -3; dx <= 2; ++dx) {
        for (int dy = -3; dy <= 2; ++dy) {
          const TVec2 start = waypoint + TVec2(static_cast<float>(dx), static_cast<float>(dy));
          const TVec2 corner(start.x, waypoint.y);
          if (TPathFinder::CellOf(start) != cell || !clear(start) ||
              walk_test::Touched(walk_test::FeetAt(corner), {chair}).empty() ||
              walk_test::Depth(walk_test::FeetAt(corner), island) > walk_test::kGraze ||
              walk_test::Depth(walk_test::FeetAt(start), island) > walk_test::kGraze)
            continue;
          heroine.SetPosition(start);
          return;
        }
      }
    }
  }
  ADD_FAILURE() << "no start by a chair's corner";
}

struct TKnownBadWalk {
  const char* what;
  const char* layout;
  std::vector<TSetupChange> setup;
  // Her grid blocks only what is drawn on the floor, where she stands is the floor's; else it
  // blocks the islands too and every table is served from behind, clear of its guests' heads.
  bool drawnOnly;
  // A change of the floor as opened and seated (and its grid made), null for none.
  void (*change)(TGameFloor&, walk_test::TScopedStandSpots&);
  // The rules that fail, the first of them naming what is wrong.
  std::set<ERule> rules;
  const char* named;
};

const TKnownBadWalk kKnownBad[] = {
    {"her grid without a chair",
     kOneTable,
     {},
     true,
     LeaveAChairOffHerGrid,
     {ERule::kGrid},
     "on table 1's chair 1"},
    {"the ticket station used from the kitchen's wall",
     kOneTable,
     {kTicketStationFromTheWall},
     false,
     nullptr,
     {ERule::kStandSpot},
     "the ticket station's stand spot (520, 292) is off the floor she reaches"},
    {"her start by a chair's corner",
     kOneTable,
     {},
     false,
     StartByAChairsCorner,
     {ERule::kWalkOver},
     "from her start ("},
    {"a back row that closes the floor",
     kBackRowClosed,
     {kStartBelowTheBackRow, kDishCartAside},
     false,
     nullptr,
     {ERule::kLongWalk, ERule::kAisle},
     "to table 4"},
    {"a table served only from the front",
     kTableForSix,
     {},
     false,
     ServeFromTheFrontOnly,
     {ERule::kLongWalk},
     "from the ticket station (522, 318) to table 1"},
    {"a stand spot over the cloth",
     kTableAtTheFront,
     {},
     false,
     ServeOverTheCloth,
     {ERule::kOverTheCloth},
     "table 1's stand spot (414, 702) puts her figure (397, 581)-(432, 683) over the middle of "
     "table 1's cloth"},
    {"a stand spot in front of a chair",
     kTableAtTheFront,
     {},
     false,
     ServeInFrontOfAChair,
     {ERule::kInAChair},
     "table 1's stand spot (486, 702) puts her figure in table 1's chair 2"},
    {"two tables closer than her figure",
     kTablesTooClose,
     {},
     false,
     nullptr,
     {ERule::kAisle},
     "an aisle of "},
    {"a table closer to the bar than her figure",
     kTableByTheBar,
     {},
     false,
     nullptr,
     {ERule::kAisle},
     "the bar"},
    {"a table closer to the high chairs than her figure",
     kTableByTheHighChairs,
     {},
     false,
     nullptr,
     {ERule::kAisle},
     "and the high chairs"},
    {"a table's guests between the dish cart and the next table",
     kMiddleRow,
     {kDishCartLevelWithTheMiddleRow},
     true,
     nullptr,
     {ERule::kIsland},
     "from the dish cart (858, 498) to table 1 her feet"},
    {"the phone's desk between the dish cart and the tables",
     kMiddleRow,
     {kDishCartLevelWithTheMiddleRow, kPhoneInTheWay},
     true,
     nullptr,
     {ERule::kIsland},
     "into the phone's island"},
    {"the dish cart under the cooking window",
     kTableAtTheFront,
     {kDishCartUnderTheWindow},
     false,
     nullptr,
     {ERule::kUnderTheCookingWindow},
     "the dish cart ("},
    {"her figure at the dish cart under the cooking window",
     kTableAtTheFront,
     {kDishCartUsedUnderTheWindow},
     false,
     nullptr,
     {ERule::kUnderTheCookingWindow},
     "her figure at the dish cart's stand spot"},
};

// The level file of the test's bundle with its layout replaced.
void ReplaceLayout(const std::string& name, const char* layout) {
  const std::string path = kxtest::AssetDir() + "/" + name;
  std::string text;
  ASSERT_TRUE(kxtest::ReadFile(path, text)) << path;
  ASSERT_TRUE(asset_text::ReplaceLayout(text, layout)) << name;
  ASSERT_TRUE(kxtest::WriteFile(path, text)) << path;
}

std::string List(const std::vector<TFault>& faults) {
  std::string list;
  for (const TFault& fault : faults) list += "\n  " + fault.text;
  return list;
}

class WalkKnownBad : public walk_test::BundleFloorTest {
 protected:
  void SetUp() override {
    BundleFloorTest::SetUp();
    restaurant = "diner";
    ASSERT_TRUE(kxtest::ReadFile(kxtest::AssetDir() + "/" + kFirstDay, firstDay));
    ASSERT_TRUE(kxtest::ReadFile(kxtest::AssetDir() + "/" + kSetup, setup));
  }

  void TearDown() override {
    EXPECT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + kFirstDay, firstDay));
    EXPECT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + kSetup, setup));
    BundleFloorTest::TearDown();
  }

  // The case's floor opened, seated by the first kind of guest, its grid blocking what is drawn
  // and the case's changes made.
  void Open(const TKnownBadWalk& bad, walk_test::TScopedStandSpots& spots) {
    ASSERT_NO_FATAL_FAILURE(ReplaceLayout(kFirstDay, bad.layout));
    std::string changed = setup;
    for (const TSetupChange& change : bad.setup) {
      ASSERT_TRUE(asset_text::SetAttributes(changed, change.element, change.attributes))
          << kSetup << " has no " << change.element;
    }
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + kSetup, changed));
    StartLevel(0, TGameSession::kStoryMode);
    walk_test::SeatEverywhere(*floor, guestTypes.front());
    floor->UpdateWalkingFloor();
    Change(bad, spots);
  }

  // The case's grid and stand spots on the floor as seated, and its own change.
  void Change(const TKnownBadWalk& bad, walk_test::TScopedStandSpots& spots) {
    walk_test::BlockWhatIsDrawn(*floor, "", !bad.drawnOnly);
    if (!bad.drawnOnly) ServeBehindTheGuests(*floor, spots);
    if (bad.change) bad.change(*floor, spots);
  }

  // It fails for its own rules and no other; each of them fails, the first naming what is wrong.
  static void ExpectItsOwnFaults(const TKnownBadWalk& bad, const std::vector<TFault>& faults) {
    std::vector<TFault> others;
    std::copy_if(faults.begin(), faults.end(), std::back_inserter(others),
                 [&bad](const TFault& fault) { return !bad.rules.count(fault.rule); });
    EXPECT_TRUE(others.empty()) << "it fails for another reason too:" << List(others);
    for (const ERule rule : bad.rules) {
      EXPECT_NE(walk_test::FaultList(faults, rule), "")
          << walk_test::RuleTitle(rule) << " holds:" << List(faults);
    }
    const ERule first = *bad.rules.begin();
    EXPECT_NE(walk_test::FaultList(faults, first).find(bad.named), std::string::npos)
        << "no fault names \"" << bad.named << "\":" << List(faults);
  }

  std::string firstDay;
  std::string setup;
};

TEST_F(WalkKnownBad, EachFailsForItsOwnRuleAloneNamingWhatIsWrong) {
  for (const TKnownBadWalk& bad : kKnownBad) {
    SCOPED_TRACE(bad.what);
    walk_test::TScopedStandSpots spots;
    ASSERT_NO_FATAL_FAILURE(Open(bad, spots));
    ExpectItsOwnFaults(bad, walk_test::FloorFaults(*floor, false));
    CloseGame();
  }
}

// The whole-floor pass seats every kind of guest in turn: a fault any kind brings is listed once,
// and a walk too long once, at its longest.
TEST_F(WalkKnownBad, TheWholeFloorPassListsEachFaultOnceOverTheKindsOfGuest) {
  for (const TKnownBadWalk& bad : kKnownBad) {
    if (std::string(bad.what) != "a table served only from the front" &&
        std::string(bad.what) != "a table's guests between the dish cart and the next table")
      continue;
    SCOPED_TRACE(bad.what);
    walk_test::TScopedStandSpots spots;
    ASSERT_NO_FATAL_FAILURE(Open(bad, spots));
    const walk_test::TWholeFloor whole =
        walk_test::WholeFloorFaults(*floor, guestTypes, false, [&] { Change(bad, spots); });
    ExpectItsOwnFaults(bad, whole.faults);
    std::set<std::string> seen;
    for (const TFault& fault : whole.faults) {
      EXPECT_TRUE(seen.insert(fault.key.empty() ? fault.text : fault.key).second)
          << "listed twice: " << fault.text;
    }
    CloseGame();
  }
}

// The walk limits pinned: walks round a wall across her way, each just over or just within a
// limit, measured as the floor check measures them (the route the path finder gives, walked y
// before x). The wall stands from the kitchen's wall down to its foot, her way at y = 402.
TEST(WalkLimits, AWalkJustOverALimitIsTooLongAndOneJustWithinIsNot) {
  const struct {
    const char* what;
    float fromX;
    float toX;
    // The wall's foot.
    int foot;
    float walked;
    bool natural;
  } cases[] = {
      {"just over 1.5 times, 36 px over 120", 420, 720, 450, 456, false},
      {"just within 1.5 times", 420, 720, 444, 444, true},
      {"just over 120 px longer, 3.2 times", 540, 600, 438, 192, false},
      {"120 px longer, 3 times", 540, 600, 432, 180, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPathFinder grid;
    grid.RebuildBlocked({TRect(560, 280, 580, c.foot)}, TNelo::kFeet);
    const TVec2 from(c.fromX, 402);
    const TVec2 to(c.toX, 402);
    const walk_test::TRoute route = walk_test::RouteOf(grid, from, to);
    walk_test::TWalk walk{{"here", from}, {"there", to}, route.length, (to - from).Length()};
    EXPECT_FLOAT_EQ(walk.walked, c.walked) << walk_test::WalkText(walk);
    EXPECT_EQ(walk_test::IsNatural(walk), c.natural) << walk_test::WalkText(walk);
  }
}

// The route the check looks at is the way she walks: as long as her walk in 20 ms steps, through
// each place those steps reach (from a start off the grid's waypoints too, whose first move is
// down or up to the first waypoint's row, then across).
TEST(WalkRoute, TheRouteIsWhereHerStepsTakeHer) {
  TPathFinder grid;
  grid.RebuildBlocked({TRect(560, 280, 580, 450), TRect(640, 520, 700, 560)}, TNelo::kFeet);
  const std::pair<TVec2, TVec2> walks[] = {
      {{420, 402}, {720, 402}}, {{421, 405}, {800, 600}}, {{880, 430}, {450, 650}}};
  for (const auto& [from, to] : walks) {
    SCOPED_TRACE(walk_test::PointText(from) + " to " + walk_test::PointText(to));
    const walk_test::TRoute route = walk_test::RouteOf(grid, from, to);
    ASSERT_GE(route.points.size(), 2u);
    EXPECT_EQ(route.points.front(), from);
    EXPECT_NEAR(route.length, walk_test::Walk(grid, from, to), 0.01f);
    // Each step's place lies on the route.
    grid.FindPath(from, to);
    TVec2 at = from;
    bool arrived = false;
    for (int step = 0; step < 10000 && !arrived; ++step) {
      TVec2 next;
      arrived = grid.Step(at, &next, TNelo::kDefaultWalkSpeed, sim_test::kStepSeconds);
      at = next;
      bool on = false;
      for (size_t k = 1; k < route.points.size() && !on; ++k) {
        const TVec2 a = route.points[k - 1];
        const TVec2 b = route.points[k];
        on =
            (a.x == b.x && at.x == a.x && std::min(a.y, b.y) <= at.y &&
             at.y <= std::max(a.y, b.y)) ||
            (a.y == b.y && at.y == a.y && std::min(a.x, b.x) <= at.x && at.x <= std::max(a.x, b.x));
      }
      ASSERT_TRUE(on) << "her step reaches " << walk_test::PointText(at) << ", off the route";
    }
    EXPECT_EQ(at, route.points.back());
    grid.ClearPath();
  }
}

// A known-bad case moves an element of the setup by its name, whatever else its line says.
TEST(AssetText, AnElementTakesTheAttributesGivenByItsWholeName) {
  const std::string setup = R"(<snack2 x="8" y="7"/><snack x="9" y="6"/><cart x="9" standx="-4"/>)";
  const struct {
    const char* element;
    const char* attributes;
    std::string changed;  // empty: no such element
  } cases[] = {
      {"cart", R"(x="98" standx="-60")",
       R"(<snack2 x="8" y="7"/><snack x="9" y="6"/><cart x="98" standx="-60"/>)"},
      {"snack2", R"(y="71")",
       R"(<snack2 x="8" y="71"/><snack x="9" y="6"/><cart x="9" standx="-4"/>)"},
      {"snack", R"(top="5" x="1")",
       R"(<snack2 x="8" y="7"/><snack x="1" y="6" top="5"/><cart x="9" standx="-4"/>)"},
      {"x", R"(x="1")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    std::string text = setup;
    EXPECT_EQ(asset_text::SetAttributes(text, c.element, c.attributes), !c.changed.empty());
    EXPECT_EQ(text, c.changed.empty() ? setup : c.changed);
  }
}

// How far her feet reach into a box: the shortest way out of it.
TEST(WalkIslands, HerFeetReachIntoABoxAsFarAsTheShortestWayOut) {
  const TRect box(100, 100, 200, 300);
  const struct {
    TRect feet;
    int depth;
  } cases[] = {
      {{50, 150, 73, 158}, 0},     // apart
      {{77, 150, 100, 158}, 0},    // edge to edge
      {{80, 150, 103, 158}, 3},    // a graze from the left
      {{140, 96, 163, 104}, 4},    // a graze from the top
      {{140, 150, 163, 158}, 58},  // well inside: 58 up to the top
      {{140, 290, 163, 298}, 10},  // at the foot
  };
  for (const auto& c : cases) {
    EXPECT_EQ(walk_test::Depth(c.feet, box), c.depth) << walk_test::RectText(c.feet);
  }
}

}  // namespace
