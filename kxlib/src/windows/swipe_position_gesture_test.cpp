/*
 * Scrolls real windows by sending touches through the shared touch dispatcher, which hands them to
 * the gesture each test creates. The gesture turns pixels into a position from 0 to 1 and back
 * into a whole-pixel window offset, so most checks read the content's rectangle. Content must have
 * its size before the gesture is made, because the scale is fixed then. The dispatcher is shared
 * by the tests, so the fixture resets it before and after each one.
 */
#include "windows/swipe_position_gesture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "core/platform.h"
#include "script/clock.h"
#include "script/task_list.h"
#include "testing/engine_platform.h"
#include "windows/window.h"

namespace FW51 {
namespace {

using TInfo = TEvent::TTouchInfo;

constexpr float kNoLimit = std::numeric_limits<float>::max();
// With this limit a single update may cross the whole range, so only the clamp to 0 .. 1 stops the
// content.
const TVec2 kNoMaxStep(kNoLimit, kNoLimit);

std::vector<int>* gPosted = nullptr;

// Keeps only the event type; the tests compare the whole list, so a doubled end event would show
// up as well as a missing one.
void Record(const TEvent& event) {
  if (gPosted) gPosted->push_back(event.type);
}

// A 400 x 300 container holding content of the given size at its origin.
class SwipePositionGestureTest : public ::testing::Test {
 protected:
  SwipePositionGestureTest() { ResetDispatcher(); }
  ~SwipePositionGestureTest() override { ResetDispatcher(); }

  void SetUp() override {
    gPosted = &posted;
    TSwipeGesture::SetEventPoster(&Record);
    platform = kxtest::MakePlatform(nullptr, nullptr, nullptr);
    container.SetSize(400, 300);
  }
  void TearDown() override {
    platform.reset();
    TSwipeGesture::SetEventPoster(nullptr);
    gPosted = nullptr;
  }

  // The dispatcher outlives the tests: leave it without touches between them.
  static void ResetDispatcher() {
    TTouchDispatcher* d = TTouchDispatcher::GetInstance();
    d->CancelAllTouches();
    TKxVectorList<TInfo> none;
    d->Dispatch(none);
    d->ApplyPendingChanges();
  }

  TWindow* Content(int w, int h) {
    auto* content = new TWindow();
    content->SetSize(w, h);
    container.AddChild(content, false);
    return content;
  }

  // Sends one touch as a whole dispatch. The default id makes successive calls the same finger;
  // another id stands for a second one.
  static bool Send(int phase, int x, int y, unsigned time, int id = 1) {
    TInfo info;
    info.id = id;
    info.phase = phase;
    info.x = x;
    info.y = y;
    info.time = time;
    TKxVectorList<TInfo> list;
    list.Add(info);
    return TTouchDispatcher::GetInstance()->Dispatch(list);
  }

  void RunTasks(uint32_t now) {
    clock.Set(now);
    platform->GetTaskList()->Update(TTask::kUpdatePass);
  }

