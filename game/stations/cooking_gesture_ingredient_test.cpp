/*
 * Loads ingredients from slot tables written in Lua and checks how time and gestures carry them
 * through their frames. The fixture evaluates a slot into a global, creates the ingredient without
 * an owner step and loads it. The tests then drive it through Update with seconds and through
 * TryGesture with events, and read back the frame, the frame timer, the mask and the cooked time.
 * Soup has a fixture of its own, because its gestures depend on where the finger is and which way
 * it moves. The last test covers the number conversion for Lua data and needs no script.
 */
#include "game/stations/cooking_gesture_ingredient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/sim/cosmetic_random.h"
#include "game/stations/cooking_support.h"
#include "game/testing/stations_test_support.h"
#include "script/lua_table.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

namespace {

using FW51::TPoint;
using FW51::TRect;

// Seconds per simulated frame, 50 to the second. 0.02 has no exact binary form, so sums of ticks
// can miss a frame interval by a hair; the tests allow for one tick more per frame.
constexpr float kTick = 0.02f;

class IngredientTest : public stations_test::StationsTest {
 protected:
  // The ingredient of a slot table written in Lua, loaded; null when none is made.
  std::unique_ptr<TCookingGestureIngredient> Ingredient(const std::string& slot) {
    // The same global is overwritten by each call, so a test that loads two slots must not expect
    // the first table to be there still.
    Eval("TestSlot = " + slot);
    const TLuaTablePtr table(script->GetGlobalTable("TestSlot"));
    EXPECT_NE(table, nullptr);
    // The ASSERT macros return void and cannot be used in a function with a result, so the failure
    // is recorded above and null is handed to the caller's own ASSERT.
    if (!table) return nullptr;
    std::unique_ptr<TCookingGestureIngredient> ingredient = CreateIngredient(nullptr, *table);
    // Creating only picks the class; Load reads the layouts, gestures and timing, so every test
    // starts from a loaded ingredient.
    if (ingredient) ingredient->Load(*table);
    return ingredient;
  }

  // The same ingredient as its concrete class, for tests that read members the base class lacks. A
  // slot of another kind fails the test and gives null.
  template <class T>
  std::unique_ptr<T> Kind(const std::string& slot) {
    std::unique_ptr<TCookingGestureIngredient> made = Ingredient(slot);
    T* kind = dynamic_cast<T*>(made.get());
    EXPECT_NE(kind, nullptr) << slot;
    if (!kind) return nullptr;
    // Released only after the cast has succeeded: on a mismatch the base pointer still owns the
    // ingredient and deletes it. From here to the return nothing may fail, as nobody owns it.
    made.release();
    return std::unique_ptr<T>(kind);
  }

  // Goes through TryGesture, not OnGesture, so the mask decides first whether the ingredient sees
  // the event. The result is true only when the gesture finished it.
  static bool Gesture(TCookingGestureIngredient& ingredient, int kind, int x = 0, int y = 0) {
    return ingredient.TryGesture(TGestureEvent{kind, x, y});
  }

