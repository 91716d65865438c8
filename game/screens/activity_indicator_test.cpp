/*
 * Opens dialogs from a small script and compares the indicator window with the platform's spinner,
 * read through TPlatformData rather than through the window. Step runs an update, and only then
 * does a change of flag or position reach the spinner.
 */
#include "game/screens/activity_indicator.h"

#include <gtest/gtest.h>

#include "game/testing/screens_test_support.h"
#include "platform/activity_indicator.h"
#include "platform/platform_data.h"

namespace {

using screens_test::ScreensTest;

constexpr const char kIndicatorFile[] = R"(
MakeDialog{ ActivityIndicator{ name = 'busy', x = 100, y = 60, w = 10, h = 10 } })";

class ActivityIndicatorWindowTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The spinner belongs to the platform and not to the dialog, so one left running by an earlier
    // test would make Spinning true too soon.
    FW51::TPlatformData::StopActivityIndicator();
  }
  static const FW51::ActivityIndicator* Spinner() {
    return FW51::TPlatformData::GetActivityIndicator();
  }
  static bool Spinning() { return Spinner() && Spinner()->IsAnimating(); }
  // Reads the spinner without a null check, so it is called only after an indicator has been
  // opened.
  static FW51::TPoint Centre() {
    const FW51::TRect b = Spinner()->GetBounds();
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  }
};

TEST_F(ActivityIndicatorWindowTest, TheSpinnerFollowsTheWindowsEnabledFlagAndPlaceEveryUpdate) {
  Open("windows/busy.lua", kIndicatorFile);
  auto* busy = Find<TActivityIndicator>("busy");
  ASSERT_NE(busy, nullptr);
  EXPECT_TRUE(Spinning()) << "a new window is enabled";
  Step(0);
  EXPECT_EQ(Centre(), FW51::TPoint(100, 60));

  busy->SetFlags(busy->GetFlags() & ~FW51::TWindow::kFlagEnabled);
  EXPECT_TRUE(Spinning()) << "until the next update";
  Step(1);
  EXPECT_FALSE(Spinning());

  busy->SetFlags(busy->GetFlags() | FW51::TWindow::kFlagEnabled);
  busy->SetPosition(300, 200);
  Step(1);
  EXPECT_TRUE(Spinning());
  EXPECT_EQ(Centre(), FW51::TPoint(300, 200));
  EXPECT_TRUE(busy->Animate());

  busy->GetParent()->RemoveChild(busy);
  windows->SafeDestroyWindow(busy);
  windows->Update();
  EXPECT_FALSE(Spinning()) << "deleting the window stops it";
}

TEST_F(ActivityIndicatorWindowTest, AnyIndicatorGoingStopsTheSharedSpinner) {
  Open("windows/busy.lua", kIndicatorFile);
  auto* first = Find<TActivityIndicator>("busy");
  // Both dialogs come from the same script; without the new name the second Find could return the
  // first window again.
  first->SetName("first");
  Open("windows/busy.lua", kIndicatorFile);
  auto* second = Find<TActivityIndicator>("busy");
  ASSERT_NE(first, second);
  Step(0);
  EXPECT_TRUE(Spinning());
  first->GetParent()->RemoveChild(first);
  windows->SafeDestroyWindow(first);
  windows->Update();
  EXPECT_FALSE(Spinning());
  Step(1);
  EXPECT_TRUE(Spinning()) << "the other window starts it again at its next update";
}

}  // namespace
