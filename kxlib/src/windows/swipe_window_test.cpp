#include "windows/swipe_window.h"

#include <gtest/gtest.h>

#include <string>

#include "script/lua_table.h"
#include "script/script.h"
#include "script/window_style.h"
#include "windows/swipe_position_gesture.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

class SwipeWindowTest : public FW51::testing::WindowManagerTest {
 protected:
  // An 800 x 300 swipe window in a 400 x 300 viewport on the root screen, made from the Lua
  // table text as the window script makes it.
  TSwipeWindow* Make(const std::string& table) {
    viewport = new TWindow();
    root->AddChild(viewport, true);
    viewport->SetSize(400, 300);
    script.DoLuaString(("return " + table).c_str(), -1, 1);
    TLuaTable spec(script.GetLuaState());
    TWindowStyle style(&spec);
    auto* window = static_cast<TSwipeWindow*>(TSwipeWindow::Create());
    window->SetFlags(window->GetFlags() | TWindow::kFlagBeforeInit |
                     TWindow::kFlagBeforePostChildrenInit);
    viewport->AddChild(window, true);
    window->Init(style);
    window->SetSize(800, 300);
    EXPECT_EQ(window->GetGesture(), nullptr);
    window->PostChildrenInit(style);
    return window;
  }

  TScript script;
  TWindow* viewport = nullptr;
};

TEST_F(SwipeWindowTest, ItsGestureScrollsItInsideItsParent) {
  TSwipeWindow* window = Make("{ decay = 0.5 }");
  EXPECT_STREQ(window->ClassName(), "TSwipeWindow");
  EXPECT_TRUE(window->IsKindOf(TSwipeWindow::ClassId()));
  EXPECT_TRUE(window->IsKindOf(TWindow::ClassId()));
  const auto& gesture = window->GetGesture();
  ASSERT_NE(gesture, nullptr);
  EXPECT_EQ(gesture->GetWindow(), window);
  EXPECT_EQ(gesture->GetContainer(), viewport);
  EXPECT_FLOAT_EQ(gesture->GetDecay(), 0.5f);
  // The far end of the scale shows the content's right half; it is only as tall as the viewport.
  gesture->SetPosition(TVec2(1, 1));
  EXPECT_EQ(window->GetRect().left, -400);
  EXPECT_EQ(window->GetRect().top, 0);
}

TEST_F(SwipeWindowTest, DecayDefaultsToZero) {
  EXPECT_FLOAT_EQ(Make("{}")->GetGesture()->GetDecay(), 0.0f);
}

}  // namespace
}  // namespace FW51
