/*
 * Checks the conversion of system touches to engine touches at two levels. The TouchBuilder tests
 * call BuildTouchList with a clock, mode and times of their own, so that each rule can be traced
 * by hand. The fixture tests go through a real controller and platform, with the engine time
 * hooked, and read what arrives at an event recorder. State that outlives a test, the process's
 * touch clock and the platform settings, is reset by the fixture.
 */
#include "platform/gl_view_controller.h"
#include "platform/engine_platform.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/platform_data.h"
#include "platform/platform_test_support.h"
#include "script/clock.h"

namespace FW51 {
namespace {

using Touch = TEvent::TTouchInfo;

// Copies the touches out through the list's iterator, so that tests can count and index them.
std::vector<Touch> Items(const std::shared_ptr<TTouchList>& list) {
  TIteratorHolder<Touch> it;
  list->GetIterator(it);
  std::vector<Touch> items;
  while (it->HasMore()) items.push_back(*it->Next());
  return items;
}

TPlatform::TDisplayMode Mode(int width, int height, int renderWidth, int renderHeight) {
  TPlatform::TDisplayMode mode;
  mode.width = width;
  mode.height = height;
  mode.renderWidth = renderWidth;
  mode.renderHeight = renderHeight;
  return mode;
}

// A render size of 1024x768 around a 960x640 mode leaves margins of 32 and 64. The point (2.5,
// 70.5) is therefore (-29.5, 6.5) on the screen, truncated to (-29, 6), while the device position
// keeps the margin and is (2, 70).
TEST(TouchBuilder, PositionsFollowScaleAndRenderOffset) {
  const struct {
    float scale;
    TPlatform::TDisplayMode mode;
    float x, y;
    int wantX, wantY;
    int deviceX, deviceY;  // the point on the render surface, before the margin goes
  } cases[] = {
      {2.0f, Mode(480, 320, 480, 320), 10, 20, 20, 40, 20, 40},
      {1.0f, Mode(960, 640, 1024, 768), 32, 64, 0, 0, 32, 64},
      // Negative positions are passed on.
      {1.0f, Mode(960, 640, 1024, 768), 0, 0, -32, -64, 0, 0},
      {1.0f, Mode(960, 640, 1024, 768), 2.5f, 70.5f, -29, 6, 2, 70},
      {1.0f, TPlatform::TDisplayMode(), 5.7f, 6.2f, 5, 6, 5, 6},
  };
  for (const auto& c : cases) {
    // A fresh clock with stamp and engine time both at 1 s gives an offset of 0, so no case
    // depends on the one before it.
    TTouchClock clock;
    auto list =
        BuildTouchList({{7, Touch::kMoved, c.x, c.y, 1.0}}, -1.0, c.scale, c.mode, 1.0, clock);
    const std::vector<Touch> touches = Items(list);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].x, c.wantX);
    EXPECT_EQ(touches[0].y, c.wantY);
    EXPECT_EQ(touches[0].deviceX, c.deviceX);
    EXPECT_EQ(touches[0].deviceY, c.deviceY);
    EXPECT_EQ(touches[0].id, 7);
    EXPECT_EQ(touches[0].phase, Touch::kMoved);
  }
}

TEST(TouchBuilder, TimesRunOnTheEngineClockFromTheFirstTouch) {
  TTouchClock clock;
  const TPlatform::TDisplayMode mode;
  // System stamps at 5 s, engine time 100 s: the offset is 95 s.
  auto first = Items(BuildTouchList({{1, Touch::kBegan, 0, 0, 5.0}}, -1.0, 1, mode, 100.0, clock));
  // The offset from the first touch still holds: 5.25 + 95 is 100.25 s, and the engine time of 170
  // s passed here plays no part.
  auto later = Items(BuildTouchList({{1, Touch::kEnded, 0, 0, 5.25}}, -1.0, 1, mode, 170.0, clock));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(first[0].time, 100000u);
  EXPECT_EQ(later[0].time, 100250u);
}

TEST(TouchBuilder, TouchesInsideTheIgnoreWindowAreDropped) {
  TTouchClock clock;
  const TPlatform::TDisplayMode mode;
  // Anchors the clock at offset 0 with the last accepted touch at 10 s. The stamps near 12 s are
  // then no jump, which would lift the ignore window.
  BuildTouchList({{1, Touch::kBegan, 0, 0, 10.0}}, -1.0, 1, mode, 10.0, clock);
  const double ignoreTime = 12.0;
  // The window ends at 12.05 s, so 12.03 falls inside it and 12.0625 below falls after it.
  EXPECT_TRUE(
      Items(BuildTouchList({{1, Touch::kBegan, 0, 0, 12.03}}, ignoreTime, 1, mode, 12.03, clock))
          .empty());
  EXPECT_EQ(Items(BuildTouchList({{1, Touch::kBegan, 0, 0, 12.0625}}, ignoreTime, 1, mode, 12.0625,
                                 clock))
                .size(),
            1u);
  // Only the accepted ones of a mixed set are kept.
  auto mixed =
      Items(BuildTouchList({{1, Touch::kMoved, 0, 0, 12.01}, {2, Touch::kBegan, 0, 0, 12.2}},
                           ignoreTime, 1, mode, 12.2, clock));
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_EQ(mixed[0].id, 2);
}

