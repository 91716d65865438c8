/*
 * Drives the facade and checks the effect on the objects behind it: the GL view's keyboard, the
 * display mode, the root window, the renderer's clip rectangle and the spinner. TScopedGLContext
 * supplies the view and the display for as long as it lives. Since these are process-wide, several
 * tests first assert that none exists, and so rely on earlier tests having left nothing behind.
 */
#include "platform/platform_services.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/system.h"
#include "platform/activity_indicator.h"
#include "platform/gl_view.h"
#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "render/renderer.h"
#include "testing/gl_context.h"
#include "windows/event.h"
#include "windows/screen.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

std::string Text(const str& text) { return std::string(text.c_str()); }

TEST(PlatformServicesTest, LanguageIsThePlatformDataAnswer) {
  const char* saved = std::getenv("LC_ALL");
  // Copied before setenv, which may invalidate the pointer from getenv. Later the pointer serves
  // only to tell whether the variable was set, so that an unset one is removed again rather than
  // left empty.
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "it_IT.UTF-8", 1);
  EXPECT_EQ(std::string(TPlatformServices::GetLanguage().c_str()), "it");
  EXPECT_EQ(std::string(TPlatformServices::GetLanguage().c_str()),
            std::string(TSystem::GetLanguage().c_str()));
  if (saved) {
    setenv("LC_ALL", keep.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(PlatformServicesTest, OneFacadeAndNoOtherAudio) {
  EXPECT_NE(TPlatformServices::GetInstance(), nullptr);
  EXPECT_EQ(TPlatformServices::GetInstance(), TPlatformServices::GetInstance());
  EXPECT_FALSE(TPlatformServices::IsOtherAudioPlaying());
}

// The values passed differ from a new view's defaults, so the checks would show it if a call made
// too early were remembered and applied once the view exists.
TEST(KeyboardTest, WithoutAGLViewTheCallsAreIgnoredAndANewViewStartsHidden) {
  ASSERT_EQ(TGLView::getInstance(), nullptr);
  TPlatformServices::ShowKeyboard(1, 1);
  TPlatformServices::SetKeyboardText("abc");
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  const TGLView* view = TGLView::getInstance();
  EXPECT_FALSE(view->IsKeyboardExposed());
  EXPECT_EQ(view->GetKeyboardType(), TGLView::kKeyboardPlain);
  EXPECT_EQ(Text(view->GetKeyboardText()), "");
}

TEST(KeyboardTest, ShowingExposesTheViewsKeyboardWithTheHints) {
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  TGLView* view = TGLView::getInstance();
  // The arguments passed and the values the view should then hold. In the last case both are out
  // of range: kind 7 becomes plain text and capitalisation -1 becomes 0.
  struct Case {
    int kind;
    int capitalization;
    int keptKind;
    int keptCapitalization;
  };
  const Case cases[] = {
      {1, 1, TGLView::kKeyboardNumberPad, 1}, {2, 2, TGLView::kKeyboardUrl, 2},
      {3, 3, TGLView::kKeyboardEmail, 3},     {0, 0, TGLView::kKeyboardPlain, 0},
      {7, -1, TGLView::kKeyboardPlain, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.capitalization));
    // The keyboard isn't hidden between cases, so from the second one on this also checks that new
    // hints reach a keyboard already on show.
    TPlatformServices::ShowKeyboard(c.kind, c.capitalization);
    EXPECT_TRUE(view->IsKeyboardExposed());
    EXPECT_EQ(view->GetKeyboardType(), c.keptKind);
    EXPECT_EQ(view->GetKeyboardAutoCapitalization(), c.keptCapitalization);
  }
  TPlatformServices::SetKeyboardText("Nelo");
  EXPECT_EQ(Text(view->GetKeyboardText()), "Nelo");
  TPlatformServices::HideKeyboard();
  EXPECT_FALSE(view->IsKeyboardExposed());
}

// Gives each test a display, a window manager and a root screen, so that a mode change can be
// followed from the facade to the window.
class DisplayModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    root = new TScreen();
    manager.SetRootWindow(root);
  }

  // Orientation 1 differs from the default 2, so reading it back proves that it was stored. The
  // render size is left alone: the display has to derive it.
  static TScaledDisplayMode GameMode() {
    TScaledDisplayMode mode;
    mode.mode.width = 1024;
    mode.mode.height = 768;
    mode.scaling = TScaledDisplayMode::kScaleFixed;
    mode.orientation = 1;
    return mode;
  }

  // Members are built in this order and destroyed in reverse, so the context exists before the
  // manager and outlives it. Its 64 by 48 differs from the game mode, so the expected sizes can't
  // come from the context.
  kxtest::TScopedGLContext context{64, 48};
  TWindowManager manager;
  TScreen* root = nullptr;
};

