/*
 * Opens an AnimWindow from a small script over image and animation files written by the tests, and
 * checks its rectangle, frame, flags and drawn pixels. AnimWindowTest covers the spec without
 * drawing; AnimWindowDrawTest adds a GL context, a renderer and customer colours and reads the
 * surface back. The main image has two halves of different colours, so one pixel on each side is
 * enough to tell mirroring and tinting.
 */
#include "game/screens/anim_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "game/sim/customer_type.h"
#include "game/testing/screens_test_support.h"
#include "render/renderer.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/gl_context.h"

namespace {

using screens_test::ScreensTest;
using Rgba = std::array<uint8_t, 4>;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

class AnimWindowTest : public ScreensTest {
 protected:
  // An image of the size, its left half one colour and its right half the other.
  static void WriteHalves(const std::string& name, int w, int h, Rgba left, Rgba right) {
    kxtest::TImage image(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) image.Set(x, y, x < w / 2 ? left : right);
    }
    const std::filesystem::path path = kxtest::AssetDir() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(kxtest::SavePng(path.string(), image));
    // The file map is rebuilt after each image so that the new file can be found by name.
    FW51::ClearFileMap();
    FW51::BuildFileMap();
  }
  // An animation of four frames of w x h around the registration point, from "box.png".
  static void WriteBox(const std::string& name, int w, int h, int regX, int regY) {
    // Each frame covers the whole image, so the bounds follow from the registration point: 40 x 60
    // at (10, 20) runs from (-10, -20) to (30, 40).
    std::string xml = "<sequence name=\"box\"><img name=\"box.png\" w=\"" + std::to_string(w) +
                      "\" h=\"" + std::to_string(h) + "\"/><framelist>";
    for (int i = 0; i < 4; ++i) {
      xml += "<frame name=\"f" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"" + std::to_string(w) +
             "\" h=\"" + std::to_string(h) + "\" regx=\"" + std::to_string(regX) + "\" regy=\"" +
             std::to_string(regY) + "\"/>";
    }
    Write(name, xml + "</framelist></sequence>");
  }
  // The animation files must be written before this call, since the window looks its animation up
  // while it is being opened.
  TAnimWindow* OpenWindow(const std::string& keys) {
    // The 5 x 6 size is unlike the frame sizes used here, so a window that was not fitted to its
    // animation shows up in its rectangle.
    Open("windows/anim.lua",
         "MakeDialog{ AnimWindow{ name = 'anim', x = 100, y = 100, w = 5, h = 6, " + keys + " } }");
    return FW51::window_cast<TAnimWindow>(Find("anim"));
  }
};

TEST_F(AnimWindowTest, TheWindowTakesThePlaceAndSizeOfTheFrames) {
  WriteHalves("anims/box.png", 40, 60, kRed, kBlue);
  WriteBox("anims/box.xml", 40, 60, 10, 20);
  TAnimWindow* window = OpenWindow("anim = 'anims/box'");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetRect(), FW51::TRect(90, 80, 130, 140)) << "moved by (-10, -20), 40 x 60";
  EXPECT_EQ(window->GetDrawOffset(), FW51::TVec2(10, 20));
  EXPECT_FALSE(window->GetSprite()->IsAnimating(-1));
  EXPECT_EQ(window->GetSprite()->GetFrame(), 0);
  EXPECT_EQ(window->GetOverlay(), nullptr);
}

TEST_F(AnimWindowTest, AFrameIsHeldWithoutAScriptAndAScriptPlaysEvery16Ms) {
  WriteHalves("anims/box.png", 40, 60, kRed, kBlue);
  WriteBox("anims/box.xml", 40, 60, 10, 20);
  TAnimWindow* held = OpenWindow("anim = 'anims/box', frame = 3");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetSprite()->GetFrame(), 3);
  EXPECT_FALSE(held->GetSprite()->IsAnimating(-1));

  // With both keys given the script wins: the frame key is read but not applied.
  TAnimWindow* playing = OpenWindow("anim = 'anims/box', script = 'main', frame = 2");
  ASSERT_NE(playing, nullptr);
  EXPECT_TRUE(playing->GetSprite()->IsAnimating(-1));
  ASSERT_NE(playing->GetAnimTask(), nullptr);
  EXPECT_EQ(playing->GetAnimTask()->GetDelay(), 16);
  EXPECT_TRUE(playing->Animate());
}

TEST_F(AnimWindowTest, OnlyFlipOneMirrorsAndAnImageSetReplacesTheFilesImage) {
  WriteHalves("anims/box.png", 40, 60, kRed, kBlue);
  WriteHalves("anims/other.png", 40, 60, kWhite, kBlack);
  WriteBox("anims/box.xml", 40, 60, 20, 30);
  EXPECT_FALSE(OpenWindow("anim = 'anims/box', flip = 2")->IsFlipped());
  EXPECT_FALSE(OpenWindow("anim = 'anims/box', flip = 0.5")->IsFlipped());
  EXPECT_TRUE(OpenWindow("anim = 'anims/box', flip = 1")->IsFlipped());
  TAnimWindow* other = OpenWindow("anim = 'anims/box', texture = 'other.png'");
  ASSERT_NE(other->GetSprite()->GetAnimatedTexture(), nullptr);
  EXPECT_EQ(other->GetSprite()->GetAnimatedTexture()->GetName(),
            FW51::str("anims/box.xml?image=other.png"));
}

