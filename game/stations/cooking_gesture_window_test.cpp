#include "game/stations/cooking_gesture_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dish.h"
#include "game/stations/floor_test_support.h"
#include "game/stations/stations_test_support.h"
#include "platform/platform_services.h"
#include "render/display.h"
#include "sprites/animated_sprite.h"
#include "testing/gl_context.h"
#include "windows/event.h"
#include "windows/modal_window.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_manager.h"

namespace {

using FW51::TPoint;
using FW51::TRect;
using TouchInfo = FW51::TEvent::TTouchInfo;

// The window as the game's layout makes it: 150 x 330, first at the screen's corner.
constexpr const char kWindowFile[] = R"(
MakeDialog{ CookingGestureWindow{ name = 'gesturewindow', x = 0, y = 0, w = 150, h = 330 } })";

// The display turned: 1 landscape (1024 x 768), 0 portrait (768 x 1024).
void SetOrientation(int orientation) {
  TScaledDisplayMode mode;
  mode.mode.width = orientation == 0 ? 768 : 1024;
  mode.mode.height = orientation == 0 ? 1024 : 768;
  mode.scaling = TScaledDisplayMode::kScaleFixed;
  mode.orientation = orientation;
  FW51::TPlatformServices::SetDisplayMode(mode);
}

class CookingGestureWindowTest : public stations_test::StationsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    StationsTest::SetUp();
    Texture("cooking/board", 150, 330);
    Anim("cooking/leaf", 4, 40, 40);
    Anim("cooking/pan", 4, 40, 40);
    Anim("cooking/move", 2, 30, 30);
    // In portrait the 150 x 330 board turns a quarter round and covers (-5, 3) to (325, 153)
    // of the window; in landscape (0, 0) to (150, 330). The leaf and the pan share a place.
    Eval(R"(LeafDish = {steps = {{background = "cooking/board", slots = {
        {ingredient = {ingredientType = "Chopped", anim = "cooking/leaf"},
         gesture = {gestures = {"Tap"}}, portrait = {x = 100, y = 78},
         landscape = {x = 75, y = 225}, time = 5},
        {ingredient = {ingredientType = "Fried", anim = "cooking/pan"},
         gesture = {gestures = {"LongPressBegin", "LongPressEnd"}}, portrait = {x = 100, y = 78},
         landscape = {x = 75, y = 225}, time = 5}}}}}
      CookingGestureMoveButtonConfig = {anim = "cooking/move",
        top = {x = 290, y = 120}, bottom = {x = 290, y = 30},
        left = {x = 120, y = 300}, right = {x = 30, y = 300}})");
    windows->RegisterWindowClass(TCookingGestureWindow::kTypeName, &TCookingGestureWindow::Create);
    Write("windows/cooking.lua", kWindowFile);
    Eval("ReadFile('windows/cooking.lua')");
    window = TCookingGestureWindow::FindCurrent();
    ASSERT_NE(window, nullptr);
    dish.Load("LeafDish");
    floor_test::ResetTouches();
  }
  void TearDown() override {
    SetOrientation(1);
    floor_test::ResetTouches();
    StationsTest::TearDown();
  }

  TPoint Corner() const { return TPoint(window->GetRect().left, window->GetRect().top); }
  TCookingGestureIngredient* Leaf() { return dish.GetCurrentStep()->GetSlot(0); }
  TFriedIngredient* Pan() {
    return static_cast<TFriedIngredient*>(dish.GetCurrentStep()->GetSlot(1));
  }

  kxtest::TScopedGLContext context{64, 64};
  TCookingGestureWindow* window = nullptr;
  TDish dish;
};

TEST_F(CookingGestureWindowTest, ItIsClosedOnceBuiltAndFirstOpensOnTheTopOrTheRightEdge) {
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(window->HasFlags(FW51::TWindow::kFlagVisible));
  EXPECT_NE(window->GetMoveButton().GetSprite(), nullptr) << "the button read its layout";

  SetOrientation(1);
  window->SetDish(&dish);
  window->Open();
  EXPECT_TRUE(window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled));
  EXPECT_EQ(Corner(), TPoint(874, 175)) << "landscape: the right edge";
  EXPECT_EQ(window->GetDock(), eDockRight);
  EXPECT_TRUE(dish.IsLandscape());
  EXPECT_TRUE(dish.IsShown());
  window->Close();
  EXPECT_FALSE(dish.IsShown());

  SetOrientation(0);
  window->Open();
  EXPECT_EQ(Corner(), TPoint(0, 0)) << "portrait: the top edge";
  EXPECT_EQ(window->GetDock(), eDockTop);
  EXPECT_FALSE(dish.IsLandscape());
}

TEST_F(CookingGestureWindowTest, ToggleWithTheOvenIdleKeepsTheWindowClosed) {
  Eval("ToggleCookingGestureWindow()");
  EXPECT_FALSE(window->IsOpen());
  Eval("PauseCookingGestureSfx(true)");
  window->SetDish(&dish);
  Eval("ToggleCookingGestureWindow()");
  EXPECT_TRUE(window->IsOpen());
  Eval("ToggleCookingGestureWindow()");
  EXPECT_FALSE(window->IsOpen());
}

