// The tutorial overlay on the floor the headless harness builds: the floor makes the game's
// overlay, which holds the first group's party to table 1 and follows the seating.
#include <gtest/gtest.h>

#include <string>

#include "game/screens/tutorial.h"
#include "game/testing/sim_test_support.h"

namespace {

using sim_test::CareerLevel;
using sim_test::LayoutText;

class TutorialFloorTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        CareerLevel(200, LayoutText({"", "", "....r2b.....r2b"}), {{2000, "default", "rb"}}));
    TTutorial::Register();
  }
  void TearDown() override {
    ITutorial::SetMaker(nullptr);
    SimTest::TearDown();
  }

  TTutorial& Tutorial() { return *static_cast<TTutorial*>(floor->GetTutorial()); }
};

TEST_F(TutorialFloorTest, TheFirstPartyGoesToTableOneAndADroppedPartyStepsBack) {
  StartLevel(0);
  ASSERT_NE(floor->GetTutorial(), nullptr);
  ASSERT_TRUE(Tutorial().IsEnabled()) << "the first level of the catalogue's first restaurant";
  EXPECT_EQ(Tutorial().GetStepIndex(), 1);
  for (int step = 0; step < 200 && !Party(0); ++step) Step();
  ASSERT_NE(Party(0), nullptr);
  EXPECT_EQ(Tutorial().GetStepIndex(), 2) << "the group came in";

  // Picked up: only table 1 takes the party; dropped elsewhere, the pick-up is asked again.
  Tutorial().OnEvent(eTutorialPartyPickedUp, -1);
  ASSERT_EQ(Tutorial().GetStepIndex(), 3);
  EXPECT_FALSE(floor->CanSeatParty(Party(0), Table(0), true));
  EXPECT_TRUE(floor->CanSeatParty(Party(0), Table(1), true));
  floor->CancelDrag();
  EXPECT_EQ(Tutorial().GetStepIndex(), 2);

  Seat(0, Table(1)->GetStationId());
  Step();
  EXPECT_TRUE(IsSeated(Party(0)));
  EXPECT_EQ(Tutorial().GetStepIndex(), 4) << "seated at table 1: wait until they are ready";
  for (int step = 0; step < 2000 && Tutorial().GetStepIndex() == 4; ++step) Step();
  EXPECT_EQ(Tutorial().GetStepIndex(), 5) << "ready to order";
  EXPECT_FALSE(Tutorial().AllowsEvent(eTutorialOrderTaken, 0));
  EXPECT_TRUE(Tutorial().AllowsEvent(eTutorialOrderTaken, 1));
}

}  // namespace
