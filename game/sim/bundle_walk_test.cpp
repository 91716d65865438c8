// Where the heroine walks and stands on every floor of the bundle's restaurants (each story day,
// each endless difficulty with every table its upgrades add, each extra level played there),
// against what the art draws there: with every table seated by each kind of guest, no place of
// her grid that she reaches from her start puts her feet on a table's cloth, a chair, a seated
// guest or the bar; her stand spot at every table is such a place, outside all that is drawn of
// the table (so never between its guests); so is the stand spot of every other place she may be
// sent to there (a bar seat group, the counter's slots, a station the day or an upgrade of the
// endless shift puts on the floor); and her walks from the door and the kitchen (her start, the
// podium, the ticket station, the dish cart, the counter slots) to every table keep her feet off
// all of it. And as drawn: standing in front of a table she covers its hearts and
// order bubble, standing behind it they cover her.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/sim/restaurant_list.h"
#include "game/stations/dessert_station.h"
#include "game/stations/dish.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/flying_object.h"
#include "game/stations/food_station.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/nelo.h"
#include "game/stations/phone_station.h"
#include "game/stations/podium.h"
#include "game/stations/snack_station.h"
#include "game/stations/ticket_station.h"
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
using walk_test::PointText;
using walk_test::Touched;

constexpr const char* kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
constexpr int kStoryDays = 10;
constexpr int kEndlessDifficulties = 3;
constexpr const char* kExtraLevelFolder = "config/levels";
constexpr int kCell = TPathFinder::kCellSize;

TVec2 Vec(const FW51::TPoint& p) { return TVec2(static_cast<float>(p.x), static_cast<float>(p.y)); }

// What the station is, for the messages.
std::string NameOf(TGameFloor& floor, IStation* station) {
  if (auto* group = dynamic_cast<TEatingStation*>(station)) {
    return (group->IsTable() ? "table " : "bar seat group ") +
           std::string(TEatingStation::NumberText(group->GetTableId()).c_str());
  }
  if (dynamic_cast<TPodium*>(station)) return "the podium";
  if (dynamic_cast<TDrinkStation*>(station)) return "the drink station";
  if (dynamic_cast<TRefillStation*>(station)) return "the rose vase";
  if (dynamic_cast<TPhoneStation*>(station)) return "the phone";
  if (dynamic_cast<THighChairStation*>(station)) return "the high chairs";
  if (dynamic_cast<TMopStation*>(station)) return "the mop";
  if (dynamic_cast<TSnackStation*>(station)) return "a snack station";
  if (dynamic_cast<TDessertStation*>(station)) return "the dessert shelf";
  if (dynamic_cast<TFoodStation*>(station)) return "a counter slot";
  if (station == floor.GetTicketStation()) return "the ticket station";
  if (station == floor.GetDishCart()) return "the dish cart";
  return "station " + std::to_string(station->GetStationId());
}

// Whether the heroine may be sent to the station on this floor: what the day switches on, and
// on the endless shift what its shop may add (the drink station and the podium). Nobody walks
// to the performer, who takes no taps; the tables are checked on their own.
bool MayBeSentTo(TGameFloor& floor, IStation* station, bool endless) {
  if (station == floor.GetEntertainer()) return false;
  if (auto* group = dynamic_cast<TEatingStation*>(station)) return !group->IsTable();
  if (auto* podium = dynamic_cast<TPodium*>(station)) return endless || podium->IsEnabled();
  if (auto* drinks = dynamic_cast<TDrinkStation*>(station)) return endless || drinks->IsEnabled();
  if (auto* refill = dynamic_cast<TRefillStation*>(station)) return refill->IsEnabled();
  if (auto* phone = dynamic_cast<TPhoneStation*>(station)) return phone->IsEnabled();
  if (auto* chair = dynamic_cast<THighChairStation*>(station)) return chair->IsEnabled();
  if (auto* mop = dynamic_cast<TMopStation*>(station)) return mop->IsEnabled();
  if (auto* snack = dynamic_cast<TSnackStation*>(station)) return snack->IsEnabled();
  if (auto* dessert = dynamic_cast<TDessertStation*>(station)) return dessert->IsEnabled();
  return true;
}

class BundleWalkTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    catalog.reset();
    ASSERT_TRUE(session_test::UseBuiltBundle("restaurants/diner/setup.xml"));
    platform->GetStringTable()->Load("strings.xml");
    ASSERT_TRUE(TDish::LoadDishTables());
    FW51::TXmlDocument types;
    ASSERT_TRUE(types.LoadFileByName(TCustomerTypeTable::kFile));
    const TiXmlElement* root = types.FirstChildElement("dataroot");
    for (const TiXmlElement* type = root ? root->FirstChildElement("customer") : nullptr; type;
         type = type->NextSiblingElement("customer")) {
      const TiXmlElement* id = type->FirstChildElement("id");
      if (id && id->GetText()) guestTypes.emplace_back(id->GetText());
    }
    ASSERT_FALSE(guestTypes.empty());
  }
  void TearDown() override {
    CloseGame();
    TRestaurantList::DestroyInstance();
    SimTest::TearDown();
  }

  // Where her walks to the tables start: her start, the door's podium and the kitchen.
  std::vector<std::pair<std::string, TVec2>> Sources() {
    std::vector<std::pair<std::string, TVec2>> sources = {
        {"her start", floor->GetHeroine(0)->GetPosition()},
        {"the podium", Vec(floor->GetPodium().GetStandPoint())},
        {"the ticket station", Vec(floor->GetTicketStation()->GetStandPoint())},
        {"the dish cart", Vec(floor->GetDishCart()->GetStandPoint())}};
    for (TFoodStation* slot : floor->GetFoodCounters())
      sources.emplace_back("a counter slot", Vec(slot->GetStandPoint()));
    return sources;
  }

  // The floor that open opens, checked with every kind of guest at all its tables (its walking
  // floor made anew, as seating a party makes it).
  void CheckFloor(const std::string& name, const std::function<void()>& open,
                  bool endless = false) {
    SCOPED_TRACE(name);
    open();
    TNelo& heroine = *floor->GetHeroine(0);
    const TVec2 start = heroine.GetPosition();
    const TPathFinder& grid = heroine.GetPathFinder();
    ASSERT_FALSE(grid.IsBlocked(TPathFinder::CellOf(start)))
        << "her start " << PointText(start) << " is off the floor she walks: her feet on "
        << Touched(FeetAt(start), walk_test::DrawnOn(*floor));
    for (size_t t = 0; t < guestTypes.size(); ++t) {
      const std::string& type = guestTypes[t];
      SCOPED_TRACE("every table seated by " + type);
      // Each kind in the place of the one before.
      sim_test::SeatEveryTable(*floor, type.c_str(), TLevelManager::kDefaultDish);
      floor->UpdateWalkingFloor();
      const std::vector<walk_test::TDrawn> drawn = walk_test::DrawnOn(*floor);
      // From her start; where a seated guest is drawn over it, by the nearest free place.
      const std::vector<bool> reached = grid.ReachableFrom(TPathFinder::CellOf(start));
      // Her grid: no place she reaches puts her feet on what is drawn (looked for round each
      // drawn thing, as far as her feet reach).
      const TRect feet = FeetAt(TVec2(0, 0));
      for (const walk_test::TDrawn& thing : drawn) {
        const TRect& r = thing.rect;
        for (int row = std::max(0, (r.top - feet.bottom) / kCell);
             row <= std::min(TPathFinder::kRows - 1, (r.bottom - feet.top) / kCell + 1); ++row) {
          for (int column = std::max(0, (r.left - feet.right) / kCell);
               column <= std::min(TPathFinder::kColumns - 1, (r.right - feet.left) / kCell + 1);
               ++column) {
            const int cell = row * TPathFinder::kColumns + column;
            const TVec2 at = TPathFinder::WaypointOf(cell);
            ASSERT_FALSE(reached[static_cast<size_t>(cell)] && TRect::Overlap(FeetAt(at), r))
                << "she may stand at " << PointText(at) << " on " << thing.what;
          }
        }
      }
      for (const auto& table : floor->GetTables()) {
        const TVec2 spot = Vec(table->GetStandPoint());
        const int cell = TPathFinder::CellOf(spot);
        const TRect feet = FeetAt(spot);
        const TRect around = walk_test::Around(*table);
        const std::string what =
            "table " + std::to_string(table->GetTableId() + 1) + "'s stand spot " + PointText(spot);
        EXPECT_TRUE(reached[static_cast<size_t>(cell)]) << what << " is off the floor she reaches";
        EXPECT_EQ(Touched(feet, drawn), "") << what;
        EXPECT_TRUE(feet.top >= around.bottom || feet.bottom <= around.top ||
                    feet.right <= around.left || feet.left >= around.right)
            << what << " lies in what is drawn of the table, "
            << PointText(Vec(FW51::TPoint(around.left, around.top))) << " to "
            << PointText(Vec(FW51::TPoint(around.right, around.bottom)));
      }
      // Every other place she may be sent to, the bar's seat groups among them.
      std::vector<IStation*> stations = floor->GetStationList();
      for (TFoodStation* slot : floor->GetFoodCounters()) stations.push_back(slot);
      for (IStation* station : stations) {
        if (!MayBeSentTo(*floor, station, endless)) continue;
        const TVec2 spot = Vec(station->GetStandPoint());
        const std::string what = NameOf(*floor, station) + "'s stand spot " + PointText(spot);
        const bool onFloor = reached[static_cast<size_t>(TPathFinder::CellOf(spot))];
        EXPECT_TRUE(onFloor) << what << " is off the floor she reaches";
        EXPECT_EQ(Touched(FeetAt(spot), drawn), "") << what;
      }
      // Her walks, with the first kind of guest: each place of each walk.
      if (t != 0) continue;
      for (const auto& [from, point] : Sources()) {
        for (const auto& table : floor->GetTables()) {
          const TVec2 spot = Vec(table->GetStandPoint());
          const std::string touched = WalkTouches(point, spot);
          EXPECT_EQ(touched, "") << "from " << from << " " << PointText(point) << " to table "
                                 << table->GetTableId() + 1;
        }
      }
    }
  }

  // The walk from one point to the other on her grid, 20 ms a step at her speed: what her feet
  // touch on the way after its first waypoint, with where; "" when nothing.
  std::string WalkTouches(const TVec2& from, const TVec2& to) {
    TPathFinder& grid = floor->GetHeroine(0)->GetPathFinder();
    const std::vector<walk_test::TDrawn> drawn = walk_test::DrawnOn(*floor);
    grid.ClearPath();
    grid.FindPath(from, to);
    // From where the route starts: a source in something drawn is left by the nearest way.
    const TVec2 first = TPathFinder::WaypointOf(grid.GetStartCell());
    TVec2 at = from;
    bool started = false;
    for (int step = 0; step < 5000; ++step) {
      TVec2 next;
      const bool arrived = grid.Step(at, &next, TNelo::kDefaultWalkSpeed, sim_test::kStepSeconds);
      at = next;
      started = started || at == first;
      if (started) {
        const std::string touched = Touched(FeetAt(at), drawn);
        if (!touched.empty()) return touched + " at " + PointText(at);
      }
      if (arrived) break;
    }
    grid.ClearPath();
    return "";
  }

  void CheckRestaurant(const std::string& name) {
    restaurant = name;
    Session().SetLevelMode(0);
    for (int day = 1; day <= kStoryDays; ++day) {
      CheckFloor(name + " day " + std::to_string(day),
                 [&] { StartLevel(day - 1, TGameSession::kStoryMode); });
    }
    for (int difficulty = 1; difficulty <= kEndlessDifficulties; ++difficulty) {
      CheckFloor(name + " endless " + std::to_string(difficulty), [&] {
        StartLevel(difficulty - 1, TGameSession::kEndlessMode);
        while (game->HasNextLayout()) game->AddNextLayoutTables();
      }, true);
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
  }

  std::vector<std::string> guestTypes;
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
      auto bust = std::make_unique<TFlyingObject>(TVec2(20, 20),
                                                  tables[static_cast<size_t>(i) % tables.size()].get());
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