TEST_F(CookingGestureWindowTest, TheLuaFunctionsAreHarmlessOnceTheWindowIsGone) {
  dialog->RemoveChild(window);
  delete window;
  window = nullptr;
  lines.clear();
  Eval("ToggleCookingGestureWindow()");
  Eval("PauseCookingGestureSfx(false)");
  EXPECT_TRUE(Traced("ToggleCookingGestureWindow: called after its owner was destroyed"));
  EXPECT_TRUE(Traced("PauseCookingGestureSfx: called after its owner was destroyed"));
}

TEST_F(CookingGestureWindowTest, InPortraitTheMoveButtonDocksTheWindowAtTheBottomAndLetsGo) {
  SetOrientation(0);
  window->SetDish(&dish);
  window->Open();
  // The button's centre is (290, 120) on the screen.
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, TPoint(290, 120)));
  EXPECT_TRUE(window->GetMoveButton().IsPressed());
  floor_test::Touch(TouchInfo::kMoved, TPoint(300, 120));
  EXPECT_EQ(Corner(), TPoint(10, 0)) << "along the top edge";
  // The centre is now (300, 120): exactly 100 below it stays on top.
  floor_test::Touch(TouchInfo::kMoved, TPoint(300, 220));
  EXPECT_EQ(window->GetDock(), eDockTop);
  EXPECT_EQ(Corner(), TPoint(10, 0));
  floor_test::Touch(TouchInfo::kMoved, TPoint(300, 221));
  EXPECT_EQ(window->GetDock(), eDockBottom);
  EXPECT_EQ(Corner(), TPoint(10, 874));
  EXPECT_FALSE(window->GetMoveButton().IsPressed()) << "the move ended";
  floor_test::Touch(TouchInfo::kMoved, TPoint(400, 300));
  EXPECT_EQ(Corner(), TPoint(10, 874)) << "a cooking gesture now, no move";
  floor_test::Touch(TouchInfo::kEnded, TPoint(400, 300));
  EXPECT_EQ(window->GetPortraitPosition(), TPoint(10, 874));
  EXPECT_EQ(window->GetPortraitDock(), eDockBottom);

  // Landscape places it by its own values; back in portrait it is where it was left.
  window->HandleOrientation(true);
  EXPECT_EQ(Corner(), TPoint(874, 175));
  window->HandleOrientation(false);
  EXPECT_EQ(Corner(), TPoint(10, 874));
  EXPECT_EQ(window->GetDock(), eDockBottom);
}

TEST_F(CookingGestureWindowTest, AlongTheTopEdgeTheWindowStopsAtItsLastPlace) {
  SetOrientation(0);
  window->SetDish(&dish);
  window->Open();
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, TPoint(290, 120)));
  floor_test::Touch(TouchInfo::kMoved, TPoint(790, 125));
  EXPECT_EQ(Corner(), TPoint(438, 0));
  floor_test::Touch(TouchInfo::kEnded, TPoint(790, 125));
  EXPECT_EQ(window->GetPortraitPosition(), TPoint(438, 0));
  EXPECT_FALSE(window->GetMoveButton().IsPressed());
}

TEST_F(CookingGestureWindowTest, ATouchOnTheDishTapsAndHoldsAndItsEndLetsGo) {
  SetOrientation(1);
  window->SetDish(&dish);
  window->Open();
  // The ingredients stand at (75, 225) of the window at (874, 175).
  const TPoint onDish(874 + 75, 175 + 225);
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, onDish));
  EXPECT_EQ(Leaf()->GetAnimation()->GetFrame(), 1) << "a chop";
  EXPECT_TRUE(Pan()->IsFrying());
  floor_test::Touch(TouchInfo::kEnded, onDish);
  EXPECT_FALSE(Pan()->IsFrying());
  EXPECT_EQ(window->GetLandscapePosition(), TPoint(874, 175));
  EXPECT_EQ(window->GetLandscapeDock(), eDockRight);

  // Outside the dish, or with another screen on top, a touch is not the window's.
  EXPECT_FALSE(floor_test::Touch(TouchInfo::kBegan, TPoint(860, 400)));
  floor_test::Touch(TouchInfo::kEnded, TPoint(860, 400));
  auto* popup = new FW51::TModalWindow();
  windows->PushModal(popup);
  EXPECT_FALSE(floor_test::Touch(TouchInfo::kBegan, onDish));
  floor_test::Touch(TouchInfo::kEnded, onDish);
  windows->PopModal();
  windows->Update();
  window->Close();
  EXPECT_FALSE(floor_test::Touch(TouchInfo::kBegan, onDish)) << "closed";
}

// The mouse's road and the finger's road play the window alike: the mouse's events go through the
// window manager to the window's pointer slots, the finger's through the touch dispatcher.
enum class ERoad { kFinger, kMouse };

