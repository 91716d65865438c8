// The player's road on from the diner's first three days won (the player's road's save, which
// ends on the third day's card): the program started again, Play on the menu opens the map on
// the day the won day leads to, the fourth, its plate ringed, not on the day just played.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "game/screens/choose_restaurant.h"
#include "game/session/game_session.h"
#include "game/testing/road_run_test_support.h"
#include "game/testing/screen_run_test_support.h"

namespace {

using road_test::TProgramRun;
using road_test::TRoadWalker;
using screen_run::Child;
using FW51::TWindow;

constexpr std::time_t kWallClock = 1700000000;

// The plate's left rim, 7 px in from its left and at its middle's height, is the picked plate's
// red ring (an unpicked plate is gold there).
bool PlateRinged(TWindow* top, const kxtest::TImage& image, int plate) {
  TWindow* button = Child(top, ("level" + std::to_string(plate)).c_str());
  if (!button) return false;
  const FW51::TRect at = button->GetGlobalRect();
  const auto rgb = image.At(at.left + 7, at.top + 34);
  return rgb[0] > 180 && rgb[1] < 110 && rgb[2] < 100;
}

TEST(PlayerRoad, AfterTheThirdDayWonTheMapOpensOnTheFourth) {
  ASSERT_TRUE(road_test::TRoadSave(road_test::kDinersFirstDaysSave).Restore());
  TProgramRun run("next_day_map", 2 * 60 * road_test::kFramesPerSecond);
  TRoadWalker walker(run);
  bool seen = false;
  walker.onScreen = [&](const std::string& kind, TWindow* top, const kxtest::TImage& image) {
    if (kind != TChooseRestaurant::kTypeName) return;
    const TGameSession& session = *TGameSession::GetInstance();
    EXPECT_EQ(std::string(session.GetCurrentRestaurant().c_str()), "diner");
    EXPECT_EQ(session.GetCurrentLevel(), 3) << "the fourth day";
    EXPECT_TRUE(PlateRinged(top, image, 3)) << "its plate ringed";
    EXPECT_FALSE(PlateRinged(top, image, 2)) << "not the day just won";
    seen = true;
    run.Stop();
  };
  EXPECT_EQ(run.Run(kWallClock), 0);
  EXPECT_TRUE(seen) << "the map opened";
  EXPECT_FALSE(run.HasGivenUp());
  for (const std::string& fault : run.GetFaults()) ADD_FAILURE() << fault;
}

}  // namespace
