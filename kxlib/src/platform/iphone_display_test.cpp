/*
 * Checks the display singleton and the GL view beneath it: modes, the counted context guard, the
 * pacing of frames, facts about the screen, the view stack, title and cursor. A scoped GL context
 * opens the view and provides a display if none stands, so tests fetch the display after making
 * the context. The frame tests drive an engine clock by hand and count calls of a draw callback,
 * comparing them with what the display reports for each present. The screen tests put their own
 * display in first, and the context then keeps it. Display, view and settings are process-wide, so
 * what one test leaves behind the next one sees.
 */
#include "platform/iphone_display.h"
#include "platform/engine_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/string_table.h"
#include "core/system.h"
#include "platform/gl_view.h"
#include "platform/platform_data.h"
#include "platform/platform_main.h"
#include "render/gl_functions.h"
#include "render/renderer.h"
#include "script/clock.h"
#include "sprites/2d_animation_instance.h"
#include "sprites/key_framed_animation.h"
#include "sprites/sprite.h"
#include "testing/gl_context.h"
#include "testing/test_display.h"
#include "windows/screen.h"
#include "windows/window_manager.h"

using FW51::TPlatform;

namespace {

// Leaves the other fields at their defaults, the render size among them, so the display works that
// out itself: Mode(32, 16) ends in a screen size of 32 by 16.
TPlatform::TDisplayMode Mode(int width, int height) {
  TPlatform::TDisplayMode mode;
  mode.width = width;
  mode.height = height;
  return mode;
}

TEST(IPhoneDisplayTest, SingleInstanceWithoutAView) {
  // Holds only while no earlier test in the process has left its display standing.
  EXPECT_EQ(TIPhoneDisplay::GetInstance(), nullptr);
  TIPhoneDisplay::Create();
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  ASSERT_NE(display, nullptr);
  // A second Create must keep the first display, since callers may already hold its pointer.
  TIPhoneDisplay::Create();
  EXPECT_EQ(TIPhoneDisplay::GetInstance(), display);

  // The pointer leads to the display's own mode, not to a copy, and a new display's mode has no
  // size yet: its width is -1.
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
  // One release more than there were acquires: with no view there is no context to clear, and the
  // surplus has to pass without effect.
  TIPhoneDisplay::ReleaseGLContext();

  TIPhoneDisplay::Destroy();
  // Destroying twice covers the case where no display is left to delete.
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
  // A render size that differs from the current 64 shows what the comparison leaves out: were it
  // compared, this would count as a new mode.
  same.renderWidth = 5;
  EXPECT_TRUE(display->SetScreenMode(same));
  EXPECT_EQ(display->GetScreenMode()->renderWidth, 64);

  EXPECT_TRUE(display->SetScreenMode(Mode(32, 16)));
  EXPECT_EQ(display->GetScreenSize(), (std::pair{32, 16}));
  // One missing side is enough to refuse a mode, and a refusal leaves the earlier 32 by 16 in
  // place.
  EXPECT_FALSE(display->SetScreenMode(Mode(32, -1)));
  EXPECT_EQ(display->GetScreenSize(), (std::pair{32, 16}));

  TScaledDisplayMode native = *display->GetScaledDisplayMode();
  native.scaling = TScaledDisplayMode::kScaleNative;
  native.orientation = 1;
  EXPECT_TRUE(display->SetScaledDisplayMode(native));
  // Native scaling takes the render size from the screen, so the expected value is asked for
  // rather than written down; it depends on the desktop SDL reports. With orientation 1 the longer
  // side comes first.
  const auto pixels = TIPhoneDisplay::GetScreenPixelSize(1);
  EXPECT_GE(pixels.first, pixels.second);
  EXPECT_GT(pixels.first, 0);
  EXPECT_EQ(display->GetScreenSize(), pixels);
  // Orientation 0 puts the shorter side first. Points can be compared with pixels here because
  // this window has one pixel per point.
  EXPECT_EQ(TIPhoneDisplay::GetScreenPointSize(0), (std::pair{pixels.second, pixels.first}));
}

// Follows the guard's count on one thread. The context's hold makes it 1, two acquires make it 3,
// and two releases bring it back to 1 with the context still current. The third release reaches 0
// and clears it.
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
  // This acquire also puts back the hold that was released by hand above, so the count is 1 again
  // when the scoped context ends.
  EXPECT_EQ(SDL_GL_GetCurrentContext(), viewContext);
}