class CookingGestureWindowRoadTest : public CookingGestureWindowTest,
                                     public ::testing::WithParamInterface<ERoad> {
 protected:
  // One event at a screen point, by the phase of a touch.
  void Send(int phase, const TPoint& at) {
    if (GetParam() == ERoad::kFinger) {
      floor_test::Touch(phase, at);
      return;
    }
    FW51::TEvent event;
    event.type = phase == TouchInfo::kBegan   ? FW51::TEvent::kPointerDown
                 : phase == TouchInfo::kMoved ? FW51::TEvent::kPointerMove
                                              : FW51::TEvent::kPointerUp;
    event.x = at.x;
    event.y = at.y;
    windows->HandleEvent(event);
  }
};

TEST_P(CookingGestureWindowRoadTest, TheMoveButtonTakesTheWindowAcrossAndAStrokeGoesOnOffIt) {
  SetOrientation(1);
  window->SetDish(&dish);
  window->Open();
  // The button's centre is (30, 300) of the window at (874, 175).
  Send(TouchInfo::kBegan, TPoint(904, 475));
  EXPECT_TRUE(window->GetMoveButton().IsPressed());
  Send(TouchInfo::kMoved, TPoint(904, 500));
  EXPECT_EQ(Corner(), TPoint(874, 200)) << "down the right edge";
  // More than 100 left of the button's centre (904, 500): the left edge, and the move ends.
  Send(TouchInfo::kMoved, TPoint(803, 500));
  EXPECT_EQ(window->GetDock(), eDockLeft);
  EXPECT_EQ(Corner(), TPoint(0, 200));
  EXPECT_FALSE(window->GetMoveButton().IsPressed());
  // Far off the window now, the press goes on as a cooking gesture and its end is the window's.
  Send(TouchInfo::kMoved, TPoint(700, 500));
  EXPECT_EQ(Corner(), TPoint(0, 200));
  Send(TouchInfo::kEnded, TPoint(700, 500));
  EXPECT_EQ(window->GetLandscapePosition(), TPoint(0, 200));
  EXPECT_EQ(window->GetLandscapeDock(), eDockLeft);

  // On the dish: a tap and the start of a hold; the release ends the hold.
  const TPoint onDish(75, 175 + 25 + 225);
  Send(TouchInfo::kBegan, onDish);
  EXPECT_EQ(Leaf()->GetAnimation()->GetFrame(), 1) << "a chop";
  EXPECT_TRUE(Pan()->IsFrying());
  Send(TouchInfo::kMoved, TPoint(onDish.x + 200, onDish.y));
  Send(TouchInfo::kEnded, TPoint(onDish.x + 200, onDish.y));
  EXPECT_FALSE(Pan()->IsFrying());
  EXPECT_EQ(Corner(), TPoint(0, 200)) << "a press on the dish never moves the window";

  // A press that began off the window is not the window's.
  Send(TouchInfo::kBegan, TPoint(600, 400));
  EXPECT_EQ(Leaf()->GetAnimation()->GetFrame(), 1) << "no second chop";
  Send(TouchInfo::kEnded, TPoint(600, 400));
}

INSTANTIATE_TEST_SUITE_P(Roads, CookingGestureWindowRoadTest,
                         ::testing::Values(ERoad::kFinger, ERoad::kMouse),
                         [](const ::testing::TestParamInfo<ERoad>& info) {
                           return info.param == ERoad::kFinger ? "Finger" : "Mouse";
                         });

TEST_F(CookingGestureWindowTest, TheTwoPlayerLayoutTakesTheWindowOffTheBottomEdge) {
  SetOrientation(0);
  window->SetDish(&dish);
  window->Open();
  window->SetPosition(100, 0);
  // The button's centre is at (390, 120) on the screen.
  window->SwitchDock(TPoint(390, 210));
  EXPECT_EQ(window->GetDock(), eDockTop) << "not far enough below the button";
  window->DragBy(TPoint(390, 400), TPoint(0, 0));
  ASSERT_EQ(window->GetDock(), eDockBottom);
  EXPECT_EQ(Corner(), TPoint(100, 874));
  window->SetTwoPlayerLayout(true);
  window->ClampToDock();
  EXPECT_EQ(window->GetDock(), eDockTop);
  EXPECT_EQ(Corner(), TPoint(100, 874)) << "not moved in that call";
  window->ClampToDock();
  EXPECT_EQ(Corner(), TPoint(100, 0));
}

TEST_F(CookingGestureWindowTest, PauseSfxReachesOnlyAnOpenWindowsDish) {
  window->SetDish(&dish);
  window->PauseSfx(true);
  window->Open();
  window->PauseSfx(true);
  window->PauseSfx(false);
  window->SetDish(nullptr);
  window->PauseSfx(true);
  window->Toggle();
  EXPECT_FALSE(window->IsOpen()) << "open: the toggle closes it";
}

}  // namespace
