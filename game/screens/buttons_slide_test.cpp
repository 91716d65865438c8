/*
 * Drives the slide window by turning the display and stepping time in 16 ms updates, then compares
 * item positions with counted steps. OpenSlide builds the ten items at known homes; Turn sets the
 * orientation and has to come before OpenSlide where a test depends on the first placement; At
 * reads a window's place and Slide its record. The curve is also tested on its own, without a
 * display.
 */
#include "game/screens/buttons_slide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/platform.h"
#include "game/testing/screens_test_support.h"
#include "platform/platform_services.h"
#include "render/display.h"
#include "script/task_list.h"
#include "testing/gl_context.h"

namespace {

using screens_test::ScreensTest;

// The menu's ten items at their homes; the display sets the orientation.
constexpr const char kSlideFile[] = R"(
MakeDialog{ ButtonsSlide{ name = 'slide', w = 1024, h = 1024,
  Window{ name = 'logo', x = 300, y = 250, w = 10, h = 10 },
  Window{ name = 'leaf', x = 400, y = 260, w = 10, h = 10 },
  Window{ name = 'mainmenunelo', x = 100, y = 500, w = 10, h = 10 },
  Window{ name = 'vidad_uzivez_landscape', x = 20, y = 700, w = 10, h = 10 },
  Window{ name = 'landscape_kelvanelogo', x = 30, y = 30, w = 10, h = 10 },
  Window{ name = 'upgrade_button', x = 40, y = 600, w = 10, h = 10 },
  Window{ name = 'groups', w = 1024, h = 768,
    Window{ name = 'gamemode1_landscape_button_group', x = 600, y = 300, w = 10, h = 10 },
    Window{ name = 'options_landscape_button_group', x = 600, y = 380, w = 10, h = 10 },
    Window{ name = 'highscores_landscape_button_group', x = 600, y = 460, w = 10, h = 10 },
    Window{ name = 'help_landscape_button_group', x = 600, y = 540, w = 10, h = 10 },
  },
} })";

class ButtonsSlideTest : public ScreensTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    ScreensTest::SetUp();
  }

  // The display turned to the orientation: 1 landscape, 0 portrait.
  static void Turn(int orientation) {
    TScaledDisplayMode mode;
    mode.mode.width = orientation == 0 ? 768 : 1024;
    mode.mode.height = orientation == 0 ? 1024 : 768;
    mode.scaling = TScaledDisplayMode::kScaleFixed;
    mode.orientation = orientation;
    FW51::TPlatformServices::SetDisplayMode(mode);
    ASSERT_EQ(GetDisplayOrientation(), orientation);
  }
  TButtonsSlide* OpenSlide() {
    Open("windows/slide.lua", kSlideFile);
    return FW51::window_cast<TButtonsSlide>(Find("slide"));
  }
  FW51::TPoint At(const char* name) {
    const FW51::TRect rect = Find(name)->GetRect();
    return {rect.left, rect.top};
  }
  // Runs the slide's task for that many 16 ms updates.
  void Updates(int count) {
    for (int i = 0; i < count; ++i) Step(16);
  }
  const TButtonsSlide::TSlide& Slide(TButtonsSlide* slide, const char* name) {
    for (const TButtonsSlide::TSlide& record : slide->GetSlides()) {
      if (record.windowName == name) return record;
    }
    // An unknown name fails the test but still has to return a reference, so the list must not be
    // empty.
    ADD_FAILURE() << name;
    return slide->GetSlides().front();
  }

  kxtest::TScopedGLContext context{64, 64};
};

TEST(CubicBezier, TheCurveRunsFromTheFirstPointToTheLast) {
  const TCubicBezier curve({575, 575}, {575, 0}, {0, 575}, {0, 0});
  FW51::TVec2 point;
  curve.Evaluate(0.0f, &point);
  EXPECT_EQ(point, FW51::TVec2(575, 575));
  curve.Evaluate(1.0f, &point);
  EXPECT_EQ(point, FW51::TVec2(0, 0));
  curve.Evaluate(0.5f, &point);
  // At the middle the curve is at half the distance: 575 * 0.25 * 2 = 287.5.
  EXPECT_FLOAT_EQ(point.x, 287.5f);
  for (float t : {0.1f, 0.3f, 0.8f}) {
    curve.Evaluate(t, &point);
    // For control points of this shape the cubic reduces to this closed form, so the weights are
    // checked against a separate formula.
    EXPECT_NEAR(point.x, 575.0f * (1 - t) * (1 - t) * (1 + 2 * t), 1e-3f) << t;
  }
  const TCubicBezier copy = curve;
  copy.Evaluate(0.25f, &point);
  FW51::TVec2 again;
  curve.Evaluate(0.25f, &again);
  EXPECT_EQ(point, again);
  curve.Evaluate(0.5f, nullptr);
  EXPECT_EQ(TCubicBezier().p3, FW51::TVec2(0, 0));
}