  // Ticks until the ingredient finishes (at most the limit); the number of ticks.
  static int TicksToFinish(TCookingGestureIngredient& ingredient, int limit = 1000) {
    int ticks = 0;
    // The limit keeps an ingredient that never finishes from hanging the test; 1000 ticks are 20
    // seconds of cooking. Reaching it is not reported, so callers check IsFinished or bound the
    // count.
    while (!ingredient.IsFinished() && ticks < limit) {
      ingredient.Update(kTick);
      ++ticks;
    }
    return ticks;
  }
};

// Four frames over 2 s give 0.5 s each, which is 25 ticks, or 26 when the float sum falls just
// short. The whole run is thus 100 to 104 ticks, 2.00 to 2.08 s.
TEST_F(IngredientTest, AChoppedIngredientFinishesAfterItsTimeShowingEveryFrame) {
  Anim("cooking/leaf", 4);
  auto leaf = Ingredient(R"({ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"},
                             gesture = {gestures = {"Tap"}}, time = 2})");
  ASSERT_NE(leaf, nullptr);
  EXPECT_FLOAT_EQ(leaf->GetCookTime(), 2.0f);
  std::vector<int> frames;
  int ticks = 0;
  while (!leaf->IsFinished() && ticks < 1000) {
    leaf->Update(kTick);
    ++ticks;
    const int frame = leaf->GetAnimation()->GetFrame();
    // Only changes are recorded, so a skipped frame, a wrong order or a jump back would all show
    // in the list.
    if (frames.empty() || frames.back() != frame) frames.push_back(frame);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
  // Each frame lasts the first whole number of ticks that reaches a quarter of the time.
  EXPECT_GE(ticks * kTick, 1.99f);
  EXPECT_LE(ticks * kTick, 2.09f);
  // The cooked time ends at the nominal 2 s even when rounding made the run take a few ticks
  // longer.
  EXPECT_FLOAT_EQ(leaf->GetCookedTime(), 2.0f);
  EXPECT_EQ(leaf->GetGestureMask(), 0) << "a finished ingredient takes no gestures";
}

TEST_F(IngredientTest, FourChopsShowTheNextFramesAndTheLastFinishes) {
  Anim("cooking/leaf", 4);
  auto leaf = Ingredient(R"({ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"},
                             gesture = {gestures = {"Tap"}}, time = 2})");
  ASSERT_NE(leaf, nullptr);
  // 0.3 s is less than the 0.5 s interval: frame 0 stays, but the timer is no longer zero, so the
  // first chop has something to reset.
  leaf->Update(0.3f);
  for (int expected : {1, 2, 3}) {
    EXPECT_FALSE(Gesture(*leaf, eTap));
    EXPECT_EQ(leaf->GetAnimation()->GetFrame(), expected);
    EXPECT_TRUE(leaf->IsEffectPending());
    EXPECT_FALSE(leaf->IsFinished());
    EXPECT_FLOAT_EQ(static_cast<TTimedIngredient&>(*leaf).GetFrameTimer(), 0.0f)
        << "a chop starts the frame's time again";
  }
  EXPECT_TRUE(Gesture(*leaf, eTap)) << "the chop on the last frame finishes it";
  EXPECT_TRUE(leaf->IsFinished());
  EXPECT_EQ(leaf->GetAnimation()->GetFrame(), 3) << "past the last frame it keeps the last";
  // Finishing cleared the mask, so this tap is turned away before it reaches the chop.
  EXPECT_FALSE(Gesture(*leaf, eTap));
}

TEST_F(IngredientTest, WithoutATimeAnIngredientIsFinishedFromTheStart) {
  Anim("cooking/leaf", 4);
  // Absent, zero and negative times behave alike; -3 is even reported as a cook time of 0. The
  // slot text is left open at its end so that each variant can be appended before the closing
  // brace.
  for (const char* time : {"", ", time = 0", ", time = -3"}) {
    auto leaf =
        Ingredient(std::string(R"({ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"},
                        gesture = {gestures = {"Tap"}})") +
                   time + "}");
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->IsFinished()) << time;
    EXPECT_EQ(leaf->GetGestureMask(), 0) << time;
    EXPECT_EQ(leaf->GetCookTime(), 0.0f) << time;
    EXPECT_EQ(leaf->GetCookedTime(), 0.0f) << time;
  }
}

