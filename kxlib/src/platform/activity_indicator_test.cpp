#include "platform/activity_indicator.h"

#include <gtest/gtest.h>

#include "core/color.h"
#include "platform/platform_data.h"
#include "render/renderer.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

constexpr int kSize = 64;

class ActivityIndicatorDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    renderer = TRenderer::GetInstance();
    renderer->SetViewport(TRect(0, 0, kSize, kSize));
    renderer->PushClipRect(TRect(0, 0, kSize, kSize));
  }
  void TearDown() override {
    TRenderer::DeleteInstance();
    delete new TPlatformData(nullptr, nullptr, nullptr);  // releases the spinner
  }

  // Draws a black frame, as any frame drawer would, leaving the spinner to the renderer's frame
  // overlay the engine registers; counts the lit pixels inside and outside the spinner's square
  // (with a pixel to spare: the renderer's rectangle edges may cover one more row or column).
  void DrawFrame(const ActivityIndicator& indicator, int& inside, int& outside) {
    ASSERT_TRUE(renderer->BeginDraw());
    renderer->FillRect(TRect(0, 0, kSize, kSize), TColor(0, 0, 0, 1), nullptr);
    renderer->EndDraw();
    const kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize, true);
    const TRect& bounds = indicator.GetBounds();
    inside = 0;
    outside = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (image.At(x, y)[0] < 16) continue;
        const bool in = x >= bounds.left - 1 && x <= bounds.right && y >= bounds.top - 1 &&
                        y <= bounds.bottom;
        (in ? inside : outside) += 1;
      }
    }
  }

  kxtest::TScopedGLContext context{kSize, kSize};
  TRenderer* renderer = nullptr;
};

TEST_F(ActivityIndicatorDrawTest, EveryFrameShowsItInsideItsSquareOnlyWhileSpinning) {
  TPlatformData::StartActivityIndicator(0, 30, 34);
  ActivityIndicator* indicator = TPlatformData::GetActivityIndicator();
  ASSERT_NE(indicator, nullptr);
  int inside = 0;
  int outside = 0;
  DrawFrame(*indicator, inside, outside);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);

  TPlatformData::StopActivityIndicator();
  DrawFrame(*indicator, inside, outside);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(outside, 0);
}

TEST(ActivityIndicatorTest, WithoutARendererDrawingDoesNothing) {
  ActivityIndicator indicator;
  indicator.startAnimating(0, 10, 10);
  indicator.Draw();
  EXPECT_TRUE(indicator.IsAnimating());
}

}  // namespace
}  // namespace FW51
