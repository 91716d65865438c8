// The walk rule, the aisle rule, the rules of where she stands to serve and the cooking window's
// corner fail where a player meets the fault: copies of the diner's first day with its layout
// replaced (and the floor changed as opened, or its dish cart moved), each failing for its own
// rules alone, naming the walk, the aisle, the stand spot or what lies under the window; with
// those rules left out the same floor passes every other check of her walks and stand spots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/path_finder.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/stations/nelo.h"
#include "game/testing/walk_test_support.h"
#include "testing/test_support.h"

namespace {

using walk_test::ERule;
using walk_test::TFault;

constexpr const char* kFirstDay = "restaurants/diner/levels/level_001.xml";
constexpr const char* kSetup = "restaurants/diner/setup.xml";
// The dish cart low on the right wall, clear of every table of the layouts below, whatever the
// diner's own floors need.
constexpr const char* kDishCartAside = R"(<dishcart x="985" y="650" standx="-60" standy="20"/>)";
// The dish cart in the top right corner, where the cooking window opens over it; she uses it
// from outside the window.
constexpr const char* kDishCartUnderTheWindow =
    R"(<dishcart x="960" y="280" standx="-120" standy="80"/>)";
// The dish cart clear of the window, but used from a spot where the window hides her.
constexpr const char* kDishCartUsedUnderTheWindow =
    R"(<dishcart x="985" y="420" standx="-55" standy="-50"/>)";

// A back row of tables for two from the guests' way in to x = 919, their chairs 20 px apart
// (less than her shoes): a table in front of it is reached round its right end.
constexpr const char kBackRowClosed[] = R"(
----------------
----------------
----------------
................
................
.r2b...r2b...r2b
................
................
....g2y.........
................
................
................
................
    )";

// A table for two just under the kitchen's counter, its back on the way along the counter.
constexpr const char kTableUnderTheCounter[] = R"(
----------------
----------------
----------------
................
.......r2b......
................
................
................
................
................
................
................
................
    )";

// A table for four and a table for six side by side, their guests closer than her figure.
constexpr const char kTablesTooClose[] = R"(
----------------
----------------
----------------
................
................
..p4b.....g6g...
..y4g.....b6p...
..........r6y...
................
................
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

// The first waypoint in front of all that is drawn of the first table, in the column of the x.
FW51::TPoint InFrontOfTheFirstTable(TGameFloor& floor, int x) {
  constexpr int kCell = TPathFinder::kCellSize;
  const FW51::TRect around = walk_test::Around(*floor.GetTables().front());
  return FW51::TPoint((x + kCell / 2) / kCell * kCell,
                      (around.bottom - TNelo::kFeet.top + kCell - 1) / kCell * kCell);
}

// The first table's stand spot in front of its middle, where her figure rises over its cloth.
void ServeOverTheCloth(TGameFloor& floor) {
  TEatingStation& table = *floor.GetTables().front();
  table.SetStandPoint(InFrontOfTheFirstTable(floor, table.GetPosition().x));
}

// The first table's stand spot in front of its right chair: her figure rises over the chair.
void ServeInFrontOfAChair(TGameFloor& floor) {
  TEatingStation& table = *floor.GetTables().front();
  table.SetStandPoint(InFrontOfTheFirstTable(floor, table.GetChair(1)->GetPosition().x));
}

// The first table's stand spot in front of it, in the middle, on the first waypoint clear of
// all that is drawn of it where her figure leaves the cloth's middle in sight.
void ServeFromTheFrontOnly(TGameFloor& floor) {
  constexpr int kCell = TPathFinder::kCellSize;
  TEatingStation& table = *floor.GetTables().front();
  const FW51::TRect around = walk_test::Around(table);
  const FW51::TRect cloth = walk_test::DrawnOf(table).front().rect;
  const int column = ((around.left + around.right) / 2 + kCell / 2) / kCell;
  const int below = std::max(around.bottom - TNelo::kFeet.top,
                             (cloth.top + cloth.bottom) / 2 + 1 - TNelo::kFigure.top);
  table.SetStandPoint(FW51::TPoint(column * kCell, (below + kCell - 1) / kCell * kCell));
}

struct TKnownBadWalk {
  const char* what;
  const char* layout;
  // A change of the floor as opened and seated; null for none.
  void (*change)(TGameFloor&);
  // The rules that fail, the first of them naming what is wrong.
  std::set<ERule> rules;
  const char* named;
  // The dish cart's line of the setup.
  const char* dishCart;
};

