/*
 * Checks a cooking step from Lua text to finished pixels: its rectangle and defaults, completion,
 * the routing of gestures, spices that unlock other slots, and drawing in both layouts. Each test
 * registers the textures and animations it needs, then has the fixture evaluate a table and load a
 * step from it. Steps start in portrait, so tests that don't switch use the portrait positions.
 * The drawing tests also need a GL context, which has to exist before anything is drawn.
 */
#include "game/stations/cooking_step.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_support.h"
#include "game/testing/stations_test_support.h"
#include "render/renderer.h"
#include "script/lua_table.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"

namespace {

using FW51::TRect;

// Adds to the shared station fixture a way to load a step from Lua text and a way to draw one and
// read its pixels.
class CookingStepTest : public stations_test::StationsTest {
 protected:
  // Goes through the Lua global TestStep, which a second call in the same test overwrites. EXPECT
  // is used because ASSERT needs a function returning void; if the table is missing, the caller
  // gets a step that was never loaded.
  std::unique_ptr<TCookingStep> Step(const std::string& lua) {
    Eval("TestStep = " + lua);
    const TLuaTablePtr table(script->GetGlobalTable("TestStep"));
    EXPECT_NE(table, nullptr);
    auto step = std::make_unique<TCookingStep>();
    if (table) step->Load(*table);
    return step;
  }
  // The step drawn over black on the GL context of the test, read back.
  static kxtest::TImage Drawn(TCookingStep& step, int width, int height) {
    FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, width, height));
    renderer->PushClipRect(TRect(0, 0, width, height));
    EXPECT_TRUE(renderer->BeginDraw());
    {
      // The step expects its caller to have opened the 2D pass. The guard's scope closes it before
      // EndDraw.
      FW51::TBegin2dGuard in2d(renderer->Begin2d());
      renderer->FillRect(TRect(0, 0, width - 1, height - 1), FW51::TColor(0, 0, 0, 1), nullptr);
      step.Draw();
    }
    renderer->EndDraw();
    renderer->PopClipRect();
    return kxtest::ReadPixels(0, 0, width, height, true);
  }
  // Packs a pixel as 0xRRGGBB and drops alpha, so a sheet colour of 0xffd03020 is compared as
  // 0xd03020 and untouched black as 0.
  static int Rgb(const kxtest::TImage& image, int x, int y) {
    const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }
};

TEST_F(CookingStepTest, TheBackgroundRectangleInBothLayouts) {
  Texture("cooking/board", 200, 100);
  auto step = Step(R"({background = "cooking/board", backgroundX = 300, backgroundY = 150})");
  EXPECT_FALSE(step->IsLandscape());
  // Portrait: left 85 + 300 - 50 = 335, top 150 - 100 - 87 = -37, then 100 wide and 200 high.
  EXPECT_EQ(step->GetRect(), TRect(335, -37, 435, 163));
  step->SetLandscape();
  // Landscape has no offset: left 300 - 100 = 200, top 150 - 50 = 100.
  EXPECT_EQ(step->GetRect(), TRect(200, 100, 400, 200));
  step->SetPortrait();
  EXPECT_EQ(step->GetRect(), TRect(335, -37, 435, 163));
}

TEST_F(CookingStepTest, TheCentreDefaultsToHalfTheBackgroundAndAMissingOneIsTraced) {
  Texture("cooking/board", 151, 331);
  auto step = Step(R"({background = "cooking/board"})");
  // Odd sizes show the rounding down: 151 / 2 is 75 and 331 / 2 is 165.
  EXPECT_EQ(step->GetBackgroundX(), 75.0f);
  EXPECT_EQ(step->GetBackgroundY(), 165.0f);
  // The table has no slots entry, so the queries fall back to their values for a step without
  // ingredients.
  EXPECT_EQ(step->GetGrannyAnim(), FW51::str("idle"));
  EXPECT_EQ(step->GetCookTime(), 0.0f);
  EXPECT_FALSE(step->CanComplete());

  auto bare = Step("{}");
  EXPECT_EQ(bare->GetBackground(), nullptr);
  EXPECT_TRUE(Traced("no step background"));
  // With no background the size and centre are 0, which leaves an empty rectangle at the portrait
  // offset.
  EXPECT_EQ(bare->GetRect(), TRect(85, -87, 85, -87));
}

