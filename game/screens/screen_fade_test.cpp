/*
 * Checks the black fade from the window file that creates it to the pixels it leaves. The first
 * fixture covers class identity, the design rectangle and which fade the Lua global reaches as
 * fades come and go. The second needs a GL context: it draws over a white root, so the brightness
 * read back shows how much black was laid on top. Alphas go in through the Lua global, as a game
 * script would set them.
 */
#include "game/screens/screen_fade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "game/screens/sprite_window.h"
#include "game/testing/screens_test_support.h"
#include "render/renderer.h"
#include "testing/display_frames.h"
#include "testing/gl_context.h"
#include "windows/screen.h"

namespace {

using screens_test::ScreensTest;

constexpr const char kFadeFile[] = R"(
MakeDialog{
  ScreenFade{ name = 'fade', x = 0, y = 0, w = 1024, h = 768 },
})";

// Named differently from the first fade, so both can be open at once and be found separately.
constexpr const char kSecondFadeFile[] = R"(
MakeDialog{
  ScreenFade{ name = 'second', x = 0, y = 0, w = 1024, h = 768 },
})";

class ScreenFadeTest : public ScreensTest {};

TEST_F(ScreenFadeTest, AFadeFromAWindowFileIsAWindowOfItsOwnKindWithTheFullScreenDesign) {
  Open("windows/fade.lua", kFadeFile);
  FW51::TWindow* window = Find("fade");
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->ClassName(), "TScreenFade");
  EXPECT_TRUE(window->IsKindOf(FW51::TWindow::ClassId()));
  EXPECT_TRUE(window->IsKindOf(TScreenFade::ClassId()));
  EXPECT_FALSE(window->IsKindOf(TSpriteWindow::ClassId()));
  EXPECT_TRUE(window->IsA(TScreenFade::ClassId()));
  auto* fade = FW51::window_cast<TScreenFade>(window);
  ASSERT_EQ(fade, window);
  EXPECT_EQ(FW51::window_cast<TSpriteWindow>(window), nullptr);

  EXPECT_FALSE(fade->GetDesignRect(nullptr));
  // Starts with values unlike the expected ones, so the comparison below passes only if the call
  // really wrote the rectangle.
  FW51::TRect design(1, 2, 3, 4);
  EXPECT_TRUE(fade->GetDesignRect(&design));
  EXPECT_EQ(design, FW51::TRect(0, 0, 1024, 768));
  EXPECT_EQ(fade->GetFade(), 0.0f);
}

TEST_F(ScreenFadeTest, SetFadeReachesTheNewestFadeAndNothingOnceItIsGone) {
  Open("windows/fade.lua", kFadeFile);
  auto* first = Find<TScreenFade>("fade");
  ASSERT_NE(first, nullptr);
  Call("SetFade", {0.25});
  EXPECT_FLOAT_EQ(first->GetFade(), 0.25f);

  Open("windows/second.lua", kSecondFadeFile);
  auto* second = Find<TScreenFade>("second");
  ASSERT_NE(second, nullptr);
  // The second fade's constructor bound the global again, so this call changes the newer window
  // and leaves the first at 0.25.
  Call("SetFade", {0.75});
  EXPECT_FLOAT_EQ(second->GetFade(), 0.75f);
  EXPECT_FLOAT_EQ(first->GetFade(), 0.25f) << "the first fade gave up the global";

  // Deleted: the global only traces, and the first fade is not reached either.
  second->GetParent()->RemoveChild(second);
  // Taken off its parent first, so the parent does not keep a pointer to the deleted window.
  delete second;
  // Cleared after the delete, so the trace found below can only come from the call that follows.
  lines.clear();
  Call("SetFade", {1.0});
  EXPECT_FLOAT_EQ(first->GetFade(), 0.25f);
  EXPECT_TRUE(Traced("SetFade: called after its owner was destroyed"));
}

