/*
 * Checks the ring's timing, fade and effect on parties by calling Update directly with the fixed
 * step. The first tests pass no stations and compare radii and alpha with worked values. The floor
 * tests seat three parties in a real level and then step the ring over its tables without stepping
 * the game, so a change in a party's disturbed state comes from the ring.
 */
#include "game/sim/noise_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/testing/sim_test_support.h"

namespace {

using sim_test::kStepSeconds;

// A ring stepped alone, without tables.
std::vector<float> Radii(TNoiseRing& ring, int steps, std::vector<bool>* alive = nullptr) {
  // Entry i holds the radius after step i + 1. Stepping goes on for the full count even once
  // Update answers false; alive, when given, collects those answers.
  std::vector<float> radii;
  for (int i = 0; i < steps; ++i) {
    const bool still = ring.Update(kStepSeconds, {});
    if (alive) alive->push_back(still);
    radii.push_back(ring.GetRadius());
  }
  return radii;
}

using NoiseRingTest = sim_test::SimTest;

TEST_F(NoiseRingTest, ARingOf100ReachesItsMaximumAfterHalfASecondThenExpandsOnceMore) {
  TNoiseRing ring(FW51::TVec2(500, 500), 100, 50, 1.0f, false);
  std::vector<bool> alive;
  const std::vector<float> radii = Radii(ring, 50, &alive);
  // Full steps at 200 px/s; every second step halfway back between the two before.
  EXPECT_FLOAT_EQ(radii[0], 4);
  EXPECT_FLOAT_EQ(radii[1], 2);
  // Third step: 200 * 0.06 s = 12. The fourth then falls to 7, halfway between 2 and 12.
  EXPECT_FLOAT_EQ(radii[2], 12);
  EXPECT_FLOAT_EQ(radii[3], 7);
  EXPECT_NEAR(radii[22], 92, 1e-3);
  for (int i = 0; i < 24; ++i) EXPECT_LT(radii[static_cast<size_t>(i)], 100) << "step " << i + 1;
  // The 25th step (0.5 s) reached the maximum and began the second pass.
  EXPECT_FLOAT_EQ(radii[24], 0);
  EXPECT_FLOAT_EQ(radii[25], 4);
  // The 48th step is the 23rd of the second pass, hence the same 92 as radii[22].
  EXPECT_NEAR(radii[47], 92, 1e-3);
  for (int i = 0; i < 49; ++i) EXPECT_TRUE(alive[static_cast<size_t>(i)]) << "step " << i + 1;
  EXPECT_FALSE(alive[49]) << "removed at the end of the second pass (1.0 s)";
  EXPECT_EQ(ring.GetPassCount(), 2);
  // The last step returns before the radii are reset, so the ring ends at its full height.
  EXPECT_FLOAT_EQ(ring.GetVerticalRadius(), 50);

  TNoiseRing flat(FW51::TVec2(500, 500), 100, 50, 0.5f, false);
  Radii(flat, 10);
  // The tenth step is a half step: radius 28.375, vertical 7.09375. The height follows the
  // trembling radius, not the elapsed time.
  EXPECT_FLOAT_EQ(flat.GetVerticalRadius(), flat.GetRadius() * 0.5f * 0.5f);
  EXPECT_TRUE(flat.Update(0, {})) << "no time, no change";
  EXPECT_TRUE(flat.Update(-1, {}));
}

TEST_F(NoiseRingTest, AlphaIsFullUpToFourFifthsOfTheRadiusAndHalfAtNineTenths) {
  struct TCase {
    float maxRadius;
    int steps;  // full steps at odd counts: 4 px per step counted
    float radius;
    float alpha;
  };
  // 84 of 100 gives 1 - 0.04 / 0.2 = 0.8. In the last case the 25th step ends the first pass: the
  // radius is already back at 0 while alpha still shows the finished fade.
  for (const TCase& c : std::vector<TCase>{{100, 19, 76, 1.0f},
                                           {125, 25, 100, 1.0f},  // exactly 80 %
                                           {100, 21, 84, 0.8f},
                                           {120, 27, 108, 0.5f},  // 90 %
                                           {100, 25, 0, 0.0f}}) {
    SCOPED_TRACE(std::to_string(c.maxRadius) + " after " + std::to_string(c.steps));
    TNoiseRing ring(FW51::TVec2(500, 500), c.maxRadius, 40, 1.0f, false);
    Radii(ring, c.steps);
    EXPECT_NEAR(ring.GetRadius(), c.radius, 1e-3);
    EXPECT_NEAR(ring.GetAlpha(), c.alpha, 1e-3);
  }
}

// Three tables in a row with parties: the loud type is upset by noise, the quiet one is not.
class NoiseRingFloorTest : public sim_test::SimTest {
 protected:
  // Party id and table index match: 0 and 2 are loud, 1 is default. Both files are written before
  // StartLevel, and each party is seated before the next is awaited.
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    // Patient types: nobody loses a heart on their own while the test runs.
    const std::string timing =
        "<graphicType>guest</graphicType><deciding_DurationMS>60000</deciding_DurationMS>"
        "<ready_HappyMS>60000</ready_HappyMS><ready_MadMS>60000</ready_MadMS>";
    Put("config/customer.xml", "<dataroot><customer><id>default</id>" + timing +
                                   "</customer><customer><id>loud</id>" + timing +
                                   "<noiseEffect>2</noiseEffect><loveEffect>3</loveEffect>"
                                   "</customer></dataroot>");
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(100, sim_test::LayoutText({"", "", "..r2b..r2b..r2b"}),
                              {{20, "loud"}, {20, "default"}, {20, "loud"}}));
    StartLevel(0);
    for (int id = 0; id < 3; ++id) {
      ASSERT_TRUE(StepUntil([&] { return Party(id) != nullptr; }));
      Seat(id, Table(id)->GetStationId());
      // Seating is checked after a game step has followed the order to seat.
      Step();
      ASSERT_TRUE(IsSeated(Party(id)));
    }
  }

  // Steps the ring alone over the floor's eating stations to its end; the step at which each
  // party was first disturbed, 0 for never.
  std::vector<int> Run(TNoiseRing& ring) {
    std::vector<int> first(3, 0);
    // The step count is a guard against a ring that never ends. The body is skipped on the step
    // that answers false, so a party first upset on that very step would stay at 0.
    for (int step = 1; ring.Update(kStepSeconds, floor->GetEatingStations()) && step < 1000;
         ++step) {
      for (int id = 0; id < 3; ++id) {
        if (Party(id)->IsDisturbed() && first[static_cast<size_t>(id)] == 0)
          first[static_cast<size_t>(id)] = step;
      }
    }
    return first;
  }
};

