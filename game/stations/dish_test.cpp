/*
 * Checks how a dish loads its steps from Lua tables and moves through them over time. Each test
 * writes a dish table with Eval, loads it into a TDish by its global name and then steps it by
 * Update or FastForward. Frame times are small fixed numbers, so step changes fall at known
 * points. The tests also cover tables that are missing, malformed or unable to finish, and how
 * layout, gestures and the step rectangle follow the current step.
 */
#include "game/stations/dish.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_step.h"
#include "game/testing/stations_test_support.h"
#include "sprites/animated_sprite.h"

namespace {

using FW51::str;
using FW51::TRect;

// A step on the board whose one ingredient finishes after the seconds, untouched.
std::string TimedStep(const char* seconds, const char* granny = "idle") {
  // The seconds go into the Lua text unchanged, so they must form a Lua number. The closing braces
  // end the slot, the slot list and the step, which lets callers join several steps with commas.
  return std::string(R"({background = "cooking/board", slots = {{ingredient = {
      ingredientType = "Acceleration", anim = "cooking/pot", grannyAnim = ")") +
         granny + R"("}, gesture = {gestures = {"Roll"}}, time = )" + seconds + "}}}";
}

class DishTest : public stations_test::StationsTest {
 protected:
  void SetUp() override {
    StationsTest::SetUp();
    // The uneven size shows which way round the board lies: the step rectangle is 330 wide in
    // portrait and 150 wide in landscape.
    board = Texture("cooking/board", 150, 330);
    Anim("cooking/pot", 2, 40, 40);
    Anim("cooking/plate", 5);
  }

  std::shared_ptr<FW51::testing::TTestTexture> board;
};

TEST_F(DishTest, ATwoStepDishEndsPastItsLastStepFinished) {
  Eval("TwoStepDish = {plate = 'cooking/plate', steps = {" + TimedStep("0.1", "stir") + ", " +
       TimedStep("0.2", "chop") + "}}");
  TDish dish;
  dish.Load("TwoStepDish");
  EXPECT_EQ(dish.GetName(), str("TwoStepDish"));
  EXPECT_EQ(dish.GetStepCount(), 2);
  // 0.1 + 0.2 seconds: the total is the sum over both steps.
  EXPECT_FLOAT_EQ(dish.GetTotalTime(), 0.3f);
  EXPECT_EQ(dish.GetGrannyAnim(), str("stir"));
  ASSERT_NE(dish.GetPlate().GetPlate(), nullptr);
  int advances = 0;
  // About 0.3 seconds of cooking needs some 15 updates of 0.02; the cap of 100 ends the loop if
  // the dish never finishes.
  for (int i = 0; i < 100 && !dish.IsFinished(); ++i) {
    if (dish.Update(0.02f)) {
      ++advances;
      if (advances == 1) {
        EXPECT_EQ(dish.GetCurrentStepIndex(), 1);
        EXPECT_EQ(dish.GetGrannyAnim(), str("chop"));
      }
    }
  }
  EXPECT_EQ(advances, 2);
  EXPECT_TRUE(dish.IsFinished());
  // The index ends one past the last step, at 2 for two steps, which is why there is no current
  // step and the rectangle is empty.
  EXPECT_EQ(dish.GetCurrentStepIndex(), 2);
  EXPECT_EQ(dish.GetCurrentStep(), nullptr);
  EXPECT_EQ(dish.GetStepCount(), 2);
  EXPECT_EQ(dish.GetGrannyAnim(), str("idle"));
  EXPECT_EQ(dish.GetStepRect(), TRect());
  EXPECT_FALSE(dish.DispatchGesture(TGestureEvent{eRoll, 0, 0}));
  EXPECT_FALSE(dish.Update(0.02f)) << "a finished dish stays as it is";
  EXPECT_EQ(dish.GetCurrentStepIndex(), 2);
}

