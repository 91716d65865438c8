// The dessert shelf and the snack stations on the fixture's floor, in the harness's steps.
#include "game/stations/dessert_station.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "game/stations/snack_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using floor_test::AlphasAt;
using floor_test::RecordedPicture;
using FW51::TPoint;

// The shelf stands at (970, 470) with a picture of 80 x 60; the first snack station at
// (970, 590) and the second at (880, 700), both 60 x 40.
class DessertStationTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    const std::string art = std::string(sim_test::kFolder) + "furniture/";
    for (const char* suffix : {"_a", "_b"}) {
      PutPicture(art + "dessert_shelf" + suffix, 80, 60);
      PutPicture(art + "snackstation" + suffix, 60, 40);
      PutPicture(art + "snackstation2" + suffix, 60, 40);
    }
    // The layout marks must contain "y", or the shelf is off for the level. The two party entries
    // supply the parties 0 and 1 that SeatBoth waits for.
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b.....r2b"}, "ysS"),
                              {{100, "default", "rb"}, {100, "default", "gy"}},
                              "<snackChance>100</snackChance>"));
  }

  TDessertStation& Shelf() { return *floor->GetDessertStation(); }
  TSnackStation& Snack(int variant) { return *floor->GetSnackStation(variant); }
  TNelo& Nelo() { return *floor->GetHeroine(0); }
  // Both parties seated, at tables 0 and 1.
  void SeatBoth() {
    // Party(1) is null until the second party has arrived, so both are awaited before either is
    // seated. A failed ASSERT ends only this helper, not the test that called it.
    ASSERT_TRUE(StepUntil([&] { return Party(1) != nullptr; }));
    Seat(0, Table(0)->GetStationId());
    Seat(1, Table(1)->GetStationId());
    Step();
    ASSERT_TRUE(IsSeated(Party(0)) && IsSeated(Party(1)));
  }
  bool Use(IStation& station) {
    return station.Use(&Nelo(), floor->GetScoreManager(), floor->GetTutorial(), 0);
  }
  // Passes null for outPart, as these tests look only at the yes or no.
  bool Hit(IStation& station, int x, int y) {
    return station.HitTest(0, TPoint(x, y), floor->GetTutorial(), nullptr);
  }
};

TEST_F(DessertStationTest, TheShelfHandsOutNoMoreDessertsThanPartiesWantThem) {
  StartLevel(0);
  SeatBoth();
  EXPECT_FALSE(Use(Shelf())) << "nobody wants dessert";
  Party(0)->SetState(eOrderDessert);
  Party(1)->SetState(eOrderDessert);
  // The shelf learns of the new states only in its Update, so a step has to pass before its count
  // reads 2.
  Step();
  EXPECT_TRUE(Shelf().IsWanted());
  EXPECT_EQ(Shelf().GetWantedCount(), 2);
  EXPECT_TRUE(Use(Shelf()));
  EXPECT_TRUE(Use(Shelf())) << "one dessert in hand, two wanted";
  EXPECT_EQ(Nelo().CountItem(eDessert), 2);
  EXPECT_EQ(floor->GetScoreManager()->GetState().lastKind[0], eActionDessert);
  EXPECT_FALSE(Use(Shelf())) << "two in hand";

  // One party no longer wants dessert: the extra one leaves her hand in the next tick.
  Party(1)->SetState(eEatingDessert);
  // The count falls to 1 while she holds 2, so the excess is 1 and a single pass takes one
  // dessert. After the next change it is 1 held against 0 wanted, and the last one goes.
  Step();
  EXPECT_EQ(Shelf().GetWantedCount(), 1);
  EXPECT_EQ(Nelo().CountItem(eDessert), 1);
  Party(0)->SetState(eEatingDessert);
  Step();
  EXPECT_EQ(Nelo().CountItem(eDessert), 0);
  EXPECT_FALSE(Shelf().IsWanted());
  // With nobody asking, the blink time must be back at 0, so that the next glow starts from the
  // beginning of its rise.
  EXPECT_EQ(Shelf().GetBlinkTime(), 0.0f);
}

