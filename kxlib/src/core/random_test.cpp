/*
 * Pins the generator's sequences to known numbers and to std::mt19937, then checks ranges and
 * saved states. Most tests compare two generators that should be in step: equal draws afterwards
 * show that both index and words agree. The literals are part of the contract, since a change to
 * seeding, tempering or the order of draws alters them.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace FW51 {
namespace {

std::vector<std::uint32_t> Draw(TRandom& r, int n) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.GenRand());
  return out;
}

TEST(RandomTest, SeedGivesReferenceOutputs) {
  TRandom r;
  r.Seed(5489);
  EXPECT_EQ(r.GenRand(), 3499211612u);
  EXPECT_EQ(r.GenRand(), 581869302u);
  EXPECT_EQ(r.GenRand(), 3890346734u);
}

TEST(RandomTest, SeedMatchesStandardMt19937AcrossRegenerations) {
  for (std::uint32_t seed : {0u, 1u, 5489u, 0xffffffffu}) {
    TRandom r;
    r.Seed(seed);
    std::mt19937 ref(seed);
    // 2000 draws run Twist four times, at draws 1, 625, 1249 and 1873, so an error in wrapping
    // around the block shows up.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(r.GenRand(), ref()) << "seed " << seed << " i " << i;
  }
}

TEST(RandomTest, SeedByArrayGivesReferenceOutputs) {
  const std::uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
  TRandom r;
  r.SeedByArray(key, 4);
  EXPECT_EQ(Draw(r, 5), (std::vector<std::uint32_t>{1067595299u, 955945823u, 477289528u,
                                                    4107218783u, 4228976476u}));
}

TEST(RandomTest, KeyLongerThanStateMixesEveryWord) {
  std::vector<std::uint32_t> key;
  // The product wraps modulo 2^32, which is well defined for unsigned values. 700 words exceed the
  // 624 of the state, so the key length sets the number of mixing steps.
  for (std::uint32_t i = 0; i < 700; ++i) key.push_back(i * 2654435761u);
  TRandom r;
  r.SeedByArray(key.data(), static_cast<int>(key.size()));
  EXPECT_EQ(Draw(r, 3), (std::vector<std::uint32_t>{1179226133u, 532799835u, 517808143u}));

  // The last word counts: changing it changes the sequence.
  key.back() ^= 1;
  TRandom changed;
  changed.SeedByArray(key.data(), static_cast<int>(key.size()));
  EXPECT_NE(changed.GenRand(), 1179226133u);
}

TEST(RandomTest, EmptyKeyActsAsKeyOfOneZeroWord) {
  const std::uint32_t zero[] = {0};
  TRandom ref;
  ref.SeedByArray(zero, 1);
  const auto expected = Draw(ref, 4);
  EXPECT_EQ(expected[0], 3626764237u);

  TRandom nullKey;
  // The count is positive here, so the null pointer alone has to select the one-word key.
  nullKey.SeedByArray(nullptr, 5);
  EXPECT_EQ(Draw(nullKey, 4), expected);
  TRandom noWords;
  noWords.SeedByArray(zero, 0);
  EXPECT_EQ(Draw(noWords, 4), expected);
  TRandom negative;
  negative.SeedByArray(zero, -3);
  EXPECT_EQ(Draw(negative, 4), expected);
}

TEST(RandomTest, NewGeneratorStartsFromFixedKey) {
  TRandom a;
  TRandom b;
  const auto first = Draw(a, 1000);
  EXPECT_EQ(Draw(b, 1000), first);
  EXPECT_EQ(
      std::vector<std::uint32_t>(first.begin(), first.begin() + 5),
      (std::vector<std::uint32_t>{3734551226u, 2527198112u, 2434004870u, 2988870278u, 16261114u}));
}

// The results follow low + trunc(r * span): for 0..99 the span is 100 and 81.47 truncates to 81,
// while for 3..3 the span is 1 and 0.81 truncates to 0.
TEST(RandomTest, GenRangeKnownValues) {
  // First two draws of seed 5489 make r = 0.8147236863931789.
  const struct {
    int low, high, expected;
  } cases[] = {
      {3, 3, 3},
      {0, 99, 81},
      {0, 999999, 814723},
      {-10, 10, 7},                    // -10 + trunc(r * 21) = -10 + 17
      {INT_MIN, INT_MAX, 1351727940},  // INT_MIN + trunc(r * 2^32), no overflow
      {99, 0, 81},                     // bounds the wrong way round
  };
  for (const auto& c : cases) {
    TRandom r;
    r.Seed(5489);
    EXPECT_EQ(r.GenRange(c.low, c.high), c.expected) << c.low << ".." << c.high;
  }
}

TEST(RandomTest, GenRangeStaysInRangeAndTakesTwoDraws) {
  TRandom r;
  TRandom shadow;
  bool seen[2] = {false, false};
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(r.GenRange(3, 3), 3);
    const int v = r.GenRange(0, 1);
    ASSERT_TRUE(v == 0 || v == 1) << v;
    // The assertion above leaves the test on other values, so v stays within the two elements.
    seen[v] = true;
    // Four draws match the two GenRange calls of this round. The 3..3 call counts too: it takes
    // its two draws although the result is fixed.
    shadow.GenRand();
    shadow.GenRand();
    shadow.GenRand();
    shadow.GenRand();
  }
  EXPECT_TRUE(seen[0] && seen[1]);
  EXPECT_EQ(r.GenRand(), shadow.GenRand());

  for (int i = 0; i < 1000; ++i) {
    const int v = r.GenRange(-5, 5);
    ASSERT_GE(v, -5);
    ASSERT_LE(v, 5);
  }
}

TEST(RandomTest, SetStateReproducesSavedSequence) {
  TRandom original;
  original.Seed(12345);
  // Save at several points, including an exhausted state about to regenerate.
  for (int skip : {0, 1, 623, 624}) {
    TRandom source;
    source.Seed(12345);
    for (int i = 0; i < skip; ++i) source.GenRand();
    const TRandom::TState saved = source.GetState();
    const auto expected = Draw(source, 1500);

    TRandom restored;
    // Moves the target off its fresh state, so SetState has to replace both index and words to
    // pass.
    restored.GenRand();
    ASSERT_TRUE(restored.SetState(saved));
    EXPECT_EQ(Draw(restored, 1500), expected) << "skip " << skip;
  }
}

TEST(RandomTest, SetStateRefusesBadIndex) {
  TRandom r;
  r.Seed(1);
  TRandom twin;
  twin.Seed(1);
  TRandom::TState bad = r.GetState();
  for (int index : {-1, INT_MIN}) {
    bad.index = index;
    EXPECT_FALSE(r.SetState(bad)) << index;
  }
  // 700 draws go past the end of the block, so the words are compared through a regeneration as
  // well.
  EXPECT_EQ(Draw(r, 700), Draw(twin, 700));
}

TEST(RandomTest, SetStateIndexPastEndRegeneratesOnNextDraw) {
  TRandom source;
  source.Seed(7);
  TRandom::TState saved = source.GetState();  // index 624: exhausted
  const auto expected = Draw(source, 10);
  // Both 624 and 100000 lie above 623, so source and copy twist the same words before their first
  // output.
  saved.index = 100000;
  TRandom r;
  ASSERT_TRUE(r.SetState(saved));
  EXPECT_EQ(Draw(r, 10), expected);
}

}  // namespace
}  // namespace FW51
