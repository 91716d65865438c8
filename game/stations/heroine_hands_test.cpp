// What the heroine holds, on the fixture's floor in the harness's steps: every item is drawn in
// her hands, a snack nobody asks for any more gives way to what a station hands her, and a visit
// refused for her full hands shows them over her head.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/stations/carried_item.h"
#include "game/stations/eating_station.h"
#include "game/stations/food_station.h"
#include "game/stations/nelo.h"
#include "game/stations/snack_station.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"

namespace {

using floor_test::RecordedPicture;
using floor_test::TRecordedPicture;

// The fixture's restaurant has the snack stations and the bubbles' snack pictures, but no props
// of its own for snacks: she shows the snacks as the bubbles ask for them.
class HeroineHandsTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    const std::string folder = sim_test::kFolder;
    for (const char* suffix : {"_a", "_b"}) {
      PutPicture(folder + "furniture/snackstation" + suffix, 60, 40);
      PutPicture(folder + "furniture/snackstation2" + suffix, 60, 40);
    }
    snackPictures = {RecordedPicture(manager, folder + "requests/request_snack", 28, 28),
                     RecordedPicture(manager, folder + "requests/request_snack2", 28, 28)};
    sign = RecordedPicture(manager, TNelo::kFullHandsArt, 48, 44);
    // A guest's snack request outlasts her walks.
    const std::string types = kxtest::AssetDir() + "/config/customer.xml";
    std::ifstream in(types);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.insert(text.find("</customer>"),
                "<snack_HappyMS>20000</snack_HappyMS><snack_MadMS>30000</snack_MadMS>");
    Put("config/customer.xml", text);
    Put(folder + "levels/level_001.xml",
        sim_test::CareerLevel(200, sim_test::LayoutText({"", "", "....r2b.....r2b"}, "sS"),
                              {{100, "default", "rb"}, {100, "default", "gy"}},
                              "<snackChance>100</snackChance>"));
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
  // She walks to the station and back to where she stood, through the command queue.
  void Visit(IStation* station) {
    Send(station->GetStationId());
    Step();
    ASSERT_TRUE(StepUntil([&] { return nelo->GetVisits().empty(); }, 500));
  }
  bool Use(IStation* station) {
    return station->Use(nelo, floor->GetScoreManager(), floor->GetTutorial(), 0);
  }

  std::vector<TRecordedPicture> snackPictures;
  TRecordedPicture sign;
  TNelo* nelo = nullptr;
};

TEST_F(HeroineHandsTest, ASnackIsDrawnInHerHandWhereTheRestaurantHasNoPropForIt) {
  ASSERT_TRUE(Use(floor->GetSnackStation(1)));
  ASSERT_TRUE(Use(floor->GetSnackStation(0)));
  EXPECT_EQ(nelo->GetHand(0).prop, snackPictures[1]);
  EXPECT_EQ(nelo->GetHand(1).prop, snackPictures[0]);
  {
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    nelo->Draw();
  }
  // The fixture's hand points: (-15, -40) and (15, -40) from her figure, drawn 20 px up.
  const FW51::TVec2 at = nelo->GetPosition();
  ASSERT_EQ(snackPictures[1]->draws.size(), 1u) << "the fruit in her first hand";
  ASSERT_EQ(snackPictures[0]->draws.size(), 1u) << "the pie in her second";
  EXPECT_EQ(snackPictures[1]->draws[0].matrix[2].x, at.x - 15);
  EXPECT_EQ(snackPictures[1]->draws[0].matrix[2].y, at.y - 60);
  EXPECT_EQ(snackPictures[0]->draws[0].matrix[2].x, at.x + 15);
}

TEST_F(HeroineHandsTest, SnacksNobodyAsksForGiveWayToAnOrderAndTheCheckWhereWantedOnesStay) {
  ASSERT_TRUE(Use(floor->GetSnackStation(0)));
  ASSERT_TRUE(Use(floor->GetSnackStation(1)));
  ASSERT_EQ(nelo->CountHeldItems(), 2);
  SeatBoth(eReady);
  EXPECT_TRUE(nelo->IsSurplus(eSnack));
  Visit(Table(0));
  EXPECT_TRUE(nelo->HasItem(eOrderTicket, Table(0)->GetTableId()))
      << "the first snack nobody asks for gave way";
  EXPECT_EQ(nelo->CountItem(eSnack), 0);
  EXPECT_EQ(nelo->CountItem(eSnack2), 1);
  EXPECT_EQ(Party(0)->GetState(), eOrdered);
  EXPECT_EQ(nelo->GetFullHandsTime(), 0.0f) << "nothing was refused";

  // A check takes a hand too: the fruit gives way.
  Party(1)->SetState(eCheck);
  Visit(Table(1));
  EXPECT_EQ(Party(1)->GetState(), ePaying);
  EXPECT_EQ(nelo->CountItem(eSnack2), 0);
  EXPECT_TRUE(nelo->HasItem(eOrderTicket, -1));
}

