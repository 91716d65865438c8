#include "game/stations/food_station.h"

#include <gtest/gtest.h>

#include "game/stations/carried_item.h"
#include "game/stations/dish.h"
#include "game/stations/nelo.h"
#include "game/stations/service_test_support.h"
#include "game/stations/tutorial_interface.h"

namespace {

using FW51::TPoint;
using FW51::TRect;

class FoodStationTest : public service_test::ServiceTest {};

TEST_F(FoodStationTest, ASlotHoldsOneTablesFoodUntilAHeroineTakesIt) {
  TFoodStation slot(620, 226, FW51::TVec2(620.7f, 320.2f));
  EXPECT_FALSE(slot.HasFood());
  EXPECT_EQ(slot.GetTableId(), -1);
  EXPECT_EQ(slot.GetStandPoint(), TPoint(620, 320));
  EXPECT_EQ(slot.GetBounds(), TRect()) << "nothing to tap while empty";
  int part = 3;
  EXPECT_FALSE(slot.HitTest(0, TPoint(620, 226), nullptr, &part));
  EXPECT_EQ(part, 0);
  TNelo nelo;
  EXPECT_FALSE(slot.Use(&nelo, nullptr, nullptr, 0));

  slot.PutFood(4, std::make_unique<TDish>());
  EXPECT_TRUE(slot.HasFood());
  EXPECT_EQ(slot.GetTableId(), 4);
  nelo.TakeItem(eDrinks, 1, 0);
  nelo.TakeItem(eRose, 1, 0);
  EXPECT_FALSE(slot.Use(&nelo, nullptr, nullptr, 0)) << "her hands are full";
  EXPECT_TRUE(slot.HasFood());
  nelo.RemoveItem(eRose, -1);
  EXPECT_TRUE(slot.Use(&nelo, nullptr, nullptr, 0));
  EXPECT_FALSE(slot.HasFood());
  EXPECT_EQ(slot.GetDish(), nullptr);
  EXPECT_TRUE(nelo.HasItem(eFood, 4));
  EXPECT_NE(nelo.GetHand(1).dish, nullptr);

  slot.PutFood(2, std::make_unique<TDish>());
  slot.Clear();
  EXPECT_FALSE(slot.HasFood());
  EXPECT_EQ(slot.GetDish(), nullptr);
}

}  // namespace
