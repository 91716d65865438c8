/*
 * Tests the instance against a platform time that moves only when a test advances it, so expected
 * times are exact. The fixture's clock reads 0 when a test begins, and most expectations follow
 * from start time, pause time and clock time in milliseconds. Further tests cover class checks
 * through an inner animation and the conversion from seconds.
 */
#include "sprites/animation_instance.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "script/clock.h"
#include "sprites/animation.h"

namespace FW51 {
namespace {

// Reports whatever length and inner animation it is given, so a test controls the limit that
// GetPosition clamps to.
class TFixedAnimation : public TAnimation {
 public:
  TFixedAnimation(float length, std::shared_ptr<TAnimation> inner = nullptr)
      : TAnimation("fixed"), length(length), inner(std::move(inner)) {}
  float GetLength() const override { return length; }
  std::shared_ptr<TAnimation> GetInnerAnimation() const override { return inner; }
  float length;
  std::shared_ptr<TAnimation> inner;
};

// The class id of a kind only an inner animation has.
const void* OtherKind() { return reinterpret_cast<const void*>(&OtherKind); }

// Adds its own class id to the inherited ones, so a positive answer for OtherKind can come only
// from an object of this class.
class TOtherAnimation : public TFixedAnimation {
 public:
  using TFixedAnimation::TFixedAnimation;
  bool IsKindOf(const void* classId) const override {
    return classId == OtherKind() || TFixedAnimation::IsKindOf(classId);
  }
};

class AnimationInstanceTest : public ::testing::Test {
 protected:
  AnimationInstanceTest() { clock->Start(); }

