/*
 * Checks the heroine's menu window from script to screen: a Lua dialog opens it, and the tests
 * read back its rectangle, her pose and the pixels drawn. The fixture supplies art whose colours
 * tell both the frame and the mirroring, so a few sampled pixels prove either. The last test also
 * steps a hooked clock and records which display frames were really drawn.
 */
#include "game/stations/nelo_window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/stations/nelo.h"
#include "game/testing/service_test_support.h"
#include "render/renderer.h"
#include "script/clock.h"
#include "sprites/animated_sprite.h"
#include "testing/display_frames.h"
#include "testing/gl_context.h"
#include "windows/modal_window.h"

namespace {

// The heroine's art: four frames of 16 x 32 standing on their feet, each with its left half in
// a colour of its own and its right half white.
class NeloWindowTest : public service_test::ServiceTest {
 protected:
  // Indexed by frame number from 0, so frame 3 is yellow. The timelines in SetUp number the same
  // frames from 1.
  static constexpr std::array<FW51::TColor32, 4> kFrameColours = {
      FW51::TColor32FromRGBA(255, 0, 0, 255), FW51::TColor32FromRGBA(0, 255, 0, 255),
      FW51::TColor32FromRGBA(0, 0, 255, 255), FW51::TColor32FromRGBA(255, 255, 0, 255)};

  void SetUp() override {
    ServiceTest::SetUp();
    Write("nelo/base.xml", service_test::AnimationXml("nelo/base", 4, 16, 32, 8, 32, {},
                                                      {{"IdleForward", {{1, 100}, {2, 100}}},
                                                       {"Wave", {{3, 100}, {4, 100}, {3, 100}}}}));
    std::vector<FW51::TColor32> pixels;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        // The frames lie side by side. For x = 50, 50 % 16 is 2, a left half, and 50 / 16 is 3, so
        // the pixel is yellow; x = 60 gives 12 and is white.
        pixels.push_back(x % 16 < 8 ? kFrameColours[static_cast<size_t>(x / 16)]
                                    : FW51::TColor32FromRGBA(255, 255, 255, 255));
      }
    }
    sheets.Add("nelo/base.png?noqueue", std::make_shared<FW51::testing::TSheetTexture>(
                                            64, 32, std::move(pixels), "nelo/base.png"));
    windows->RegisterWindowClass(TNeloWindow::kTypeName, &TNeloWindow::Create);
    // The same size as the images the tests draw, so window coordinates serve as pixel
    // coordinates.
    root->SetSize(256, 256);
    dialog->SetSize(256, 256);
  }

  // The keys are pasted into the Lua table after h = 5, so they must be empty or start with a
  // comma. Renaming the found window frees the name 'nelo': a second Open in the same test then
  // finds its own window and not the earlier one.
  TNeloWindow* Open(const std::string& keys) {
    Write("windows/nelo.lua",
          "MakeDialog{ NeloWindow{ name = 'nelo', x = 100, y = 100, w = 5, h = 5" + keys + " } }");
    Eval("ReadFile('windows/nelo.lua')");
    auto* window = FW51::window_cast<TNeloWindow>(dialog->FindChild("nelo", -1));
    if (window) window->SetName("opened");
    return window;
  }
};

TEST_F(NeloWindowTest, TheWindowTakesThePlaceAndSizeOfHerArt) {
  TNeloWindow* window = Open("");
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->ClassName(), "TNeloWindow");
  // The script's 5 x 5 gives way to her art: 100 - 8 = 92 and 100 - 32 = 68 for the corner, then
  // 16 and 32 more for the far edges.
  EXPECT_EQ(window->GetRect(), FW51::TRect(92, 68, 108, 100)) << "moved by (-8, -32), 16 x 32";
  EXPECT_EQ(window->GetDrawOffset(), FW51::TVec2(8, 32));
  EXPECT_EQ(window->GetFigure()->GetFacing(), eFacingDown);
  EXPECT_TRUE(window->GetFigure()->GetBody()->IsAnimating(-1)) << "no frame given: her pose plays";
}