TEST(GLViewTest, OneViewWithAnOpenGLES11Context) {
  EXPECT_EQ(TGLView::getInstance(), nullptr);
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  // rfind with position 0 can match at the start alone, so this is a prefix test and whatever
  // follows in the version string may vary.
  EXPECT_EQ(context.GetVersion().rfind("OpenGL ES-CM 1.1 Mesa", 0), 0u) << context.GetVersion();
  // The tests expect Mesa's software rasterizer; on a machine where a hardware driver answers,
  // this line fails.
  EXPECT_NE(context.GetRenderer().find("llvmpipe"), std::string::npos) << context.GetRenderer();
  ASSERT_NE(TGLView::getInstance(), nullptr);
  // Framebuffer 0 is the window's own default one, not an object made by the view.
  EXPECT_EQ(TGLView::getInstance()->getViewFramebuffer(), 0u);

  std::vector<std::string> lines;
  {
    // The hook lives in an inner scope, so it has ended before the lines are compared, and it
    // catches what the second Create traces.
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(TGLView::Create(8, 8), nullptr);
  }
  EXPECT_EQ(lines, std::vector<std::string>{"ERROR: A GL view exists already."});
}

TEST(GLViewTest, TheWindowOpensWithTheTitleSettingAndKnowsItHasNoDisplay) {
  // The setting has to be in place before the context opens the window, as the title is read at
  // that moment.
  TPlatform::SetSetting(FW51::TPlatformData::kWindowTitleSetting, "Nelo's Table");
  {
    kxtest::TScopedGLContext context;
    ASSERT_TRUE(context.IsValid());
    const TGLView* view = TGLView::getInstance();
    EXPECT_STREQ(SDL_GetWindowTitle(view->GetWindow()), "Nelo's Table");
    // SDL's offscreen driver shows nothing, so nothing waits for it.
    EXPECT_FALSE(view->HasDisplay());
    EXPECT_FALSE(view->PresentWaitsForDisplay());
  }
  TPlatform::ClearSettings();
}