  std::vector<int> posted;
  std::unique_ptr<TPlatform> platform;
  TClock::TPlatformTimeHook clock{1000};
  TWindow container;
};

TEST_F(SwipePositionGestureTest, DraggingScrollsTheContentAndItsRestIsPosted) {
  TWindow* content = Content(1000, 300);
  TSwipePositionGesture gesture(content, nullptr, 0.01f, kNoMaxStep);
  EXPECT_EQ(gesture.GetContainer(), &container);
  // The range is 1000 - 400 = 600 pixels across and 300 - 300 = 0 down, so only x can move.
  EXPECT_FLOAT_EQ(gesture.GetScale().x, 1.0f / 600.0f);
  EXPECT_EQ(gesture.GetScale().y, 0.0f);
  EXPECT_EQ(gesture.GetPosition().x, 0.0f);

  EXPECT_TRUE(Send(TInfo::kBegan, 500, 100, 0));
  EXPECT_TRUE(Send(TInfo::kMoved, 440, 100, 20));
  // 60 pixels left add 60 / 600 = 0.1, which goes back to the window as an offset of -60.
  EXPECT_FLOAT_EQ(gesture.GetPosition().x, 0.1f);
  EXPECT_EQ(content->GetRect(), TRect(-60, 0, 940, 300));
  // A second finger meanwhile is not the gesture's.
  EXPECT_FALSE(Send(TInfo::kBegan, 10, 10, 30, 2));
  EXPECT_TRUE(posted.empty());

  // The finger stood still for more than 100 ms before it lifted: at rest at once.
  EXPECT_TRUE(Send(TInfo::kEnded, 440, 100, 200));
  EXPECT_EQ(posted, (std::vector<int>{TSwipeGesture::kSwipeEndEvent}));
  EXPECT_FALSE(gesture.IsFlinging());
  EXPECT_EQ(content->GetRect().left, -60);
}

TEST_F(SwipePositionGestureTest, AFlungListComesToRestInsideItsContainer) {
  TWindow* content = Content(1000, 300);
  TSwipePositionGesture gesture(content, nullptr, 0.01f, kNoMaxStep);
  Send(TInfo::kBegan, 500, 100, 0);
  Send(TInfo::kMoved, 440, 100, 50);
  Send(TInfo::kEnded, 380, 100, 100);
  ASSERT_TRUE(gesture.IsFlinging());
  // The lift itself moves the content another 60 pixels before the fling starts. Its velocity is
  // 60 / 50 pixels per millisecond for each of two half-window steps, 1.2 in all.
  EXPECT_EQ(content->GetRect().left, -120);
  int left = content->GetRect().left;
  uint32_t now = 1000;
  while (gesture.IsFlinging() && now < 10000) {
    RunTasks(now += 16);
    EXPECT_LE(content->GetRect().left, left);  // keeps moving the way the finger went
    left = content->GetRect().left;
  }
  EXPECT_FALSE(gesture.IsFlinging());
  // 1.2 pixels per ms over 16 ms frames, kept 0.99^16 each frame: 19.2 / (1 - 0.99^16), about
  // 129 more pixels (each frame's move lands on whole pixels).
  EXPECT_NEAR(content->GetRect().left, -120 - 129, 4);
  EXPECT_EQ(posted, (std::vector<int>{TSwipeGesture::kSwipeEndEvent}));
}

TEST_F(SwipePositionGestureTest, TheContentStopsAtEitherEdge) {
  TWindow* content = Content(1000, 700);
  TSwipePositionGesture gesture(content, nullptr, 0.0f, kNoMaxStep);
  EXPECT_FLOAT_EQ(gesture.GetScale().y, 1.0f / 400.0f);
  Send(TInfo::kBegan, 500, 500, 0);
  Send(TInfo::kMoved, -900, -900, 10);
  // 1400 pixels at 1/600 and 1/400 would reach 2.33 and 3.5; both are clamped to 1, which is the
  // offset -600, -400.
  EXPECT_EQ(content->GetRect(), TRect(-600, -400, 400, 300));
  EXPECT_EQ(gesture.GetPosition().x, 1.0f);
  Send(TInfo::kMoved, 2000, 2000, 20);
  EXPECT_EQ(content->GetRect(), TRect(0, 0, 1000, 700));
  EXPECT_TRUE(posted.empty());
  Send(TInfo::kEnded, 2000, 2000, 30);
  // No decay: the content stays where the finger left it, and the rest is posted.
  EXPECT_EQ(content->GetRect(), TRect(0, 0, 1000, 700));
  EXPECT_EQ(posted, (std::vector<int>{TSwipeGesture::kSwipeEndEvent}));
}

TEST_F(SwipePositionGestureTest, ContentNoLargerThanItsContainerNeverMoves) {
  TWindow* content = Content(400, 100);
  // The top is set away from 0 on purpose: with a scale of 0 the gesture must keep the current
  // offset, not move the content to the origin.
  content->SetPosition(0, 20);
  TSwipePositionGesture gesture(content, nullptr, 0.0f, kNoMaxStep);
  EXPECT_EQ(gesture.GetScale().x, 0.0f);
  EXPECT_EQ(gesture.GetScale().y, 0.0f);
  Send(TInfo::kBegan, 100, 100, 0);
  Send(TInfo::kMoved, 0, 0, 10);
  EXPECT_EQ(content->GetRect(), TRect(0, 20, 400, 120));
  EXPECT_EQ(gesture.GetPosition().x, 0.0f);
  EXPECT_EQ(gesture.GetPosition().y, 0.0f);
}

TEST_F(SwipePositionGestureTest, AGivenContainerAndSmallStepsKeepEveryPixel) {
  TWindow viewport;
  viewport.SetSize(300, 300);
  TWindow* content = Content(1000, 300);
  TSwipePositionGesture gesture(content, &viewport, 0.0f, kNoMaxStep);
  EXPECT_EQ(gesture.GetContainer(), &viewport);
  // The given viewport is used instead of the parent: 1000 - 300 = 700, where the 400-wide parent
  // would give 600.
  EXPECT_FLOAT_EQ(gesture.GetScale().x, 1.0f / 700.0f);
  Send(TInfo::kBegan, 600, 0, 0);
  // 500 moves of one pixel each. Every move converts the offset to a position and back, so an
  // error of one pixel per trip would add up; rounding to the nearest keeps the total at exactly
  // 500.
  for (int x = 599; x >= 100; --x) Send(TInfo::kMoved, x, 0, 600 - x);
  EXPECT_EQ(content->GetRect().left, -500);
}

TEST_F(SwipePositionGestureTest, WithoutAWindowNothingMoves) {
  TSwipePositionGesture gesture(nullptr, nullptr, 0.0f, kNoMaxStep);
  EXPECT_EQ(gesture.GetContainer(), nullptr);
  // A gesture without a window still claims the touch, since claiming depends only on whether it
  // already follows a finger. The touch is never ended here; the fixture's reset clears it from
  // the dispatcher.
  EXPECT_TRUE(Send(TInfo::kBegan, 0, 0, 0));
  EXPECT_TRUE(Send(TInfo::kMoved, 50, 50, 10));
  EXPECT_EQ(gesture.GetPosition().x, 0.0f);
  EXPECT_STREQ(gesture.ClassName(), "TSwipePositionGesture");
  EXPECT_TRUE(gesture.IsKindOf(TSwipePositionGesture::ClassId()));
  EXPECT_TRUE(gesture.IsKindOf(TSwipeGesture::ClassId()));
  EXPECT_TRUE(gesture.IsKindOf(TTouchHandler::ClassId()));
}

}  // namespace
}  // namespace FW51
