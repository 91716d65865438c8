/*
 * Checks the starting values of a hand, the passing of an item between hands, and the end of a
 * dish. Deletion is seen through a weak pointer to the dish's plate sprite, which expires once the
 * dish that holds it is gone.
 */
#include "game/stations/carried_item.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/stations/dish.h"
#include "game/testing/stations_test_support.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

namespace {

class CarriedItemTest : public stations_test::StationsTest {
 protected:
  // A dish whose plate sprite the test watches: the dish alone holds it.
  std::unique_ptr<TDish> WatchedDish(std::weak_ptr<FW51::TAnimatedSprite>& plate) {
    Anim("cooking/plate", 3);
    Eval("PlateDish = {plate = 'cooking/plate'}");
    auto dish = std::make_unique<TDish>();
    dish->Load("PlateDish");
    // A weak pointer does not keep the sprite alive, so watching it cannot hide a deletion.
    plate = dish->GetPlate().GetPlate();
    EXPECT_FALSE(plate.expired());
    return dish;
  }
};

TEST_F(CarriedItemTest, ANewHandIsEmpty) {
  TCarriedItem hand;
  EXPECT_EQ(hand.kind, eNoItem);
  EXPECT_EQ(hand.id, -1);
  EXPECT_EQ(hand.extra, 0);
  EXPECT_EQ(hand.prop, nullptr);
  EXPECT_EQ(hand.flash, nullptr);
  EXPECT_EQ(hand.dish, nullptr);
  EXPECT_TRUE(hand.IsEmpty());
}

TEST_F(CarriedItemTest, MovingAHandPassesTheDishAndEmptiesTheSource) {
  std::weak_ptr<FW51::TAnimatedSprite> plate;
  TCarriedItem source;
  source.kind = eOrderTicket;
  source.id = 3;
  source.extra = 2;
  source.prop = Texture("accessories/ticket", 10, 10);
  source.dish = WatchedDish(plate);
  // Kept as a plain pointer to show later that the very same dish arrived, not a copy.
  TDish* dish = source.dish.get();

  TCarriedItem target;
  target.MoveFrom(source);
  EXPECT_EQ(target.kind, eOrderTicket);
  EXPECT_EQ(target.id, 3);
  EXPECT_EQ(target.extra, 2);
  EXPECT_EQ(target.prop, kept.back());
  EXPECT_EQ(target.dish.get(), dish);
  EXPECT_EQ(source.kind, eNoItem);
  EXPECT_EQ(source.id, -1);
  EXPECT_EQ(source.extra, 0);
  EXPECT_EQ(source.dish, nullptr);
  EXPECT_FALSE(plate.expired()) << "the dish lives on in the new hand";

  // Without the check for the same hand, this would clear the hand and delete the dish.
  target.MoveFrom(target);
  EXPECT_EQ(target.dish.get(), dish) << "moving a hand into itself changes nothing";
  EXPECT_EQ(target.kind, eOrderTicket);
}

TEST_F(CarriedItemTest, ClearingAHandHoldingFoodDeletesTheDish) {
  std::weak_ptr<FW51::TAnimatedSprite> plate;
  TCarriedItem hand;
  hand.kind = eFood;
  hand.id = 4;
  hand.prop = Texture("props/food", 4, 4);
  hand.dish = WatchedDish(plate);
  hand.Clear();
  EXPECT_TRUE(plate.expired());
  EXPECT_EQ(hand.dish, nullptr);
  EXPECT_EQ(hand.kind, eNoItem);
  EXPECT_EQ(hand.id, -1);
  EXPECT_NE(hand.prop, nullptr) << "the prop stays, unread while the hand is empty";

  // A hand that ends still holding its dish deletes it too.
  {
    TCarriedItem dropped;
    dropped.kind = eDirtyDishes;
    // The watcher now follows this second dish, and WatchedDish has checked that it is alive, so
    // the expiry below cannot be left over from the first.
    dropped.dish = WatchedDish(plate);
  }
  EXPECT_TRUE(plate.expired());
}

}  // namespace
