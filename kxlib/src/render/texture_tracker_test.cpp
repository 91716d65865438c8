/*
 * Runs the tracker on real surfaces in a small GL context and compares its totals with sizes
 * computed at 4 bytes per pixel. The budget is a platform setting that the tracker reads in
 * BeginFrame, so each budget test sets it first and then begins a frame.
 */
#include "render/texture_tracker.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/platform.h"
#include "render/proxy_texture.h"
#include "render/surface_texture.h"
#include "render/test_texture.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

class TextureTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(context.IsValid()); }
  // Settings outlive the test, so the budget is cleared again for the tests that follow.
  void TearDown() override { TPlatform::SetSetting("virtualvram", ""); }

  static std::shared_ptr<TSurfaceTexture> Surface(int size) {
    return TSurfaceTexture::CreateBlank(size, size, true, TSurfaceTexture::kBlankPlain, true,
                                        false, "");
  }

  kxtest::TScopedGLContext context{16, 16};
};

TEST_F(TextureTrackerTest, TotalFollowsTexturesAsTheyLoadAndAreReleased) {
  TPlatform::SetSetting("virtualvram", "1000000");
  TTextureTracker tracker;
  tracker.BeginFrame();
  EXPECT_EQ(tracker.GetBudget(), 1000000);
  std::shared_ptr<TSurfaceTexture> a = Surface(32);
  std::shared_ptr<TSurfaceTexture> b = Surface(16);
  tracker.Touch(a);
  tracker.Touch(a);  // once per surface
  std::shared_ptr<TProxyTexture> frame = TProxyTexture::Create("", 0, 0, 8, 8, b, false);
  tracker.Touch(frame);  // counts its source
  tracker.Touch(testing::TTestTexture::Make(64, 64));  // no surface: not tracked
  // 4096 bytes for a and 1024 for b. The second touch of a adds nothing, and the proxy leads to b.
  EXPECT_EQ(tracker.GetUsed(), 32 * 32 * 4 + 16 * 16 * 4);
  EXPECT_EQ(tracker.GetAddedThisFrame(), 32 * 32 * 4 + 16 * 16 * 4);

  tracker.BeginFrame();
  EXPECT_EQ(tracker.GetAddedThisFrame(), 0);
  // The tracker holds only weak references, so this releases the surface; the total follows at the
  // next BeginFrame.
  a.reset();
  tracker.BeginFrame();
  EXPECT_EQ(tracker.GetUsed(), 16 * 16 * 4);
  EXPECT_EQ(tracker.GetCount(), 1u);
  tracker.Reset();
  EXPECT_EQ(tracker.GetUsed(), 0);
}

TEST_F(TextureTrackerTest, DropsTheLeastRecentlyUsedOverBudget) {
  // Exactly one 32 x 32 surface: 32 x 32 x 4 = 4096.
  TPlatform::SetSetting("virtualvram", "4096");
  TTextureTracker tracker;
  tracker.BeginFrame();
  std::shared_ptr<TSurfaceTexture> first = Surface(32);
  std::shared_ptr<TSurfaceTexture> second = Surface(32);
  tracker.Touch(first);
  tracker.Touch(second);
  // The second surface brings the total to 8192, so the first is dropped. The remaining 4096
  // equals the budget and stays, since only a larger total causes a drop.
  EXPECT_EQ(tracker.GetUsed(), 4096);
  EXPECT_EQ(tracker.GetCount(), 1u);
  // A change of budget empties the accounts.
  TPlatform::SetSetting("virtualvram", "8192");
  tracker.BeginFrame();
  EXPECT_EQ(tracker.GetUsed(), 0);
}

TEST_F(TextureTrackerTest, TheProcessTrackerKeepsNoAccounts) {
  TTextureTracker& tracker = TTextureTracker::GetInstance();
  EXPECT_EQ(&tracker, &TTextureTracker::GetInstance());
  tracker.BeginFrame();
  // Even a real surface leaves the totals at zero.
  tracker.Touch(Surface(8));
  EXPECT_EQ(tracker.GetAddedThisFrame(), 0);
  EXPECT_EQ(tracker.GetUsed(), 0);
}

}  // namespace
}  // namespace FW51