// A frame is drawn only when something changed: the screen was marked, or an animation drawn in
// the last frame has moved on. Without a display every frame waits kHeadlessRefreshMs after the
// last picture unless one is asked for. Between draws the window keeps the last picture.
class PresentTest : public ::testing::Test {
 protected:
  // Order matters: the root window and the callbacks must be in place before the first Present.
  // That present uses up the drawing a new screen is owed, so each test starts with a still
  // picture and draws at 1.
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    manager->SetRootWindow(screen);
    screen->SetSize(32, 32);
    FW51::TRenderer::GetInstance();
    current = this;
    FW51::TPlatformCallbacks callbacks;
    // The lambda captures nothing and reaches the fixture through current, which therefore has to
    // be set before any frame is drawn.
    callbacks.draw = [] {
      ++current->draws;
      FW51::TWindowManager::GetInstance()->Draw();
      // Each picture in a colour of its own; the animation advances as a drawn sprite's does.
      const auto& gl = FW51::GL();
      // The clear comes after the manager's drawing and covers it, so the whole picture takes the
      // colour of its draw: the third has green 3 of 255. Equal pixels before and after a run thus
      // mean that no new picture was made.
      gl.glClearColor(0.0f, static_cast<float>(current->draws) / 255.0f, 0.0f, 1.0f);
      gl.glClear(GL_COLOR_BUFFER_BIT);
      // Starts the animation in the middle of a draw, once: the reset keeps the next frame from
      // starting it over. It stands before the update so that the new animation is already shown
      // in this frame.
      if (current->startInDraw) {
        current->shown = FW51::T2dAnimationInstance::Create(current->startInDraw, current->clock);
        current->startInDraw.reset();
      }
      if (current->shown) current->shown->Update();
    };
    FW51::SetUpPlatformMain(0, nullptr, callbacks);
    // Two keyframes of 100 ms and no jump back, so the animation ends after the second.
    timeline->GetKeyFrames().Add({100, 0, FW51::T2dKeyFrame::kShowFrame, "", ""});
    timeline->GetKeyFrames().Add({100, 1, FW51::T2dKeyFrame::kShowFrame, "", ""});
    clock->Start();
    display = TIPhoneDisplay::GetInstance();
    display->Present();
    ASSERT_EQ(draws, 1) << "a new screen is drawn";
  }
  void TearDown() override {
    // The callbacks go first: a frame drawn after current is null would dereference it.
    FW51::ResetPlatformMain();
    current = nullptr;
  }

  // Static so that the captureless callback can find the running fixture; it is null between
  // tests.
  static inline PresentTest* current = nullptr;
  // Members are built in this order and destroyed in reverse. The context comes first so that it
  // outlives everything that may use GL, and the manager precedes the platform that takes it.
  kxtest::TScopedGLContext context{32, 32};
  FW51::TWindowManager* manager = new FW51::TWindowManager;
  FW51::TEnginePlatform platform{new FW51::TPlatformData(manager, nullptr, nullptr)};
  FW51::TScreen* screen = new FW51::TScreen();
  // Engine time stands still at 1000 until a test moves it, so the waits are exact and do not
  // depend on the machine's speed.
  FW51::TClock::TPlatformTimeHook time{1000};
  std::shared_ptr<FW51::TKeyFramedAnimation> timeline =
      std::make_shared<FW51::TKeyFramedAnimation>("t", 0);
  const std::shared_ptr<FW51::TClock> clock = FW51::TClock::Create();
  TIPhoneDisplay* display = nullptr;
  int draws = 0;
  std::shared_ptr<FW51::T2dAnimationInstance> shown;
  // A timeline the next drawn frame starts showing.
  std::shared_ptr<FW51::TKeyFramedAnimation> startInDraw;
};