TEST_F(DisplayModeTest, TheGameModeSizesTheRootWindow) {
  TPlatformServices::SetDisplayMode(GameMode());
  TScaledDisplayMode current;
  TPlatformServices::GetDisplayMode(current);
  EXPECT_EQ(current.mode.width, 1024);
  EXPECT_EQ(current.mode.renderWidth, 1024);
  EXPECT_EQ(current.mode.renderHeight, 768);
  EXPECT_EQ(current.orientation, 1);
  EXPECT_EQ(root->GetWidth(), 1024);
  EXPECT_EQ(root->GetHeight(), 768);
}

TEST_F(DisplayModeTest, AnInvalidModeKeepsTheModeButStillSizesTheRootWindow) {
  TPlatformServices::SetDisplayMode(GameMode());
  // Shrinking the window first shows that the refused mode really resizes it: without a fresh
  // resize it would stay at 10 by 10.
  root->SetSize(10, 10);
  TScaledDisplayMode invalid = GameMode();
  invalid.mode.width = -1;
  TPlatformServices::SetDisplayMode(invalid);
  TScaledDisplayMode current;
  TPlatformServices::GetDisplayMode(current);
  EXPECT_EQ(current.mode.width, 1024);
  EXPECT_EQ(root->GetWidth(), 1024);
  EXPECT_EQ(root->GetHeight(), 768);
}

TEST_F(DisplayModeTest, TheRendererClipsToTheRenderSize) {
  TRenderer* renderer = TRenderer::GetInstance();
  // A small rectangle is pushed first, so the full render size found afterwards must come from
  // SetDisplayMode.
  renderer->PushClipRect(TRect(0, 0, 5, 5));
  TPlatformServices::SetDisplayMode(GameMode());
  EXPECT_EQ(renderer->GetClipRect(), TRect(0, 0, 1024, 768));
  // Drops the shared renderer so that its clip rectangle doesn't reach later tests.
  TRenderer::DeleteInstance();
}

TEST(DisplayModeFacadeTest, WithoutARootWindowAScreenBecomesIt) {
  kxtest::TScopedGLContext context(64, 48);
  ASSERT_TRUE(context.IsValid());
  TWindowManager manager;
  ASSERT_EQ(manager.GetRootWindow(), nullptr);
  TScaledDisplayMode mode;
  mode.mode.width = 320;
  mode.mode.height = 240;
  TPlatformServices::SetDisplayMode(mode);
  TWindow* root = manager.GetRootWindow();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsKindOf(TScreen::ClassId()));
  EXPECT_EQ(root->GetWidth(), 320);
  EXPECT_EQ(root->GetHeight(), 240);
}

TEST(DisplayModeFacadeTest, WithoutADisplayTheModeIsTheInitialOne) {
  ASSERT_EQ(TIPhoneDisplay::GetInstance(), nullptr);
  // Must return without effect, as there is no display to take the mode.
  TPlatformServices::SetDisplayMode(TScaledDisplayMode());
  TScaledDisplayMode current;
  // A value the default mode doesn't have: finding -1 afterwards shows that the caller's mode was
  // overwritten, not left as it was.
  current.mode.width = 5;
  TPlatformServices::GetDisplayMode(current);
  EXPECT_EQ(current.mode.width, -1);
  EXPECT_EQ(current.orientation, 2);
  EXPECT_EQ(TPlatformServices::GetDisplayKind(), TIPhoneDisplay::kKindNormal);
}

