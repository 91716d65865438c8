#include "game/stations/nelo.h"

#include <gtest/gtest.h>

namespace {

TEST(NeloTest, TheSpeedMultiplierIsOneAfterEachLevelReset) {
  TNelo nelo;
  EXPECT_EQ(nelo.GetSpeedMultiplier(), 1.0f);
  nelo.SetSpeedMultiplier(1.25f);
  EXPECT_EQ(nelo.GetSpeedMultiplier(), 1.25f);
  nelo.ResetForLevel();
  EXPECT_EQ(nelo.GetSpeedMultiplier(), 1.0f);
}

}  // namespace
