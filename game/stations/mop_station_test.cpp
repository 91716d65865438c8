// The mop station on the fixture's floor (the mop at (990, 700), its bucket at (1000, 740)) and
// the high-chair station (at (300, 716)), in the harness's steps.
#include "game/stations/mop_station.h"

#include <gtest/gtest.h>

#include <string>

#include "game/stations/high_chair_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using floor_test::AlphasAt;
using floor_test::RecordedPicture;
using FW51::TPoint;
using FW51::TRect;

// Builds a small restaurant with both stations on the floor. Level 1 carries the marks "mh" and
// has one family party of two kinds of member; level 2 has one table and no marks, which leaves
// the mop station off.
class MopStationTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant("<highChairPatience>1.5</highChairPatience>");
    // A second customer type whose members carry babies.
    for (const char* layer : {"anim", "anim_tint"}) {
      // The same frames are written for the plain and the tinted layer, as wide as the other test
      // customers and anchored at the feet, in the middle.
      PutAnimation(std::string("customers/parent/") + layer, 4, service_test::kCustomerW,
                   service_test::kCustomerH, service_test::kCustomerW / 2, service_test::kCustomerH,
                   service_test::CustomerPoints(true), service_test::CustomerPoses(true));
    }
    PutPicture("customers/parent/legs", 30, 20);
    PutPicture("customers/parent/legs_tint", 30, 20);
    std::string types = "<dataroot>";
    for (const char* type : {"default guest", "family parent"}) {
      // Each entry holds the id and the graphic type parted by a space: "family parent" gives the
      // id "family" and the type "parent".
      const std::string words(type);
      types += "<customer><id>" + words.substr(0, words.find(' ')) + "</id><graphicType>" +
               words.substr(words.find(' ') + 1) +
               "</graphicType><timeMood>1</timeMood><waiting_MadMS>4000</waiting_MadMS>"
               "<deciding_DurationMS>2000</deciding_DurationMS><ready_HappyMS>3000</ready_HappyMS>"
               "<ready_MadMS>4000</ready_MadMS></customer>";
    }
    Put("config/customer.xml", types + "</dataroot>");
    PutPicture("furniture/mop_station_a", 20, 80);
    PutPicture("furniture/mop_station_b", 20, 80);
    PutPicture("furniture/mop_station_c", 40, 30);
    PutPicture("furniture/highchair_prop_a", 50, 70);
    PutPicture("furniture/highchair_prop_b", 50, 70);
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(
            200, sim_test::LayoutText({"", "", "....r2b", "", "....r4b", "....r4b"}, "mh"),
            {{100, "family", "rb"}}));
    Put(std::string(sim_test::kFolder) + "levels/level_002.xml",
        sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b"}), {}));
  }

  TMopStation& Mop() { return floor->GetMopStation(); }
  THighChairStation& HighChairs() { return floor->GetHighChairStation(); }
  TNelo& Nelo() { return *floor->GetHeroine(0); }
  // The four-seat table.
  TEatingStation* Four() const {
    for (const auto& table : floor->GetTables()) {
      if (table->GetSeatCount() == 4) return table.get();
    }
    return nullptr;
  }
  // Sends her to the station and steps until she has used it (her visit queue is empty).
  void Visit(IStation& station) {
    // The step after sending lets the visit reach her queue first; otherwise the wait for an empty
    // queue could end before she has set out.
    Send(station.GetStationId());
    Step();
    ASSERT_TRUE(StepUntil([&] { return Nelo().GetVisits().empty(); }));
  }
};

// Follows one mop through a whole loan: refused without a spill, taken with one, returned while
// the spill remains, then a level without the station.
TEST_F(MopStationTest, TheMopGoesOutOnlyWhileATableIsSpilledAndComesBackEvenWhileOneIs) {
  StartLevel(0);
  ASSERT_TRUE(Mop().IsEnabled());
  Visit(Mop());
  EXPECT_FALSE(Nelo().HasItem(eMop, -1)) << "no spill on the floor";
  // The mop picture is 20 by 80 and centred on (990, 700), so it spans 980 to 1000 across and 660
  // to 740 down.
  EXPECT_EQ(Mop().GetBounds(), TRect(980, 660, 1000, 740)) << "the mop in its bucket";

  Table(0)->Spill();
  // The station learns of the spill in its own update, so one step has to pass before its flag is
  // read.
  Step();
  EXPECT_TRUE(Mop().IsSpillPresent());
  // One step is 0.02 seconds, and the timer has run for just that one.
  EXPECT_FLOAT_EQ(Mop().GetBlinkTimer(), 0.02f);
  Visit(Mop());
  EXPECT_TRUE(Nelo().HasItem(eMop, -1));
  EXPECT_EQ(floor->GetScoreManager()->GetState().lastKind[0], eActionMop);
  Step();
  EXPECT_TRUE(Mop().IsMopOut());
  // The bucket is 40 by 30 around (1000, 740): 980 to 1020 across, 725 to 755 down.
  EXPECT_EQ(Mop().GetBounds(), TRect(980, 725, 1020, 755)) << "only the bucket is left";

  // The same visit that handed the mop out now takes it back, because she holds one.
  Visit(Mop());
  EXPECT_FALSE(Nelo().HasItem(eMop, -1)) << "back, though the spill is still there";
  Step();
  EXPECT_FALSE(Mop().IsMopOut());
  EXPECT_TRUE(Mop().IsSpillPresent());

  StartLevel(1);
  EXPECT_FALSE(Mop().IsEnabled());
  EXPECT_FALSE(Mop().HitTest(0, TPoint(990, 700), floor->GetTutorial(), nullptr));
  EXPECT_FALSE(Mop().Use(&Nelo(), floor->GetScoreManager(), floor->GetTutorial(), 0));
}