TEST_F(CookingStepTest, OneFinishedIngredientCompletesTheStep) {
  Texture("cooking/board", 150, 330);
  Anim("cooking/leaf", 4);
  Anim("cooking/pot", 2);
  // Four entries for three slots: one that waits for chops, one that finishes by time alone, one
  // of unknown type, and one too many.
  auto step = Step(R"({background = "cooking/board", slots = {
      {ingredient = {ingredientType = "Chopped", anim = "cooking/leaf", grannyAnim = "chop"},
       gesture = {gestures = {"Tap"}}, time = 20},
      {ingredient = {ingredientType = "Acceleration", anim = "cooking/pot"}, time = 0.1},
      {ingredient = {ingredientType = "Nothing", anim = "cooking/pot"}, time = 1},
      {ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"}, time = 1}}})");
  ASSERT_NE(step->GetSlot(0), nullptr);
  ASSERT_NE(step->GetSlot(1), nullptr);
  EXPECT_EQ(step->GetSlot(2), nullptr) << "an unknown type leaves its slot empty";
  EXPECT_EQ(step->GetSlot(3), nullptr) << "a fourth entry is not read";
  EXPECT_TRUE(step->CanComplete());
  EXPECT_EQ(step->GetGrannyAnim(), FW51::str("chop"));
  // The larger of 20 and 0.1; the empty third slot adds nothing.
  EXPECT_FLOAT_EQ(step->GetCookTime(), 20.0f);
  EXPECT_FALSE(step->IsComplete());
  // Six updates make 0.12, clearly past the 0.1 of the second ingredient. Five would land on the
  // limit itself, where float rounding could decide the result.
  for (int i = 0; i < 6; ++i) step->Update(0.02f);
  EXPECT_TRUE(step->GetSlot(1)->IsFinished());
  EXPECT_FALSE(step->GetSlot(0)->IsFinished());
  EXPECT_TRUE(step->IsComplete()) << "slot 2 done by time while slot 1 waits for chops";
  EXPECT_NEAR(step->GetCookedTime(), 0.12f, 1e-5);
}

TEST_F(CookingStepTest, PointGesturesGoToTheIngredientsUnderThemMotionToAll) {
  Texture("cooking/board", 150, 330);
  Anim("cooking/leaf", 4, 40, 40);
  // The leaves are 40 wide and centred on x = 50 and x = 150, so they cover 30 up to 70 and 130 up
  // to 170, the right edge not included.
  auto step = Step(R"({background = "cooking/board", slots = {
      {ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"},
       gesture = {gestures = {"Tap", "Roll"}}, portrait = {x = 50, y = 50}, time = 20},
      {ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"},
       gesture = {gestures = {"Tap", "Roll"}}, portrait = {x = 150, y = 50}, time = 20}}})");
  TCookingGestureIngredient* left = step->GetSlot(0);
  TCookingGestureIngredient* right = step->GetSlot(1);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // A tap on the left leaf's right edge misses it, on the right leaf's left edge hits.
  EXPECT_TRUE(step->HandleGesture(TGestureEvent{eTap, 130, 50}));
  EXPECT_EQ(left->GetAnimation()->GetFrame(), 0);
  EXPECT_EQ(right->GetAnimation()->GetFrame(), 1);
  EXPECT_FALSE(step->HandleGesture(TGestureEvent{eTap, 100, 50})) << "between them: nobody";
  // No press began, so the end is judged by its point like a tap, and x = 70 is just past the left
  // leaf.
  EXPECT_FALSE(step->HandleGesture(TGestureEvent{eLongPressEnd, 70, 50}));
  // A motion gesture reaches both wherever it is.
  EXPECT_TRUE(step->HandleGesture(TGestureEvent{eRoll, 500, 500}));
  EXPECT_EQ(left->GetAnimation()->GetFrame(), 1);
  // One frame from the earlier tap and one from the roll; the left leaf has had only the roll.
  EXPECT_EQ(right->GetAnimation()->GetFrame(), 2);
}