// Drawing on a 1024 x 768 surface over a white root screen.
class ScreenFadeDrawTest : public ScreensTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    ScreensTest::SetUp();
    renderer = FW51::TRenderer::GetInstance();
    // The renderer settings come after the base set-up and need the GL context checked above.
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(FW51::TRect(0, 0, kWidth, kHeight));
    renderer->PushClipRect(FW51::TRect(0, 0, kWidth, kHeight));
    root->color = FW51::TColor(1, 1, 1, 1);
  }
  void TearDown() override {
    // The windows go before the renderer. The context is a member of the fixture, so it outlives
    // both.
    ScreensTest::TearDown();
    FW51::TRenderer::DeleteInstance();
  }

  kxtest::TImage Frame() {
    windows->Draw();
    return kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
  }

  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  static constexpr std::array<uint8_t, 4> kBlack{0, 0, 0, 255};
  static constexpr std::array<uint8_t, 4> kWhite{255, 255, 255, 255};

  kxtest::TScopedGLContext context{kWidth, kHeight};
  FW51::TRenderer* renderer = nullptr;
};

TEST_F(ScreenFadeDrawTest, FullFadeBlacksOutTheScreenAndNoFadeDrawsNothing) {
  WritePng(TScreenFade::kTextureName, 4, 4, {0, 0, 0, 255});
  Open("windows/fade.lua", kFadeFile);
  auto* fade = Find<TScreenFade>("fade");
  ASSERT_NE(fade, nullptr);

  Call("SetFade", {1.0});
  kxtest::TImage image = Frame();
  kxtest::SavePng(kxtest::ArtifactDir() + "/screen_fade_full.png", image);
  // The centre and all four corners, since a cover that is too small or off centre would miss a
  // corner first.
  for (const auto& [x, y] : {std::pair{0, 0}, {512, 384}, {1023, 767}, {1023, 0}, {0, 767}}) {
    EXPECT_EQ(image.At(x, y), kBlack) << x << "," << y;
  }

  Call("SetFade", {0.5});
  image = Frame();
  // White under black at alpha 0.5 gives 255 x 0.5 = 127.5, and the tolerance of 2 takes in
  // rounding.
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(image.At(512, 384)[channel], 128, 2) << "half the white shows through";
  }

  Call("SetFade", {0.0});
  image = Frame();
  for (const auto& [x, y] : {std::pair{0, 0}, {512, 384}, {1023, 767}}) {
    EXPECT_EQ(image.At(x, y), kWhite) << x << "," << y;
  }
}

// On a desktop's window a fade asks for a frame at each new alpha, and for none while it holds.
TEST_F(ScreenFadeDrawTest, EachStepOfAFadeIsDrawnAndAHeldFadeDrawsNothing) {
  WritePng(TScreenFade::kTextureName, 4, 4, {0, 0, 0, 255});
  Open("windows/fade.lua", kFadeFile);
  ASSERT_NE(Find<TScreenFade>("fade"), nullptr);
  kxtest::TDisplayFrames frames(*now);
  // The result is dropped, so a frame owed to opening the window is not counted in the string.
  frames.Frame(17);
  std::string drawn;
  for (int step = 0; step <= 20; ++step) {
    // Up to black over ten frames, then held.
    Call("SetFade", {std::min(step, 10) / 10.0});
    drawn += frames.Frame(17) ? '1' : '0';
  }
  // Step 0 sets the alpha the fade already has, steps 1 to 10 each bring a new one, and steps 11
  // to 20 repeat 1.0: one 0, ten 1s, ten 0s.
  EXPECT_EQ(drawn, "011111111110000000000") << "alpha 0 was there already";
}

// No picture is written here, so even alpha 1 leaves the white root showing.
TEST_F(ScreenFadeDrawTest, WithoutItsTextureTheFadeDrawsNothing) {
  Open("windows/fade.lua", kFadeFile);
  ASSERT_NE(Find<TScreenFade>("fade"), nullptr);
  Call("SetFade", {1.0});
  EXPECT_EQ(Frame().At(512, 384), kWhite);
}

}  // namespace
