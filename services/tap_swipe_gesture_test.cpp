/*
 * Drives the tap-or-swipe handler with hand-timed touches and checks the pointer calls that reach
 * a logging list, the list's scroll offset and the handler's state. The fixture builds the
 * windows, then the swipe gesture, then the handler that feeds it, and applies the dispatcher's
 * pending changes before a touch is sent. Touches pass through the one shared dispatcher, so it is
 * reset before and after each test. Distances derive from the scaled thresholds, so the tests hold
 * at other screen scales.
 */
#include "services/tap_swipe_gesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/coordinate_scaling.h"
#include "services/services_test_support.h"
#include "windows/modal_window.h"
#include "windows/swipe_position_gesture.h"
#include "windows/window_test_support.h"

namespace {

using FW51::TTapSwipeGesture;
using TInfo = FW51::TEvent::TTouchInfo;

constexpr float kNoLimit = std::numeric_limits<float>::max();

// A 200 x 100 container at (0, 100) of a modal window, holding a logging list 200 x 400 tall.
class TapSwipeGestureTest : public services_testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    ResetDispatcher();
    dialog = new FW51::TModalWindow();
    dialog->SetName("dialog");
    windows->PushModal(dialog);
    dialog->SetSize(1024, 768);
    container = new FW51::TWindow();
    dialog->AddChild(container, true);
    container->SetPosition(0, 100);
    container->SetSize(200, 100);
    // The list is 300 taller than its container, which leaves room to scroll. Its top starts at 0
    // in the container, so a negative top later means it has scrolled up.
    list = new FW51::testing::TLogWindow(&log, "list", 0, 0, 200, 400);
    container->AddChild(list, true);
    list->handleDown = true;
    list->handleUp = true;
    list->handleMove = true;
    swipe = std::make_shared<FW51::TSwipePositionGesture>(list, nullptr, 0.0f,
                                                          FW51::TVec2(kNoLimit, kNoLimit));
    gesture = std::make_shared<TTapSwipeGesture>(list, swipe, false);
    FW51::TTouchDispatcher::GetInstance()->ApplyPendingChanges();
    radius = TTapSwipeGesture::GetTapRadius();
    speed = TTapSwipeGesture::GetMinimumSpeed();
  }
  void TearDown() override {
    // The handler shares ownership of the swipe gesture, so both pointers are dropped, and the
    // dispatcher then settled, before the base fixture tears down.
    gesture.reset();
    swipe.reset();
    ResetDispatcher();
    ServicesTest::TearDown();
  }

  static void ResetDispatcher() {
    FW51::TTouchDispatcher* d = FW51::TTouchDispatcher::GetInstance();
    // Some tests finish with the finger still down. Without this, that touch would carry over into
    // the next test, because the dispatcher outlives the fixture.
    d->CancelAllTouches();
    FW51::TKxVectorList<TInfo> none;
    d->Dispatch(none);
    d->ApplyPendingChanges();
  }

  static bool Send(int phase, int x, int y, unsigned time) {
    TInfo info;
    // The fixed id makes successive calls the same finger. Times are in milliseconds and set by
    // the caller, so speeds do not depend on how fast the test runs.
    info.id = 1;
    info.phase = phase;
    info.x = x;
    info.y = y;
    info.time = time;
    FW51::TKxVectorList<TInfo> touches;
    touches.Add(info);
    return FW51::TTouchDispatcher::GetInstance()->Dispatch(touches);
  }

  FW51::TModalWindow* dialog = nullptr;
  FW51::TWindow* container = nullptr;
  FW51::testing::TLogWindow* list = nullptr;
  std::vector<std::string> log;
  std::shared_ptr<FW51::TSwipePositionGesture> swipe;
  std::shared_ptr<TTapSwipeGesture> gesture;
  int radius = 0;
  int speed = 0;
};