// A hold lets go when the press ends, wherever it ends: a finger or the mouse that slid off the
// pan stops the frying all the same.
TEST_F(CookingStepTest, APressEndsOnTheIngredientItBeganOnWhereverItEnds) {
  Texture("cooking/board", 150, 330);
  Anim("cooking/pan", 4, 40, 40);
  auto step = Step(R"({background = "cooking/board", slots = {
      {ingredient = {ingredientType = "Fried", anim = "cooking/pan"},
       gesture = {gestures = {"LongPressBegin", "LongPressEnd"}}, portrait = {x = 50, y = 50},
       time = 5}}})");
  auto* pan = static_cast<TFriedIngredient*>(step->GetSlot(0));
  ASSERT_NE(pan, nullptr);
  // The point is inside the pan, so the step marks slot 0 as pressed.
  EXPECT_TRUE(step->HandleGesture(TGestureEvent{eLongPressBegin, 50, 50}));
  EXPECT_TRUE(pan->IsFrying());
  // Far outside the pan's bounds: only the pressed mark lets this event through.
  EXPECT_TRUE(step->HandleGesture(TGestureEvent{eLongPressEnd, 500, 500}));
  EXPECT_FALSE(pan->IsFrying());
  // The first end cleared the mark, so the same event now has to pass the bounds test and fails
  // it.
  EXPECT_FALSE(step->HandleGesture(TGestureEvent{eLongPressEnd, 500, 500})) << "that press is over";
}

TEST_F(CookingStepTest, ASpiceUnlocksTapsForItsTargetSlot) {
  Texture("cooking/board", 150, 330);
  Anim("cooking/leaf", 4, 40, 40);
  Anim("cooking/spice", 2, 40, 40);
  // The first entry has no gestures of its own, and the powerupIndex of 7 lies beyond the three
  // slots.
  auto step = Step(R"({background = "cooking/board", slots = {
      {ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"},
       portrait = {x = 50, y = 50}, time = 20},
      {ingredient = {ingredientType = "Spice", anim = "cooking/spice"},
       gesture = {gestures = {"Tap"}}, portrait = {x = 150, y = 50}, powerupIndex = 1},
      {ingredient = {ingredientType = "Spice", anim = "cooking/spice"},
       gesture = {gestures = {"Tap"}}, portrait = {x = 250, y = 50}, powerupIndex = 7}}})");
  auto* spice = static_cast<TPowerUpIngredient*>(step->GetSlot(1));
  auto* stray = static_cast<TPowerUpIngredient*>(step->GetSlot(2));
  ASSERT_NE(spice, nullptr);
  ASSERT_NE(stray, nullptr);
  // powerupIndex counts from 1 and the target slot from 0, so 1 becomes 0.
  EXPECT_EQ(spice->GetTargetSlot(), 0);
  EXPECT_EQ(step->GetSlot(0)->GetGestureMask(), 0);
  step->HandleGesture(TGestureEvent{eTap, 150, 50});
  EXPECT_EQ(step->GetSlot(0)->GetGestureMask(), eTap);
  // Using the spice takes away its own gestures, so it works once.
  EXPECT_EQ(spice->GetGestureMask(), 0);
  EXPECT_EQ(spice->GetAnimation()->GetFrame(), 1);
  step->HandleGesture(TGestureEvent{eTap, 250, 50});
  EXPECT_EQ(stray->GetAnimation()->GetFrame(), 1) << "used, though it names no slot";
  // 3 and -1 lie just outside the valid 0 to 2. GetSlot gives null for both, so no mask changes.
  step->EnableGestures(3, eDrag);
  step->EnableGestures(-1, eDrag);
  EXPECT_EQ(step->GetSlot(0)->GetGestureMask(), eTap);
  // A spice never finishes and does not turn with the time.
  for (int i = 0; i < 100; ++i) spice->Update(1.0f);
  EXPECT_FALSE(spice->IsFinished());
  EXPECT_FALSE(spice->CanFinish());
}

