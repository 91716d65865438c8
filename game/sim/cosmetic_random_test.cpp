/*
 * Checks that the shared generator repeats its draws for the same seed and gives others for a
 * different one.
 */
#include "game/sim/cosmetic_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint32_t> Draws(int n) {
  std::vector<std::uint32_t> values;
  for (int i = 0; i < n; ++i) values.push_back(TCosmeticRandom::Next());
  return values;
}

TEST(CosmeticRandom, ASeedRepeatsItsSequence) {
  TCosmeticRandom::Seed(42);
  const std::vector<std::uint32_t> first = Draws(5);
  TCosmeticRandom::Seed(42);
  EXPECT_EQ(Draws(5), first);
  TCosmeticRandom::Seed(43);
  EXPECT_NE(Draws(5), first);
  // A separate generator with the same seed must give the same first value, so Seed may neither
  // change the seed nor draw a value itself.
  FW51::TRandom reference;
  reference.Seed(42);
  EXPECT_EQ(reference.GenRand(), first[0]) << "the engine's MT19937";
  EXPECT_EQ(&TCosmeticRandom::Get(), &TCosmeticRandom::Get());
}

}  // namespace