TEST_F(AnimWindowTest, WithoutAnAnimationTheWindowKeepsItsSpecPlace) {
  // There is no such animation, so setup stops before the window is placed, and 100 + 5 and 100 +
  // 6 give the right and bottom edges of the spec.
  TAnimWindow* window = OpenWindow("anim = 'anims/none', script = 'main'");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetRect(), FW51::TRect(100, 100, 105, 106));
  EXPECT_FALSE(window->GetSprite()->IsAnimating(-1));
}

// Drawing on the offscreen surface.
class AnimWindowDrawTest : public AnimWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    AnimWindowTest::SetUp();
    StartRenderer(kSize, kSize);
    WriteHalves("anims/box.png", 40, 60, kRed, kBlue);
    WriteHalves("anims/box_tint.png", 40, 60, kWhite, kWhite);
    WriteBox("anims/box.xml", 40, 60, 20, 30);
    Write("customers/colors.xml",
          "<colors><red r=\"255\" g=\"0\" b=\"0\"/><green r=\"0\" g=\"255\" b=\"0\"/></colors>");
    LoadCustomerColors();
  }
  void TearDown() override {
    ResetCustomerColors();
    AnimWindowTest::TearDown();
    // The renderer is deleted after the base teardown, so it still exists while the base fixture
    // cleans up.
    FW51::TRenderer::DeleteInstance();
  }
  kxtest::TImage Frame(const char* artifact) {
    // Draws once, then saves the pixels as an artifact, so a failed check can be looked at; a
    // failed save does not fail the test.
    windows->Draw();
    kxtest::TImage image = kxtest::ReadPixels(0, 0, kSize, kSize, true);
    kxtest::SavePng(kxtest::ArtifactDir() + "/" + artifact, image);
    return image;
  }
  // Removes the window from its parent before destroying it, then runs an update, so that the next
  // frame shows just the window opened after it.
  void Close() {
    FW51::TWindow* window = Find("anim");
    window->GetParent()->RemoveChild(window);
    windows->SafeDestroyWindow(window);
    windows->Update();
  }

  static constexpr int kSize = 256;
  kxtest::TScopedGLContext context{kSize, kSize};
};

TEST_F(AnimWindowDrawTest, TheFrameIsDrawnFromTheWindowsCornerAndFlipMirrorsIt) {
  ASSERT_NE(OpenWindow("anim = 'anims/box'"), nullptr);
  kxtest::TImage image = Frame("anim_window.png");
  // The window lies at (80, 70)-(120, 130).
  EXPECT_EQ(image.At(85, 100), kRed);
  // The halves meet at x = 80 + 20 = 100, so 85 samples the left one and 115 the right one, both
  // halfway down the height.
  EXPECT_EQ(image.At(115, 100), kBlue);
  Close();
  ASSERT_NE(OpenWindow("anim = 'anims/box', flip = 1"), nullptr);
  image = Frame("anim_window_flipped.png");
  EXPECT_EQ(image.At(85, 100), kBlue);
  EXPECT_EQ(image.At(115, 100), kRed);
}

TEST_F(AnimWindowDrawTest, TheOverlayTakesTheCustomerColourOfItsIndexOnly) {
  ASSERT_NE(OpenWindow("anim = 'anims/box', tint = 'box_tint.png', color = 2"), nullptr);
  kxtest::TImage image = Frame("anim_window_green.png");
  // The tint image is white and opaque over the whole frame, so the overlay hides the red and blue
  // and shows the plain customer colour on both sides.
  EXPECT_EQ(image.At(85, 100), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(image.At(115, 100), (Rgba{0, 255, 0, 255}));
  // -1 is the default, 7 is the first index past the range of 0 to 6 and 12 lies well beyond it;
  // the base image shows for each of them.
  for (const char* color : {"-1", "7", "12"}) {
    Close();
    ASSERT_NE(
        OpenWindow(std::string("anim = 'anims/box', tint = 'box_tint.png', color = ") + color),
        nullptr);
    image = Frame("anim_window_no_overlay.png");
    EXPECT_EQ(image.At(85, 100), kRed) << color;
  }
  // A colour without a tint image has no overlay either.
  Close();
  ASSERT_NE(OpenWindow("anim = 'anims/box', color = 2"), nullptr);
  EXPECT_EQ(Frame("anim_window_no_overlay.png").At(85, 100), kRed);
}

}  // namespace