TEST_F(PresentTest, FramesAreDrawnOnlyWhenSomethingChanged) {
  const uint64_t presented = display->GetFramesPresented();
  // The cases run in order and build on each other: the window set as it is was moved to (1, 0) by
  // the case before, and the animation goes on over three cases.
  const struct {
    const char* change;
    std::function<void()> make;
    // Over ten frames 20 ms apart, each case a refresh period after the last picture; the
    // animation shows a frame every 100 ms.
    int draws;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"a long wait", [this] { time.Advance(60000); }, 0},
      {"the screen marked", [this] { manager->Invalidate(); }, 1},
      {"a window moved", [this] { screen->SetPosition(1, 0); }, 1},
      {"a window set where and as it is",
       [this] {
         screen->SetPosition(1, 0);
         screen->SetSize(32, 32);
       },
       0},
      {"an animation started",
       [this] {
         // The mark draws frame 0. The next keyframe falls due 100 ms later, at frame 5, but
         // without a display it must wait 1000 ms after that picture. The ten frames cover 200 ms,
         // so it is drawn in the next case, which changes nothing itself.
         shown = FW51::T2dAnimationInstance::Create(timeline, clock);
         manager->Invalidate();
       },
       1},
      {"the animation's next keyframe", [] {}, 1},
      {"the animation over", [] {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    const int before = draws;
    // Read before the change, so it holds the picture left by the earlier cases.
    const kxtest::TImage last = kxtest::ReadPixels(0, 0, 32, 32);
    // Comes before the change so that the refresh wait is over by frame 0 and cannot hide a
    // drawing the case should cause.
    time.Advance(TIPhoneDisplay::kHeadlessRefreshMs);
    c.make();
    for (int frame = 0; frame < 10; ++frame) {
      const int was = draws;
      display->Present();
      // Compares the display's own report with the callback's count at each frame, so a wrong
      // report cannot be evened out by the total.
      EXPECT_EQ(display->DrewLastFrame(), draws != was) << frame;
      time.Advance(20);
    }
    EXPECT_EQ(draws - before, c.draws);
    if (c.draws == 0) {
      EXPECT_EQ(kxtest::ReadPixels(0, 0, 32, 32).rgba, last.rgba) << "the last picture stays";
    }
  }
  // Without a display a mark soon after a picture waits for the refresh period, and is kept
  // until then; a picture asked for comes at once.
  time.Advance(TIPhoneDisplay::kHeadlessRefreshMs);
  manager->Invalidate();
  display->Present();
  EXPECT_TRUE(display->DrewLastFrame());
  time.Advance(20);
  manager->Invalidate();
  display->Present();
  EXPECT_FALSE(display->DrewLastFrame()) << "too soon after the last picture";
  // With the 20 ms above this makes exactly 1000 ms since the last picture, so the wait ends at
  // the period itself and not a millisecond after it. No new mark is made here.
  time.Advance(TIPhoneDisplay::kHeadlessRefreshMs - 20);
  display->Present();
  EXPECT_TRUE(display->DrewLastFrame()) << "the mark was kept";
  time.Advance(20);
  display->RequestRedraw();
  display->Present();
  EXPECT_TRUE(display->DrewLastFrame()) << "a picture asked for";
  display->Present();
  EXPECT_FALSE(display->DrewLastFrame()) << "asked for once";
  // SetUp's frame was presented before the starting count was read, hence one less than draws.
  EXPECT_EQ(display->GetFramesPresented() - presented, static_cast<uint64_t>(draws - 1));
}

// With a display (the path of a window on a desktop): every change is drawn at the frame it
// happens in, animations' frames at most every kAnimationFrameMs, the spinner at each of its
// steps; a still screen draws nothing, the mouse moving over it included.
TEST_F(PresentTest, WithADisplayEveryChangeIsDrawnAtOnceAndAStillScreenNothing) {
  kxtest::TScopedTestDisplay shownOnADesktop;
  // Fetched again because the scoped test display has taken the place of the one SetUp stored.
  display = TIPhoneDisplay::GetInstance();
  display->Present();
  ASSERT_TRUE(display->DrewLastFrame()) << "a new display draws its first frame";
  // A loop of 20 ms keyframes: due at every frame.
  auto quick = std::make_shared<FW51::TKeyFramedAnimation>("quick", 0);
  quick->GetKeyFrames().Add({20, 0, FW51::T2dKeyFrame::kShowFrame, "", ""});
  quick->GetKeyFrames().Add({20, 1, FW51::T2dKeyFrame::kShowFrame, "", ""});
  // The jump back makes the loop endless, so the cases after it have to drop the animation or it
  // would go on asking for frames.
  quick->GetKeyFrames().Add({0, 0, FW51::T2dKeyFrame::kJumpTo, "", "0"});
  const std::shared_ptr<FW51::TSprite> sprite = FW51::TSprite::Create(0);
  const auto pointer = [](int type, int x) {
    FW51::TEvent event;
    event.type = type;
    event.x = x;
    event.y = 10;
    FW51::TPlatformData::SendEvent(event);
  };
  // A refresh period at 60 Hz, to the millisecond above.
  constexpr uint32_t kFrameMs = 17;
  // Bit n of the mask is frame n. For the 20 ms animation 0x155 is frames 0, 2, 4, 6 and 8: one
  // frame after a picture only 17 ms have passed, less than the 33 ms between animation frames,
  // and after two it is 34. The moving sprite gives 0x3FE, without frame 0, because its first
  // position is where it already stands.
  const struct {
    const char* change;
    // At each of ten frames, before the present.
    std::function<void(int frame)> make;
    // The frames drawn, one bit a frame from the first.
    unsigned drawn;
  } cases[] = {
      {"nothing", [](int) {}, 0},
      {"the screen marked at every frame", [this](int) { manager->Invalidate(); }, 0x3FF},
      {"the screen marked once",
       [this](int f) {
         if (f == 3) manager->Invalidate();
       },
       0x8},
      {"a sprite moving a pixel a frame",
       [&](int f) { sprite->SetPosition(FW51::TVec2(static_cast<float>(f), 0.0f)); }, 0x3FE},
      {"a sprite set where it stands", [&](int) { sprite->SetPosition(FW51::TVec2(9, 0)); }, 0},
      {"the mouse moving with no button held, then leaving",
       [&](int f) {
         // Three pixels a frame with no button held, then the pointer leaves at frame 9; neither
         // may mark the screen.
         pointer(f == 9 ? FW51::TEvent::kPointerGone : FW51::TEvent::kPointerQuery, 3 * f);
       },
       0},
      {"a press and its release",
       [&](int f) {
         // Frames 2 and 4 give 0x4 and 0x10, together 0x14: the press and the release each cost
         // one picture, and the frames between them none.
         if (f == 2) pointer(FW51::TEvent::kPointerDown, 5);
         if (f == 4) pointer(FW51::TEvent::kPointerUp, 5);
       },
       0x14},
      {"an animation of 20 ms keyframes, started with a mark",
       [&](int f) {
         if (f != 0) return;
         shown = FW51::T2dAnimationInstance::Create(quick, clock);
         manager->Invalidate();
       },
       0x155},
      {"the animation stopped",
       [&](int f) {
         // Dropping the animation marks nothing, so its last picture stays up and no frame
         // follows.
         if (f == 0) shown.reset();
       },
       0},
      {"an animation started while a frame was drawn",
       [&](int f) {
         // The animation does not exist until frame 0 is being drawn, so Present has to notice
         // animations made during the draw as well. The mask is the same as for one started
         // beforehand.
         if (f != 0) return;
         startInDraw = quick;
         manager->Invalidate();
       },
       0x155},
      {"that animation stopped",
       [&](int f) {
         if (f == 0) shown.reset();
       },
       0},
      {"the spinner started, and started again at its place every frame",
       [](int) { FW51::TPlatformData::StartActivityIndicator(0, 16, 16); }, 0x1 | 0x40},
      {"the spinner stopped",
       [](int f) {
         // Stopping costs one picture, which takes the spinner off the screen. In the case before,
         // its next step showed at frame 6, 102 ms after the start, while frame 5 at 85 ms was too
         // early; starting it again at the same place drew nothing.
         if (f == 0) FW51::TPlatformData::StopActivityIndicator();
       },
       0x1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // Nothing left over: a while after the last picture, at a spinner's step.
    time.Set((time.Get() / 1000 + 1) * 1000);
    unsigned drawn = 0;
    for (int frame = 0; frame < 10; ++frame) {
      c.make(frame);
      display->Present();
      if (display->DrewLastFrame()) drawn |= 1u << frame;
      time.Advance(kFrameMs);
    }
    EXPECT_EQ(drawn, c.drawn);
  }
}

}  // namespace

namespace display_facts {

// The display stands on a screen of the test's choosing in place of the desktop's: a test's
// display, which the GL context made in a test keeps.
class ScreenFactsTest : public ::testing::Test {
 protected:
  // The plain pointer is taken before the move empties made, and stays usable until TearDown
  // destroys the display. Installing happens here, ahead of the GL context a test makes in its
  // body.
  void SetUp() override {
    auto made = std::make_unique<kxtest::TTestDisplay>(false);
    screenOf = made.get();
    kxtest::TTestDisplay::Install(std::move(made));
    Screen(TIPhoneDisplay::TScreenInfo{320, 480, 2.0f});
  }
  // A context made in the test body is gone by now, but it leaves this display standing, so it is
  // destroyed here. The settings go too, or a tablet model would carry over into later tests.
  void TearDown() override {
    TIPhoneDisplay::Destroy();
    TPlatform::ClearSettings();
  }
  // Takes effect at the next question about the screen, so a test can change screens midway;
  // nullopt stands for having none.
  void Screen(std::optional<TIPhoneDisplay::TScreenInfo> screen) { screenOf->SetScreen(screen); }
  void ScreenScale(float scale) { Screen(TIPhoneDisplay::TScreenInfo{320, 480, scale}); }
  kxtest::TTestDisplay* screenOf = nullptr;
};

TEST_F(ScreenFactsTest, NativeLandscapeModeTakesTheScreensPixels) {
  EXPECT_EQ(TIPhoneDisplay::GetScreenPointSize(1), (std::pair{480, 320}));
  EXPECT_EQ(TIPhoneDisplay::GetScreenPointSize(0), (std::pair{320, 480}));
  // 480 by 320 points at scale 2 make 960 by 640 pixels. Orientation 2 below keeps the shorter
  // side first, as 0 does.
  EXPECT_EQ(TIPhoneDisplay::GetScreenPixelSize(1), (std::pair{960, 640}));
  EXPECT_EQ(TIPhoneDisplay::GetScreenPixelSize(2), (std::pair{640, 960}));

  kxtest::TScopedGLContext context(64, 48);
  ASSERT_TRUE(context.IsValid());
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  TScaledDisplayMode mode;
  mode.mode = Mode(1024, 768);
  mode.scaling = TScaledDisplayMode::kScaleNative;
  mode.orientation = 1;
  EXPECT_TRUE(display->SetScaledDisplayMode(mode));
  EXPECT_EQ(display->GetScreenSize(), (std::pair{960, 640}));
  // The mode keeps the width it was given while the render size comes from the screen; the two are
  // separate under native scaling.
  EXPECT_EQ(display->GetScreenMode()->width, 1024);
}

TEST_F(ScreenFactsTest, WithoutAScreenEverythingIsZeroAndTheScaleOne) {
  Screen(std::nullopt);
  EXPECT_EQ(TIPhoneDisplay::GetScreenPointSize(1), (std::pair{0, 0}));
  EXPECT_EQ(TIPhoneDisplay::GetScreenPixelSize(1), (std::pair{0, 0}));
  EXPECT_EQ(TIPhoneDisplay::GetContentScale(), 1.0f);
}

TEST_F(ScreenFactsTest, DisplayKindAndContentScale) {
  struct Case {
    const char* model;
    const char* dualResolution;
    float screenScale;
    int scaling;
    int kind;
    float contentScale;
  };
  // On a phone the screen's scale picks between kinds 1 and 2. The last row has a screen scale of
  // 2 and still expects kind 1, because a tablet without scaling kind 4 has content scale 1.
  const Case cases[] = {
      {"x86_64", "0", 1.0f, TScaledDisplayMode::kScaleFixed, 0, 1.0f},
      {"x86_64", "1", 1.0f, TScaledDisplayMode::kScaleFixed, 1, 1.0f},
      {"x86_64", "1", 2.0f, TScaledDisplayMode::kScaleFixed, 2, 2.0f},
      {"x86_64", "0", 2.0f, TScaledDisplayMode::kScaleTabletDouble, 0, 2.0f},
      // A tablet with scaling kind 4 is kind 3 whatever "dualresolution" says; its content
      // scale stays 1 while there is no platform object.
      {"iPad", "0", 1.0f, TScaledDisplayMode::kScaleTabletDouble, 3, 1.0f},
      {"iPad Simulator", "1", 2.0f, TScaledDisplayMode::kScaleTabletDouble, 3, 1.0f},
      {"iPad", "1", 2.0f, TScaledDisplayMode::kScaleFixed, 1, 1.0f},
  };
  kxtest::TScopedGLContext context(64, 48);
  ASSERT_TRUE(context.IsValid());
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " dual " + c.dualResolution + " scale " +
                 std::to_string(c.screenScale) + " scaling " + std::to_string(c.scaling));
    TPlatform::SetSetting("device.model", c.model);
    TPlatform::SetSetting("dualresolution", c.dualResolution);
    ScreenScale(c.screenScale);
    // Starts from the current mode and changes the scaling alone, so the size stays valid and the
    // call is not refused.
    TScaledDisplayMode mode = *display->GetScaledDisplayMode();
    mode.scaling = c.scaling;
    ASSERT_TRUE(display->SetScaledDisplayMode(mode));
    EXPECT_EQ(TIPhoneDisplay::GetDisplayKind(), c.kind);
    EXPECT_EQ(TIPhoneDisplay::GetContentScale(), c.contentScale);
  }
}