const TKnownBadWalk kKnownBad[] = {
    {"a back row that closes the floor",
     kBackRowClosed,
     nullptr,
     {ERule::kLongWalk, ERule::kAisle},
     "from the ticket station (520, 320) to table 4",
     nullptr},
    {"a table under the counter served only from the front",
     kTableUnderTheCounter,
     ServeFromTheFrontOnly,
     {ERule::kLongWalk},
     "to table 1",
     nullptr},
    {"a stand spot over the cloth",
     kTableAtTheFront,
     ServeOverTheCloth,
     {ERule::kOverTheCloth},
     "table 1's stand spot (414, 702) puts her figure (397, 581)-(432, 683) over the middle of "
     "table 1's cloth",
     nullptr},
    {"a stand spot in front of a chair",
     kTableAtTheFront,
     ServeInFrontOfAChair,
     {ERule::kInAChair},
     "table 1's stand spot (486, 702) puts her figure in table 1's chair 2",
     nullptr},
    {"two tables closer than her figure",
     kTablesTooClose,
     nullptr,
     {ERule::kAisle},
     "table 2's guest on seat 1 (563, 331)-(627, 365) and table 1's guest on seat 4 (467, "
     "362)-(531, 396): an aisle of 32 px",
     nullptr},
    {"the dish cart under the cooking window",
     kTableAtTheFront,
     nullptr,
     {ERule::kUnderTheCookingWindow},
     "the dish cart (",
     kDishCartUnderTheWindow},
    {"her figure at the dish cart under the cooking window",
     kTableAtTheFront,
     nullptr,
     {ERule::kUnderTheCookingWindow},
     "her figure at the dish cart's stand spot",
     kDishCartUsedUnderTheWindow},
};

// The level file of the test's bundle with its layout replaced.
void ReplaceLayout(const std::string& name, const char* layout) {
  const std::string path = kxtest::AssetDir() + "/" + name;
  std::string text;
  ASSERT_TRUE(kxtest::ReadFile(path, text)) << path;
  const size_t open = text.find("<layout>");
  const size_t close = text.find("</layout>");
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << name;
  const size_t from = open + std::strlen("<layout>");
  text.replace(from, close - from, layout);
  ASSERT_TRUE(kxtest::WriteFile(path, text)) << path;
}

std::string List(const std::vector<TFault>& faults) {
  std::string list;
  for (const TFault& fault : faults) list += "\n  " + fault.text;
  return list;
}

using WalkKnownBad = walk_test::BundleFloorTest;

TEST_F(WalkKnownBad, EachFailsForItsOwnRulesAloneNamingTheWalkOrTheAisle) {
  restaurant = "diner";
  std::string kept;
  ASSERT_TRUE(kxtest::ReadFile(kxtest::AssetDir() + "/" + kFirstDay, kept));
  const std::string setupPath = kxtest::AssetDir() + "/" + kSetup;
  std::string setup;
  ASSERT_TRUE(kxtest::ReadFile(setupPath, setup));
  const size_t cart = setup.find("<dishcart ");
  const size_t cartEnd = setup.find("/>", cart);
  ASSERT_TRUE(cart != std::string::npos && cartEnd != std::string::npos) << kSetup;
  for (const TKnownBadWalk& bad : kKnownBad) {
    SCOPED_TRACE(bad.what);
    ReplaceLayout(kFirstDay, bad.layout);
    std::string changed = setup;
    changed.replace(cart, cartEnd + 2 - cart, bad.dishCart ? bad.dishCart : kDishCartAside);
    ASSERT_TRUE(kxtest::WriteFile(setupPath, changed));
    StartLevel(0, TGameSession::kStoryMode);
    sim_test::SeatEveryTable(*floor, guestTypes.front().c_str(), TLevelManager::kDefaultDish);
    floor->UpdateWalkingFloor();
    if (bad.change) bad.change(*floor);
    const std::vector<TFault> faults = walk_test::FloorFaults(*floor, false);
    // With its rules left out, it passes.
    std::vector<TFault> others;
    std::copy_if(faults.begin(), faults.end(), std::back_inserter(others),
                 [&bad](const TFault& fault) { return !bad.rules.count(fault.rule); });
    EXPECT_TRUE(others.empty()) << "it fails for another reason too:" << List(others);
    // Each of its rules fails; the first names what is wrong.
    for (const ERule rule : bad.rules) {
      EXPECT_NE(walk_test::FaultList(faults, rule), "")
          << "rule " << static_cast<int>(rule) << " holds:" << List(faults);
    }
    const ERule first = *bad.rules.begin();
    EXPECT_NE(walk_test::FaultList(faults, first).find(bad.named), std::string::npos)
        << "no fault names \"" << bad.named << "\":" << List(faults);
    CloseGame();
  }
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + kFirstDay, kept));
  ASSERT_TRUE(kxtest::WriteFile(setupPath, setup));
}

}  // namespace
