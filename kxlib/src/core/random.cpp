/*
 * Keeps a block of 624 state words and hands them out one at a time. Seeding fills the block and
 * leaves mIndex at 624, so the first GenRand runs Twist before it tempers a word, and Twist runs
 * again once the block is used up. GenRange draws through GenRand and so advances the same
 * sequence. The words and mIndex together fix the next output, which is why they are saved and
 * restored as a pair.
 */
#include "core/random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace FW51 {
namespace {

constexpr int kN = TRandom::kStateWords;
constexpr int kM = 397;
constexpr std::uint32_t kMatrixA = 0x9908b0dfu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7fffffffu;
constexpr std::uint32_t kArraySeed = 19650218u;
constexpr std::uint32_t kDefaultKey[] = {0xd4c4cf4bu, 0x3e2019a7u, 0xe6489797u, 0x5746fcb5u};

}  // namespace

TRandom::TRandom() { SeedByArray(kDefaultKey, static_cast<int>(std::size(kDefaultKey))); }

void TRandom::Seed(std::uint32_t seed) {
  mState[0] = seed;
  for (int i = 1; i < kN; ++i) {
    const std::uint32_t prev = mState[i - 1];
    mState[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(i);
  }
  mIndex = kN;
}

void TRandom::SeedByArray(const std::uint32_t* key, int count) {
  // With no key words the key term is 0 throughout, as for the one-word key {0}.
  static constexpr std::uint32_t kNoKey[] = {0};
  if (!key || count <= 0) {
    key = kNoKey;
    count = 1;
  }
  Seed(kArraySeed);
  int i = 1;
  int j = 0;
  // A 700-word key takes 700 steps and a 4-word key 624, so neither state words 1 to 623 nor key
  // words are left out.
  for (int k = std::max(kN, count); k > 0; --k) {
    const std::uint32_t prev = mState[i - 1];
    mState[i] =
        (mState[i] ^ ((prev ^ (prev >> 30)) * 1664525u)) + key[j] + static_cast<std::uint32_t>(j);
    if (++i >= kN) {
      mState[0] = mState[kN - 1];
      i = 1;
    }
    if (++j >= count) j = 0;
  }
  for (int k = kN - 1; k > 0; --k) {
    const std::uint32_t prev = mState[i - 1];
    mState[i] = (mState[i] ^ ((prev ^ (prev >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
    if (++i >= kN) {
      mState[0] = mState[kN - 1];
      i = 1;
    }
  }
  // Keeps the state from being all zero, from which Twist would produce nothing but zeros.
  mState[0] = 0x80000000u;
}

void TRandom::Twist() {
  const auto mix = [](std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
    const std::uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
  };
  // Works in place, so from k = 227 on, the third argument is a word already renewed in this pass.
  for (int k = 0; k < kN; ++k) {
    mState[k] = mix(mState[k], mState[(k + 1) % kN], mState[(k + kM) % kN]);
  }
  mIndex = 0;
}

std::uint32_t TRandom::GenRand() {
  if (mIndex > kN - 1) Twist();
  std::uint32_t y = mState[mIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

int TRandom::GenRange(int low, int high) {
  if (low > high) std::swap(low, high);
  // 27 bits and 26 bits join as a * 2^26 + b, a 53-bit number that a double holds exactly.
  const std::uint32_t a = GenRand() >> 5;
  const std::uint32_t b = GenRand() >> 6;
  const double r = (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
  const double span = static_cast<double>(high) - static_cast<double>(low) + 1.0;
  // r < 1 keeps the sum inside low..high, so the conversion cannot overflow.
  return static_cast<int>(static_cast<double>(low) + std::trunc(r * span));
}

bool TRandom::SetState(const TState& record) {
  if (record.index < 0) return false;
  mIndex = record.index;
  std::memcpy(mState, record.words, sizeof(mState));
  return true;
}

TRandom::TState TRandom::GetState() const {
  TState s;
  s.index = mIndex;
  std::memcpy(s.words, mState, sizeof(mState));
  return s;
}

}  // namespace FW51
