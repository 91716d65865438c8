// Road tests of the heroine on the restaurant map, each a run of the program as ./run.sh starts
// it (fresh folders, the built bundle, pointer events as the desktop delivers them): she stands
// in front of the restaurant of the level picked, on a fresh profile at the diner, and after the
// diner at Toshiro's, walking back to the diner when it is tapped and staying there while its
// plates are picked. The screens are kept in build/<preset>/artifacts/map_nelo_*/.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/screens/choose_restaurant.h"
#include "game/screens/main_menu.h"
#include "game/screens/map_nelo.h"
#include "game/session/game_session.h"
#include "game/stations/nelo.h"
#include "game/testing/road_run_test_support.h"
#include "game/testing/screen_run_test_support.h"

namespace {

using FW51::TWindow;
using road_test::TProgramRun;
using road_test::TRoadWalker;
using screen_run::FindKind;

constexpr std::time_t kWallClock = 1700000000;
constexpr int kMaxFrames = 3 * 60 * road_test::kFramesPerSecond;
// Her feet stand on the ground in front of the picture: at most this far below its bottom edge.
constexpr int kFrontDepth = 40;

const TMapRestaurant* Area(TChooseRestaurant& map, const char* restaurant) {
  for (const auto& area : map.GetRestaurants()) {
    if (area->name == FW51::str(restaurant)) return area.get();
  }
  return nullptr;
}

// She has stopped where the map sent her.
bool Arrived(const TMapNelo& nelo) {
  const FW51::TPoint target = nelo.GetTarget();
  return nelo.GetPosition().x == static_cast<float>(target.x) &&
         nelo.GetPosition().y == static_cast<float>(target.y);
}

// Her figure as drawn stands in front of the restaurant's picture: across its width, her feet
// on the ground just below it.
void ExpectInFront(TChooseRestaurant& map, const char* restaurant, const std::string& when) {
  SCOPED_TRACE(when);
  TMapNelo* nelo = map.GetNelo();
  ASSERT_NE(nelo, nullptr);
  const TMapRestaurant* area = Area(map, restaurant);
  ASSERT_NE(area, nullptr);
  const FW51::TRect figure = nelo->GetFigure()->GetBounds();
  const int middle = (figure.left + figure.right) / 2;
  const int left = static_cast<int>(area->location.x);
  const int right = left + static_cast<int>(area->size.x);
  const int bottom = static_cast<int>(area->location.y + area->size.y);
  const int feet = static_cast<int>(nelo->GetPosition().y) - TNelo::kDrawLift;
  EXPECT_GE(middle, left) << restaurant << " from " << left << " to " << right;
  EXPECT_LE(middle, right) << restaurant << " from " << left << " to " << right;
  EXPECT_GE(feet, bottom) << "her feet above the picture's foot at " << bottom;
  EXPECT_LE(feet, bottom + kFrontDepth) << "her feet below the picture's foot at " << bottom;
}

// The map's steps, each acting once it can and answering whether it is done; after the last
// the run ends. On other screens the walker goes its own way (the menu's Play).
class TMapRoad {
 public:
  using TStep = std::function<bool(TChooseRestaurant& map, TWindow* top)>;

  TMapRoad(TProgramRun& run, TRoadWalker& walker, std::vector<TStep> steps)
      : run(run), walker(walker), steps(std::move(steps)) {
    walker.onLeave = [this](const std::string& kind, TWindow* top) -> std::optional<bool> {
      if (kind == TMainMenu::kTypeName && next == 0) return this->walker.Press(top, "play");
      auto* map = FindKind<TChooseRestaurant>(top);
      if (!map) return std::nullopt;
      if (next < this->steps.size() && this->steps[next](*map, top)) ++next;
      if (next == this->steps.size()) this->run.Stop();
      return false;
    };
  }
  bool AllDone() const { return next == steps.size(); }

 private:
  TProgramRun& run;
  TRoadWalker& walker;
  std::vector<TStep> steps;
  size_t next = 0;
};

// Once she has arrived: kept, and checked in front of the restaurant.
TMapRoad::TStep StandsAt(TRoadWalker& walker, const char* restaurant, std::string name) {
  return [&walker, restaurant, name](TChooseRestaurant& map, TWindow*) {
    if (!map.GetNelo() || !Arrived(*map.GetNelo())) return false;
    walker.Keep(name);
    ExpectInFront(map, restaurant, name);
    return true;
  };
}

void ExpectCleanRun(const TProgramRun& run, const TMapRoad& road) {
  EXPECT_FALSE(run.HasGivenUp()) << "still running at frame " << run.GetFrame();
  EXPECT_TRUE(road.AllDone()) << "stopped on the map's road";
  for (const std::string& fault : run.GetFaults()) ADD_FAILURE() << fault;
}

std::string Current() {
  const TGameSession& session = *TGameSession::GetInstance();
  return std::string(session.GetCurrentRestaurant().c_str()) + " " +
         std::to_string(session.GetCurrentLevel() + 1);
}

TEST(MapNeloRoad, OnAFreshProfileSheStandsAtTheDinerOfItsFirstDay) {
  TProgramRun run("map_nelo_fresh", kMaxFrames);
  TRoadWalker walker(run);
  TMapRoad road(run, walker,
                {[](TChooseRestaurant&, TWindow*) { return Current() == "diner 1"; },
                 StandsAt(walker, "diner", "fresh_map")});
  EXPECT_EQ(run.Run(kWallClock), 0);
  ExpectCleanRun(run, road);
}

// Goes on from the program's save at the diner's end (the diner's road in
// reach_screens_road_test.cpp): the map opens on Toshiro's first day.
TEST(MapNeloRoad, AfterTheDinerSheStandsAtToshirosAndGoesBackToTheDinerForItsDays) {
  ASSERT_TRUE(road_test::TRoadSave("diner_done").Restore());
  TProgramRun run("map_nelo_after_the_diner", kMaxFrames);
  TRoadWalker walker(run);
  TMapRoad road(
      run, walker,
      {[](TChooseRestaurant&, TWindow*) { return Current() == "toshiros 1"; },
       StandsAt(walker, "toshiros", "toshiros_first_day"),
       [&walker](TChooseRestaurant&, TWindow* top) {
         const std::optional<FW51::TPoint> diner = road_test::RestaurantOnMap(top, "diner");
         if (diner) walker.Tap(*diner);
         return diner.has_value();
       },
       [](TChooseRestaurant&, TWindow*) { return Current() == "diner 10"; },
       StandsAt(walker, "diner", "diner_last_day"),
       [&walker](TChooseRestaurant&, TWindow* top) { return walker.Press(top, "level4"); },
       [](TChooseRestaurant&, TWindow*) { return Current() == "diner 5"; },
       StandsAt(walker, "diner", "diner_fifth_day")});
  EXPECT_EQ(run.Run(kWallClock), 0);
  ExpectCleanRun(run, road);
}

}  // namespace
