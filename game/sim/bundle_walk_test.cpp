// Where the heroine walks and stands on every floor of the bundle's restaurants (each story day,
// each endless difficulty with every table its upgrades add, each extra level played there),
// against what the art draws there: with every table and every stool of the bar seated by each
// kind of guest, no place of her grid that she reaches from her start puts her feet on a table's
// cloth, a chair, a seated guest or the bar; her start and her stand spot at every table are
// such places, the stand spot outside all that is drawn of the table (so never between its
// guests), her figure there in no chair's picture and, drawn over the table, leaving its cloth in
// sight; so is the stand spot of every other place she may be sent to there (a bar seat group,
// the counter's slots, a station the day or an upgrade of the endless shift puts on the floor);
// her walks from every place she works at (her start, the ticket station, the counter slots, the
// dish cart and every station there) and from every table's stand spot to every table, bar seat
// group and the dish cart keep her feet off all of it and out of every other island (a table with
// its chairs, guests and shadow; the bar; a station on the floor), enter the one she goes to only
// at its stand spot, and are at most 1.5 times the straight line or 120 px longer; and each
// table stands as an island, an aisle as wide as her figure between it and its neighbours
// (walk_test_support.h). Each floor's worst walk is printed and every fault listed under
// build/<preset>/artifacts/walks/. On the museum's floors her robot rests beside her on open
// floor. And as drawn: standing in front of a table she covers its hearts and order bubble,
// standing behind it they cover her.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/stations/chair.h"
#include "game/stations/dish_cart.h"
#include "game/stations/eating_station.h"
#include "game/stations/flying_object.h"
#include "game/stations/nelo.h"
#include "game/stations/nelo_helper.h"
#include "game/stations/rose_station.h"
#include "game/testing/service_test_support.h"
#include "game/testing/session_test_support.h"
#include "game/testing/sim_test_support.h"
#include "game/testing/walk_test_support.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"

namespace {

using FW51::TRect;
using FW51::TVec2;
using walk_test::FeetAt;
using walk_test::MayBeSentTo;
using walk_test::NameOf;
using walk_test::PointText;
using walk_test::Touched;

constexpr const char* kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
constexpr int kStoryDays = 10;
constexpr int kEndlessDifficulties = 3;
constexpr const char* kExtraLevelFolder = "config/levels";
class BundleWalkTest : public walk_test::BundleFloorTest {
 protected:
  // The floor that open opens, checked with every kind of guest at all its tables and on all
  // the bar's stools (its walking floor made anew, as seating a party makes it). Each rule's
  // faults are listed whole, each once, and the floor's worst walk is printed; the faults go to
  // the restaurant's list under the artefacts too.
  void CheckFloor(const std::string& name, const std::function<void()>& open,
                  bool endless = false) {
    SCOPED_TRACE(name);
    open();
    TNelo& heroine = *floor->GetHeroine(0);
    const TVec2 start = heroine.GetPosition();
    ASSERT_FALSE(heroine.GetPathFinder().IsBlocked(TPathFinder::CellOf(start)))
        << "her start " << PointText(start) << " is off the floor she walks: her feet on "
        << Touched(FeetAt(start), walk_test::DrawnOn(*floor));
    const walk_test::TWholeFloor whole = walk_test::WholeFloorFaults(*floor, guestTypes, endless);
    const walk_test::TWalk* worst = whole.Worst();
    using walk_test::ERule;
    std::printf("[walks] %-22s worst %s; %d too long, %d narrow aisles, %d through islands\n",
                name.c_str(), worst ? walk_test::WalkText(*worst).c_str() : "none",
                whole.Count(ERule::kLongWalk), whole.Count(ERule::kAisle),
                whole.Count(ERule::kIsland));
    TFloorSummary each{name, {}};
    for (const ERule rule : walk_test::kRules) {
      each.counts[rule] = whole.Count(rule);
      EXPECT_EQ(whole.Count(rule), 0)
          << walk_test::RuleTitle(rule) << walk_test::FaultList(whole.faults, rule);
      if (whole.Count(rule) > 0)
        faultList += name + ": " + walk_test::RuleTitle(rule) +
                     walk_test::FaultList(whole.faults, rule) + "\n";
    }
    summary.push_back(std::move(each));
  }