// A how-to says what to do now: the spice's while it waits, the food's once the spice has given
// it a gesture to take. Each how-to is a picture here, red for the food and blue for the spice.
TEST_F(CookingStepTest, AHowToShowsWhileItsIngredientTakesAGesture) {
  constexpr int kSize = 128;
  kxtest::TScopedGLContext context{kSize, kSize};
  ASSERT_TRUE(context.IsValid());
  Anim("cooking/leaf", 2, 16, 16, FW51::TColor32(0xff30c040));
  Anim("cooking/spice", 2, 16, 16, FW51::TColor32(0xff30c040));
  Anim("cooking/howto_food", 1, 16, 16, FW51::TColor32(0xffff2020));
  Anim("cooking/howto_spice", 1, 16, 16, FW51::TColor32(0xff2020ff));
  sheets.Add("cooking/board", FW51::testing::TSheetTexture::Strips(
                                  128, 128, {FW51::TColor32(0xff000000)}, "cooking/board"));
  // The board's centre defaults to (64, 64), so in landscape it fills the 128 by 128 window
  // exactly and every probed pixel has black behind it.
  auto step = Step(R"({background = "cooking/board", slots = {
      {ingredient = {ingredientType = "Chopped", anim = "cooking/leaf",
                     instructions = {anim = "cooking/howto_food",
                                     animOffsets = {top = {x = 0, y = -30}}}},
       landscape = {x = 30, y = 90}, time = 20},
      {ingredient = {ingredientType = "Spice", anim = "cooking/spice",
                     instructions = {anim = "cooking/howto_spice",
                                     animOffsets = {top = {x = 0, y = -70}}}},
       gesture = {gestures = {"Pinch"}}, landscape = {x = 90, y = 90}, powerupIndex = 1}}})");
  // The entries give only landscape positions, while a new step is in portrait.
  step->SetLandscape();
  // On the black board: the food's how-to at (30, 60), the spice's at (90, 20) (no window: the
  // top edge's offsets), the ingredients themselves green.
  const kxtest::TImage waiting = Drawn(*step, kSize, kSize);
  EXPECT_EQ(Rgb(waiting, 30, 60), 0) << "the food takes no gesture yet";
  EXPECT_EQ(Rgb(waiting, 90, 20), 0x2020ff) << "the spice's how-to";
  EXPECT_EQ(Rgb(waiting, 30, 90), 0x30c040);
  // (0, 0) lies on neither ingredient; a pinch reaches the spice because it counts as a motion
  // gesture, which skips the bounds test.
  step->HandleGesture(TGestureEvent{ePinch, 0, 0});
  const kxtest::TImage seasoned = Drawn(*step, kSize, kSize);
  EXPECT_EQ(Rgb(seasoned, 30, 60), 0xff2020) << "the food's how-to, now that it takes taps";
  EXPECT_EQ(Rgb(seasoned, 90, 20), 0) << "a used spice says nothing more";
}

TEST_F(CookingStepTest, ASpiceWithoutIndexAimsAtNoSlot) {
  Texture("cooking/board", 150, 330);
  Anim("cooking/spice", 2);
  auto step = Step(R"({background = "cooking/board", slots = {
      {ingredient = {ingredientType = "Spice", anim = "cooking/spice"},
       gesture = {gestures = {"Tap"}}}}})");
  auto* spice = static_cast<TPowerUpIngredient*>(step->GetSlot(0));
  ASSERT_NE(spice, nullptr);
  // Without powerupIndex the target is -2, which GetSlot answers with null, so using the spice
  // would unlock nothing.
  EXPECT_EQ(spice->GetTargetSlot(), -2);
  // A spice can't finish, so a step holding nothing else can never complete.
  EXPECT_FALSE(step->CanComplete());
}