TEST_F(DishTest, FastForwardRunsUpdatesOfFifteenMillisecondsUpToTheTarget) {
  Eval("SlowDish = {steps = {" + TimedStep("100") + "}}");
  TDish dish;
  dish.Load("SlowDish");
  dish.FastForward(0.05f);
  // c = 0.05, 0.035, 0.02, 0.005: four updates.
  EXPECT_NEAR(dish.GetCookedTime(), 4 * TDish::kFastForwardStep, 1e-6);
  // Four updates of 0.015 have already reached 0.06, so a target of 0.01 runs none; the target is
  // a total, not an amount to add.
  dish.FastForward(0.01f);
  EXPECT_NEAR(dish.GetCookedTime(), 4 * TDish::kFastForwardStep, 1e-6) << "already past it";
  // From 0.06 the time left is 0.04, 0.025 and 0.01, which makes three more updates and seven in
  // all, or 0.105 seconds.
  dish.FastForward(0.1f);
  EXPECT_NEAR(dish.GetCookedTime(), 7 * TDish::kFastForwardStep, 1e-6);

  // It stops once the dish is finished.
  Eval("QuickDish = {steps = {" + TimedStep("0.03") + "}}");
  TDish quick;
  quick.Load("QuickDish");
  quick.FastForward(50.0f);
  EXPECT_TRUE(quick.IsFinished());
}

TEST_F(DishTest, ADishTypeWithoutTableLoadsTheFallbackDish) {
  Eval("MinestroneSoupDish = {icon = 'cooking/soup_icon', steps = {" + TimedStep("1") + "}}");
  auto icon = Texture("cooking/soup_icon", 48, 48);
  TDish dish;
  dish.Load("LobsterDish");
  EXPECT_TRUE(Traced("LobsterDish"));
  EXPECT_EQ(dish.GetName(), str(TDish::kFallbackDish));
  EXPECT_EQ(dish.GetStepCount(), 1);
  EXPECT_EQ(dish.GetIcon(), icon);

  // A global that is no table counts as none.
  Eval("NumberDish = 5");
  TDish number;
  number.Load("NumberDish");
  EXPECT_EQ(number.GetName(), str(TDish::kFallbackDish));
}

TEST_F(DishTest, WithoutTheFallbackEitherTheDishIsEmptyAndEndsAtItsFirstUpdate) {
  TDish dish;
  dish.Load("LobsterDish");
  EXPECT_TRUE(Traced("LobsterDish"));
  EXPECT_EQ(dish.GetName(), str());
  EXPECT_EQ(dish.GetStepCount(), 0);
  EXPECT_EQ(dish.GetIcon(), nullptr);
  dish.DrawIcon(10, 10, 1.0f);
  // With no step to wait for, the first update already reports the end.
  EXPECT_TRUE(dish.Update(0.02f));
  EXPECT_TRUE(dish.IsFinished());
}

TEST_F(DishTest, AStepThatCanNeverCompleteStillLoadsWithATraceLine) {
  Anim("cooking/spice", 2);
  Eval(R"(StuckDish = {steps = {{background = "cooking/board"},
      {background = "cooking/board", slots = {{ingredient = {ingredientType = "Spice",
          anim = "cooking/spice"}, gesture = {gestures = {"Tap"}}, powerupIndex = 2}}}}})");
  TDish dish;
  dish.Load("StuckDish");
  EXPECT_EQ(dish.GetStepCount(), 2);
  // The trace counts steps from 1, while GetCurrentStepIndex counts from 0. The first step has no
  // slots at all; the second has one slot, which carries a powerupIndex.
  EXPECT_TRUE(Traced("Dish StuckDish: step 1 has no ingredient that can finish"));
  EXPECT_TRUE(Traced("Dish StuckDish: step 2 has no ingredient that can finish"));
  // A first step without slots never completes, so the dish never finishes.
  for (int i = 0; i < 500; ++i) EXPECT_FALSE(dish.Update(0.02f));
  EXPECT_EQ(dish.GetCurrentStepIndex(), 0);
  EXPECT_FALSE(dish.IsFinished());
}