  // What her feet touch on her walk from one point to the other, with where; "" for nothing.
  std::string WalkTouches(const TVec2& from, const TVec2& to) {
    TPathFinder& grid = floor->GetHeroine(0)->GetPathFinder();
    return walk_test::WalkOver(
        walk_test::RouteOf(grid, from, to), walk_test::DrawnOn(*floor),
        grid.ReachableFrom(TPathFinder::CellOf(floor->GetHeroine(0)->GetPosition())));
  }

  void CheckRestaurant(const std::string& name) {
    restaurant = name;
    Session().SetLevelMode(0);
    for (int day = 1; day <= kStoryDays; ++day) {
      CheckFloor(name + " day " + std::to_string(day),
                 [&] { StartLevel(day - 1, TGameSession::kStoryMode); });
    }
    for (int difficulty = 1; difficulty <= kEndlessDifficulties; ++difficulty) {
      CheckFloor(
          name + " endless " + std::to_string(difficulty),
          [&] {
            StartLevel(difficulty - 1, TGameSession::kEndlessMode);
            while (game->HasNextLayout()) game->AddNextLayoutTables();
          },
          true);
    }
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(kxtest::AssetDir()) / kExtraLevelFolder)) {
      if (entry.path().extension() != ".xml") continue;
      const std::string path =
          std::string("assets/") + kExtraLevelFolder + "/" + entry.path().filename().string();
      ASSERT_TRUE(Session().SetLevelFile(path.c_str())) << path;
      if (Session().GetCurrentRestaurant() != FW51::str(name.c_str())) continue;
      Session().SetLevelMode(1);
      CheckFloor(entry.path().stem().string(), [&] { StartLevel(0, TGameSession::kStoryMode); });
      Session().SetLevelMode(0);
    }
    std::string counts;
    for (const walk_test::ERule rule : walk_test::kRules) {
      int faults = 0;
      int floors = 0;
      for (const TFloorSummary& each : summary) {
        const auto found = each.counts.find(rule);
        const int count = found == each.counts.end() ? 0 : found->second;
        faults += count;
        floors += count > 0;
      }
      counts += "; " + walk_test::RuleTitle(rule) + " " + std::to_string(faults) + " on " +
                std::to_string(floors) + " floors";
    }
    std::printf("[walks] %s: %d floors%s\n", name.c_str(), static_cast<int>(summary.size()),
                counts.c_str());
    std::filesystem::create_directories(kxtest::ArtifactDir() + "/walks");
    kxtest::WriteFile(kxtest::ArtifactDir() + "/walks/" + name + ".txt", faultList);
  }

  // Each floor checked: its faults by rule.
  struct TFloorSummary {
    std::string floor;
    std::map<walk_test::ERule, int> counts;
  };
  std::vector<TFloorSummary> summary;
  // Every fault of every floor checked, floor by floor.
  std::string faultList;
};

