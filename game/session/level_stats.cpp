/*
 * Turns a level's statistics into a 36-byte record and back, one byte at a time, so the stored
 * form does not depend on the machine's byte order.
 */
#include "game/session/level_stats.h"

namespace {

int32_t ReadInt(const uint8_t* p) {
  // Each byte is widened to unsigned first, since shifting a high byte into the sign bit of an int
  // is best avoided.
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

void WriteInt(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

TLevelStats TLevelStats::FromBytes(const uint8_t* bytes) {
  TLevelStats stats;
  // Must keep the order used in ToBytes(), or saved records would be read into the wrong fields.
  int32_t* fields[] = {&stats.served,        &stats.lost,      &stats.longestChain,
                       &stats.orderPoints,   &stats.tipPoints, &stats.colorMatchPoints,
                       &stats.penaltyPoints, &stats.score};
  for (int32_t* field : fields) {
    *field = ReadInt(bytes);
    bytes += 4;
  }
  stats.goalReached = bytes[0];
  stats.expertReached = bytes[1];
  return stats;
}

void TLevelStats::ToBytes(uint8_t* bytes) const {
  const int32_t fields[] = {served,           lost,          longestChain, orderPoints, tipPoints,
                            colorMatchPoints, penaltyPoints, score};
  for (int32_t field : fields) {
    WriteInt(bytes, field);
    bytes += 4;
  }
  bytes[0] = goalReached;
  bytes[1] = expertReached;
  bytes[2] = 0;
  bytes[3] = 0;
}