// Two snacks of the kind one guest asks for: one is surplus and gives way to the order; the one
// she can still serve stays, and with it and the ticket her hands are full.
TEST_F(HeroineHandsTest, ASnackAGuestAsksForStaysAndTheRefusedVisitShowsHerFullHands) {
  SeatBoth(eDeciding);
  ASSERT_TRUE(StepUntil([&] { return Party(1)->GetSnackRequest() >= 0; }));
  const int asked = Party(1)->GetSnackRequest();
  Party(0)->SetState(eReady);
  ASSERT_TRUE(Use(floor->GetSnackStation(asked)));
  EXPECT_FALSE(nelo->IsSurplus(eSnack + asked)) << "the guest at table 1 asks for it";
  ASSERT_TRUE(Use(floor->GetSnackStation(asked)));
  EXPECT_TRUE(nelo->IsSurplus(eSnack + asked)) << "nobody asks for the second";
  Visit(Table(0));
  ASSERT_EQ(Party(1)->GetSnackRequest(), asked) << "still asking";
  EXPECT_TRUE(nelo->HasItem(eOrderTicket, Table(0)->GetTableId()));
  EXPECT_EQ(nelo->CountItem(eSnack + asked), 1);
  EXPECT_EQ(nelo->GetFullHandsTime(), 0.0f);

  // Her table's food is ready: both hands hold what is still wanted.
  TFoodStation* counter = floor->GetFoodCounters().front();
  counter->PutFood(Table(0)->GetTableId(), nullptr);
  Visit(counter);
  EXPECT_TRUE(counter->HasFood()) << "the dish stays on the counter";
  EXPECT_EQ(nelo->CountHeldItems(), 2);
  const float shown = nelo->GetFullHandsTime();
  EXPECT_GT(shown, TNelo::kFullHandsSeconds - 0.1f) << "shown from the refusal on";

  // Over her head, over everything on the floor, until its time is up.
  const FW51::TVec2 over = nelo->GetSignPoint();
  EXPECT_EQ(over.x, nelo->GetPosition().x);
  EXPECT_LT(over.y, static_cast<float>(nelo->GetBounds().top - TNelo::kDrawLift));
  {
    floor_test::TRecordedFrame frame;
    nelo->DrawSign();
  }
  EXPECT_EQ(floor_test::AlphasAt(sign, over.x, over.y), std::vector<float>{1.0f});
  Steps(static_cast<int>(shown / sim_test::kStepSeconds) + 1);
  EXPECT_EQ(nelo->GetFullHandsTime(), 0.0f);
  sign->draws.clear();
  {
    floor_test::TRecordedFrame frame;
    nelo->DrawSign();
  }
  EXPECT_TRUE(sign->draws.empty());
}

TEST_F(HeroineHandsTest, ADishRefusedForFullHandsStaysOnTheCounterAndSaysWhy) {
  TFoodStation* counter = floor->GetFoodCounters().front();
  counter->PutFood(Table(0)->GetTableId(), nullptr);
  ASSERT_TRUE(nelo->TakeItem(eDrinks, 1, 0));
  ASSERT_TRUE(nelo->TakeItem(eDrinks, 1, 0));
  Visit(counter);
  EXPECT_TRUE(counter->HasFood());
  EXPECT_GT(nelo->GetFullHandsTime(), 0.0f);
  // With a hand free she takes it, and nothing shows.
  nelo->RemoveItem(eDrinks, -1);
  Steps(100);
  Visit(counter);
  EXPECT_FALSE(counter->HasFood());
  EXPECT_TRUE(nelo->HasItem(eFood, Table(0)->GetTableId()));
  EXPECT_EQ(nelo->GetFullHandsTime(), 0.0f);
}

TEST_F(HeroineHandsTest, AtTheSnackStationASnackOfItsOwnKindGivesNoWay) {
  ASSERT_TRUE(Use(floor->GetSnackStation(0)));
  ASSERT_TRUE(Use(floor->GetSnackStation(0)));
  EXPECT_FALSE(Use(floor->GetSnackStation(0)));
  EXPECT_EQ(nelo->CountItem(eSnack), 2);
  EXPECT_GT(nelo->GetFullHandsTime(), 0.0f);
  EXPECT_TRUE(Use(floor->GetSnackStation(1))) << "one of the other kind gives way";
  EXPECT_EQ(nelo->CountItem(eSnack), 1);
  EXPECT_EQ(nelo->CountItem(eSnack2), 1);
  nelo->ResetForLevel();
  EXPECT_EQ(nelo->GetFullHandsTime(), 0.0f);
}

}  // namespace
