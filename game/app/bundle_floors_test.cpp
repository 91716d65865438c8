// The floor check of the bundle: every floor a player meets (each story day of each restaurant,
// each extra level, each endless difficulty with every table its upgrades add and the bench,
// drinks and podium they buy), opened as the game opens it and checked as
// game/testing/floor_check_test_support.h says; each restaurant's floors kept on a sheet for a
// person to look at (bundle_floors_test_support.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testing/bundle_floors_test_support.h"
#include "game/testing/floor_check_test_support.h"
#include "game/testing/floor_mask_test_support.h"
#include "testing/gl_context.h"

namespace {

using floor_check::BundleFloorsTest;
using floor_check::FaultList;
using floor_check::kScreenH;
using floor_check::kScreenW;
using floor_check::kStoryRestaurants;
using floor_check::TFault;

class BundleFloorsRestaurantTest : public BundleFloorsTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(BundleFloorsRestaurantTest, EveryFloorStandsAsDrawn) {
  kxtest::TScopedGLContext context{kScreenW, kScreenH};
  ASSERT_TRUE(context.IsValid());
  const std::vector<TFault> faults = CheckRestaurant(GetParam());
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << FaultList(faults);
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleFloorsRestaurantTest, ::testing::ValuesIn(kStoryRestaurants),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