// The step drawn offscreen: a red board with a green leaf on it, in landscape and portrait.
// Sizes are powers of two: the test sheets keep their pixels unpadded.
TEST_F(CookingStepTest, DrawsItsBackgroundThenItsIngredientsInEitherLayout) {
  constexpr int kWidth = 400;
  constexpr int kHeight = 300;
  kxtest::TScopedGLContext context{kWidth, kHeight};
  ASSERT_TRUE(context.IsValid());
  sheets.Add("cooking/board", FW51::testing::TSheetTexture::Strips(
                                  128, 64, {FW51::TColor32(0xffd03020)}, "cooking/board"));
  Anim("cooking/leaf", 1, 16, 16, FW51::TColor32(0xff30c040));
  // The leaf lies wholly on the board in both layouts and clear of the corner probes, so finding
  // its green shows that it was drawn after the background.
  auto step = Step(R"({background = "cooking/board", backgroundX = 200, backgroundY = 180,
      slots = {{ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"},
                landscape = {x = 250, y = 180}, portrait = {x = 285, y = 130}, time = 5}}})");
  ASSERT_NE(step->GetSlot(0), nullptr);

  // Inside each corner of the rectangle the board, just outside it nothing.
  const auto expectBoard = [&](const kxtest::TImage& image, const TRect& r, const char* what) {
    // Right and bottom are exclusive, so right - 2 is one pixel in from the last column, just as
    // left + 1 is from the first. In landscape the columns probed are 137 and 262.
    for (const auto& [x, y] : {std::pair{r.left + 1, r.top + 1},
                               {r.right - 2, r.top + 1},
                               {r.left + 1, r.bottom - 2},
                               {r.right - 2, r.bottom - 2}}) {
      EXPECT_EQ(Rgb(image, x, y), 0xd03020) << what << " at " << x << ", " << y;
    }
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    // The outside probes also leave one pixel of margin at the edge: for left 136 and right 264
    // they read columns 134 and 265. Both rectangles keep at least 29 pixels from the window's
    // border, so the probes stay within the image.
    for (const auto& [x, y] :
         {std::pair{r.left - 2, cy}, {r.right + 1, cy}, {cx, r.top - 2}, {cx, r.bottom + 1}}) {
      EXPECT_EQ(Rgb(image, x, y), 0) << what << " outside at " << x << ", " << y;
    }
  };

  step->SetLandscape();
  const kxtest::TImage landscape = Drawn(*step, kWidth, kHeight);
  kxtest::SavePng(kxtest::ArtifactDir() + "/cooking_step_landscape.png", landscape);
  // Centre (200, 180) less half of 128 by 64 gives left 136 and top 148.
  EXPECT_EQ(step->GetRect(), TRect(136, 148, 264, 212));
  expectBoard(landscape, step->GetRect(), "landscape");
  EXPECT_EQ(Rgb(landscape, 250, 180), 0x30c040) << "leaf";

  // Turned a quarter round and moved by (85, -87): 64 wide and 128 high.
  step->SetPortrait();
  const kxtest::TImage portrait = Drawn(*step, kWidth, kHeight);
  kxtest::SavePng(kxtest::ArtifactDir() + "/cooking_step_portrait.png", portrait);
  // Left is 85 + 200 - 32 = 253 and top 180 - 64 - 87 = 29. The pixel probes that follow check
  // that Draw turns and moves the board to the place GetRect computes.
  EXPECT_EQ(step->GetRect(), TRect(253, 29, 317, 157));
  expectBoard(portrait, step->GetRect(), "portrait");
  EXPECT_EQ(Rgb(portrait, 285, 130), 0x30c040) << "leaf";
}

}  // namespace
