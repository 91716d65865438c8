/*
 * Checks the exact bytes of a stored record, then reads them back.
 */
#include "game/session/level_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LevelStatsTest, TheStoredRecordIsLittleEndianWithZeroPadding) {
  TLevelStats stats;
  stats.served = 1;
  stats.lost = -2;
  stats.longestChain = 0x01020304;
  stats.orderPoints = 4;
  stats.tipPoints = 5;
  stats.colorMatchPoints = 6;
  stats.penaltyPoints = -7;
  stats.score = 70000;
  stats.goalReached = 1;
  stats.expertReached = 1;
  // Filled with 0xEE, so the zeros expected at the end must have been written by ToBytes().
  std::vector<uint8_t> bytes(TLevelStats::kStoredSize, 0xEE);
  stats.ToBytes(bytes.data());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 12),
            (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01}));
  // 70000 is 0x00011170, stored lowest byte first; the two flags and the padding follow.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.end()),
            (std::vector<uint8_t>{0x70, 0x11, 0x01, 0x00, 1, 1, 0, 0}));
  EXPECT_EQ(TLevelStats::FromBytes(bytes.data()), stats);
}

}  // namespace
