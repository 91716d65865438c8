#include "platform/iphone_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/gl_view.h"
#include "platform/platform_data.h"
#include "testing/gl_context.h"

using FW51::TPlatform;

namespace {

TPlatform::TDisplayMode Mode(int width, int height) {
  TPlatform::TDisplayMode mode;
  mode.width = width;
  mode.height = height;
  return mode;
}

TEST(IPhoneDisplayTest, SingleInstanceWithoutAView) {
  EXPECT_EQ(TIPhoneDisplay::GetInstance(), nullptr);
  TIPhoneDisplay::Create();
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  ASSERT_NE(display, nullptr);
  TIPhoneDisplay::Create();
  EXPECT_EQ(TIPhoneDisplay::GetInstance(), display);

  const TPlatform::TDisplayMode* mode = display->GetScreenMode();
  EXPECT_EQ(mode->width, -1);
  EXPECT_EQ(mode->renderWidth, TPlatform::TDisplayMode::kUnset);
  EXPECT_EQ(display->GetScaledDisplayMode()->orientation, 2);
  EXPECT_EQ(display->GetScreenSize(), (std::pair{0, 0}));
  // Without a GL view no mode can be set; a mode without a size never.
  EXPECT_FALSE(display->SetScreenMode(Mode(1024, 768)));
  EXPECT_FALSE(display->SetScreenMode(Mode(-1, 768)));
  EXPECT_EQ(display->GetScreenMode()->width, -1);

  // The guard without a view only counts.
  TIPhoneDisplay::AcquireGLContext();
  TIPhoneDisplay::ReleaseGLContext();
  TIPhoneDisplay::ReleaseGLContext();

  TIPhoneDisplay::Destroy();
  TIPhoneDisplay::Destroy();
  EXPECT_EQ(TIPhoneDisplay::GetInstance(), nullptr);
}

TEST(IPhoneDisplayTest, ModesWithAView) {
  kxtest::TScopedGLContext context(64, 48);
  ASSERT_TRUE(context.IsValid());
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetScreenMode()->renderWidth, 64);
  EXPECT_EQ(display->GetScreenSize(), (std::pair{64, 48}));

  // The same mode again changes nothing; the render size is not compared.
  TPlatform::TDisplayMode same = Mode(64, 48);
  same.renderWidth = 5;
  EXPECT_TRUE(display->SetScreenMode(same));
  EXPECT_EQ(display->GetScreenMode()->renderWidth, 64);

  EXPECT_TRUE(display->SetScreenMode(Mode(32, 16)));
  EXPECT_EQ(display->GetScreenSize(), (std::pair{32, 16}));
  EXPECT_FALSE(display->SetScreenMode(Mode(32, -1)));
  EXPECT_EQ(display->GetScreenSize(), (std::pair{32, 16}));

  TScaledDisplayMode native = *display->GetScaledDisplayMode();
  native.scaling = TScaledDisplayMode::kScaleNative;
  native.orientation = 1;
  EXPECT_TRUE(display->SetScaledDisplayMode(native));
  const auto pixels = TIPhoneDisplay::GetScreenPixelSize(1);
  EXPECT_GE(pixels.first, pixels.second);
  EXPECT_GT(pixels.first, 0);
  EXPECT_EQ(display->GetScreenSize(), pixels);
  EXPECT_EQ(TIPhoneDisplay::GetScreenPointSize(0), (std::pair{pixels.second, pixels.first}));
}

TEST(IPhoneDisplayTest, GuardKeepsTheContextUntilTheOutermostRelease) {
  kxtest::TScopedGLContext context;  // holds the guard once
  ASSERT_TRUE(context.IsValid());
  void* viewContext = TGLView::getInstance()->GetContext();
  ASSERT_EQ(SDL_GL_GetCurrentContext(), viewContext);

  TIPhoneDisplay::AcquireGLContext();
  TIPhoneDisplay::AcquireGLContext();
  TIPhoneDisplay::ReleaseGLContext();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), viewContext);
  TIPhoneDisplay::ReleaseGLContext();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), viewContext);
  TIPhoneDisplay::ReleaseGLContext();  // the context's own hold
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);

  // The next outermost acquire makes the view's context current again.
  TIPhoneDisplay::AcquireGLContext();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), viewContext);
}

TEST(GLViewTest, OneViewWithAnOpenGLES11Context) {
  EXPECT_EQ(TGLView::getInstance(), nullptr);
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  EXPECT_EQ(context.GetVersion().rfind("OpenGL ES-CM 1.1 Mesa", 0), 0u) << context.GetVersion();
  EXPECT_NE(context.GetRenderer().find("llvmpipe"), std::string::npos) << context.GetRenderer();
  ASSERT_NE(TGLView::getInstance(), nullptr);
  EXPECT_EQ(TGLView::getInstance()->getViewFramebuffer(), 0u);

  std::vector<std::string> lines;
  {
    FW51::TPlatformData::TDebugOutHook hook(
        [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(TGLView::Create(8, 8), nullptr);
  }
  EXPECT_EQ(lines, std::vector<std::string>{"ERROR: A GL view exists already."});
}

}  // namespace