TEST_F(DishTest, StepEntriesThatAreNoTablesLeaveGapsAndOnlyThreeAreRead) {
  Eval("GapDish = {steps = {" + TimedStep("0.05") + ", 7, " + TimedStep("0.05") + ", " +
       TimedStep("0.05") + "}}");
  TDish dish;
  dish.Load("GapDish");
  EXPECT_EQ(dish.GetStepCount(), 2);
  EXPECT_NE(dish.GetStep(0), nullptr);
  // The 7 keeps its place as a gap, so the third entry stays at index 2. The fourth entry is a
  // proper step but lies past the three that are read, which leaves a count of 2.
  EXPECT_EQ(dish.GetStep(1), nullptr);
  EXPECT_NE(dish.GetStep(2), nullptr);
  EXPECT_EQ(dish.GetStep(3), nullptr);
  // Step 1 names no step: the dish is finished after step 0.
  for (int i = 0; i < 10 && !dish.IsFinished(); ++i) dish.Update(0.02f);
  EXPECT_TRUE(dish.IsFinished());
  EXPECT_EQ(dish.GetCurrentStepIndex(), 1);
}

TEST_F(DishTest, DishesAreTheSameByTheirNamesBytes) {
  Eval("SaladDish = {steps = {" + TimedStep("1") + "}}");
  Eval("saladDish = {steps = {" + TimedStep("1") + "}}");
  TDish a;
  TDish b;
  TDish c;
  a.Load("SaladDish");
  b.Load("SaladDish");
  c.Load("saladDish");
  EXPECT_TRUE(a.IsSameDish(b));
  // One letter of different case is enough to make two dishes differ.
  EXPECT_FALSE(a.IsSameDish(c));
}

TEST_F(DishTest, LayoutGesturesAndTheStepRectFollowTheCurrentStep) {
  Eval(R"(LeafDish = {steps = {{background = "cooking/board", backgroundX = 300,
      backgroundY = 150, slots = {{ingredient = {ingredientType = "Chopped", anim = "cooking/pot"},
      gesture = {gestures = {"Tap"}}, portrait = {x = 10, y = 10}, landscape = {x = 100, y = 100},
      time = 5}}}}})");
  TDish dish;
  dish.Load("LeafDish");
  EXPECT_FALSE(dish.IsLandscape());
  // In portrait the board lies on its side, 330 by 150, centred at (385, 63), which is the
  // background point (300, 150) shifted by (85, -87). That gives (220, -12, 550, 138).
  EXPECT_EQ(dish.GetStepRect(),
            TRect(85 + 300 - 165, 150 - 75 - 87, 85 + 300 - 165 + 330, 150 - 75 - 87 + 150));
  dish.SetLandscape();
  EXPECT_TRUE(dish.GetCurrentStep()->IsLandscape());
  // In landscape the board stands upright and centred on (300, 150): 300 - 75 = 225 and 150 - 165
  // = -15.
  EXPECT_EQ(dish.GetStepRect(), TRect(225, -15, 375, 315));
  TCookingGestureIngredient* leaf = dish.GetCurrentStep()->GetSlot(0);
  ASSERT_NE(leaf, nullptr);
  EXPECT_FALSE(dish.DispatchGesture(TGestureEvent{eTap, 10, 10})) << "the portrait place";
  EXPECT_TRUE(dish.DispatchGesture(TGestureEvent{eTap, 100, 100}));
  EXPECT_EQ(leaf->GetAnimation()->GetFrame(), 1);
  dish.SetPortrait();
  EXPECT_EQ(&leaf->GetCurrentLayout(), &leaf->GetPortraitLayout());

  dish.SetShown(true);
  EXPECT_TRUE(dish.IsShown());
  dish.SetShown(false);
  EXPECT_FALSE(dish.IsShown());
}

}  // namespace
