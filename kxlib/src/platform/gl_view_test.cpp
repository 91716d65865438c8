#include "platform/gl_view.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/platform.h"
#include "platform/engine_platform.h"
#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "testing/gl_context.h"

namespace {

using FW51::TRect;

TScaledDisplayMode Mode(int width, int height, int scaling, int orientation) {
  TScaledDisplayMode mode;
  mode.mode.width = width;
  mode.mode.height = height;
  mode.scaling = scaling;
  mode.orientation = orientation;
  return mode;
}

class GLViewLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    view = TGLView::getInstance();
    display = TIPhoneDisplay::GetInstance();
  }

  kxtest::TScopedGLContext context{64, 64};
  TGLView* view = nullptr;
  TIPhoneDisplay* display = nullptr;
};

TEST_F(GLViewLayoutTest, WithoutALandscapeModeTheWindowIsDrawnDirectly) {
  // The test context's mode has orientation "any": no layout, the window's own framebuffer.
  view->layoutSubviews();
  EXPECT_EQ(view->getViewFramebuffer(), 0u);
  EXPECT_EQ(view->GetFrameRect(), TRect(0, 0, 64, 64));
  float x = 0;
  float y = 0;
  view->ConvertWindowPoint(10, 20, x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

TEST_F(GLViewLayoutTest, TheFrameFitsTheWindowKeepingItsProportions) {
  ASSERT_TRUE(display->SetScaledDisplayMode(Mode(32, 16, TScaledDisplayMode::kScaleFit, 1)));
  // The window follows the mode's render size.
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(view->GetWindow(), &width, &height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 16);
  // Pixel for pixel: the engine draws into the window itself.
  EXPECT_EQ(view->getViewFramebuffer(), 0u);
  EXPECT_EQ(view->GetFrameRect(), TRect(0, 0, 32, 16));

  // A taller window: a framebuffer of the render size shown with bars above and below, at
  // twice the size.
  SDL_SetWindowSize(view->GetWindow(), 64, 64);
  view->layoutSubviews();
  EXPECT_NE(view->getViewFramebuffer(), 0u);
  EXPECT_NE(view->getDepthRenderbuffer(), 0u) << "no platform object yet: a depth buffer";
  EXPECT_EQ(view->GetFrameRect(), TRect(0, 16, 64, 48));
  float x = 0;
  float y = 0;
  view->ConvertWindowPoint(32, 32, x, y);
  EXPECT_FLOAT_EQ(x, 16);
  EXPECT_FLOAT_EQ(y, 8);
  // A point in the bar lies outside the screen.
  view->ConvertWindowPoint(0, 0, x, y);
  EXPECT_FLOAT_EQ(y, -8);

  // Stretching fills the window on both axes.
  ASSERT_TRUE(display->SetScaledDisplayMode(Mode(32, 16, TScaledDisplayMode::kScaleStretch, 1)));
  SDL_SetWindowSize(view->GetWindow(), 64, 64);
  view->layoutSubviews();
  EXPECT_EQ(view->GetFrameRect(), TRect(0, 0, 64, 64));

  // Back to the render size: the framebuffer goes.
  SDL_SetWindowSize(view->GetWindow(), 32, 16);
  view->layoutSubviews();
  EXPECT_EQ(view->getViewFramebuffer(), 0u);
}

TEST_F(GLViewLayoutTest, DepthBufferDisableLeavesTheDepthBufferOut) {
  FW51::TEnginePlatform platform(new FW51::TPlatformData(nullptr, nullptr, nullptr));
  FW51::TPlatform::SetSetting("DepthBufferDisable", "1");
  EXPECT_FALSE(view->shouldCreateDepthBuffer());
  ASSERT_TRUE(display->SetScaledDisplayMode(Mode(16, 16, TScaledDisplayMode::kScaleFit, 1)));
  SDL_SetWindowSize(view->GetWindow(), 32, 32);
  view->layoutSubviews();
  EXPECT_NE(view->getViewFramebuffer(), 0u);
  EXPECT_EQ(view->getDepthRenderbuffer(), 0u);
  view->destroyFramebuffer();
  EXPECT_EQ(view->getViewFramebuffer(), 0u);
}

TEST_F(GLViewLayoutTest, TheKeyboardIsSdlTextInput) {
  EXPECT_FALSE(view->IsKeyboardExposed());
  view->exposeKeyboard();
  EXPECT_TRUE(view->IsKeyboardExposed());
  view->hideKeyboard();
  EXPECT_FALSE(view->IsKeyboardExposed());
}

}  // namespace