TEST_F(IngredientTest, AnAnimationWithoutFramesCountsOneFrameAndStillFinishesOnTime) {
  Anim("cooking/empty", 0);
  auto pot = Ingredient(R"({ingredient = {ingredientType = "Acceleration", anim = "cooking/empty"},
                            gesture = {gestures = {"Roll"}}, time = 1})");
  ASSERT_NE(pot, nullptr);
  // One counted frame takes the whole second, so the interval equals the time and there is no
  // division by zero frames.
  EXPECT_FLOAT_EQ(static_cast<TTimedIngredient&>(*pot).GetFrameInterval(), 1.0f);
  const int ticks = TicksToFinish(*pot);
  EXPECT_TRUE(pot->IsFinished());
  EXPECT_GE(ticks * kTick, 0.99f);
  EXPECT_LE(ticks * kTick, 1.03f);

  // Nor does a name that finds no file at all block it.
  auto missing = Ingredient(R"({ingredient = {ingredientType = "Chopped", anim = "cooking/none"},
                                time = 0.5})");
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(Traced("cooking/none"));
  // Half a second in a single frame is 25 or 26 ticks; 30 leaves a little room.
  EXPECT_LT(TicksToFinish(*missing), 30);
}

// Each held tick adds 0.02 s of time and the 0.05 s bonus, 0.07 in all. Five frames over 10 s last
// 2 s each, so 25 ticks reach only 1.75 and the timer never starts over during the loop.
TEST_F(IngredientTest, FryingWhileHeldAddsTheBonusToEveryTick) {
  Anim("cooking/onion", 5);
  auto onion = Kind<TFriedIngredient>(
      R"({ingredient = {ingredientType = "Fried", anim = "cooking/onion"},
          gesture = {gestures = {"LongPressBegin", "LongPressEnd"}}, time = 10, timeBonus = 0.05})");
  ASSERT_NE(onion, nullptr);
  EXPECT_FALSE(Gesture(*onion, eLongPressBegin));
  EXPECT_TRUE(onion->IsFrying());
  for (int i = 1; i <= 25; ++i) {
    onion->Update(kTick);
    EXPECT_NEAR(onion->GetFrameTimer(), 0.07f * i, 1e-4) << "tick " << i;
  }
  EXPECT_TRUE(onion->IsEffectPending());
  EXPECT_FALSE(Gesture(*onion, eLongPressEnd));
  EXPECT_FALSE(onion->IsFrying());
  const float held = onion->GetFrameTimer();
  onion->Update(kTick);
  EXPECT_NEAR(onion->GetFrameTimer(), held + kTick, 1e-5) << "released: time alone";
}

TEST_F(IngredientTest, GestureNamesOutsideTheListAddNothing) {
  Anim("cooking/leaf", 2);
  auto leaf = Ingredient(R"({ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"},
                             gesture = {gestures = {"Tap", "Roll", "Spin"}}, time = 1})");
  ASSERT_NE(leaf, nullptr);
  // Tap and Roll make up 129 together; the unknown name contributes no bit and does not spoil its
  // neighbours.
  EXPECT_EQ(leaf->GetGestureMask(), 129);
  EXPECT_FALSE(Gesture(*leaf, eDrag)) << "a gesture outside the mask is not taken";
  // Had the drag got past the mask, it could have counted as a chop and moved the frame on.
  EXPECT_EQ(leaf->GetAnimation()->GetFrame(), 0);
  leaf->EnableGestures(eDrag);
  // Enabling adds the drag's bit, 4, to the 129 from the slot and keeps the others.
  EXPECT_EQ(leaf->GetGestureMask(), 133);
}

class SoupTest : public IngredientTest {
 protected:
  // A pot of 100 x 100 centred on (200, 200) in portrait.
  std::unique_ptr<TSoupIngredient> Pot(int direction) {
    Anim("cooking/pot", 4, 100, 100);
    return Kind<TSoupIngredient>(
        R"({ingredient = {ingredientType = "Soup", anim = "cooking/pot"},
            gesture = {gestures = {"Drag", "Tap"}}, portrait = {x = 200, y = 200},
            time = 8, timeBonus = 0.1, direction = )" +
        std::to_string(direction) + "}");
  }
};

