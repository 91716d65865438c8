#pragma once
// The generator of cosmetic choices on the floor (which of two sounds, idle poses, who shows a
// bubble, shake offsets). Gameplay rolls never draw from it: they take the session's generator,
// so a run's outcome does not depend on how many cosmetic draws came between. The floor seeds
// it for each game; tests seed it themselves. Main thread only.
#include <cstdint>

#include "core/random.h"

class TCosmeticRandom {
 public:
  static FW51::TRandom& Get();
  static void Seed(std::uint32_t seed);
  // The next value.
  static std::uint32_t Next() { return Get().GenRand(); }
};