TEST_F(TapSwipeGestureTest, TheThresholdsFollowTheScreensScale) {
  EXPECT_EQ(TTapSwipeGesture::GetTapRadius(), FW51::ScaleCoordinate(10));
  EXPECT_EQ(TTapSwipeGesture::GetSwipeLimit(), FW51::ScaleCoordinate(860));
  EXPECT_EQ(TTapSwipeGesture::GetMinimumSpeed(), FW51::ScaleCoordinate(20));
  // The other tests need a positive radius: at 0, the tap test's radius - 1 would be negative and
  // the flick's 3 * radius would not move at all.
  EXPECT_GT(radius, 0);
  EXPECT_STREQ(gesture->ClassName(), "TTapSwipeGesture");
  EXPECT_TRUE(gesture->IsKindOf(TTapSwipeGesture::ClassId()));
  EXPECT_TRUE(gesture->IsKindOf(FW51::TTouchHandler::ClassId()));
  // The swipe gesture is fed by the handler alone.
  EXPECT_FALSE(FW51::TTouchDispatcher::GetInstance()->IsRegistered(swipe.get()));
  EXPECT_TRUE(FW51::TTouchDispatcher::GetInstance()->IsRegistered(gesture.get()));
}

TEST_F(TapSwipeGestureTest, ATouchInsideTheTapRadiusStaysATap) {
  // With a radius of 10 the finger goes 9 pixels in 1 ms, from 150 to 141. That is fast enough for
  // a swipe, so distance alone keeps it a tap.
  const int inside = radius - 1;
  EXPECT_TRUE(Send(TInfo::kBegan, 50, 150, 1000));
  EXPECT_TRUE(Send(TInfo::kMoved, 50, 150 - inside, 1001));
  EXPECT_TRUE(Send(TInfo::kEnded, 50, 150 - inside, 1002));
  const std::string y = std::to_string(150 - inside);
  EXPECT_EQ(log,
            (std::vector<std::string>{"list:down 50,150", "list:move 50," + y, "list:up 50," + y}));
  EXPECT_EQ(list->GetRect().top, 0);
  EXPECT_FALSE(gesture->IsSwiping());
  EXPECT_FALSE(swipe->IsActive());
}

TEST_F(TapSwipeGestureTest, AFastFlickScrollsAndTheSwipeTakesTheEnd) {
  EXPECT_TRUE(Send(TInfo::kBegan, 50, 190, 1000));
  // Far beyond the tap radius within 10 ms: a swipe.
  EXPECT_TRUE(Send(TInfo::kMoved, 50, 190 - 3 * radius, 1010));
  EXPECT_TRUE(gesture->IsSwiping());
  // The press was already delivered when the finger landed, so the list gets a leave to drop its
  // pressed look, and the swiping move itself is not passed on.
  EXPECT_EQ(log, (std::vector<std::string>{"list:down 50,190", "list:leave"}));
  EXPECT_EQ(list->GetRect().top, -3 * radius) << "the list follows the finger from its start";
  // The finger stands still: no swipe at this move, so it reaches the list as a move.
  Send(TInfo::kMoved, 50, 190 - 3 * radius, 1500);
  EXPECT_EQ(log.back(), "list:move 50," + std::to_string(190 - 3 * radius));
  log.clear();
  // The end belongs to the swipe: no release reaches the list.
  Send(TInfo::kEnded, 50, 190 - 3 * radius, 1510);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(swipe->IsActive());
}

TEST_F(TapSwipeGestureTest, ASlowDragNeverSwipes) {
  // First move just past the radius after a second, then a pixel every 200 ms.
  EXPECT_TRUE(Send(TInfo::kBegan, 50, 190, 1000));
  // With a radius of 10 this is 11 pixels in 1000 ms, 11 pixels per second against a minimum of
  // 20. The later moves make 5 per second, so the finger is beyond the radius and only its speed
  // rules out a swipe.
  int y = 190 - radius - 1;
  unsigned time = 2000;
  Send(TInfo::kMoved, 50, y, time);
  for (int i = 0; i < 10; ++i) Send(TInfo::kMoved, 50, --y, time += 200);
  EXPECT_FALSE(gesture->IsSwiping());
  const FW51::TVec2& velocity = gesture->GetVelocity();
  EXPECT_LT(velocity.x * velocity.x + velocity.y * velocity.y, static_cast<float>(speed * speed));
  Send(TInfo::kEnded, 50, y, time + 10);
  EXPECT_EQ(log.back(), "list:up 50," + std::to_string(y));
  EXPECT_EQ(list->GetRect().top, 0);
}