TEST_F(ButtonsSlideTest, InLandscapeTheFirstGroupSlidesInFromTheRightAfter300Ms) {
  Turn(1);
  TButtonsSlide* slide = OpenSlide();
  ASSERT_NE(slide, nullptr);
  ASSERT_EQ(slide->GetSlides().size(), 10u);
  const char* group = "gamemode1_landscape_button_group";
  EXPECT_EQ(At(group), FW51::TPoint(600 + 575, 300));
  // The 300 ms are used up by 19 updates (19 * 16 = 304), and the 20th makes the first step, of
  // less than a pixel: 574.3 truncates to 574.
  Updates(19);
  EXPECT_EQ(At(group), FW51::TPoint(600 + 575, 300)) << "still waiting out 300 ms";
  Updates(1);
  EXPECT_LT(At(group).x, 600 + 575);
  EXPECT_GT(At(group).x, 600 + 570) << "easing in";
  Updates(40);
  EXPECT_GT(At(group).x, 600);
  // That makes 68 updates, 19 of waiting and 49 of sliding; 48 steps of 12 / 575 already pass
  // progress 1.
  Updates(8);
  EXPECT_EQ(At(group), FW51::TPoint(600, 300)) << "home after 48 steps";
  // The other groups follow 100, 200 and 300 ms later.
  EXPECT_GT(At("options_landscape_button_group").x, 600);
  // Delays of 500 and 600 ms take 32 and 38 updates, so the last group is six steps behind.
  EXPECT_GT(At("help_landscape_button_group").x, At("highscores_landscape_button_group").x);
  Updates(19);
  EXPECT_EQ(At("help_landscape_button_group"), FW51::TPoint(600, 540));
}

TEST_F(ButtonsSlideTest, TurningToPortraitSlidesTheGroupBackOutAndReArmsItsDelay) {
  Turn(1);
  TButtonsSlide* slide = OpenSlide();
  ASSERT_NE(slide, nullptr);
  const char* group = "gamemode1_landscape_button_group";
  Updates(19 + 48);
  ASSERT_EQ(At(group), FW51::TPoint(600, 300));
  Turn(0);
  lines.clear();
  Updates(20);
  EXPECT_GT(At(group).x, 600);
  // At most 49 steps take the progress from just above 1 to below 0, and one more update re-arms
  // the delay, so 50 are enough. One step below 0 the curve gives 574 after truncation, hence the
  // tolerance.
  Updates(30);
  EXPECT_NEAR(At(group).x, 600 + 575, 2) << "back at its distance";
  EXPECT_TRUE(Traced("Set gamemode1_landscape_button_group window delay to 300"));
  EXPECT_EQ(Slide(slide, group).delay, 300);
  // Back to landscape: it waits its delay again, then slides in.
  Turn(1);
  const int out = At(group).x;
  Updates(19);
  EXPECT_EQ(At(group).x, out);
  // 49 steps, not 48, because the progress starts below 0 after sliding out.
  Updates(49);
  EXPECT_EQ(At(group), FW51::TPoint(600, 300));
}

TEST_F(ButtonsSlideTest, TheLandscapeGadgetLogoIsHiddenInPortraitAndSlidesInInLandscape) {
  Turn(0);
  TButtonsSlide* slide = OpenSlide();
  ASSERT_NE(slide, nullptr);
  const char* logo = "vidad_uzivez_landscape";
  EXPECT_FALSE(Find(logo)->HasFlags(FW51::TWindow::kFlagVisible));
  EXPECT_EQ(At(logo), FW51::TPoint(20 - 350, 700)) << "portrait: no shift";
  Turn(1);
  Updates(1);
  EXPECT_TRUE(Find(logo)->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled));
  EXPECT_EQ(At(logo), FW51::TPoint(20 - 350 + 128, 700 - 128));
  // 1100 ms takes 69 updates, one of them already run above, and 35 steps of 10 / 350 bring the
  // item home.
  Updates(1100 / 16 + 1 + 35);
  EXPECT_EQ(At(logo), FW51::TPoint(20 + 128, 700 - 128));
}

