/*
 * Drives a food slot directly through filling, pickup and throwing away, with no floor around it.
 * The first test checks who holds the dish and how full hands block the pickup. The second needs
 * sound and animation assets and a sound manager, and advances the slot's clock by calling Tick
 * from Steps, which times both the puff and the late tap.
 */
#include "game/stations/food_station.h"

#include <gtest/gtest.h>

#include "game/stations/carried_item.h"
#include "game/stations/dish.h"
#include "game/stations/nelo.h"
#include "game/stations/refusal_sign.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/service_test_support.h"
#include "sound/sound_manager.h"
#include "sound/sound_test_fixtures.h"
#include "sprites/animated_sprite.h"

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
  // Starts at a nonzero value so the check below proves that even a refused HitTest writes 0.
  int part = 3;
  EXPECT_FALSE(slot.HitTest(0, TPoint(620, 226), nullptr, &part));
  EXPECT_EQ(part, 0);
  TNelo nelo;
  EXPECT_FALSE(slot.Use(&nelo, nullptr, nullptr, 0));

  slot.PutFood(4, std::make_unique<TDish>());
  EXPECT_TRUE(slot.HasFood());
  EXPECT_EQ(slot.GetTableId(), 4);
  // Two items fill both hands; removing the rose frees the second, which is why the dish turns up
  // in hand 1.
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

TEST_F(FoodStationTest, FoodArrivesWithASoundAndAPuffAndLeavesWithTheClinkOfItsPlate) {
  for (const char* name : {"sfx_food_ready_1_snd", "sfx_food_ready_2_snd", "sfx_pickup_food_1_snd"})
    FW51::soundtest::MakeOgg(std::string("audio/sfx/") + name + ".ogg", 2.0);
  AnimFile("ui/foodpoof", 2, 40, 40, 20, 30, {},
           {{TFoodStation::kPoofSequence, {{1, 60}, {2, 60}}}});
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  auto sound = std::make_unique<FW51::TSoundManager>();
  {
    // The inner scope destroys the slot, and the sound references it holds, before sound.reset()
    // destroys the manager.
    TFoodStation slot(620, 226, FW51::TVec2(620, 320));
    ASSERT_NE(slot.GetPoof()->GetAnimatedTexture(), nullptr);
    EXPECT_FALSE(slot.GetPoof()->IsAnimating(-1));
    slot.PutFood(1, std::make_unique<TDish>());
    EXPECT_EQ(sound->GetInstanceCount(), 1u) << "one of the two ready sounds";
    EXPECT_TRUE(slot.GetPoof()->IsAnimating(-1));
    Steps(10, [&] { slot.Tick(); });
    EXPECT_FALSE(slot.GetPoof()->IsAnimating(-1)) << "the puff is over on the game clock";
    TNelo nelo;
    EXPECT_TRUE(slot.Use(&nelo, nullptr, nullptr, 0));
    EXPECT_EQ(sound->GetInstanceCount(), 2u) << "the pickup";

    // Its guests left: the dish goes in a puff, and a tap too late on where it lay still sends
    // her there to say it went, for a moment only.
    slot.PutFood(2, std::make_unique<TDish>());
    // Lets the arrival puff run out, so the animation seen after Clear must be a new one.
    Steps(10, [&] { slot.Tick(); });
    const TRect lay = slot.GetBounds();
    ASSERT_LT(lay.left, lay.right);
    const TPoint middle((lay.left + lay.right) / 2, (lay.top + lay.bottom) / 2);
    ASSERT_TRUE(slot.HitTest(0, middle, nullptr, nullptr));
    slot.Clear();
    EXPECT_TRUE(slot.GetPoof()->IsAnimating(-1)) << "the dish goes in a puff";
    EXPECT_TRUE(slot.HitTest(0, middle, nullptr, nullptr));
    // Sideways the bounds widen only to the left, so 5 px past the right edge is a miss.
    EXPECT_FALSE(slot.HitTest(0, TPoint(lay.right + 5, middle.y), nullptr, nullptr));
    // A fresh heroine has free hands, so the refusal can only come from the empty slot.
    TNelo empty;
    EXPECT_FALSE(slot.Use(&empty, nullptr, nullptr, 0));
    EXPECT_EQ(empty.GetSign(), eSignNothingWanted);
    // Clear set the counter to 75: 74 ticks leave 1, which still takes taps, and one more leaves
    // 0.
    Steps(TFoodStation::kThrownTapSteps - 1, [&] { slot.Tick(); });
    EXPECT_TRUE(slot.HitTest(0, middle, nullptr, nullptr));
    Steps(1, [&] { slot.Tick(); });
    EXPECT_FALSE(slot.HitTest(0, middle, nullptr, nullptr)) << "the moment is over";
  }
  sound.reset();
}

}  // namespace
