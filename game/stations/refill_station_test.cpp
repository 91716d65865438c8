// The drink station and the rose vase on the fixture's floor, in the harness's 20 ms steps.
#include "game/stations/refill_station.h"

#include <gtest/gtest.h>

#include <string>

#include "game/stations/drink_station.h"
#include "game/stations/rose_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using floor_test::AlphasAt;
using floor_test::RecordedPicture;
using FW51::TPoint;

// The drink station stands at (440, 250), the vase at (860, 250).
constexpr int kDrinkX = 440;
constexpr int kDrinkY = 250;

// Both levels share one floor plan: level 0 carries the marks "dr" and has both stations on, level
// 1 has no marks and both off. The drinks refill in 10 s and give mood 2, the roses in 3 s with
// mood 3.
class RefillStationTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant(
        "<drinkRefreshMS>10000</drinkRefreshMS><drinkMood>2</drinkMood>"
        "<roseRefreshMS>3000</roseRefreshMS><roseMood>3</roseMood>");
    for (const char* suffix : {"_a", "_b", "_c"})
      PutPicture(std::string(sim_test::kFolder) + "furniture/drinkstation" + suffix, 60, 80);
    PutPicture(std::string(sim_test::kFolder) + "furniture/rosestation", 30, 60);
    Level(0, "dr");
    Level(1, "");
  }

  void Level(int index, const std::string& features) {
    // File names count from 1: index 0 is written as level_001.xml.
    Put(std::string(sim_test::kFolder) + "levels/level_00" + std::to_string(index + 1) + ".xml",
        sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b"}, features),
                              {{60000, "default", "rb"}}));
  }
  TDrinkStation& Drinks() { return *floor->GetDrinkStation(); }
  TRoseStation& Roses() { return *floor->GetRoseStation(); }
  TNelo& Nelo() { return *floor->GetHeroine(0); }
  // The part starts at -1 and must be 0 after a hit and after a miss alike, so each call also
  // checks that the station always sets it.
  bool Hit(IStation& station, int x, int y) {
    int part = -1;
    const bool hit = station.HitTest(0, TPoint(x, y), floor->GetTutorial(), &part);
    EXPECT_EQ(part, 0);
    return hit;
  }
};

TEST_F(RefillStationTest, DrinksAreReadyInTheStepTheSingleFloatTimerPassesTheRefillTime) {
  StartLevel(0);
  ASSERT_TRUE(Drinks().IsEnabled());
  EXPECT_FLOAT_EQ(Drinks().GetRefillTime(), 10.0f);
  EXPECT_EQ(Drinks().GetMood(), 2);
  // 499 steps of 0.02 s are about 9.98 s. The next one brings the float sum to 10.00004, just over
  // 10, which the strict comparison in Update needs; an exact sum of 10 would take one step more.
  Steps(499);
  EXPECT_FALSE(Drinks().IsReady()) << Drinks().GetRefillTimer();
  Step();
  EXPECT_TRUE(Drinks().IsReady());
  EXPECT_FLOAT_EQ(Drinks().GetRefillTimer(), 10.00004f);
  Steps(10);
  EXPECT_TRUE(Drinks().IsReady()) << "the timer runs on and readiness stays";

  // The next level starts refilling from 0.
  Reset();
  EXPECT_FALSE(Drinks().IsReady());
  EXPECT_EQ(Drinks().GetRefillTimer(), 0.0f);
}

// The drink picture is 60 x 80 around (440, 250), so taps count from y 200 up to but not including
// 300, and from x 410 up to but not including 470. The vase is 60 high and spans y 220 to 280,
// which puts its top limit at 210.
TEST_F(RefillStationTest, TheTapAreaReachesTenPixelsAboveAndBelowThePicture) {
  StartLevel(0);
  // The picture spans y 210 to 290.
  EXPECT_TRUE(Hit(Drinks(), kDrinkX, 210 - 5));
  EXPECT_TRUE(Hit(Drinks(), kDrinkX, 210 - 10));
  EXPECT_FALSE(Hit(Drinks(), kDrinkX, 210 - 11));
  EXPECT_TRUE(Hit(Drinks(), kDrinkX, 290 + 9));
  EXPECT_FALSE(Hit(Drinks(), kDrinkX, 290 + 10));
  EXPECT_TRUE(Hit(Drinks(), kDrinkX - 30, kDrinkY));
  EXPECT_FALSE(Hit(Drinks(), kDrinkX + 30, kDrinkY));
  EXPECT_FALSE(Drinks().IsReady()) << "refilling stations are tapped all the same";
  EXPECT_TRUE(Hit(Roses(), 860, 250 - 40));
  EXPECT_FALSE(Hit(Roses(), 860, 250 - 41));

  StartLevel(1);
  EXPECT_FALSE(Hit(Drinks(), kDrinkX, kDrinkY)) << "not on this level";
  EXPECT_FALSE(Hit(Roses(), 860, 250));
}

