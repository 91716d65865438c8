#pragma once
// MT19937 pseudo-random generator (32-bit) with the reference seeding and output functions.
// For gameplay randomness only; not locked, each generator belongs to one thread.
#include <cstdint>

namespace FW51 {

class TRandom {
 public:
  static constexpr int kStateWords = 624;

  // A saved generator: the index of the next word to temper, then the state words.
  struct TState {
    std::int32_t index = kStateWords;
    std::uint32_t words[kStateWords] = {};
  };

  // Starts from the same fixed key every time, so unseeded generators agree.
  TRandom();

  // init_genrand.
  void Seed(std::uint32_t seed);
  // init_by_array; an empty key (null or count <= 0) mixes in no key words.
  void SeedByArray(const std::uint32_t* key, int count);
  // genrand_int32.
  std::uint32_t GenRand();
  // Uniform integer in low..high inclusive from a 53-bit real in [0, 1); takes exactly two
  // values of GenRand. Bounds given the wrong way round are taken as high..low.
  int GenRange(int low, int high);

  // Overwrites the generator with a saved one. A negative index is refused (false) and the
  // generator keeps its state; an index past the last word regenerates on the next draw.
  bool SetState(const TState& record);
  TState GetState() const;

 private:
  void Twist();

  std::uint32_t mState[kStateWords];
  int mIndex = kStateWords + 1;
};

}  // namespace FW51