TEST_F(DessertStationTest, TwoHeroinesWithADessertEachBothGiveOneBackWhenOnePartyWantsOne) {
  StartLevel(0);
  SeatBoth();
  Party(0)->SetState(eOrderDessert);
  // This heroine is made here and is not one of the floor's, so the shelf meets her only through
  // the direct Update call below.
  TNelo second(&game->GetGlobals(), 1);
  // The desserts come straight from TakeItem because the shelf has not updated since the party's
  // state changed, and Use would still refuse.
  Nelo().TakeItem(eDessert, 0, 0);
  second.TakeItem(eDessert, 0, 0);
  // Two are carried and one is wanted, so the excess is 1. The pass visits both slots without
  // checking in between, which takes the excess to 0 and then to -1.
  Shelf().Update(sim_test::kStepSeconds, floor->GetEatingStations(), {&Nelo(), &second});
  EXPECT_EQ(Nelo().CountItem(eDessert), 0);
  EXPECT_EQ(second.CountItem(eDessert), 0) << "both in the same pass";
}

TEST_F(DessertStationTest, OnlyTheStationOfTheRequestedSnackBlinksAndAnySnackCanBeTaken) {
  StartLevel(0);
  EXPECT_TRUE(Use(Snack(1))) << "taken though nobody asks";
  EXPECT_TRUE(Nelo().HasItem(eSnack2, 0));
  EXPECT_EQ(floor->GetScoreManager()->GetState().lastKind[0], eActionSnack);
  SeatBoth();
  ASSERT_TRUE(StepUntil([&] { return Party(0)->GetSnackRequest() >= 0; }));
  const int asked = Party(0)->GetSnackRequest();
  // The test does not fix which snack each party asks for, so the expected values follow from both
  // requests. If both ask for snack 0, station 0 counts 2 and station 1 is not wanted; if they
  // differ, both stations are wanted and the asked one counts 1.
  const int other = Party(1)->GetSnackRequest();
  EXPECT_TRUE(Snack(asked).IsWanted());
  EXPECT_EQ(Snack(1 - asked).IsWanted(), other == 1 - asked);
  EXPECT_EQ(Snack(asked).GetWantedCount(), other == asked ? 2 : 1);
}

TEST_F(DessertStationTest, TheSnackTapAreaReachesOnePictureHeightAboveTheShelfsDoesNot) {
  StartLevel(0);
  // Snack picture: y 570 to 610; the shelf's: 440 to 500.
  EXPECT_TRUE(Hit(Snack(0), 970, 570 - 40));
  // The picture's top is 590 - 20 = 570 and the tap area reaches 40 higher, so y 530 still hits
  // and 529 misses.
  EXPECT_FALSE(Hit(Snack(0), 970, 570 - 41));
  // Right and bottom edges are exclusive: the picture spans x 940 to 1000 and y 570 to 610, so
  // (999, 609) is its last pixel and x 1000 is outside.
  EXPECT_TRUE(Hit(Snack(0), 999, 609));
  EXPECT_FALSE(Hit(Snack(0), 1000, 600));
  EXPECT_TRUE(Hit(Shelf(), 970, 440));
  EXPECT_FALSE(Hit(Shelf(), 970, 440 - 60)) << "one picture height above the shelf";
  EXPECT_FALSE(Hit(Shelf(), 970, 439));
  // The point tested next is the shelf's centre, so only the enabled flag can make it miss.
  Shelf().SetEnabled(false);
  EXPECT_FALSE(Hit(Shelf(), 970, 470));
}