TEST_F(SoupTest, StirringClockwiseAlongTheTopIsTakenTheOtherWayNot) {
  auto pot = Pot(1);
  ASSERT_NE(pot, nullptr);
  EXPECT_EQ(pot->GetBounds(), TRect(150, 150, 250, 250));
  EXPECT_EQ(pot->GetCentre(), TPoint(200, 200));
  Gesture(*pot, eDrag, 180, 160);  // the finger comes down on the left of the top
  // The starting values are read after the first sample, so the checks below hold whether or not
  // touching down counted as a stir.
  const float angle = pot->GetAngle();
  const float timer = pot->GetFrameTimer();

  // Rightward along the top, on both sides of the centre line.
  Gesture(*pot, eDrag, 200, 160);
  EXPECT_NEAR(pot->GetAngle(), angle + TSoupIngredient::kTurnPerStir, 1e-6);
  // An accepted sample adds the bonus of 0.1 s to the frame timer as well as turning the pot. With
  // 2 s per frame the timer stays well inside frame 0.
  EXPECT_NEAR(pot->GetFrameTimer(), timer + 0.1f, 1e-6);
  Gesture(*pot, eDrag, 220, 160);
  EXPECT_NEAR(pot->GetAngle(), angle + 2 * TSoupIngredient::kTurnPerStir, 1e-6);
  EXPECT_TRUE(pot->IsEffectPending());

  // Leftward there is refused and changes nothing.
  const float stirred = pot->GetAngle();
  const float stirredTimer = pot->GetFrameTimer();
  Gesture(*pot, eDrag, 200, 160);
  Gesture(*pot, eDrag, 180, 160);
  // Compared exactly, not within a tolerance: a refused sample must leave both values untouched.
  EXPECT_EQ(pot->GetAngle(), stirred);
  EXPECT_EQ(pot->GetFrameTimer(), stirredTimer);

  // Outside the pot nothing counts.
  Gesture(*pot, eDrag, 300, 160);
  EXPECT_EQ(pot->GetAngle(), stirred);
}

TEST_F(SoupTest, CounterClockwiseTakesTheOtherWayAndTheTurnWraps) {
  auto pot = Pot(-1);
  ASSERT_NE(pot, nullptr);
  EXPECT_EQ(pot->GetDirection(), -1);
  Gesture(*pot, eDrag, 220, 160);
  Gesture(*pot, eDrag, 200, 160);  // leftward along the top
  // Only the second sample counts. The angle goes from 0 down by 0.196 and wraps to about 6.087
  // instead of turning negative.
  EXPECT_NEAR(pot->GetAngle(), 6.2831855f - TSoupIngredient::kTurnPerStir, 1e-5);
  const float angle = pot->GetAngle();
  Gesture(*pot, eDrag, 220, 160);  // rightward: refused
  EXPECT_EQ(pot->GetAngle(), angle);
}

TEST_F(SoupTest, ItTurnsOnItsOwnAndATapIsTakenOnlyOnce) {
  auto pot = Pot(1);
  ASSERT_NE(pot, nullptr);
  pot->Update(1.0f);
  EXPECT_NEAR(pot->GetAngle(), TSoupIngredient::kTurnPerSecond, 1e-6);
  EXPECT_NE(pot->GetGestureMask() & eTap, 0);
  EXPECT_FALSE(Gesture(*pot, eTap, 200, 200));
  // The tap takes its own bit out of the mask, so a second one would be refused, while stirring
  // stays possible.
  EXPECT_EQ(pot->GetGestureMask() & eTap, 0);
  EXPECT_NE(pot->GetGestureMask() & eDrag, 0);
}