TEST_F(NeloWindowTest, FlipMirrorsTheFigureAndFrameHoldsThatFrame) {
  kxtest::TScopedGLContext context{256, 256};
  ASSERT_TRUE(context.IsValid());
  TNeloWindow* plain = Open(", frame = 3");
  TNeloWindow* flipped = Open(", frame = 3, flip = true");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(flipped, nullptr);
  EXPECT_EQ(flipped->GetFigure()->GetFacing(), eFacingLeft);
  EXPECT_EQ(flipped->GetFigure()->GetBody()->GetFrame(), 3);
  EXPECT_FALSE(flipped->GetFigure()->GetBody()->IsAnimating(-1));
  const auto colour = [](const kxtest::TImage& image, int x, int y) {
    const auto p = image.At(x, y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  constexpr std::array<int, 3> kYellow{255, 255, 0};
  constexpr std::array<int, 3> kWhite{255, 255, 255};

  kxtest::TImage image = Frame(256, 256, [&] { plain->DrawTree(); });
  // The window covers x from 92 to 108, so its halves meet at 100: 94 samples the left one, 105
  // the right.
  EXPECT_EQ(colour(image, 94, 84), kYellow) << "frame 3's left half on the left";
  EXPECT_EQ(colour(image, 105, 84), kWhite);
  EXPECT_EQ(colour(image, 94, 69), kYellow) << "her art fills the window from its top";
  EXPECT_EQ(colour(image, 94, 99), kYellow) << "to its bottom";

  image = Frame(256, 256, [&] { flipped->DrawTree(); });
  EXPECT_EQ(colour(image, 94, 84), kWhite) << "mirrored";
  EXPECT_EQ(colour(image, 105, 84), kYellow);
  // Redrawn at the same clock, she keeps the frame.
  image = Frame(256, 256, [&] { flipped->DrawTree(); });
  EXPECT_EQ(colour(image, 105, 84), kYellow);
}

// "animation" plays her timeline on the screen's clock, which runs while the game beneath may
// stand, and asks for a frame at each of its keyframes; a held frame asks for none.
TEST_F(NeloWindowTest, AnAnimationPlaysOnTheScreensClockAndAsksForItsFrames) {
  kxtest::TScopedGLContext context{256, 256};
  ASSERT_TRUE(context.IsValid());
  FW51::TClock::TPlatformTimeHook time{5000};
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(FW51::TRect(0, 0, 256, 256));
  renderer->PushClipRect(FW51::TRect(0, 0, 256, 256));
  // With both keys given, the frame is set first and the animation then takes over, so the first
  // frame shown is not 3.
  TNeloWindow* waving = Open(", frame = 3, animation = 'Wave'");
  ASSERT_NE(waving, nullptr);
  const std::shared_ptr<FW51::TAnimatedSprite>& body = waving->GetFigure()->GetBody();
  ASSERT_TRUE(body->IsAnimating(-1));
  ASSERT_NE(waving->GetModalParent(), nullptr);
  EXPECT_EQ(body->GetClock(), waving->GetModalParent()->GetClock());

  kxtest::TDisplayFrames frames(time);
  std::vector<int> shown;
  // 20 steps of 17 ms make 340 ms, past the 300 ms of Wave, so the timeline's end falls inside the
  // loop.
  for (int frame = 0; frame < 20; ++frame) {
    if (frames.Frame(17)) shown.push_back(body->GetFrame());
  }
  // The new window, then each keyframe as it comes and the end of the last, then nothing.
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 2, 2}));
  EXPECT_FALSE(body->IsAnimating(-1));

  TNeloWindow* held = Open(", frame = 3");
  ASSERT_NE(held, nullptr);
  // Wave has ended by now, so the waving window adds nothing to this count.
  const int drawn = frames.GetDrawn();
  for (int frame = 0; frame < 20; ++frame) frames.Frame(17);
  EXPECT_EQ(frames.GetDrawn() - drawn, 1) << "the new window only";
  FW51::TRenderer::DeleteInstance();
}

}  // namespace
