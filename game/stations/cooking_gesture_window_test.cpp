#include "game/stations/cooking_gesture_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dish.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/stations_test_support.h"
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

// The window as the game's layout makes it: 150 x 330, placed on the right.
constexpr const char kWindowFile[] = R"(
MakeDialog{ CookingGestureWindow{ name = 'gesturewindow', x = 874, y = 175, w = 150, h = 330 } })";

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

TEST_F(CookingGestureWindowTest, ItIsClosedOnceBuiltAndFirstOpensWhereItsLayoutPutsIt) {
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(window->HasFlags(FW51::TWindow::kFlagVisible));
  EXPECT_NE(window->GetMoveButton().GetSprite(), nullptr) << "the button read its layout";

  SetOrientation(1);
  window->SetDish(&dish);
  window->Open();
  EXPECT_TRUE(window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled));
  EXPECT_EQ(Corner(), TPoint(874, 175)) << "landscape: the layout's place";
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

TEST_F(CookingGestureWindowTest, InPortraitTheMoveButtonPutsTheWindowWhereItIsDropped) {
  SetOrientation(0);
  window->SetDish(&dish);
  window->Open();
  // The button's centre is (290, 120) on the screen.
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, TPoint(290, 120)));
  EXPECT_TRUE(window->GetMoveButton().IsPressed());
  floor_test::Touch(TouchInfo::kMoved, TPoint(300, 120));
  EXPECT_EQ(Corner(), TPoint(10, 0));
  floor_test::Touch(TouchInfo::kMoved, TPoint(300, 620));
  EXPECT_EQ(Corner(), TPoint(10, 500)) << "down the screen, no jump to an edge";
  EXPECT_EQ(window->GetDock(), eDockTop) << "the edge is chosen where it is dropped";
  EXPECT_TRUE(window->GetMoveButton().IsPressed());
  floor_test::Touch(TouchInfo::kEnded, TPoint(300, 620));
  EXPECT_EQ(Corner(), TPoint(10, 500));
  EXPECT_EQ(window->GetDock(), eDockBottom) << "its middle is in the lower half";
  EXPECT_FALSE(window->GetMoveButton().IsPressed());
  EXPECT_EQ(window->GetPortraitPosition(), TPoint(10, 500));
  EXPECT_EQ(window->GetPortraitDock(), eDockBottom);

  // Landscape places it by its own values; back in portrait it is where it was left.
  window->HandleOrientation(true);
  EXPECT_EQ(Corner(), TPoint(874, 175));
  window->HandleOrientation(false);
  EXPECT_EQ(Corner(), TPoint(10, 500));
  EXPECT_EQ(window->GetDock(), eDockBottom);
}

TEST_F(CookingGestureWindowTest, DraggedOffTheScreenTheWindowStaysOnItUnderTheFinger) {
  SetOrientation(0);
  window->SetDish(&dish);
  window->Open();
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, TPoint(290, 120)));
  // Turned a quarter round, the step is 330 wide and 150 high: corners up to (438, 874).
  floor_test::Touch(TouchInfo::kMoved, TPoint(790, 125));
  EXPECT_EQ(Corner(), TPoint(438, 5));
  floor_test::Touch(TouchInfo::kMoved, TPoint(2000, 3000));
  EXPECT_EQ(Corner(), TPoint(438, 874));
  floor_test::Touch(TouchInfo::kMoved, TPoint(-500, -500));
  EXPECT_EQ(Corner(), TPoint(0, 0));
  // Back on the screen the point it was pressed on is under the finger again.
  floor_test::Touch(TouchInfo::kMoved, TPoint(400, 400));
  EXPECT_EQ(Corner(), TPoint(110, 280));
  floor_test::Touch(TouchInfo::kEnded, TPoint(400, 400));
  EXPECT_EQ(window->GetPortraitPosition(), TPoint(110, 280));
  EXPECT_EQ(window->GetPortraitDock(), eDockTop);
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
  // A press at the first point, moves to the others, the release at the last.
  void Stroke(const std::vector<TPoint>& path) {
    Send(TouchInfo::kBegan, path.front());
    for (size_t i = 1; i < path.size(); ++i) Send(TouchInfo::kMoved, path[i]);
    Send(TouchInfo::kEnded, path.back());
  }
};