// Compares babies with high chairs in hand: two babies want a chair, so the station stays wanted
// after the first one is taken and stops after the second.
TEST_F(MopStationTest, HighChairsGoOutWhileBabiesOutnumberThoseCarriedWithTheirPatience) {
  StartLevel(0);
  ASSERT_TRUE(HighChairs().IsEnabled());
  EXPECT_FLOAT_EQ(HighChairs().GetPatienceFactor(), 1.5f);
  Visit(HighChairs());
  EXPECT_FALSE(Nelo().HasItem(eHighChair, -1)) << "no baby on the floor";

  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }));
  ASSERT_NE(Four(), nullptr);
  Seat(0, Four()->GetStationId());
  Step();
  ASSERT_EQ(Four()->BabiesWantingHighChairs(), 2);
  EXPECT_TRUE(HighChairs().IsWanted());
  Visit(HighChairs());
  ASSERT_TRUE(Nelo().HasItem(eHighChair, 0));
  // Looks through her hands for the chair, since its extra value is what carries the patience to
  // the table.
  int extra = 0;
  for (int i = 0; i < Nelo().GetHandsInUse(); ++i) {
    if (Nelo().GetHand(i).kind == eHighChair) extra = Nelo().GetHand(i).extra;
  }
  // The restaurant's factor of 1.5 travels as a whole number of thousandths.
  EXPECT_EQ(extra, 1500);
  EXPECT_EQ(floor->GetScoreManager()->GetState().lastKind[0], eActionNone);
  EXPECT_TRUE(HighChairs().IsWanted()) << "two babies, one high chair carried";

  // The second chair goes straight into her hands without a visit, and the step after it lets the
  // station count again.
  ASSERT_TRUE(Nelo().TakeItem(eHighChair, 0, 1500));
  Step();
  EXPECT_FALSE(HighChairs().IsWanted());
  EXPECT_EQ(HighChairs().GetBlinkTime(), 0.0f);
  EXPECT_FALSE(HighChairs().Use(&Nelo(), floor->GetScoreManager(), floor->GetTutorial(), 0));
  // The stack is 50 by 70 around (300, 716), so its left edge is 275 and its top 681. The top left
  // corner is inside, while the right edge at 325 is already outside.
  EXPECT_TRUE(HighChairs().HitTest(0, TPoint(300 - 25, 716 - 35), floor->GetTutorial(), nullptr));
  EXPECT_FALSE(HighChairs().HitTest(0, TPoint(300 + 25, 716), floor->GetTutorial(), nullptr));
}

// Drawn on the recording GL table.
TEST_F(MopStationTest,
       TheMopGlowsWhileASpillWaitsAndIsGoneWhileOutAndTheStackGlowsWhileBabiesWait) {
  const auto mop = RecordedPicture(manager, "furniture/mop_station_a", 20, 80);
  const auto glow = RecordedPicture(manager, "furniture/mop_station_b", 20, 80);
  const auto bucket = RecordedPicture(manager, "furniture/mop_station_c", 40, 30);
  const auto stack = RecordedPicture(manager, "furniture/highchair_prop_a", 50, 70);
  const auto stackGlow = RecordedPicture(manager, "furniture/highchair_prop_b", 50, 70);
  StartLevel(0);
  const auto draw = [&] {
    // The recorded pictures live for the whole test, so the draws of the previous call are cleared
    // before the new ones are counted.
    for (const auto& picture : {mop, glow, bucket, stack, stackGlow}) picture->draws.clear();
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    Mop().Draw();
    HighChairs().Draw();
  };
  draw();
  EXPECT_EQ(AlphasAt(bucket, 1000, 740), std::vector<float>{1.0f});
  EXPECT_EQ(AlphasAt(mop, 990, 700), std::vector<float>{1.0f});
  EXPECT_TRUE(glow->draws.empty());
  EXPECT_EQ(AlphasAt(stack, 300, 716), std::vector<float>{1.0f});
  EXPECT_TRUE(stackGlow->draws.empty());

  Table(0)->Spill();
  // 38 steps of 0.02 s make 0.76 s. The glow's strength follows twice the time, up to 1 and back
  // down, so at 1.52 it is on its way down at 2 - 1.52.
  Steps(38);
  // 0.76 s: b = 1.52, so 0.48.
  draw();
  ASSERT_EQ(AlphasAt(glow, 990, 700).size(), 1u);
  EXPECT_NEAR(AlphasAt(glow, 990, 700)[0], 0.48f, 1e-3f);

  // Held directly rather than fetched; the step lets the station see it in her hands. The spill is
  // still there, so the missing glow is due to the mop being out.
  ASSERT_TRUE(Nelo().TakeItem(eMop, 0, 0));
  Step();
  draw();
  EXPECT_EQ(AlphasAt(bucket, 1000, 740), std::vector<float>{1.0f});
  EXPECT_TRUE(mop->draws.empty() && glow->draws.empty()) << "the mop is out";

  // Babies without high chairs, wanted since the seating's tick: 13 ticks, b = 0.52.
  ASSERT_TRUE(StepUntil([&] { return Party(0) != nullptr; }));
  Seat(0, Four()->GetStationId());
  Steps(13);
  // 13 steps of 0.02 s. Doubled, this is still below 1, so the glow is on its way up and the
  // strength is the doubled time itself.
  ASSERT_FLOAT_EQ(HighChairs().GetBlinkTime(), 0.26f);
  draw();
  EXPECT_EQ(AlphasAt(stack, 300, 716), std::vector<float>{1.0f});
  ASSERT_EQ(AlphasAt(stackGlow, 300, 716).size(), 1u);
  EXPECT_NEAR(AlphasAt(stackGlow, 300, 716)[0], 0.52f, 1e-3f);
}

}  // namespace