TEST(ActivityIndicatorTest, StartsAtTheCentreAndMovesOnlyWhenToldWhere) {
  kxtest::TScopedGLContext context(64, 48);
  ASSERT_TRUE(context.IsValid());
  ASSERT_EQ(TPlatformData::GetActivityIndicator(), nullptr);
  // Stopping before the first start makes nothing.
  TPlatformServices::StopActivityIndicator();
  EXPECT_EQ(TPlatformData::GetActivityIndicator(), nullptr);

  // Style 7 is out of range and must still start the spinner; -1, -1 on the first start means the
  // centre of the 64 by 48 screen, (32, 24).
  TPlatformServices::StartActivityIndicator(7, -1, -1);
  ActivityIndicator* indicator = TPlatformData::GetActivityIndicator();
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(indicator->IsAnimating());
  // Half the spinner's side, cut to whole pixels. At a content scale of 1 it is 18, which puts the
  // first bounds at (14, 6, 50, 42).
  const int half = static_cast<int>(TIPhoneDisplay::GetContentScale() * 18);
  EXPECT_EQ(indicator->GetBounds(), TRect(32 - half, 24 - half, 32 + half, 24 + half));

  // The pointer taken above is used again on purpose: later starts must move the same spinner, not
  // make another.
  TPlatformServices::StartActivityIndicator(1, 100, 200);
  EXPECT_EQ(indicator->GetBounds(), TRect(100 - half, 200 - half, 100 + half, 200 + half));
  TPlatformServices::StopActivityIndicator();
  EXPECT_FALSE(indicator->IsAnimating());
  // -1, -1 keeps the last place.
  TPlatformServices::StartActivityIndicator(0, -1, -1);
  EXPECT_EQ(indicator->GetBounds(), TRect(100 - half, 200 - half, 100 + half, 200 + half));
  // A single -1 is a place.
  TPlatformServices::StartActivityIndicator(0, -1, 50);
  EXPECT_EQ(indicator->GetBounds(), TRect(-1 - half, 50 - half, -1 + half, 50 + half));

  // The platform data releases it.
  delete new TPlatformData(nullptr, nullptr, nullptr);
  // The local pointer dangles from here on, so only the accessor is asked.
  EXPECT_EQ(TPlatformData::GetActivityIndicator(), nullptr);
}

// The handler is a plain function pointer and can't capture, so it finds the test's list here.
std::vector<int>* gRaised = nullptr;

TEST(PlatformServicesTest, OpenUrlRefusesEverySchemeButTheWebs) {
  std::vector<int> raised;
  gRaised = &raised;
  const TPlatformServices::TEventHandler previous = TPlatformServices::SetEventHandler(
      [](const TEvent& event) { gRaised->push_back(event.type); });
  // Opening a web URL would start the desktop's browser; only refusals are tried.
  for (const char* url : {"", "javascript:alert(1)", "file:///etc/passwd", "ftp://example.org/",
                          "mailto:a@b.c", "http://", "HTTPS:", " http://example.org/"}) {
    // The list also covers a web scheme without a host, a leading blank, and mailto, which only
    // the three-argument overload accepts.
    EXPECT_FALSE(TPlatformServices::OpenURL(url)) << url;
  }
  // One failure for each of the eight URLs, already raised when the calls return. The count must
  // follow the list when a URL is added.
  EXPECT_EQ(raised, std::vector<int>(8, TEvent::kUrlFailed));
  // Put back before the list goes out of scope, so that no later event is recorded into it.
  TPlatformServices::SetEventHandler(previous);
}

}  // namespace
}  // namespace FW51