TEST_P(CookingGestureWindowRoadTest, TheMoveButtonPutsTheWindowWhereItIsDropped) {
  SetOrientation(1);
  window->SetDish(&dish);
  window->Open();
  // The button's centre is (30, 300) of the window at (874, 175). The drop puts the window's
  // middle on the screen's middle: its corner at (437, 219).
  Stroke({TPoint(904, 475), TPoint(800, 480), TPoint(600, 500), TPoint(467, 519)});
  EXPECT_EQ(Corner(), TPoint(437, 219)) << "where it was dropped, not on an edge";
  EXPECT_EQ(window->GetLandscapePosition(), TPoint(437, 219));
  EXPECT_EQ(window->GetDock(), eDockLeft) << "no further right than left";
  EXPECT_EQ(window->GetLandscapeDock(), eDockLeft);
  EXPECT_FALSE(window->GetMoveButton().IsPressed());
  EXPECT_EQ(Leaf()->GetAnimation()->GetFrame(), 0) << "a move is no cooking gesture";

  // A second drag moves it on from there: the button is now at (120, 300) of the window.
  Stroke({TPoint(557, 519), TPoint(657, 519), TPoint(757, 519)});
  EXPECT_EQ(Corner(), TPoint(637, 219));
  EXPECT_EQ(window->GetDock(), eDockRight);

  // On the dish: a tap and the start of a hold; the release ends the hold, off the window too.
  const TPoint onDish(637 + 75, 219 + 225);
  Send(TouchInfo::kBegan, onDish);
  EXPECT_EQ(Leaf()->GetAnimation()->GetFrame(), 1) << "a chop";
  EXPECT_TRUE(Pan()->IsFrying());
  Send(TouchInfo::kMoved, TPoint(onDish.x + 200, onDish.y));
  Send(TouchInfo::kEnded, TPoint(onDish.x + 200, onDish.y));
  EXPECT_FALSE(Pan()->IsFrying());
  EXPECT_EQ(Corner(), TPoint(637, 219)) << "a press on the dish never moves the window";

  // A press that began off the window is not the window's.
  Send(TouchInfo::kBegan, TPoint(300, 400));
  EXPECT_EQ(Leaf()->GetAnimation()->GetFrame(), 1) << "no second chop";
  Send(TouchInfo::kEnded, TPoint(300, 400));
}

// Strokes on the dish and the gestures the window reads from them: along the window's edge a
// flick (up or left: FlickLeftUp; down or right: FlickRightDown), across it a roll, one per
// movement; a release whose last movement went toward the step's middle, a pinch.
struct TStrokeCase {
  const char* what;
  int orientation;
  const char* gesture;
  std::vector<TPoint> path;
  float count;
};

