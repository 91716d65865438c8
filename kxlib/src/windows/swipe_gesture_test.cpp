/*
 * Drives the swipe gesture with hand-made touches and a settable platform clock, then checks the
 * position, the state flags, the task count and the posted events. Touches go straight to the
 * handler's methods rather than through the dispatcher. Two time lines run side by side: the touch
 * times decide the release velocity, while the platform clock decides how far a fling moves per
 * frame. A fling therefore advances only when a test sets the clock and updates the task list, and
 * a dropped one leaves the list at the next update.
 */
#include "windows/swipe_gesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/platform.h"
#include "script/clock.h"
#include "script/task_list.h"
#include "testing/engine_platform.h"

namespace FW51 {
namespace {

using TInfo = TEvent::TTouchInfo;

constexpr float kNoLimit = std::numeric_limits<float>::max();

// The event poster is a plain function pointer without a context argument, so the callback reaches
// the running test's log through this global. It is null outside a test, and events are then
// ignored.
std::vector<int>* gPosted = nullptr;

void Record(const TEvent& event) {
  if (gPosted) gPosted->push_back(event.type);
}

// Keeps its position as floats, so the tests see the gesture's arithmetic without pixels.
class TFloatGesture : public TSwipeGesture {
 public:
  TFloatGesture(float scale, float decay, TVec2 maxStep = TVec2(kNoLimit, kNoLimit))
      : TSwipeGesture(TVec2(scale, scale), decay, maxStep) {}
  void SetPosition(const TVec2& p) override { position = p; }
  TVec2 GetPosition() override { return position; }
  TVec2 position;
};

// The id is the same for every touch; the gesture's own methods do not compare ids, so only phase,
// place and time matter here.
TTrackedTouch Touch(int phase, int x, int y, int time) {
  TTrackedTouch touch;
  touch.id = 1;
  touch.phase = phase;
  touch.x = x;
  touch.y = y;
  touch.time = time;
  return touch;
}

class SwipeGestureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gPosted = &posted;
    TSwipeGesture::SetEventPoster(&Record);
    platform = kxtest::MakePlatform(nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    platform.reset();
    TSwipeGesture::SetEventPoster(nullptr);
    gPosted = nullptr;
  }

  static bool Began(TSwipeGesture& g, int x, int y, int time) {
    TTrackedTouch touch = Touch(TInfo::kBegan, x, y, time);
    return g.OnTouchBegan(&touch);
  }
  static bool Changed(TSwipeGesture& g, int phase, int x, int y, int time) {
    TTrackedTouch touch = Touch(phase, x, y, time);
    return g.OnTouchChanged(&touch);
  }
  // One frame of the platform's task list at the time.
  void RunTasks(uint32_t now) {
    // The clock is set before the update because the fling reads it there: the step is the time
    // since its last run times the velocity.
    clock.Set(now);
    platform->GetTaskList()->Update(TTask::kUpdatePass);
  }
  size_t TaskCount() const { return platform->GetTaskList()->GetTaskCount(); }

