/*
 * Checks the bench against small art whose sizes, anchors and seat points let the expected places
 * be worked out by hand, and then against no art at all. Both cases lean on the bench's starting
 * position (20, 400).
 */
#include "game/stations/waiting_bench.h"

#include <gtest/gtest.h>

#include "game/testing/service_test_support.h"
#include "sprites/animated_sprite.h"

namespace {

using FW51::TPoint;
using FW51::TRect;

class WaitingBenchTest : public service_test::ServiceTest {};

TEST_F(WaitingBenchTest, SeatsAreTheArtsPointsAndTheBoundsItsFrames) {
  AnimFile("furniture/bench", 2, 200, 40, 100, 20, {{{"seat1", -80, 0}, {"seat2", -40, 0}}},
           {{"main", {{1, 100}, {2, 100}}}});
  AnimFile("furniture/luxury_bench", 1, 240, 50, 120, 25, {{{"seat1", -90, -5}}}, {});
  TWaitingBench bench;
  EXPECT_EQ(bench.GetPosition(), TPoint(20, 400));
  EXPECT_FALSE(bench.IsEnabled());
  EXPECT_EQ(bench.GetSeatPoint(0), TPoint(-60, 400)) << "seat index 0 reads \"seat1\"";
  EXPECT_EQ(bench.GetSeatPoint(1), TPoint(-20, 400));
  EXPECT_EQ(bench.GetSeatPoint(2), TPoint(20, 400)) << "no such point: the position";
  // The anchor (100, 20) puts the top left at 20 - 100 = -80 and 400 - 20 = 380; the 200 x 40 size
  // then ends at (120, 420).
  EXPECT_EQ(bench.GetBounds(), TRect(-80, 380, 120, 420));
  bench.SetEnabled(true, true);
  // The position is unchanged, only the art differs: 20 - 90 = -70 and 400 - 5 = 395.
  EXPECT_EQ(bench.GetSeatPoint(0), TPoint(-70, 395));
  EXPECT_EQ(bench.GetBounds(), TRect(-100, 375, 140, 425));
  bench.SetOccupied(true);
  bench.Tick();
  bench.Reset();
  EXPECT_FALSE(bench.IsOccupied());
  EXPECT_FALSE(bench.IsLuxury()) << "plain again at a level reset";
  EXPECT_TRUE(bench.IsEnabled());
}

TEST_F(WaitingBenchTest, WithoutArtTheBenchIsAPointAndDrawsNothing) {
  TWaitingBench bench;
  bench.SetEnabled(true, false);
  EXPECT_EQ(bench.GetBounds(), TRect(20, 400, 20, 400));
  EXPECT_EQ(bench.GetSeatPoint(0), TPoint(20, 400));
  // No expectation follows: both calls only have to return with no art there.
  bench.Tick();
  bench.Draw();
}

}  // namespace