TEST_F(TapSwipeGestureTest, AMoveBeyondTheSwipeLimitIsNoSwipe) {
  const int limit = TTapSwipeGesture::GetSwipeLimit();
  EXPECT_TRUE(Send(TInfo::kBegan, 50, 190, 1000));
  // The speed is far above the minimum, so only the distance refuses the swipe. The point is also
  // well right of the list, which still gets the move because it took the press.
  Send(TInfo::kMoved, 50 + limit + 1, 190, 1010);
  EXPECT_FALSE(gesture->IsSwiping());
  EXPECT_EQ(log.back(), "list:move " + std::to_string(51 + limit) + ",190");
}

TEST_F(TapSwipeGestureTest, TheFirstMoveCountsFromTheBeginAndEqualTimesKeepTheSpeed) {
  // The late start time matters: measured from time 0 instead of from the press, the first move
  // would look almost motionless.
  EXPECT_TRUE(Send(TInfo::kBegan, 50, 190, 50000));
  const int step = 2 * radius;
  Send(TInfo::kMoved, 50, 190 - step, 50010);
  // 2R pixels in 10 ms; weight of the new speed 1 - 0.85^(10 / 16.66).
  const double weight = 1.0 - std::pow(0.85, 10.0 / 16.66);
  // With a radius of 10, 20 pixels in 10 ms is 2000 per second, times a weight of about 0.093
  // gives 186. The value is positive although the finger moves up.
  EXPECT_NEAR(gesture->GetVelocity().y, step * 100.0 * weight, 0.5);
  const float before = gesture->GetVelocity().y;
  // A move at the same time gives no speed of its own.
  Send(TInfo::kMoved, 50, 190 - step - 5, 50010);
  EXPECT_TRUE(std::isfinite(gesture->GetVelocity().x));
  EXPECT_TRUE(std::isfinite(gesture->GetVelocity().y));
  EXPECT_FLOAT_EQ(gesture->GetVelocity().y, before);
}

TEST_F(TapSwipeGestureTest, TouchesAreRefusedUnderAnotherModalOrWhenDisabled) {
  list->SetFlags(list->GetFlags() & ~FW51::TWindow::kFlagEnabled);
  EXPECT_FALSE(Send(TInfo::kBegan, 50, 150, 1000));
  // Ends the refused touch, so that the next begin with the same id is a new one.
  Send(TInfo::kEnded, 50, 150, 1010);
  list->SetFlags(list->GetFlags() | FW51::TWindow::kFlagEnabled);

  auto* other = new FW51::TModalWindow();
  other->SetName("other");
  windows->PushModal(other);
  EXPECT_FALSE(Send(TInfo::kBegan, 50, 150, 2000));
  Send(TInfo::kEnded, 50, 150, 2010);
  EXPECT_TRUE(log.empty());

  // A window that refuses the press leaves the swipe gesture idle.
  windows->DoPopModal("other");
  windows->Update();
  list->handleDown = false;
  EXPECT_FALSE(Send(TInfo::kBegan, 50, 150, 3000));
  EXPECT_FALSE(swipe->IsActive());
}

TEST_F(TapSwipeGestureTest, WithRestrictToParentOnlyTouchesInsideTheParentCount) {
  gesture.reset();
  // The unrestricted handler must be gone first, or it could still take the touch below the
  // container.
  FW51::TTouchDispatcher::GetInstance()->ApplyPendingChanges();
  auto restricted = std::make_shared<TTapSwipeGesture>(list, swipe, true);
  FW51::TTouchDispatcher::GetInstance()->ApplyPendingChanges();
  // The list spans 100 to 500 on the screen and the container only 100 to 200, so 250 is on the
  // list but outside its parent.
  EXPECT_FALSE(Send(TInfo::kBegan, 50, 250, 1000));  // below the container
  Send(TInfo::kEnded, 50, 250, 1010);
  EXPECT_TRUE(Send(TInfo::kBegan, 50, 150, 2000));
  Send(TInfo::kEnded, 50, 150, 2010);
  EXPECT_EQ(log, (std::vector<std::string>{"list:down 50,150", "list:up 50,150"}));
}

}  // namespace