TEST_F(DessertStationTest, WithoutPicturesTheStationsCannotBeTapped) {
  // The files have to go before StartLevel, because the shelf fetches its textures in its
  // constructor.
  const std::string art = kxtest::AssetDir() + "/" + sim_test::kFolder + "furniture/";
  for (const char* name : {"dessert_shelf_a", "snackstation_a"})
    ASSERT_TRUE(std::filesystem::remove(art + name + ".png")) << name;
  StartLevel(0);
  // Without art the shelf reports the default rectangle, the snack station an empty one at its own
  // point. Each is then tapped at its rectangle's corner, where an empty rectangle must still not
  // be hit.
  EXPECT_EQ(Shelf().GetBounds(), FW51::TRect());
  EXPECT_FALSE(Hit(Shelf(), 0, 0));
  EXPECT_EQ(Snack(0).GetBounds(), FW51::TRect(970, 590, 970, 590));
  EXPECT_FALSE(Hit(Snack(0), 970, 590));
}

// Drawn on the recording GL table at a blink time of 0.25 s.
TEST_F(DessertStationTest, AtAQuarterSecondTheShelfGlowsAtHalfAndTheSnackStationFully) {
  const std::string art = std::string(sim_test::kFolder) + "furniture/";
  // The recording pictures are made before StartLevel, so that the shelf finds them when it looks
  // up its textures.
  const auto shelf = RecordedPicture(manager, art + "dessert_shelf_a", 80, 60);
  const auto shelfGlow = RecordedPicture(manager, art + "dessert_shelf_b", 80, 60);
  std::array<floor_test::TRecordedPicture, 2> snackGlows = {
      RecordedPicture(manager, art + "snackstation_b", 60, 40),
      RecordedPicture(manager, art + "snackstation2_b", 60, 40)};
  StartLevel(0);
  SeatBoth();
  ASSERT_TRUE(StepUntil([&] { return Party(0)->GetSnackRequest() >= 0; }));
  const int asked = Party(0)->GetSnackRequest();
  TSnackStation& snack = Snack(asked);
  // An empty list means that nobody asks, which ends the running blink. The next Update then
  // starts from 0 and brings the blink time to exactly 0.25.
  snack.Update(0.0f, {});
  ASSERT_FALSE(snack.IsWanted());
  snack.Update(0.25f, floor->GetEatingStations());
  Party(1)->SetState(eOrderDessert);
  Shelf().Update(0.25f, floor->GetEatingStations(), floor->GetHeroines());
  ASSERT_EQ(Shelf().GetBlinkTime(), 0.25f);
  ASSERT_EQ(snack.GetBlinkTime(), 0.25f);
  {
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    Shelf().Draw();
    snack.Draw();
  }
  EXPECT_EQ(AlphasAt(shelf, 970, 470), std::vector<float>{1.0f});
  // The shelf's glow has a period of one second and rises during the first half of it, so 0.25 s
  // gives 2 x 0.25 = 0.5. The snack station's glow is already at its full 1.0 at the same blink
  // time.
  EXPECT_EQ(AlphasAt(shelfGlow, 970, 470), std::vector<float>{0.5f});
  const TPoint at = asked == 0 ? TPoint(970, 590) : TPoint(880, 700);
  EXPECT_EQ(AlphasAt(snackGlows[static_cast<size_t>(asked)], static_cast<float>(at.x),
                     static_cast<float>(at.y)),
            std::vector<float>{1.0f});

  // Nobody asks any more: no glow.
  Party(1)->SetState(eEatingDessert);
  Shelf().Update(0.02f, floor->GetEatingStations(), floor->GetHeroines());
  // Only the glow's record is cleared. The shelf's keeps its draw from the first frame, so a size
  // of 2 at the end shows that the shelf itself was drawn again.
  shelfGlow->draws.clear();
  {
    floor_test::TRecordedFrame frame;
    Shelf().Draw();
  }
  EXPECT_TRUE(shelfGlow->draws.empty());
  EXPECT_EQ(AlphasAt(shelf, 970, 470).size(), 2u);
}

}  // namespace
