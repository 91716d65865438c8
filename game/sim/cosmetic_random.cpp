/*
 * Holds the one shared generator, built on first use, and reseeds it.
 */
#include "game/sim/cosmetic_random.h"

FW51::TRandom& TCosmeticRandom::Get() {
  static FW51::TRandom random;
  return random;
}

void TCosmeticRandom::Seed(std::uint32_t seed) { Get().Seed(seed); }
