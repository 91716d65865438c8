// Visits that do nothing say why, on the fixture's floor in the harness's steps: a station with
// nothing for her now, or a table that wants nothing of what she holds, shows its sign over her
// head for a moment; a visit that does something shows none.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/stations/carried_item.h"
#include "game/stations/dessert_station.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/high_chair_station.h"
#include "game/stations/mop_station.h"
#include "game/stations/nelo.h"
#include "game/stations/refusal_sign.h"
#include "game/stations/snack_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

class RefusalSignTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant("<drinkRefreshMS>10000</drinkRefreshMS><drinkMood>2</drinkMood>");
    const std::string art = std::string(sim_test::kFolder) + "furniture/";
    for (const char* suffix : {"_a", "_b", "_c"}) PutPicture(art + "drinkstation" + suffix, 60, 80);
    for (const char* suffix : {"_a", "_b"}) {
      PutPicture(art + "dessert_shelf" + suffix, 80, 60);
      PutPicture(art + "snackstation" + suffix, 60, 40);
      PutPicture(art + "snackstation2" + suffix, 60, 40);
    }
    for (const char* name :
         {"mop_station_a", "mop_station_b", "highchair_prop_a", "highchair_prop_b"})
      PutPicture(std::string("furniture/") + name, 20, 60);
    PutPicture("furniture/mop_station_c", 40, 30);
    // A guest's snack request outlasts the test.
    const std::string types = kxtest::AssetDir() + "/config/customer.xml";
    std::ifstream in(types);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.insert(text.find("</customer>"),
                "<snack_HappyMS>20000</snack_HappyMS><snack_MadMS>30000</snack_MadMS>");
    Put("config/customer.xml", text);
    Put(std::string(sim_test::kFolder) + "levels/level_001.xml",
        sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b.....r2b"}, "dysSmh"),
                              {{100, "default", "rb"}, {100, "default", "gy"}},
                              "<snackChance>100</snackChance>"));
    wait = floor_test::RecordedPicture(manager, kRefusalSignArt[eSignWait], 48, 44);
    StartLevel(0);
    nelo = floor->GetHeroine(0);
  }

  // Both parties seated, at tables 0 and 1, in the state.
  void SeatBoth(int state) {
    ASSERT_TRUE(StepUntil([&] { return Party(1) != nullptr; }));
    Seat(0, Table(0)->GetStationId());
    Seat(1, Table(1)->GetStationId());
    Step();
    ASSERT_TRUE(IsSeated(Party(0)) && IsSeated(Party(1)));
    Party(0)->SetState(state);
    Party(1)->SetState(state);
  }
  // She walks to the station through the command queue and uses it; any sign from before has
  // gone by then.
  void Visit(IStation* station) {
    Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
    ASSERT_EQ(nelo->GetSign(), eSignNone);
    Send(station->GetStationId());
    Step();
    ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 500));
  }

  floor_test::TRecordedPicture wait;
  TNelo* nelo = nullptr;
};

TEST_F(RefusalSignTest, AStationWithNothingForHerNowSaysWhyAndOneThatGivesSaysNothing) {
  ASSERT_FALSE(floor->GetDrinkStation()->IsReady());
  ASSERT_FALSE(floor->GetDessertStation()->IsWanted());
  ASSERT_FALSE(floor->GetHighChairStation().IsWanted());
  ASSERT_FALSE(floor->GetMopStation().IsSpillPresent());
  const struct {
    const char* what;
    IStation* station;
    int sign;
  } refused[] = {
      {"the drinks still refilling", floor->GetDrinkStation(), eSignWait},
      {"the dessert shelf with nobody asking", floor->GetDessertStation(), eSignNothingWanted},
      {"the high chairs with no baby waiting", &floor->GetHighChairStation(), eSignNothingWanted},
      {"the mop with nothing spilled", &floor->GetMopStation(), eSignNothingWanted},
  };
  for (const auto& visit : refused) {
    Visit(visit.station);
    EXPECT_FALSE(nelo->HasAnyItem()) << visit.what;
    EXPECT_EQ(nelo->GetSign(), visit.sign) << visit.what;
    EXPECT_GT(nelo->GetSignTime(), kRefusalSignSeconds - 0.1f) << visit.what;
  }

  // Ready, the drinks go into her hand, and the mop while a table is spilled: no sign.
  ASSERT_TRUE(StepUntil([&] { return floor->GetDrinkStation()->IsReady(); }));
  Visit(floor->GetDrinkStation());
  EXPECT_TRUE(nelo->HasItem(eDrinks, -1));
  EXPECT_EQ(nelo->GetSign(), eSignNone);
  Table(0)->Spill();
  Visit(&floor->GetMopStation());
  EXPECT_TRUE(nelo->HasItem(eMop, -1));
  EXPECT_EQ(nelo->GetSign(), eSignNone);
}