TEST_F(ButtonsSlideTest, TheLogoAndLeafComeDownInBothOrientationsShiftedInLandscape) {
  Turn(1);
  ASSERT_NE(OpenSlide(), nullptr);
  EXPECT_EQ(At("logo"), FW51::TPoint(300 + 128, 250 - 200 - 128));
  // The logo has no delay and needs 67 steps of 3 / 200. The item mainmenunelo waits 32 updates
  // first and is still sliding sideways, so only its height is checked.
  Updates(70);
  EXPECT_EQ(At("logo"), FW51::TPoint(300 + 128, 250 - 128));
  EXPECT_EQ(At("mainmenunelo").y, 500 - 128);

  // Items of the always kinds do not slide back out; turning just drops the shift of 128.
  Turn(0);
  Updates(1);
  EXPECT_EQ(At("leaf"), FW51::TPoint(400, 260)) << "portrait: no shift, still home";
}

TEST_F(ButtonsSlideTest, AnyOtherOrientationMovesNoneOfTheOrientedItems) {
  Turn(1);
  TButtonsSlide* slide = OpenSlide();
  ASSERT_NE(slide, nullptr);
  TScaledDisplayMode mode;
  mode.mode.width = 1024;
  mode.mode.height = 768;
  mode.scaling = TScaledDisplayMode::kScaleFixed;
  mode.orientation = 2;
  FW51::TPlatformServices::SetDisplayMode(mode);
  // 100 updates are more than the 67 this group needs in landscape, so standing still here is not
  // just waiting.
  Updates(100);
  EXPECT_EQ(At("gamemode1_landscape_button_group"), FW51::TPoint(600 + 575, 300));
  EXPECT_EQ(At("logo"), FW51::TPoint(300 + 128, 250 - 128)) << "laid out as landscape";
}

TEST_F(ButtonsSlideTest, ScriptsAddItemsButNotUnknownNamesOrAZeroDistance) {
  Turn(1);
  TButtonsSlide* slide = OpenSlide();
  ASSERT_NE(slide, nullptr);
  Call("AddButtonAnimation", {std::string("nowhere"), 3.0, 100.0, 5.0, 0.0});
  EXPECT_EQ(slide->GetSlides().size(), 10u);
  lines.clear();
  Call("AddButtonAnimation", {std::string("logo"), 3.0, 0.0, 5.0, 0.0});
  EXPECT_EQ(slide->GetSlides().size(), 10u);
  EXPECT_TRUE(Traced("AddButtonAnimation: logo has distance 0"));
  // The script's 2.9 arrives as kind 2, and the step is positive though the distance is not: 5 /
  // 100 = 0.05.
  Call("AddButtonAnimation", {std::string("groups"), 2.9, -100.0, 5.0, 32.0});
  ASSERT_EQ(slide->GetSlides().size(), 11u);
  const TButtonsSlide::TSlide& added = slide->GetSlides().back();
  EXPECT_EQ(added.kind, 2);
  EXPECT_EQ(added.offset, -100);
  EXPECT_EQ(added.resetDelay, 32);
  EXPECT_FLOAT_EQ(added.step, 0.05f);
  EXPECT_EQ(added.homeX, 0);
  EXPECT_EQ(added.curve.p1, FW51::TVec2(-100, 0));
}

TEST_F(ButtonsSlideTest, TheTaskGoesWithTheWindowAndAMissingItemIsSkipped) {
  Turn(1);
  TButtonsSlide* slide = OpenSlide();
  ASSERT_NE(slide, nullptr);
  // Kept to look the task up after the window is gone; the test itself does not dereference it
  // then.
  const FW51::TTask* task = slide->GetTask();
  FW51::TTaskList* tasks = FW51::TPlatform::GetInstance()->GetTaskList();
  ASSERT_TRUE(tasks->Contains(task));
  EXPECT_EQ(slide->GetTask()->GetDelay(), 16);
  // A child that went is passed over.
  FW51::TWindow* logo = Find("logo");
  logo->GetParent()->RemoveChild(logo);
  windows->SafeDestroyWindow(logo);
  // ApplyPositions looks windows up by name each time, so the logo's record stays and is skipped.
  Updates(2);
  slide->GetParent()->RemoveChild(slide);
  windows->SafeDestroyWindow(slide);
  windows->Update();
  EXPECT_FALSE(tasks->Contains(task));
  // Two more steps run after the window is gone; they would reach it if the task were still
  // listed.
  Updates(2);
}

}  // namespace