TEST_F(RefillStationTest, TheHeroineTakesATrayOfTheStationsMoodAndItRefills) {
  StartLevel(0);
  ASSERT_TRUE(StepUntil([&] { return Drinks().IsReady() && Roses().IsReady(); }));
  Send(Drinks().GetStationId());
  Send(Roses().GetStationId());
  // The vase is the second visit in her queue, so once she holds the rose the drinks have been
  // taken too, and the last action in her chain is the roses.
  ASSERT_TRUE(StepUntil([&] { return Nelo().HasItem(eRose, 3); }));
  EXPECT_TRUE(Nelo().HasItem(eDrinks, 2));
  EXPECT_FALSE(Drinks().IsReady());
  EXPECT_LT(Drinks().GetRefillTimer(), 5.0f) << "refilling since she took the tray";
  EXPECT_EQ(floor->GetScoreManager()->GetState().lastKind[0], eActionRoses);
  EXPECT_EQ(floor->GetScoreManager()->GetScore(0), 0) << "taking scores nothing";

  // Her hands full, a ready station keeps its item.
  ASSERT_TRUE(StepUntil([&] { return Drinks().IsReady(); }));
  // Fills each hand still free, so that TakeItem has to fail in the Use below.
  for (int i = Nelo().CountHeldItems(); i < Nelo().GetHandsInUse(); ++i)
    Nelo().TakeItem(eDessert, 0, 0);
  EXPECT_FALSE(Drinks().Use(&Nelo(), floor->GetScoreManager(), floor->GetTutorial(), 0));
  EXPECT_TRUE(Drinks().IsReady());
}

TEST_F(RefillStationTest, TheDrinksUpgradeStartsTheRefillFromZeroAndTheServerKeepsItFull) {
  StartLevel(1);
  ASSERT_FALSE(Drinks().IsEnabled());
  Drinks().MakeReady();
  EXPECT_FALSE(Drinks().IsReady()) << "not while off";
  // Two seconds off: Update returns before it touches the timer, so the upgrade below starts from
  // 0 without a reset.
  Steps(100);
  EXPECT_EQ(Drinks().GetRefillTimer(), 0.0f) << "the timer stands while off";
  Drinks().Configure(true, 1.0f, 4);
  // In float, 50 steps of 0.02 s do not add up to more than 1.0, so the drinks need the 51st. With
  // the 10 s above the rounding fell the other way and 500 steps were enough.
  Steps(50);
  EXPECT_FALSE(Drinks().IsReady());
  Step();
  EXPECT_TRUE(Drinks().IsReady());

  Drinks().TakeDrinks();
  EXPECT_FALSE(Drinks().IsReady());
  Drinks().MakeReady();
  EXPECT_TRUE(Drinks().IsReady()) << "the drink server keeps it ready";
  EXPECT_TRUE(Drinks().Use(&Nelo(), floor->GetScoreManager(), floor->GetTutorial(), 0));
  // The tray carries the mood given to Configure, 4, and not the 2 from the restaurant's settings.
  EXPECT_TRUE(Nelo().HasItem(eDrinks, 4));
}

// Drawn on the recording GL table: the full station with its glow blinking on the refill timer
// while ready, else the empty one; the vase alike whether ready or not.
class RefillStationDrawTest : public RefillStationTest {
 protected:
  // The recording pictures take the names of the plain ones from the base fixture, and are in
  // place before a test starts its level.
  void SetUp() override {
    RefillStationTest::SetUp();
    const std::string art = std::string(sim_test::kFolder) + "furniture/";
    full = RecordedPicture(manager, art + "drinkstation_a", 60, 80);
    glow = RecordedPicture(manager, art + "drinkstation_b", 60, 80);
    empty = RecordedPicture(manager, art + "drinkstation_c", 60, 80);
    vase = RecordedPicture(manager, art + "rosestation", 30, 60);
  }
  void Draw() {
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    // Old records are cleared first, so that after each call the lists hold the draws of this one
    // frame.
    for (const auto& picture : {full, glow, empty, vase}) picture->draws.clear();
    Drinks().Draw();
    Roses().Draw();
  }

  floor_test::TRecordedPicture full, glow, empty, vase;
};

// The glow's alpha follows the refill timer t: twice the fraction of 2t, and once that passes 1, 2
// minus it. It climbs from 0 to 1 in a quarter of a second and falls back in the next.
TEST_F(RefillStationDrawTest, TheGlowBlinksTwiceASecondWhileDrinksAreReady) {
  StartLevel(0);
  Draw();
  EXPECT_EQ(AlphasAt(empty, kDrinkX, kDrinkY), std::vector<float>{1.0f});
  EXPECT_TRUE(full->draws.empty());
  EXPECT_TRUE(glow->draws.empty());
  EXPECT_EQ(AlphasAt(vase, 860, 250), std::vector<float>{1.0f});
  // 500 steps bring the drinks just past their 10 s; the vase, with its 3 s, has long been ready
  // by then.
  Steps(500);
  // Timer 10.00004: 2t is just past a whole number.
  Draw();
  EXPECT_TRUE(empty->draws.empty());
  EXPECT_EQ(AlphasAt(full, kDrinkX, kDrinkY), std::vector<float>{1.0f});
  // The size is asserted first because the next line reads element 0, which an empty list does not
  // have.
  ASSERT_EQ(AlphasAt(glow, kDrinkX, kDrinkY).size(), 1u);
  EXPECT_NEAR(AlphasAt(glow, kDrinkX, kDrinkY)[0], 0.0f, 1e-3f);
  Steps(12);
  // 10.24 s: b = 0.48 x 2 = 0.96.
  Draw();
  EXPECT_NEAR(AlphasAt(glow, kDrinkX, kDrinkY)[0], 0.96f, 1e-3f);
  Steps(5);
  // 10.34 s: b = 1.36, so 2 - 1.36.
  Draw();
  EXPECT_NEAR(AlphasAt(glow, kDrinkX, kDrinkY)[0], 0.64f, 1e-3f);
  // Ready now and still at alpha 1, as in the first frame when it was refilling: the vase does not
  // show its readiness.
  EXPECT_EQ(AlphasAt(vase, 860, 250), std::vector<float>{1.0f});

  StartLevel(1);
  Draw();
  EXPECT_TRUE(empty->draws.empty() && full->draws.empty() && vase->draws.empty())
      << "nothing of stations that are off";
}

}  // namespace
