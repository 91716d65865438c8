#pragma once
// The saved statistics of one level, as the score keeper fills them at the end of a level and
// the session stores them: ten records per restaurant in one binary value.
#include <cstddef>
#include <cstdint>

struct TLevelStats {
  // Bytes of one stored record (little-endian; the last two are padding, written as 0).
  static constexpr int kStoredSize = 36;

  int32_t served = 0;
  int32_t lost = 0;
  int32_t longestChain = 0;
  int32_t orderPoints = 0;
  int32_t tipPoints = 0;  // stored, not read by the game
  int32_t colorMatchPoints = 0;
  int32_t penaltyPoints = 0;  // stored, not read by the game
  int32_t score = 0;
  uint8_t goalReached = 0;
  uint8_t expertReached = 0;

  // Reads a stored record from kStoredSize bytes.
  static TLevelStats FromBytes(const uint8_t* bytes);
  // Writes the stored record into kStoredSize bytes.
  void ToBytes(uint8_t* bytes) const;

  bool operator==(const TLevelStats&) const = default;
};