TEST_F(ScreenFactsTest, ATabletWithThePlatformDoublesOnlyWithKind4) {
  kxtest::TScopedGLContext context(64, 48);
  ASSERT_TRUE(context.IsValid());
  // Its existence is what this test adds to the one before: with a platform object, scaling kind 4
  // doubles the content scale.
  FW51::TEnginePlatform platform(
      new FW51::TPlatformData(nullptr, new FW51::TAssetManager, new FW51::TStringTable));
  TPlatform::SetSetting("device.model", "iPad");
  // A screen scale of 1 makes sure that the 2 expected below comes from the tablet rule and not
  // from the screen.
  ScreenScale(1.0f);
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  TScaledDisplayMode mode = *display->GetScaledDisplayMode();
  mode.scaling = TScaledDisplayMode::kScaleTabletDouble;
  ASSERT_TRUE(display->SetScaledDisplayMode(mode));
  EXPECT_EQ(TIPhoneDisplay::GetContentScale(), 2.0f);
  EXPECT_EQ(TIPhoneDisplay::GetDisplayKind(), TIPhoneDisplay::kKindTabletDouble);
  // Pixels follow the content scale, not the screen's own: 480 by 320 points times 2.
  EXPECT_EQ(TIPhoneDisplay::GetScreenPixelSize(1), (std::pair{960, 640}));
  mode.scaling = TScaledDisplayMode::kScaleFit;
  ASSERT_TRUE(display->SetScaledDisplayMode(mode));
  EXPECT_EQ(TIPhoneDisplay::GetContentScale(), 1.0f);
}