TEST_F(NoiseRingFloorTest, OnlyTheSecondPassUpsetsPartiesNeitherNoiseProofNorAtTheCentre) {
  const FW51::TPoint third = Table(2)->GetPosition();
  const FW51::TPoint first = Table(0)->GetPosition();
  // The ring's left tip travels along the centre's row, so it can enter the first table just when
  // both stand at the same height.
  ASSERT_EQ(first.y, third.y);
  // From the third table, far enough to reach the first.
  const float reach = static_cast<float>(third.x - first.x) + 100.0f;
  TNoiseRing ring(FW51::TVec2(static_cast<float>(third.x), static_cast<float>(third.y)), reach, 60,
                  1.0f, false);
  for (int id = 0; id < 3; ++id) ASSERT_FALSE(Party(id)->IsDisturbed());
  const std::vector<int> disturbed = Run(ring);
  // The steps one pass needs, rounded up: a reach of 310 px takes 1.55 s, or 77.5 steps, giving
  // 78. A disturbance in the first pass would come no later than that.
  const int passSteps = static_cast<int>(std::ceil(reach / 200.0f / kStepSeconds));
  EXPECT_GT(disturbed[0], passSteps) << "the loud party at the first table, in the second pass";
  EXPECT_EQ(disturbed[1], 0) << "noise-proof";
  EXPECT_EQ(disturbed[2], 0) << "its table stands at the centre";
}

TEST_F(NoiseRingFloorTest, ARingDisturbsFromItsCentreWithItsKindAndThePartyLosesHearts) {
  const FW51::TPoint first = Table(0)->GetPosition();
  const FW51::TPoint second = Table(1)->GetPosition();
  // The maximum equals the distance between neighbouring tables, so the side tips get as far as
  // the positions of the tables left and right.
  TNoiseRing ring(FW51::TVec2(static_cast<float>(second.x), static_cast<float>(second.y) + 0.5f),
                  static_cast<float>(second.x - first.x), 40, 1.0f, true);
  EXPECT_TRUE(ring.IsSmooch());
  // All the work is in the condition; 200 caps the number of steps.
  for (int i = 0; i < 200 && ring.Update(kStepSeconds, floor->GetEatingStations()); ++i) {
  }
  ASSERT_TRUE(Party(0)->IsDisturbed());
  EXPECT_TRUE(Party(2)->IsDisturbed()) << "the right edge reached the third table";
  // Read before the game steps, because the hearts are taken in that step and not by the ring's
  // Update. The loss of 3 is the loud type's loveEffect, which tells a smooch ring from a noise
  // ring, set to 2.
  const int hearts = Party(0)->GetHearts();
  Step();
  EXPECT_EQ(Party(0)->GetHearts(), hearts - 3) << "a love ring costs the love effect";
}

}  // namespace