  // Declared before the clock so that the hook is in place when the clock is created and started.
  TClock::TPlatformTimeHook time{5000};
  std::shared_ptr<TClock> clock = TClock::Create();
  std::shared_ptr<TFixedAnimation> animation = std::make_shared<TFixedAnimation>(2.0f);
};

TEST_F(AnimationInstanceTest, ClassTestsLookThroughTheInnerAnimation) {
  auto outer = std::make_shared<TFixedAnimation>(1.0f, std::make_shared<TOtherAnimation>(1.0f));
  EXPECT_TRUE(outer->IsKindOf(TAnimation::ClassId()));
  EXPECT_TRUE(outer->IsKindOf(TAsset::ClassId()));
  // The outer object is not of this kind itself; the answer comes from its inner animation, while
  // IsA below looks at the outer alone.
  EXPECT_TRUE(outer->IsKindOf(OtherKind()));
  EXPECT_FALSE(outer->IsA(OtherKind()));
  EXPECT_TRUE(outer->IsA(TAnimation::ClassId()));
  EXPECT_FALSE(animation->IsKindOf(OtherKind()));
  EXPECT_STREQ(animation->GetClassName(), "TAnimation");
  EXPECT_EQ(animation->GetName(), str("fixed"));
}

TEST_F(AnimationInstanceTest, PositionIsHeldWithinTheLength) {
  TAnimationInstance instance(animation, clock);
  EXPECT_EQ(instance.GetPosition(), 0.0f);
  time.Advance(1500);
  EXPECT_FLOAT_EQ(instance.GetPosition(), 1.5f);
  // The clock is now at 3000 ms, past the length of 2 s: the position stops at 2 while the elapsed
  // time goes on to 3.
  time.Advance(1500);
  EXPECT_FLOAT_EQ(instance.GetPosition(), 2.0f);
  EXPECT_FLOAT_EQ(instance.GetElapsed(), 3.0f);
  instance.SetAnimation(nullptr);
  EXPECT_EQ(instance.GetPosition(), 0.0f);
}

TEST_F(AnimationInstanceTest, PausingHoldsTheElapsedTime) {
  TAnimationInstance instance(animation, clock);
  time.Advance(300);
  instance.SetPaused(true);
  time.Advance(1000);
  instance.SetPaused(true);  // already paused: the pause keeps its start
  EXPECT_FLOAT_EQ(instance.GetElapsed(), 0.3f);
  // Resuming at 1300 moves the start from 0 to 1000, so the 300 ms from before the pause remain.
  instance.SetPaused(false);
  EXPECT_FLOAT_EQ(instance.GetElapsed(), 0.3f);
  time.Advance(200);
  EXPECT_FLOAT_EQ(instance.GetElapsed(), 0.5f);
  // Without the early return this would add the whole clock time of 1500 to the start, since
  // pauseTime is back at 0.
  instance.SetPaused(false);  // running: nothing changes
  EXPECT_FLOAT_EQ(instance.GetElapsed(), 0.5f);
}

// The pause time recorded here equals the cleared value 0, so only the flag can tell the two
// states apart. Resuming at 100 moves the start to 100, and at 200 the elapsed time is 0.1 s.
TEST_F(AnimationInstanceTest, APauseAtClockTimeZeroIsAPause) {
  TAnimationInstance instance(animation, clock);
  instance.SetPaused(true);
  EXPECT_TRUE(instance.IsPaused());
  time.Advance(100);
  EXPECT_EQ(instance.GetElapsed(), 0.0f);
  instance.SetPaused(false);
  time.Advance(100);
  EXPECT_FLOAT_EQ(instance.GetElapsed(), 0.1f);
}

TEST_F(AnimationInstanceTest, SeekSetsTheElapsedTime) {
  TAnimationInstance instance(animation, clock);
  time.Advance(1000);
  // At clock time 1000 this puts the start at 750; the negative seek below puts it at 1000.
  instance.Seek(0.25f);
  EXPECT_FLOAT_EQ(instance.GetElapsed(), 0.25f);
  instance.Seek(-3.0f);
  EXPECT_EQ(instance.GetElapsed(), 0.0f);
  // Paused, the position holds at the sought value.
  instance.SetPaused(true);
  // The start becomes 500 and the pause time 1000, so the 400 ms that follow add nothing.
  instance.Seek(0.5f);
  time.Advance(400);
  EXPECT_FLOAT_EQ(instance.GetElapsed(), 0.5f);
}

TEST_F(AnimationInstanceTest, UpdateReanchorsWhenTheClockGoesBack) {
  time.Advance(1000);
  TAnimationInstance instance(animation, clock);
  // The start stays at 1000, so 400 - 1000 wraps to 4294966696 ms, while GetPosition checks the
  // order first and gives 0.
  clock->SetTime(400);
  // Before the update the difference wraps around.
  EXPECT_GT(instance.GetElapsed(), 4000000.0f);
  EXPECT_EQ(instance.GetPosition(), 0.0f);
  EXPECT_EQ(instance.Update(), 400u);
  EXPECT_EQ(instance.GetElapsed(), 0.0f);
}

TEST_F(AnimationInstanceTest, StopKeepsTheElapsedMilliseconds) {
  TAnimationInstance instance(animation, clock);
  time.Advance(1234);
  instance.SetPaused(true);
  time.Advance(100);
  // The start time turns from a clock reading into the 1234 ms elapsed at the pause; the 100 ms
  // after it do not count.
  instance.Stop();
  EXPECT_EQ(instance.GetStartTime(), 1234u);
  EXPECT_FALSE(instance.IsPaused());
  EXPECT_EQ(instance.GetAnimation(), nullptr);
  EXPECT_EQ(instance.GetClock(), clock);
}

TEST_F(AnimationInstanceTest, ClocksOwnedAndReplaced) {
  // Without a clock the instance runs its own.
  TAnimationInstance own(animation, nullptr);
  ASSERT_NE(own.GetClock(), nullptr);
  EXPECT_FALSE(own.GetClock()->IsPaused());
  // The instance's own clock follows the same hooked platform time as the fixture's.
  time.Advance(100);
  EXPECT_FLOAT_EQ(own.GetElapsed(), 0.1f);

  TAnimationInstance instance(animation, clock);
  time.Advance(100);
  auto other = TClock::Create();
  other->Start();
  other->SetTime(50);
  instance.SetClock(other);
  EXPECT_EQ(instance.GetClock(), other);
  // Start time 100 of the old clock, read against the new one: the difference wraps.
  EXPECT_EQ(instance.GetStartTime(), 100u);
  EXPECT_GT(instance.GetElapsed(), 4000000.0f);
  // The new clock reads 50, below the start of 100, so the start moves to 50.
  instance.Update();
  EXPECT_EQ(instance.GetElapsed(), 0.0f);
  instance.SetClock(nullptr);
  ASSERT_NE(instance.GetClock(), nullptr);
  // The local variable still holds the other clock, so the new one cannot have reused its address.
  EXPECT_NE(instance.GetClock(), other);
}

TEST(SecondsToMilliseconds, IsTruncatedAndClamped) {
  EXPECT_EQ(SecondsToMilliseconds(1.2345), 1234u);
  EXPECT_EQ(SecondsToMilliseconds(-1), 0u);
  // 1e12 seconds are 1e15 ms, far beyond 32 bits, so the largest value comes back.
  EXPECT_EQ(SecondsToMilliseconds(1e12), 4294967295u);
  EXPECT_EQ(SecondsToMilliseconds(std::numeric_limits<double>::quiet_NaN()), 0u);
}

}  // namespace
}  // namespace FW51