TEST(IPhoneDisplayTest, RenderViewStackTracesViewsOtherThanTheGLView) {
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  TGLView* view = TGLView::getInstance();
  // Serves as an address that differs from the view's. There is no view behind it, so pushing and
  // popping may store and compare it but must not dereference it.
  auto* other = reinterpret_cast<TGLView*>(&context);
  std::vector<std::string> lines;
  FW51::TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });

  EXPECT_EQ(display->PopRenderView(), nullptr);
  display->PushRenderView(view);
  EXPECT_TRUE(lines.empty());
  display->PushRenderView(other);
  EXPECT_EQ(display->PopRenderView(), other);
  EXPECT_EQ(display->PopRenderView(), view);
  EXPECT_EQ(display->PopRenderView(), nullptr);
  // One line for the push and one for the pop of the other view; the GL view and the empty stack
  // trace nothing.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "PushRenderView called with view other than GL view.  This is not yet "
                       "supported on iPhone.",
                       "PopRenderView somehow found view other than GL view.  This is not yet "
                       "supported on iPhone."}));
}

TEST(IPhoneDisplayTest, TitleModesListAndCursor) {
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  display->SetTitle("Kitchen");
  EXPECT_STREQ(SDL_GetWindowTitle(TGLView::getInstance()->GetWindow()), "Kitchen");
  const auto modes = display->GetDisplayModes();
  // The list must exist even though it is empty, so a caller can count it without checking for
  // null.
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes->Count(), 0);
  // Back to the arrow and hidden and shown again: nothing to go wrong without a texture.
  display->SetCursor(nullptr, 0, 0);
  display->ShowCursor(false);
  display->ShowCursor(true);
}

}  // namespace display_facts
