// Where the museum's busts come to rest on its first day, on the bundle as built in the headless
// harness: on open floor only, never over a table top, a chair, a seated guest (with the bubble
// over the head), a spill, a party's hearts or order bubble, the heroine's figure where she
// stands to use something (every table's serving spot, every station of the day, the dish
// cart's stop, the counter) or another bust, with every table seated and every spill showing;
// a click on a bust's middle reaches it and a click on a spill where it shows reaches the spill
// (bust_test_support.h). One seed of the day here; bench/bust_bench plays seeds 1 to 20.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/sim/customer.h"
#include "game/sim/game_floor.h"
#include "game/sim/party.h"
#include "game/sim/path_finder.h"
#include "game/stations/chair.h"
#include "game/stations/dish_cart.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/flying_object.h"
#include "game/stations/nelo.h"
#include "game/testing/bust_test_support.h"
#include "game/testing/sim_test_support.h"
#include "game/testing/walk_test_support.h"

namespace {

using bust_test::ERule;
using FW51::TPoint;
using FW51::TRect;
using FW51::TVec2;

// The seed played here, and for how long: every group of the day has come by then.
constexpr std::uint32_t kSeed = 1;
constexpr int kDaySeconds = 260;
// The day throws a bust every 10 s from 25 s on, while none is in the air.
constexpr int kFewestThrown = 15;

TPoint Middle(const TRect& r) { return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

class BundleBustsTest : public bust_test::BustFloorTest {
 protected:
  // The first day open on the seed, every table seated and spilled, and a bust thrown at the
  // first table come to rest.
  TFlyingObject& OpenWithABust() {
    OpenFirstDay(kSeed);
    bust_test::SeatAndSpillEveryTable(*floor);
    // The spills spread and the guests settle.
    Steps(10);
    return Throw(*floor->GetTables().front());
  }

  TFlyingObject& Throw(TEatingStation& table) {
    auto owned = std::make_unique<TFlyingObject>(TVec2(20, 20), &table);
    TFlyingObject& bust = *owned;
    floor->AddFlyingObject(std::move(owned));
    for (int step = 0; step < 50 * 30 && bust.IsInTheAir(); ++step) bust.Update(0.02f);
    EXPECT_FALSE(bust.IsInTheAir());
    return bust;
  }

  // The places of the floor a bust must not lie on, each with the rule a bust there breaks:
  // the middle of each kind of thing of each table, and her figure where she stops for the dish
  // cart and where she serves each table.
  struct TPlace {
    std::string what;
    ERule rule;
    TPoint at;
  };
  std::vector<TPlace> ForbiddenPlaces() {
    // Her walk to the mop ends on its cell's waypoint, right of the spot the day gives.
    const TVec2 mopStop = TPathFinder::WaypointOf(TPathFinder::CellOf(TVec2(
        static_cast<float>(floor->GetMopStation().GetStandPoint().x),
        static_cast<float>(floor->GetMopStation().GetStandPoint().y))));
    std::vector<TPlace> places = {
        {"her figure at the dish cart's stop", ERule::kStandSpot,
         FigureMiddle(floor->GetDishCart()->GetStandPoint())},
        {"the right edge of her figure where her walk to the mop ends", ERule::kStandSpot,
         TPoint(static_cast<int>(mopStop.x) + TNelo::kFigure.right - 1,
                static_cast<int>(mopStop.y) + TNelo::kFigure.bottom - 20)}};
    for (const auto& table : floor->GetTables()) {
      for (TPlace& place : PlacesOf(*table)) {
        place.what = walk_test::NameOf(*floor, table.get()) + ": " + place.what;
        places.push_back(std::move(place));
      }
    }
    return places;
  }

  static TPoint FigureMiddle(const TPoint& spot) {
    return Middle(
        walk_test::FigureAt(TVec2(static_cast<float>(spot.x), static_cast<float>(spot.y))));
  }

  static std::vector<TPlace> PlacesOf(TEatingStation& table) {
    const TParty& party = *table.GetSeatedParty();
    const TChair& chair = *table.GetChairDrawList().front();
    const TRect guest = party.GetMembers().front()->GetBounds();
    std::vector<TPlace> places = {
        {"the cloth's middle", ERule::kTableTop, sim_test::ClothMiddle(table)},
        {"a chair's feet", ERule::kChair,
         TPoint(Middle(chair.GetDrawnBounds()).x, chair.GetDrawnBounds().bottom - 4)},
        {"a seated guest's head", ERule::kGuest, TPoint(Middle(guest).x, guest.top + 4)},
        {"the spill's middle", ERule::kSpill, Middle(table.GetSpillBounds())},
        {"a seated guest's request bubble", ERule::kGuest,
         Middle(party.GetMembers().front()->GetRequestBubbleRect())},
        {"the hearts", ERule::kSigns, Middle(party.GetHeartsBounds())},
        {"her figure where she serves it", ERule::kStandSpot, FigureMiddle(table.GetStandPoint())},
    };
    // A party ready to order shows its bubble.
    const TRect bubble = party.GetOrderBubbleBounds();
    if (bubble.right > bubble.left)
      places.push_back({"the order bubble", ERule::kSigns, Middle(bubble)});
    return places;
  }
};

TEST_F(BundleBustsTest, OnTheMuseumsFirstDayEveryBustRestsOnOpenFloor) {
  const bust_test::TBustDay day = PlayDay(kSeed, kDaySeconds);
  std::printf("%s\n%s\n", bust_test::DayHeader().c_str(), bust_test::DayLine(day).c_str());
  EXPECT_GE(day.thrown, kFewestThrown);
  EXPECT_GE(day.mostAtRest, kFewestThrown - 1) << "nobody picks them up";
  EXPECT_TRUE(day.faults.empty()) << bust_test::FaultList(day.faults);
}

// The check fails for a bust lying on each thing it must not lie on, naming that thing's rule.
TEST_F(BundleBustsTest, EachRuleOfTheRestCheckFailsForABustLyingOnItsThing) {
  TFlyingObject& bust = OpenWithABust();
  ASSERT_TRUE(bust_test::RestFaults(*floor).empty()) << bust_test::FaultList(
      bust_test::RestFaults(*floor));
  for (const TPlace& place : ForbiddenPlaces()) {
    SCOPED_TRACE(place.what);
    bust.SetRestingPoint(TVec2(static_cast<float>(place.at.x), static_cast<float>(place.at.y)));
    const std::vector<bust_test::TFault> faults = bust_test::RestFaults(*floor);
    EXPECT_FALSE(bust_test::Of(faults, place.rule).empty()) << bust_test::FaultList(faults);
    if (place.rule == ERule::kSpill)
      EXPECT_FALSE(bust_test::Of(faults, ERule::kSpillClick).empty())
          << "a click on the spill under the bust";
  }
  // Two busts on one place: the one listed first takes the click on the other.
  bust.SetRestingPoint(floor->OpenFloorNear(bust));
  TFlyingObject& second = Throw(*floor->GetTables().back());
  second.SetRestingPoint(
      TVec2(bust.GetPosition().x + 4.0f, bust.GetPosition().y + 4.0f));
  const std::vector<bust_test::TFault> faults = bust_test::RestFaults(*floor);
  EXPECT_FALSE(bust_test::Of(faults, ERule::kOtherBust).empty()) << bust_test::FaultList(faults);
  EXPECT_FALSE(bust_test::Of(faults, ERule::kUnreached).empty()) << bust_test::FaultList(faults);
}

// A bust whose own resting point lies on one of those things comes to rest beside it, on open
// floor; so does one thrown where another lies.
TEST_F(BundleBustsTest, ABustComesToRestOffEachThingItMustNotLieOn) {
  TFlyingObject& bust = OpenWithABust();
  const TRect art = bust.GetBounds();
  const TPoint size(art.right - art.left, art.bottom - art.top);
  for (const TPlace& place : ForbiddenPlaces()) {
    SCOPED_TRACE(place.what);
    bust.SetRestingPoint(floor->OpenFloorNear(
        TVec2(static_cast<float>(place.at.x), static_cast<float>(place.at.y)), size, &bust));
    const std::vector<bust_test::TFault> faults = bust_test::RestFaults(*floor);
    EXPECT_TRUE(faults.empty()) << bust_test::FaultList(faults);
  }
  TFlyingObject& second = Throw(*floor->GetTables().back());
  second.SetRestingPoint(floor->OpenFloorNear(bust.GetPosition(), size, &second));
  const std::vector<bust_test::TFault> faults = bust_test::RestFaults(*floor);
  EXPECT_TRUE(faults.empty()) << bust_test::FaultList(faults);
}

// A bust lying where a group sits down, or where she then stands to serve, moves aside to the
// open floor as the floor seats the group.
TEST_F(BundleBustsTest, ABustWhereAGroupSitsDownMovesAsideToOpenFloor) {
  OpenFirstDay(kSeed);
  TEatingStation& table = *floor->GetTables().front();
  TFlyingObject& bust = Throw(table);
  ASSERT_TRUE(bust_test::RestFaults(*floor).empty());
  // Where the first guest's head will be, as if it had lain there before.
  const TChair& chair = *table.GetChairDrawList().front();
  bust.SetRestingPoint(TVec2(static_cast<float>(chair.GetSeatedPoint().x),
                             static_cast<float>(chair.GetSeatedPoint().y - 40)));
  const TVec2 before = bust.GetPosition();
  bust_test::SeatAndSpillEveryTable(*floor);
  EXPECT_TRUE(bust.GetPosition().x != before.x || bust.GetPosition().y != before.y);
  const std::vector<bust_test::TFault> faults = bust_test::RestFaults(*floor);
  EXPECT_TRUE(faults.empty()) << bust_test::FaultList(faults);
}

}  // namespace