  std::vector<int> posted;
  std::unique_ptr<TPlatform> platform;
  // A fling released before the first RunTasks starts at 1000, so RunTasks(1001) is a frame of one
  // millisecond.
  TClock::TPlatformTimeHook clock{1000};
};

TEST_F(SwipeGestureTest, TheContentFollowsTheFingerWithinZeroToOne) {
  TFloatGesture g(0.01f, 0.0f);
  EXPECT_TRUE(Began(g, 100, 100, 0));
  EXPECT_TRUE(g.IsActive());
  EXPECT_EQ(g.position.x, 0.0f);
  EXPECT_TRUE(Changed(g, TInfo::kMoved, 80, 90, 10));  // left and up: the position grows
  EXPECT_FLOAT_EQ(g.position.x, 0.2f);
  EXPECT_FLOAT_EQ(g.position.y, 0.1f);
  // 580 pixels left would add 5.8 and 110 down would take 1.1 away; the clamp leaves 1 and 0.
  EXPECT_TRUE(Changed(g, TInfo::kMoved, -500, 200, 20));
  EXPECT_EQ(g.position.x, 1.0f);
  EXPECT_EQ(g.position.y, 0.0f);
  EXPECT_TRUE(Changed(g, TInfo::kMoved, -400, 200, 30));
  EXPECT_FLOAT_EQ(g.position.x, 0.0f);
  // A position that is not a number becomes 0.
  g.position = TVec2(std::nanf(""), 0.5f);
  EXPECT_TRUE(Changed(g, TInfo::kMoved, -400, 200, 40));
  EXPECT_EQ(g.position.x, 0.0f);
  EXPECT_EQ(g.position.y, 0.5f);
  // With decay 0 lifting the finger ends the gesture where it is: no fling, and the rest is
  // posted at once, as after any swipe.
  EXPECT_TRUE(posted.empty());
  // The end of a touch also carries movement: 50 pixels left add 0.5 before the gesture comes to
  // rest.
  EXPECT_FALSE(Changed(g, TInfo::kEnded, -450, 200, 50));
  EXPECT_FALSE(g.IsActive());
  EXPECT_FALSE(g.IsFlinging());
  EXPECT_EQ(TaskCount(), 0u);
  EXPECT_EQ(posted, (std::vector<int>{TSwipeGesture::kSwipeEndEvent}));
  EXPECT_FLOAT_EQ(g.position.x, 0.5f);
  EXPECT_EQ(g.position.y, 0.5f);
}

TEST_F(SwipeGestureTest, OneStepIsBoundedByTheMaxStep) {
  TFloatGesture g(0.01f, 0.0f, TVec2(0.05f, kNoLimit));
  Began(g, 100, 100, 0);
  Changed(g, TInfo::kMoved, 50, 50, 10);
  // 50 pixels at 0.01 ask for 0.5 on both axes; only x has a limit, so x gets 0.05.
  EXPECT_FLOAT_EQ(g.position.x, 0.05f);
  EXPECT_FLOAT_EQ(g.position.y, 0.5f);
}

TEST_F(SwipeGestureTest, OneFingerAtATime) {
  TFloatGesture g(0.01f, 0.0f);
  EXPECT_TRUE(Began(g, 0, 0, 0));
  // The refused touch returns before lastTouch is overwritten, so the first finger's next step is
  // still measured from its own last place.
  EXPECT_FALSE(Began(g, 50, 50, 5));
  EXPECT_FALSE(Changed(g, TInfo::kEnded, 0, 0, 10));
  EXPECT_TRUE(Began(g, 50, 50, 20));
}

TEST_F(SwipeGestureTest, AFingerStillForMoreThanTheHistoryRestsAtOnce) {
  TFloatGesture g(0.001f, 0.01f);
  Began(g, 500, 0, 0);
  Changed(g, TInfo::kMoved, 400, 0, 50);
  // Both earlier samples are dropped, since 151 is past 0 + 100 and 50 + 100. One sample gives no
  // pair to measure, so the velocity is zero despite the decay.
  EXPECT_FALSE(Changed(g, TInfo::kEnded, 400, 0, 151));
  EXPECT_EQ(posted, (std::vector<int>{TSwipeGesture::kSwipeEndEvent}));
  EXPECT_FALSE(g.IsFlinging());
  EXPECT_EQ(TaskCount(), 0u);
}

TEST_F(SwipeGestureTest, AFlingDecaysAlikeInBothDirectionsAndPostsItsRest) {
  for (const int direction : {-1, 1}) {
    posted.clear();
    clock.Set(1000);
    TFloatGesture g(0.001f, 0.01f);
    g.position = TVec2(0.5f, 0.0f);
    Began(g, 500, 0, 0);
    Changed(g, TInfo::kMoved, 500 + direction * 50, 0, 50);
    Changed(g, TInfo::kEnded, 500 + direction * 100, 0, 100);
    // 100 pixels over the last 100 ms: 1 pixel per millisecond.
    ASSERT_TRUE(g.IsFlinging());
    EXPECT_FALSE(g.IsActive());
    const float released = g.position.x;
    // Each 50-pixel step lasts 50 ms and counts for half the window, so the two add up to 1 pixel
    // per millisecond. The position has moved 100 * 0.001 by the release.
    EXPECT_FLOAT_EQ(released, 0.5f - direction * 0.1f);

    RunTasks(1001);
    const float first = g.position.x - released;
    EXPECT_NEAR(first, -direction * 0.001f, 1e-7);
    RunTasks(1100);
    const float before = g.position.x;
    RunTasks(1101);
    // Both frames last 1 ms, so their ratio is the ratio of the velocities: 0.99 to the power of
    // the 100 ms that passed between them.
    EXPECT_NEAR((g.position.x - before) / first, std::pow(0.99f, 100.0f), 1e-3) << direction;
    EXPECT_NEAR(std::pow(0.99f, 100.0f), 0.366f, 1e-3);
    EXPECT_TRUE(posted.empty());

    // It runs until the speed is below 0.0001 pixels per ms, then posts once.
    uint32_t now = 1101;
    while (g.IsFlinging() && now < 100000) RunTasks(now += 16);
    EXPECT_FALSE(g.IsFlinging());
    EXPECT_EQ(posted, (std::vector<int>{TSwipeGesture::kSwipeEndEvent}));
    // The gesture keeps its finished fling until a new touch or its destruction, so the link still
    // runs; the cleared alive flag keeps it from posting again.
    RunTasks(now + 16);
    EXPECT_EQ(posted.size(), 1u);
  }
  // The dropped flings left the task list.
  RunTasks(200000);
  EXPECT_EQ(TaskCount(), 0u);
}

TEST_F(SwipeGestureTest, ANewTouchStopsAFlingWithoutTheEndEvent) {
  TFloatGesture g(0.0001f, 0.01f);
  Began(g, 500, 0, 0);
  Changed(g, TInfo::kEnded, 400, 0, 50);
  ASSERT_TRUE(g.IsFlinging());
  RunTasks(1010);
  // Tracking the new touch drops the fling before anything else. No end is posted because the
  // swipe has not come to rest but goes on under the new finger.
  EXPECT_TRUE(Began(g, 300, 0, 100));
  EXPECT_FALSE(g.IsFlinging());
  const TVec2 held = g.position;
  RunTasks(1100);
  EXPECT_EQ(g.position.x, held.x);
  EXPECT_EQ(TaskCount(), 0u);
  EXPECT_TRUE(posted.empty());
}

TEST_F(SwipeGestureTest, AGestureDestroyedWhileFlingingLeavesTheTaskList) {
  auto g = std::make_unique<TFloatGesture>(0.0001f, 0.01f);
  Began(*g, 500, 0, 0);
  Changed(*g, TInfo::kEnded, 400, 0, 50);
  ASSERT_EQ(TaskCount(), 1u);
  g.reset();
  // The list's link holds only a weak reference. Once the gesture is gone it cannot be locked, so
  // the link answers false without reaching the gesture and is removed.
  RunTasks(1016);
  EXPECT_EQ(TaskCount(), 0u);
  EXPECT_TRUE(posted.empty());
}

TEST_F(SwipeGestureTest, AFlingWithoutTheTaskListRestsAtOnce) {
  platform.reset();
  TFloatGesture g(0.0001f, 0.01f);
  Began(g, 500, 0, 0);
  // The velocity is not zero here, so the gesture does try to fling; finding no task list, it
  // posts the end itself.
  Changed(g, TInfo::kEnded, 400, 0, 50);
  EXPECT_FALSE(g.IsFlinging());
  EXPECT_EQ(posted, (std::vector<int>{TSwipeGesture::kSwipeEndEvent}));
}

TEST_F(SwipeGestureTest, ACancelledTouchEndsTheTrackingSoTheNextOneIsClaimed) {
  TFloatGesture g(0.01f, 0.01f);
  Began(g, 100, 0, 0);
  Changed(g, TInfo::kMoved, 90, 0, 10);
  // The same touch ending normally would fling: 10 pixels in 10 ms weigh in at 0.1 pixel per
  // millisecond. A cancel returns before the velocity is measured.
  EXPECT_FALSE(Changed(g, TInfo::kCancelled, 90, 0, 20));
  EXPECT_FALSE(g.IsActive());
  EXPECT_FALSE(g.IsFlinging());
  EXPECT_EQ(posted, (std::vector<int>{TSwipeGesture::kSwipeEndEvent}));
  EXPECT_TRUE(Began(g, 10, 10, 30));
}

TEST_F(SwipeGestureTest, AnEndWithoutAnEventBusIsDropped) {
  TSwipeGesture::SetEventPoster(nullptr);
  TFloatGesture g(0.01f, 0.5f);
  Began(g, 100, 0, 0);
  Changed(g, TInfo::kEnded, 100, 0, 10);
  EXPECT_FALSE(g.IsActive());
}

TEST_F(SwipeGestureTest, DecayIsAFractionAndIdentityFollowsTheClasses) {
  // Decay goes through the same clamp as the position: not a number and negative values become 0,
  // and values above 1 become 1.
  EXPECT_EQ(TFloatGesture(1.0f, std::nanf("")).GetDecay(), 0.0f);
  EXPECT_EQ(TFloatGesture(1.0f, -0.5f).GetDecay(), 0.0f);
  EXPECT_EQ(TFloatGesture(1.0f, 7.0f).GetDecay(), 1.0f);
  EXPECT_EQ(TFloatGesture(1.0f, 0.7f).GetDecay(), 0.7f);

  TFloatGesture g(1.0f, 0.0f);
  EXPECT_STREQ(g.ClassName(), "TSwipeGesture");
  EXPECT_TRUE(g.IsKindOf(TSwipeGesture::ClassId()));
  EXPECT_TRUE(g.IsKindOf(TTouchHandler::ClassId()));
  EXPECT_FALSE(g.IsKindOf(nullptr));
}

}  // namespace
}  // namespace FW51