// Two frames over 4 s last 2 s each. Two gestures bring the timer to 0.5, and 1.6 s more make 2.1,
// which moves to frame 1. The extra 0.1 is dropped there, so another 0.5 s gives 2.5 cooked
// seconds and not 2.6.
TEST_F(IngredientTest, AnAccelerationIngredientGainsItsBonusPerGesture) {
  Anim("cooking/bowl", 2);
  auto bowl = Kind<TAccelerationIngredient>(
      R"({ingredient = {ingredientType = "Acceleration", anim = "cooking/bowl"},
          gesture = {gestures = {"Roll"}}, time = 4, timeBonus = 0.25})");
  ASSERT_NE(bowl, nullptr);
  EXPECT_FALSE(Gesture(*bowl, eRoll));
  EXPECT_FALSE(Gesture(*bowl, eRoll));
  EXPECT_FLOAT_EQ(bowl->GetFrameTimer(), 0.5f);
  EXPECT_FLOAT_EQ(bowl->GetCookedTime(), 0.5f);
  bowl->Update(1.6f);  // past the first frame's two seconds
  EXPECT_EQ(bowl->GetAnimation()->GetFrame(), 1);
  bowl->Update(0.5f);
  EXPECT_FLOAT_EQ(bowl->GetCookedTime(), 2.5f) << "frame 1 of 2 s plus 0.5 s of it";
}

// The type name must match exactly, including its case. An unknown type, a missing type and a
// missing ingredient table all give null.
TEST_F(IngredientTest, OnlyTheFiveKindsAreMade) {
  Anim("cooking/leaf", 2);
  const struct {
    const char* slot;
    bool made;
  } cases[] = {
      {R"({ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"}})", true},
      {R"({ingredient = {ingredientType = "chopped", anim = "cooking/leaf"}})", false},
      {R"({ingredient = {ingredientType = "Baked", anim = "cooking/leaf"}})", false},
      {R"({ingredient = {anim = "cooking/leaf"}})", false},
      {R"({gesture = {gestures = {"Tap"}}})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Ingredient(c.slot) != nullptr, c.made) << c.slot;
}

// The pick is the first number drawn from the session's generator, modulo the three names.
// Reseeding before each load must therefore repeat it, and any earlier draw added to loading would
// break the match.
TEST_F(IngredientTest, AnAnimArrayPicksByTheSessionsGeneratorAlone) {
  Anim("cooking/a", 2);
  Anim("cooking/b", 3);
  Anim("cooking/c", 4);
  const std::string slot = R"({ingredient = {ingredientType = "Chopped",
                                             anim = {"cooking/a", "cooking/b", "cooking/c"}},
                               time = 3})";
  const char* names[] = {"cooking/a.xml", "cooking/b.xml", "cooking/c.xml"};
  for (std::uint32_t seed : {1u, 2u, 7u, 12345u}) {
    FW51::TRandom reference;
    reference.Seed(seed);
    const std::uint32_t pick = reference.GenRand() % 3;

    Session().GetRandom().Seed(seed);
    auto first = Ingredient(slot);
    ASSERT_NE(first, nullptr);
    Session().GetRandom().Seed(seed);
    // The cosmetic generator gets another seed and is moved on before the second load; the pick
    // must not notice.
    TCosmeticRandom::Seed(seed + 1);
    for (int i = 0; i < 17; ++i) TCosmeticRandom::Next();
    auto second = Ingredient(slot);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetAnimation()->GetAnimatedTexture()->GetName(), FW51::str(names[pick]))
        << seed;
    EXPECT_EQ(second->GetAnimation()->GetAnimatedTexture()->GetName(), FW51::str(names[pick]))
        << seed;
    // The pick fixes the frame count, so the cooking time of each frame.
    EXPECT_FLOAT_EQ(static_cast<TTimedIngredient&>(*second).GetFrameInterval(),
                    3.0f / static_cast<float>(pick + 2));
  }
}