TEST_F(RefusalSignTest, TheWaitSignIsDrawnOverHerHeadUntilItsTimeIsUp) {
  Visit(floor->GetDrinkStation());
  ASSERT_EQ(nelo->GetSign(), eSignWait);
  const FW51::TVec2 over = nelo->GetSignPoint();
  EXPECT_EQ(over.x, nelo->GetPosition().x);
  EXPECT_LT(over.y, static_cast<float>(nelo->GetBounds().top - TNelo::kDrawLift));
  {
    floor_test::TRecordedFrame frame;
    nelo->DrawSign();
  }
  EXPECT_EQ(floor_test::AlphasAt(wait, over.x, over.y), std::vector<float>{1.0f});
  Steps(static_cast<int>(kRefusalSignSeconds / sim_test::kStepSeconds) + 1);
  EXPECT_EQ(nelo->GetSign(), eSignNone);
  wait->draws.clear();
  {
    floor_test::TRecordedFrame frame;
    nelo->DrawSign();
  }
  EXPECT_TRUE(wait->draws.empty());
}

// A guest at table 0 asks for a snack with her holding the other kind, then table 0 waits for
// its food with her holding table 1's: each visit leaves what she holds in her hands and says it
// is not for them. Empty-handed, an empty table asks for nothing and a seated party is not ready
// for her yet.
TEST_F(RefusalSignTest, ATableThatWantsNothingSheHoldsSaysItIsNotForIt) {
  Visit(Table(0));
  EXPECT_EQ(nelo->GetSign(), eSignNothingWanted) << "an empty table, empty-handed";
  SeatBoth(eDeciding);
  // While the request shows, the guests keep deciding.
  ASSERT_TRUE(StepUntil([&] { return Party(0)->GetSnackRequest() >= 0; }));
  const int asked = Party(0)->GetSnackRequest();
  Visit(Table(0));
  EXPECT_EQ(nelo->GetSign(), eSignWait) << "guests deciding, empty-handed";

  ASSERT_TRUE(nelo->TakeItem(eSnack + (1 - asked), 0, 0));
  Visit(Table(0));
  EXPECT_TRUE(nelo->HasItem(eSnack + (1 - asked), -1));
  EXPECT_EQ(Party(0)->GetSnackRequest(), asked);
  EXPECT_EQ(nelo->GetSign(), eSignNotHere) << "the other snack";
  nelo->RemoveItem(eSnack + (1 - asked), -1);
  ASSERT_TRUE(nelo->TakeItem(eSnack + asked, 0, 0));
  Visit(Table(0));
  EXPECT_FALSE(nelo->HasItem(eSnack + asked, -1)) << "served";
  EXPECT_EQ(nelo->GetSign(), eSignNone);

  Party(0)->SetState(eOrdered);
  Party(1)->SetState(eOrdered);
  ASSERT_TRUE(nelo->TakeItem(eFood, Table(1)->GetTableId(), 0));
  Visit(Table(0));
  EXPECT_TRUE(nelo->HasItem(eFood, Table(1)->GetTableId()));
  EXPECT_EQ(Party(0)->GetState(), eOrdered);
  EXPECT_EQ(nelo->GetSign(), eSignNotHere) << "another table's dish";
  Visit(Table(1));
  EXPECT_EQ(Party(1)->GetState(), eEating) << "its own table takes it";
  EXPECT_EQ(nelo->GetSign(), eSignNone);
}

// Her hands full at a table that wants to order: her full hands are the reason given, not the
// dishes she holds for another table.
TEST_F(RefusalSignTest, FullHandsAreTheReasonWhenAnOrderFindsNoHand) {
  SeatBoth(eReady);
  ASSERT_TRUE(nelo->TakeItem(eFood, Table(1)->GetTableId(), 0));
  ASSERT_TRUE(nelo->TakeItem(eFood, Table(1)->GetTableId(), 0));
  Visit(Table(0));
  EXPECT_EQ(Party(0)->GetState(), eReady);
  EXPECT_EQ(nelo->GetSign(), eSignFullHands);
}

}  // namespace