TEST(TouchBuilder, AClockJumpReanchorsAndLiftsTheIgnoreWindow) {
  TTouchClock clock;
  const TPlatform::TDisplayMode mode;
  BuildTouchList({{1, Touch::kBegan, 0, 0, 10.0}}, -1.0, 1, mode, 10.0, clock);
  // The device clock jumped 100 s ahead; the engine says 20 s.
  auto touches =
      Items(BuildTouchList({{1, Touch::kBegan, 0, 0, 110.0}}, 20.0, 1, mode, 20.0, clock));
  // The stamp lies 100 s from the last accepted touch, so the offset becomes 20 - 110 = -90 and
  // the touch is timed at 20 s. That is still before 20.05 s, so the touch survives only because
  // the ignore window is lifted.
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].time, 20000u);
}

// The members are built in the order recorder, platform, controller and destroyed in reverse, so
// the controller never outlives the platform it sends events through.
class GLViewControllerTest : public ::testing::Test {
 protected:
  GLViewControllerTest() : platform(new TPlatformData(nullptr, nullptr, nullptr)) {
    // The clock is static, and an anchor left by an earlier test would shift the times expected
    // here.
    TGLViewController::GetTouchClock() = TTouchClock();
  }
  ~GLViewControllerTest() override { TPlatform::ClearSettings(); }

  shell_testing::TEventRecorder recorder;
  TEnginePlatform platform;
  TGLViewController controller;
};

TEST_F(GLViewControllerTest, TouchesWithin50msAfterIgnoreAreDropped) {
  ASSERT_EQ(TGLViewController::getInstance(), &controller);
  EXPECT_EQ(controller.GetIgnoreTouchesPriorToTime(), -1.0);
  TClock::TPlatformTimeHook time(100000);
  // Anchors the clock: a stamp of 50 s at engine time 100 s gives an offset of 50 s, so the ignore
  // window set next runs from 100 s to 100.05 s.
  controller.HandleTouches({{1, Touch::kBegan, 3, 4, 50.0}});
  controller.ignoreTouchesPriorToNow();
  EXPECT_EQ(controller.GetIgnoreTouchesPriorToTime(), 100.0);
  // Stamps in sixty-fourths of a second, exact in binary.
  time.Set(100031);
  // This is 100.03125 s on the engine clock and the next touch is 100.046875 s, both inside the
  // window. The last one, at 100.0625 s, is past it and is reported as 100062 ms.
  controller.HandleTouches({{1, Touch::kMoved, 3, 4, 50.03125}});
  time.Set(100047);
  controller.HandleTouches({{1, Touch::kMoved, 3, 4, 50.046875}});
  time.Set(100062);
  controller.HandleTouches({{1, Touch::kEnded, 5, 6, 50.0625}});
  ASSERT_EQ(recorder.Types(), (std::vector<int>{TEvent::kTouches, TEvent::kTouches}));
  ASSERT_EQ(recorder.events[1].touches.size(), 1u);
  EXPECT_EQ(recorder.events[1].touches[0].phase, Touch::kEnded);
  EXPECT_EQ(recorder.events[1].touches[0].x, 5);
  EXPECT_EQ(recorder.events[1].touches[0].time, 100062u);
}

TEST_F(GLViewControllerTest, TheCancelTouchIsOneCancelledTouch) {
  TGLViewController::SendCancelTouch();
  ASSERT_EQ(recorder.events.size(), 1u);
  ASSERT_EQ(recorder.events[0].touches.size(), 1u);
  const Touch& t = recorder.events[0].touches[0];
  // The id does not fit a positive int and is stored as a negative one, so it is compared as
  // unsigned.
  EXPECT_EQ(static_cast<uint32_t>(t.id), 0xdadababau);
  EXPECT_EQ(t.phase, Touch::kCancelled);
  EXPECT_EQ(t.time, 0u);
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
}

TEST(GLViewControllerNoPlatform, TouchesBeforeThePlatformAreDropped) {
  shell_testing::TEventRecorder recorder;
  TGLViewController controller;
  // HandleTouches returns at its platform check, before it builds a list or touches the process's
  // clock.
  controller.HandleTouches({{1, Touch::kBegan, 3, 4, 1.0}});
  EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
}  // namespace FW51
