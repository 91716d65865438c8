/*
 * Checks the handle with and without its Lua config, and then the window class it belongs to. The
 * button tests pass a real window whose edge they can change, and read the bounds, the frame and
 * the pressed state back.
 */
#include "game/stations/cooking_gesture_move_button.h"

#include <gtest/gtest.h>

#include "game/stations/cooking_gesture_window.h"
#include "game/testing/stations_test_support.h"
#include "sprites/animated_sprite.h"

namespace {

using FW51::TRect;
using MoveButtonTest = stations_test::StationsTest;

// Opens up the window's protected edge, so that a test can move it without dragging.
class TEdgeWindow : public TCookingGestureWindow {
 public:
  void SetEdge(EDock edge) { dock = edge; }
};

TEST_F(MoveButtonTest, WithoutItsConfigTheButtonHasNoSpriteAndNoBounds) {
  TEdgeWindow window;
  TCookingGestureMoveButton button;
  button.Init(&window);
  EXPECT_EQ(button.GetSprite(), nullptr);
  EXPECT_EQ(button.GetBounds(), TRect());
  // Returns early for want of a sprite, before the renderer is used.
  button.Draw();
  button.Press();
  EXPECT_TRUE(button.IsPressed());
  button.Release();
  EXPECT_FALSE(button.IsPressed());
}

TEST_F(MoveButtonTest, ItsSpriteSitsAtTheWindowsEdgeAndShowsItsPress) {
  Anim("cooking/move", 2, 40, 30);
  Eval(R"(CookingGestureMoveButtonConfig = {anim = "cooking/move",
      top = {x = 100, y = 20}, bottom = {x = 100, y = 80}, left = {x = 20, y = 200},
      right = {x = 130, y = 200, orientation = 1}})");
  TEdgeWindow window;
  TCookingGestureMoveButton button;
  button.Init(&window);
  ASSERT_NE(button.GetSprite(), nullptr);
  EXPECT_EQ(button.GetSprite()->GetFrame(), 0);
  // Frames of 40 x 30 centred on (100, 20).
  EXPECT_EQ(button.GetBounds(), TRect(80, 5, 120, 35));
  window.SetEdge(eDockRight);
  // No second Init is needed after the edge changed. The configured orientation of 1 is not
  // applied: a quarter turn would give 115 to 145 across.
  EXPECT_EQ(button.GetBounds(), TRect(110, 185, 150, 215)) << "unturned on every edge";
  button.Press();
  EXPECT_EQ(button.GetSprite()->GetFrame(), 1);
  button.Release();
  EXPECT_EQ(button.GetSprite()->GetFrame(), 0);
}

TEST_F(MoveButtonTest, TheWindowClassDocksOnTheTopEdgeAtFirst) {
  TCookingGestureWindow window;
  EXPECT_EQ(window.GetDock(), eDockTop);
  EXPECT_STREQ(window.ClassName(), "TCookingGestureWindow");
  EXPECT_EQ(FW51::window_cast<TCookingGestureWindow>(&window), &window);
  FW51::TWindow plain;
  EXPECT_EQ(FW51::window_cast<TCookingGestureWindow>(&plain), nullptr);
  EXPECT_TRUE(window.IsKindOf(FW51::TWindow::ClassId()));
  EXPECT_TRUE(TCookingGestureWindow::IsLive(&window));
  EXPECT_FALSE(TCookingGestureWindow::IsLive(nullptr));

  // Made by its type name, found under the top modal window by its name.
  EXPECT_EQ(TCookingGestureWindow::FindCurrent(), nullptr);
  windows->RegisterWindowClass(TCookingGestureWindow::kTypeName, &TCookingGestureWindow::Create);
  FW51::TWindow* made = TCookingGestureWindow::Create();
  // The name is what the search goes by, so it is set before the lookup.
  made->SetName(TCookingGestureWindow::kWindowName);
  dialog->AddChild(made, true);
  EXPECT_EQ(TCookingGestureWindow::FindCurrent(), made);
}

}  // namespace