TEST_F(IngredientTest, LayoutsBackgroundEffectAndAnimationNameAreRead) {
  Anim("cooking/leaf", 2, 40, 20);
  Anim("cooking/sparkle", 3);
  auto board = Texture("cooking/board", 50, 50);
  auto leaf = Ingredient(R"({
      ingredient = {ingredientType = "Chopped", anim = "cooking/leaf", grannyAnim = "chop",
                    background = {texture = "cooking/board", portrait = {xOffset = 3, yOffset = 4},
                                  landscape = {xOffset = -5}},
                    vfx = {texture = "cooking/sparkle", landscape = {xOffset = 7, yOffset = 8}}},
      portrait = {x = 100, y = 50, orientation = 0},
      landscape = {x = 300, y = 60.9, orientation = 1.5},
      time = 1})");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetGrannyAnim(), FW51::str("chop"));
  EXPECT_EQ(leaf->GetBackground(), board);
  ASSERT_NE(leaf->GetEffect(), nullptr);
  EXPECT_EQ(leaf->GetEffect()->GetClock(), Session().GetGameClock());
  const TSlotLayout& portrait = leaf->GetPortraitLayout();
  const TSlotLayout& landscape = leaf->GetLandscapeLayout();
  EXPECT_EQ(portrait.backgroundX, 3.0f);
  EXPECT_EQ(portrait.backgroundY, 4.0f);
  EXPECT_EQ(landscape.backgroundX, -5.0f);
  // An offset left out of the table, like this one, reads as 0.
  EXPECT_EQ(landscape.backgroundY, 0.0f);
  EXPECT_EQ(landscape.effectX, 7.0f);
  EXPECT_EQ(landscape.effectY, 8.0f);
  EXPECT_EQ(portrait.effectX, 0.0f);

  // Portrait first: frames of 40 x 20 around their centre at (100, 50).
  EXPECT_EQ(&leaf->GetCurrentLayout(), &portrait);
  EXPECT_EQ(leaf->GetBounds(), TRect(80, 40, 120, 60));
  // Turned, the extents swap; the point is truncated.
  leaf->SetLandscape();
  // The 40 x 20 frames become 20 x 40 around (300, 60). Rounding 60.9 up instead would give 41 to
  // 81 vertically.
  EXPECT_EQ(leaf->GetBounds(), TRect(290, 40, 310, 80));
  leaf->SetPortrait();
  // Turning back restores the first bounds exactly, since they are worked out from the current
  // layout on each call.
  EXPECT_EQ(leaf->GetBounds(), TRect(80, 40, 120, 60));
}

TEST_F(IngredientTest, AnEmptyBackgroundNameReadsNoOffsetsAndDefaultsHold) {
  Anim("cooking/leaf", 2);
  auto leaf = Ingredient(R"({ingredient = {ingredientType = "Chopped", anim = "cooking/leaf",
                                           background = {texture = "", portrait = {xOffset = 9}},
                                           vfx = {texture = "", portrait = {xOffset = 9}}},
                             time = 1})");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetBackground(), nullptr);
  EXPECT_EQ(leaf->GetEffect(), nullptr);
  // The offsets of 9 in the slot would show here if they had been read.
  EXPECT_EQ(leaf->GetPortraitLayout().backgroundX, 0.0f);
  EXPECT_EQ(leaf->GetPortraitLayout().effectX, 0.0f);
  EXPECT_EQ(leaf->GetGrannyAnim(), FW51::str("idle"));
  EXPECT_EQ(leaf->GetSound1(), nullptr);
  EXPECT_EQ(leaf->GetSound2(), nullptr);
}

// Values beyond the range of int stop at its ends and NaN becomes 0; a plain cast of either is
// undefined behaviour in C++. Fractions are cut toward zero, so -7.9 gives -7, not -8.
TEST(CookingSupport, NumbersOfLuaDataTruncateSafely) {
  EXPECT_EQ(TruncateToInt(60.9), 60);
  EXPECT_EQ(TruncateToInt(-0.5), 0);
  EXPECT_EQ(TruncateToInt(-7.9), -7);
  EXPECT_EQ(TruncateToInt(1e300), 2147483647);
  EXPECT_EQ(TruncateToInt(-1e300), -2147483647 - 1);
  EXPECT_EQ(TruncateToInt(std::nan("")), 0);
}

}  // namespace
