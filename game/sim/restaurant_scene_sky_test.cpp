// The sky behind a room with glass: drawn only where the room's picture lets it show, and the
// room unblended where it is opaque, the frame is the one the whole draw gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/sim/restaurant_scene.h"
#include "game/testing/sim_test_support.h"
#include "render/renderer.h"
#include "render/test_images.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"

namespace {

using FW51::TRect;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The room's window (with a half-clear edge of one texel) and the glass of its door.
constexpr TRect kWindow(890, 38, 992, 142);
constexpr TRect kDoor(166, 718, 254, 768);
constexpr uint8_t kWall[3] = {200, 120, 60};

// RGBA rows of the room: the wall, clear in the window and the door.
std::string RoomPng() {
  FW51::testing::TPngSpec form;
  form.width = kWidth;
  form.height = kHeight;
  form.rows.reserve(static_cast<size_t>(kWidth) * kHeight * 4);
  const TRect edge(kWindow.left - 1, kWindow.top - 1, kWindow.right + 1, kWindow.bottom + 1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const FW51::TPoint at{x, y};
      const uint8_t alpha = kWindow.Contains(at) || kDoor.Contains(at) ? 0
                            : edge.Contains(at)                        ? 128
                                                                       : 255;
      form.rows.insert(form.rows.end(), {kWall[0], kWall[1], kWall[2], alpha});
    }
  }
  return FW51::testing::EncodePng(form);
}

// A strip of sky whose blue changes down its height, so that a strip out of place shows.
std::string SkyPng() {
  FW51::testing::TPngSpec form;
  form.width = 64;
  form.height = kHeight;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < 64; ++x)
      form.rows.insert(form.rows.end(),
                       {40, static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y / 3), 255});
  }
  return FW51::testing::EncodePng(form);
}

// Half-dark night, stretched over the whole screen.
std::string NightPng() {
  FW51::testing::TPngSpec form;
  form.width = 16;
  form.height = 16;
  for (int i = 0; i < 16 * 16; ++i) form.rows.insert(form.rows.end(), {0, 0, 30, 160});
  return FW51::testing::EncodePng(form);
}

class RestaurantSceneSkyTest : public sim_test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // Pictures drawn with their own pixels.
    nullArt.reset();
    WriteRestaurant();
    Session().SetCurrentRestaurant(sim_test::kRestaurant);
    const std::string folder = sim_test::kFolder;
    Put(folder + "background.png", RoomPng());
    Put(folder + "sky.png", SkyPng());
    Put(folder + "night.png", NightPng());
    std::string setup = sim_test::kSetup;
    setup.insert(setup.find("</restaurant>"),
                 R"(<scrollingbackground file="sky" x="0" y="720" speed="0"/>
                    <flashlightcover file="night" x="960" y="720" w="1920" h="1440"/>)");
    Put(folder + "setup.xml", setup);
    Publish();
  }

  // One frame of the scene over black; with clipped, the screen's clip is set as a window's
  // drawing sets it, else the renderer has none and the scene draws every picture whole.
  static kxtest::TImage DrawnFrame(TRestaurantScene& scene, bool clipped) {
    FW51::TRenderer::DeleteInstance();
    FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, kWidth, kHeight));
    if (clipped) renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(renderer->GetClipRect() == TRect(), !clipped);
    EXPECT_TRUE(renderer->BeginDraw());
    {
      FW51::TBegin2dGuard in2d(renderer->Begin2d());
      renderer->FillRect(TRect(0, 0, kWidth - 1, kHeight - 1), FW51::TColor(0, 0, 0, 1), nullptr);
    }
    scene.Draw();
    renderer->EndDraw();
    kxtest::TImage image = kxtest::ReadPixels(0, 0, kWidth, kHeight, true);
    FW51::TRenderer::DeleteInstance();
    return kxtest::Opaque(image);
  }
};

TEST_F(RestaurantSceneSkyTest, TheSkyShowsThroughTheGlassAsWhenEveryPictureIsDrawnWhole) {
  kxtest::TScopedGLContext context{kWidth, kHeight};
  ASSERT_TRUE(context.IsValid());
  TRestaurantScene scene;
  ASSERT_EQ(scene.GetScrollingBackgrounds().size(), 1u);
  const auto rgb = [](const kxtest::TImage& image, int x, int y) {
    const auto p = image.At(x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> wall{kWall[0], kWall[1], kWall[2]};
  for (const bool night : {false, true}) {
    SCOPED_TRACE(night ? "night" : "day");
    scene.ShowFlashlightCover(night);
    // A picture's first draw loads it: the frames compared come after.
    DrawnFrame(scene, true);
    const kxtest::TImage whole = DrawnFrame(scene, false);
    const kxtest::TImage parts = DrawnFrame(scene, true);
    // The strip's last row of texels, at the screen's foot, is sampled next to the padding of
    // its stored picture: under a clip the rasteriser's interpolation lands a hair apart there
    // (a few levels of its blue); a missing or misplaced picture differs by far more.
    EXPECT_TRUE(kxtest::ImagesMatch(parts, whole, 8,
                                    night ? "restaurant_sky_night" : "restaurant_sky_day"));
    // The sky's strip at x 940 is the one centred on 960 (x 60 of 64 at 956): its blue
    // follows the height.
    const int windowX = 940;
    const int windowY = 90;
    EXPECT_EQ(rgb(parts, 500, 400), wall);
    EXPECT_EQ(rgb(parts, kWindow.left - 1, kWindow.top + 20), rgb(whole, kWindow.left - 1, 58))
        << "the half-clear edge mixes the wall and the sky alike";
    EXPECT_NE(rgb(parts, kWindow.left - 1, kWindow.top + 20), wall);
    if (!night) {
      EXPECT_EQ(rgb(parts, windowX, windowY), (std::vector<int>{40, (940 + 32) % 64 * 3, 30}));
      EXPECT_EQ(rgb(parts, 200, 750), (std::vector<int>{40, (200 + 32) % 64 * 3, 250}));
    } else {
      EXPECT_LT(rgb(parts, windowX, windowY)[1], (940 + 32) % 64 * 3) << "the night over the sky";
    }
  }
}

}  // namespace