class BundleWalkRestaurantTest : public BundleWalkTest,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(BundleWalkRestaurantTest, SheWalksRoundTheTablesAndServesThemFromTheFloor) {
  CheckRestaurant(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleWalkRestaurantTest, ::testing::ValuesIn(kRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// On every floor of the museum (its story days, its endless difficulties with every table
// their upgrades add), with every table seated by each kind of guest: wherever she stands to
// serve or to use a station, her robot comes to rest beside her on the open floor, on her grid,
// drawn over no table's cloth, no seated guest (head and all), not the dish cart and not the
// rose vase (it may stand behind them).
TEST_F(BundleWalkTest, OnTheMuseumsFloorsHerRobotRestsBesideHerOnOpenFloor) {
  restaurant = "museum";
  const auto check = [this](const std::string& name, bool endless) {
    SCOPED_TRACE(name);
    TNelo& heroine = *floor->GetHeroine(0);
    TNeloHelper* robot = heroine.GetHelper();
    ASSERT_NE(robot, nullptr);
    const TPathFinder& grid = heroine.GetPathFinder();
    std::set<std::string> faults;
    for (const std::string& type : guestTypes) {
      sim_test::SeatEveryTable(*floor, type.c_str(), TLevelManager::kDefaultDish);
      floor->UpdateWalkingFloor();
      // What it is not to be drawn over, and the line each is drawn by.
      std::vector<std::pair<walk_test::TDrawn, int>> things;
      for (TEatingStation* station : floor->GetEatingStations()) {
        for (walk_test::TDrawn& d : walk_test::DrawnOf(*station)) {
          if (d.what.find("'s cloth") != std::string::npos)
            things.emplace_back(std::move(d), station->GetSortKey());
        }
        if (const TParty* party = station->GetSeatedParty()) {
          for (const auto& member : party->GetMembers()) {
            const TChair* chair = station->GetChair(member->GetSeat());
            things.push_back({{NameOf(*floor, station) + "'s guest on seat " +
                                   std::to_string(member->GetSeat() + 1),
                               member->GetBounds()},
                              chair ? chair->GetFeetLine() : station->GetSortKey()});
          }
        }
      }
      things.push_back({{"the dish cart", floor->GetDishCart()->GetBounds()},
                        floor->GetDishCart()->GetSortKey()});
      if (floor->GetRoseStation()->IsEnabled())
        things.push_back({{"the rose vase", floor->GetRoseStation()->GetBounds()},
                          floor->GetRoseStation()->GetSortKey()});
      for (const walk_test::TPlace& spot : walk_test::FloorWalks(*floor, endless).spots) {
        // Her walk ends on the waypoint of the spot's cell.
        const TVec2 end = TPathFinder::WaypointOf(TPathFinder::CellOf(spot.at));
        const TVec2 rest = robot->RestBeside(grid, end);
        const std::string what =
            "with her at " + spot.what + " " + PointText(end) + ", the robot at " + PointText(rest);
        if (rest == end) faults.insert(what + " stands on her spot");
        if (grid.IsBlocked(TPathFinder::CellOf(rest))) faults.insert(what + " is off the floor");
        const TRect picture = robot->PictureAt(rest);
        for (const auto& [thing, key] : things) {
          if (TNeloHelper::SortKeyAt(rest) > key && TRect::Overlap(picture, thing.rect))
            faults.insert(what + " is drawn over " + thing.what);
        }
      }
    }
    std::string list;
    for (const std::string& fault : faults) list += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << list;
  };
  for (int day = 1; day <= kStoryDays; ++day) {
    StartLevel(day - 1, TGameSession::kStoryMode);
    check("museum day " + std::to_string(day), false);
  }
  for (int difficulty = 1; difficulty <= kEndlessDifficulties; ++difficulty) {
    StartLevel(difficulty - 1, TGameSession::kEndlessMode);
    while (game->HasNextLayout()) game->AddNextLayoutTables();
    check("museum endless " + std::to_string(difficulty), true);
  }
}

// On every floor of the museum, with its tables seated, thirty busts thrown at its tables in
// turn come to rest on the open floor: each picture wholly below the wall's band and right of
// the guests' way in (the line's place and the door), clear of every cloth, chair, seated guest
// and station; each where her feet may stand on the floor she reaches from her start, and her
// walk there keeps her feet off all that is drawn.
TEST_F(BundleWalkTest, EveryBustOfTheMuseumRestsOnTheOpenFloorSheWalksTo) {
  restaurant = "museum";
  constexpr int kBusts = 30;
  for (int day = 1; day <= kStoryDays; ++day) {
    SCOPED_TRACE("museum day " + std::to_string(day));
    StartLevel(day - 1, TGameSession::kStoryMode);
    sim_test::SeatEveryTable(*floor, guestTypes.front().c_str(), TLevelManager::kDefaultDish);
    floor->UpdateWalkingFloor();
    const auto& tables = floor->GetTables();
    ASSERT_FALSE(tables.empty());
    for (int i = 0; i < kBusts; ++i) {
      auto bust = std::make_unique<TFlyingObject>(
          TVec2(20, 20), tables[static_cast<size_t>(i) % tables.size()].get());
      TFlyingObject* flight = bust.get();
      floor->AddFlyingObject(std::move(bust));
      for (int step = 0; step < 50 * 30 && flight->IsInTheAir(); ++step) flight->Update(0.02f);
      ASSERT_FALSE(flight->IsInTheAir());
    }
    std::vector<walk_test::TDrawn> drawn = walk_test::DrawnOn(*floor);
    for (IStation* station : floor->GetStationList()) {
      if (dynamic_cast<TFlyingObject*>(station) || !MayBeSentTo(*floor, station, false)) continue;
      drawn.push_back({NameOf(*floor, station), station->GetBounds()});
    }
    const TVec2 start = floor->GetHeroine(0)->GetPosition();
    const std::vector<bool> reached =
        floor->GetHeroine(0)->GetPathFinder().ReachableFrom(TPathFinder::CellOf(start));
    for (const auto& flight : floor->GetFlyingObjects()) {
      const TRect bust = flight->GetBounds();
      const TVec2 at = flight->GetPosition();
      const std::string what = "the bust at " + PointText(at);
      EXPECT_GE(bust.top, TPathFinder::kTopBand.bottom) << what << " lies on the wall";
      EXPECT_GE(bust.left, TPathFinder::kLeftStrip.right) << what << " lies in the guests' way in";
      EXPECT_EQ(Touched(bust, drawn), "") << what;
      const bool onFloor = reached[static_cast<size_t>(TPathFinder::CellOf(at))];
      EXPECT_TRUE(onFloor) << what << " is off the floor she reaches";
      if (onFloor) EXPECT_EQ(WalkTouches(start, at), "") << "her walk to " << what;
    }
  }
}

// Standing in front of a table (her feet's line below the table's) she covers its hearts and
// order bubble; a step behind it they cover her, as its guests do. Read back from the game's own
// drawing of the diner's fifth day, where the two draw over each other.
TEST_F(BundleWalkTest, InFrontOfATableSheCoversItsHeartsAndBubbleAndBehindItTheyCoverHer) {
  kxtest::TScopedGLContext context{1024, 768};
  ASSERT_TRUE(context.IsValid());
  nullArt.reset();
  restaurant = "diner";
  StartLevel(4);
  sim_test::SeatEveryTable(*floor, "default", TLevelManager::kDefaultDish);
  TEatingStation* table = Table(0);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->GetSeatedParty(), nullptr);
  TNelo& heroine = *floor->GetHeroine(0);
  // A drawing alone, over two backgrounds: where both agree it covers the pixel.
  struct TAlone {
    kxtest::TImage magenta;
    kxtest::TImage green;
    bool Covers(int x, int y) const { return magenta.At(x, y) == green.At(x, y); }
  };
  const auto alone = [](const std::function<void()>& draw) {
    return TAlone{service_test::ServiceTest::Frame(1024, 768, draw, FW51::TColor(1, 0, 1, 1)),
                  service_test::ServiceTest::Frame(1024, 768, draw, FW51::TColor(0, 1, 0, 1))};
  };
  const auto near = [](const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b) {
    return std::abs(a[0] - b[0]) < 24 && std::abs(a[1] - b[1]) < 24 && std::abs(a[2] - b[2]) < 24;
  };
  const TAlone signs = alone([table] { table->DrawPartySigns(); });
  const float x = static_cast<float>(table->GetOrderBubblePoint().x);
  for (const bool inFront : {true, false}) {
    SCOPED_TRACE(inFront ? "in front of the table" : "behind the table");
    const int feet = table->GetSortKey() + (inFront ? 1 : -1);
    heroine.SetPosition(TVec2(x, static_cast<float>(feet + TNelo::kDrawLift)));
    ASSERT_EQ(heroine.GetSortKey(), feet);
    const TAlone her = alone([&heroine] { heroine.Draw(); });
    const kxtest::TImage drawn =
        service_test::ServiceTest::Frame(1024, 768, [this] { game->Draw(); });
    int both = 0;
    int showsHer = 0;
    int showsSigns = 0;
    for (int py = 0; py < 768; ++py) {
      for (int px = 0; px < 1024; ++px) {
        if (!signs.Covers(px, py) || !her.Covers(px, py)) continue;
        if (near(signs.magenta.At(px, py), her.magenta.At(px, py))) continue;
        ++both;
        showsHer += near(drawn.At(px, py), her.magenta.At(px, py));
        showsSigns += near(drawn.At(px, py), signs.magenta.At(px, py));
      }
    }
    ASSERT_GE(both, 100) << "her figure and the table's hearts and bubble draw over each other";
    if (inFront) {
      EXPECT_GE(showsHer * 10, both * 9) << showsHer << " of " << both << " pixels show her";
    } else {
      EXPECT_GE(showsSigns * 10, both * 9) << showsSigns << " of " << both << " show the signs";
    }
  }
}

}  // namespace
