#include "game/stations/nelo.h"

#include <gtest/gtest.h>

namespace {

TEST(NeloTest, TheSpeedMultiplierIsOneAfterEachLevelReset) {
  TNelo nelo;
  EXPECT_EQ(nelo.GetSpeedMultiplier(), 1.0f);
  nelo.SetSpeedMultiplier(1.25f);
  EXPECT_EQ(nelo.GetSpeedMultiplier(), 1.25f);
  nelo.ResetForLevel();
  EXPECT_EQ(nelo.GetSpeedMultiplier(), 1.0f);
}

}  // namespace

#include <memory>

#include "game/stations/dish.h"
#include "game/stations/service_test_support.h"
#include "game/stations/table.h"

namespace {

class NeloHandsTest : public service_test::ServiceTest {};

TEST_F(NeloHandsTest, ItemsFillTheHandsInUseInOrderAndCloseUpWhenOneIsTaken) {
  TNelo nelo;
  EXPECT_EQ(nelo.GetHandsInUse(), 2);
  auto dish = std::make_unique<TDish>();
  TDish* raw = dish.get();
  EXPECT_TRUE(nelo.TakeItem(eOrderTicket, 3, 1, &dish));
  EXPECT_EQ(dish, nullptr) << "the hand owns the dish";
  EXPECT_TRUE(nelo.TakeItem(eDrinks, 2, 0));
  auto third = std::make_unique<TDish>();
  EXPECT_FALSE(nelo.TakeItem(eFood, 3, 0, &third));
  EXPECT_NE(third, nullptr) << "the caller keeps the dish";
  EXPECT_EQ(nelo.CountHeldItems(), 2);

  nelo.SetHandsInUse(4);
  EXPECT_TRUE(nelo.TakeItem(eFood, 3, 0, &third));
  EXPECT_TRUE(nelo.HasItem(eFood, 3));
  EXPECT_FALSE(nelo.HasItem(eFood, 4));
  EXPECT_TRUE(nelo.HasItem(eFood, -1));
  int extra = 0;
  std::unique_ptr<TDish> out;
  EXPECT_EQ(nelo.RemoveItem(eOrderTicket, -1, &extra, &out), 3);
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(out.get(), raw);
  EXPECT_EQ(nelo.GetHand(0).kind, eDrinks);
  EXPECT_EQ(nelo.GetHand(1).kind, eFood);
  EXPECT_NE(nelo.GetHand(1).dish, nullptr);
  EXPECT_TRUE(nelo.GetHand(2).IsEmpty());
  EXPECT_EQ(nelo.RemoveItem(eOrderTicket, -1), -1);
  EXPECT_EQ(nelo.RemoveItem(eFood, 4), -1) << "another table's food";
  EXPECT_EQ(nelo.CountItem(eDrinks), 1);

  nelo.StartPhoto(1.25f, eCamera);
  EXPECT_TRUE(nelo.IsPhotoRunning());
  nelo.ResetForLevel();
  EXPECT_FALSE(nelo.HasAnyItem());
  EXPECT_FALSE(nelo.IsPhotoRunning());
}

TEST_F(NeloHandsTest, TheMopGoesBackWhenNoTableIsSpilled) {
  TableArt(2);
  const int colours[8] = {};
  TTable first("restaurants/diner/", 0, 2, colours, FW51::TPoint(200, 301), nullptr);
  TTable second("restaurants/diner/", 1, 2, colours, FW51::TPoint(600, 301), nullptr);
  TNelo nelo;
  nelo.SetTableList({&first, &second});
  nelo.TakeItem(eMop, -1, 0);
  second.Spill();
  nelo.PutAwayMopIfNoSpill();
  EXPECT_TRUE(nelo.HasItem(eMop, -1));
  nelo.SetTableList({&first});
  nelo.PutAwayMopIfNoSpill();
  EXPECT_FALSE(nelo.HasItem(eMop, -1));

  nelo.QueueStationVisit(&first, {}, 0);
  EXPECT_TRUE(nelo.IsVisitQueued(&first));
  EXPECT_FALSE(nelo.IsVisitQueued(&second));
}

}  // namespace