TEST_P(CookingGestureWindowRoadTest, StrokesAreReadAsFlicksRollsAndPinches) {
  // The probe is at (75, 225) of the window in landscape, (100, 78) in portrait, 40 x 40; the
  // step is 150 x 330, its middle (75, 165) in landscape and (160, 78) in portrait. The window
  // is first at (874, 175) in landscape, at (0, 0) in portrait.
  const int x = 874 + 75;
  const int y = 175 + 225;
  const TStrokeCase cases[] = {
      {"up on a side", 1, "FlickLeftUp", {{x, y}, {x, y - 10}, {x + 2, y - 20}, {x, y - 30}}, 3},
      {"down on a side", 1, "FlickRightDown", {{x, y}, {x, y + 10}, {x - 3, y + 20}}, 2},
      {"up is no downward flick", 1, "FlickRightDown", {{x, y}, {x, y - 10}}, 0},
      {"sideways on a side", 1, "FlickLeftUp", {{x, y}, {x + 10, y}, {x + 20, y}}, 0},
      {"sideways on a side rolls", 1, "Roll", {{x, y}, {x + 10, y}, {x + 20, y + 5}}, 2},
      {"left on the top edge", 0, "FlickLeftUp", {{100, 78}, {90, 78}, {80, 80}}, 2},
      {"right on the top edge", 0, "FlickRightDown", {{100, 78}, {110, 78}, {120, 76}}, 2},
      {"down on the top edge rolls", 0, "Roll", {{100, 78}, {100, 88}}, 1},
      {"toward the middle pinches", 1, "Pinch", {{x, y + 19}, {x, y + 5}, {x - 4, y - 10}}, 1},
      {"a drag off the dish toward it", 1, "Pinch", {{x, y}, {x + 60, y}, {x + 40, y - 20}}, 1},
      {"away from the middle", 1, "Pinch", {{x, y - 15}, {x, y}, {x, y + 15}}, 0},
      {"in and out again", 1, "Pinch", {{x, y + 15}, {x, y - 10}, {x, y}}, 0},
      {"toward the middle on the top edge", 0, "Pinch", {{85, 78}, {100, 78}, {115, 78}}, 1},
  };
  for (const TStrokeCase& stroke : cases) {
    SCOPED_TRACE(stroke.what);
    SetOrientation(stroke.orientation);
    TDish probe;
    Eval(std::string(R"(ProbeDish = {steps = {{background = "cooking/board", slots = {
        {ingredient = {ingredientType = "Acceleration", anim = "cooking/leaf"},
         gesture = {gestures = {")") +
         stroke.gesture + R"("}}, portrait = {x = 100, y = 78},
         landscape = {x = 75, y = 225}, time = 100, timeBonus = 1}}}}})");
    probe.Load("ProbeDish");
    window->Close();
    window->SetDish(&probe);
    window->Open();
    Stroke(stroke.path);
    auto* timed = static_cast<TTimedIngredient*>(probe.GetCurrentStep()->GetSlot(0));
    EXPECT_EQ(timed->GetFrameTimer(), stroke.count) << stroke.gesture << ", one bonus each";
    window->Close();
    window->SetDish(nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, CookingGestureWindowRoadTest,
                         ::testing::Values(ERoad::kFinger, ERoad::kMouse),
                         [](const ::testing::TestParamInfo<ERoad>& info) {
                           return info.param == ERoad::kFinger ? "Finger" : "Mouse";
                         });

TEST_F(CookingGestureWindowTest, TheTwoPlayerLayoutKeepsTheWindowOnTheTopEdge) {
  SetOrientation(0);
  window->SetDish(&dish);
  window->Open();
  window->SetPosition(100, 0);
  // The button's centre is at (390, 120) on the screen; dropped low, the window docks below.
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, TPoint(390, 120)));
  floor_test::Touch(TouchInfo::kMoved, TPoint(390, 820));
  floor_test::Touch(TouchInfo::kEnded, TPoint(390, 820));
  ASSERT_EQ(window->GetDock(), eDockBottom);
  EXPECT_EQ(Corner(), TPoint(100, 700));
  window->SetTwoPlayerLayout(true);
  window->ClampToDock();
  EXPECT_EQ(window->GetDock(), eDockTop);
  EXPECT_EQ(Corner(), TPoint(100, 700)) << "not moved in that call";
  window->ClampToDock();
  EXPECT_EQ(Corner(), TPoint(100, 0));
}

// A pinch with two fingers on a touch screen: each finger that moved toward the step's middle
// pinches as it lifts.
TEST_F(CookingGestureWindowTest, TwoFingersClosingOnTheDishPinch) {
  SetOrientation(1);
  TDish probe;
  Eval(R"(ProbeDish = {steps = {{background = "cooking/board", slots = {
      {ingredient = {ingredientType = "Acceleration", anim = "cooking/leaf"},
       gesture = {gestures = {"Pinch"}}, landscape = {x = 75, y = 225}, time = 100,
       timeBonus = 1}}}}})");
  probe.Load("ProbeDish");
  window->SetDish(&probe);
  window->Open();
  // The step's middle is (949, 340) on the screen.
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, TPoint(910, 420), 1));
  EXPECT_TRUE(floor_test::Touch(TouchInfo::kBegan, TPoint(990, 260), 2));
  floor_test::Touch(TouchInfo::kMoved, TPoint(920, 400), 1);
  floor_test::Touch(TouchInfo::kMoved, TPoint(980, 280), 2);
  floor_test::Touch(TouchInfo::kEnded, TPoint(920, 400), 1);
  floor_test::Touch(TouchInfo::kEnded, TPoint(980, 280), 2);
  auto* timed = static_cast<TTimedIngredient*>(probe.GetCurrentStep()->GetSlot(0));
  EXPECT_EQ(timed->GetFrameTimer(), 2.0f);
  window->Close();
  window->SetDish(nullptr);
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
