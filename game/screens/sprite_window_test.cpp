/*
 * Checks how a sprite window settles its size, its scales and its parent's size from the spec, and
 * then what it draws. The layout tests use textures of stated sizes filed with the asset manager,
 * so they need no GL. The drawing tests add an offscreen surface: one reads the parameters handed
 * to a recording texture, the other reads pixels back from a real picture. Most of them build
 * their window file from one holder with a sprite inside, varying only the sprite's keys.
 */
#include "game/screens/sprite_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/testing/screens_test_support.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "testing/gl_context.h"
#include "windows/screen.h"

namespace {

using FW51::testing::TTestTexture;
using screens_test::ScreensTest;

// A 64 x 64 holder with a sprite window at (10, 20); the placeholder is the sprite's extra keys.
std::string HolderFile(const std::string& spriteKeys) {
  return "MakeDialog{ Window{ name = 'holder', w = 64, h = 64,\n"
         "  SpriteWindow{ name = 'sprite', x = 10, y = 20, " +
         spriteKeys + " } } }";
}

// Sizes come from test textures: a file texture learns its size as it loads, which needs GL.
class SpriteWindowTest : public ScreensTest {
 protected:
  // The texture filed under the name for the test.
  std::shared_ptr<TTestTexture> Texture(const char* textureName, unsigned w, unsigned h) {
    auto texture = TTestTexture::Make(w, h, textureName);
    // Must be filed before the window file is opened, because the sprite looks its image up by
    // name while it is being set up.
    manager.AddAsset(textureName, texture, false);
    kept.push_back(texture);
    return texture;
  }

  // Holds a reference to each test texture for as long as the test needs it.
  std::vector<std::shared_ptr<TTestTexture>> kept;
};

TEST_F(SpriteWindowTest, AnImageSizesTheWindowAndGrowsASmallerParent) {
  Texture("pics/wide", 100, 50);
  // 7.9 shows that a fractional number in the spec loses its fraction: the flags read back as 7.
  Open("windows/sprite.lua", HolderFile("image = 'pics/wide', flags = 7.9"));
  auto* sprite = Find<TSpriteWindow>("sprite");
  ASSERT_NE(sprite, nullptr);
  // Left 10 plus width 100 and top 20 plus height 50 give the far corner (110, 70), which is also
  // the size the holder must grow to.
  EXPECT_EQ(sprite->GetRect(), FW51::TRect(10, 20, 110, 70));
  EXPECT_EQ(Find("holder")->GetWidth(), 110);
  EXPECT_EQ(Find("holder")->GetHeight(), 70);
  EXPECT_EQ(sprite->GetScaleX(), 1.0f);
  EXPECT_EQ(sprite->GetScaleY(), 1.0f);
  EXPECT_EQ(sprite->GetSpecFlags(), 7);
  FW51::TRect design;
  EXPECT_TRUE(sprite->GetDesignRect(&design));
  EXPECT_EQ(design, FW51::TRect(0, 0, 100, 50));
  EXPECT_FALSE(sprite->GetDesignRect(nullptr));
}

TEST_F(SpriteWindowTest, AParentLargerThanTheImageKeepsItsSize) {
  Texture("pics/small", 20, 10);
  Open("windows/sprite.lua", HolderFile("image = 'pics/small'"));
  // The far corner is (10 + 20, 20 + 10) = (30, 30), inside the 64 x 64 holder, so nothing grows.
  EXPECT_EQ(Find("sprite")->GetRect(), FW51::TRect(10, 20, 30, 30));
  EXPECT_EQ(Find("holder")->GetRect(), FW51::TRect(0, 0, 64, 64));
}

TEST_F(SpriteWindowTest, FitToParentTakesTheParentsSizeAndScalesTheImage) {
  Texture("pics/wide", 100, 50);
  Open("windows/sprite.lua", HolderFile("image = 'pics/wide', fittoparent = true"));
  auto* sprite = Find<TSpriteWindow>("sprite");
  ASSERT_NE(sprite, nullptr);
  // The window keeps its position while taking the parent's full size, so it runs from (10, 20) to
  // (74, 84), past the holder's edge.
  EXPECT_EQ(sprite->GetRect(), FW51::TRect(10, 20, 74, 84));
  EXPECT_EQ(Find("holder")->GetRect(), FW51::TRect(0, 0, 64, 64)) << "the parent stays";
  // 64 / 100 across and 64 / 50 down.
  EXPECT_FLOAT_EQ(sprite->GetScaleX(), 0.64f);
  EXPECT_FLOAT_EQ(sprite->GetScaleY(), 1.28f);
}

TEST_F(SpriteWindowTest, FitToParentWithAnEmptyImageKeepsScaleOneAndSaysSo) {
  // Zero width, zero height and both: each would put a zero under one of the scale divisions.
  for (const auto& [w, h] : {std::pair{0u, 50u}, {100u, 0u}, {0u, 0u}}) {
    Texture("pics/empty", w, h);
    // Emptied in each round, so a line traced for an earlier size cannot satisfy the check below.
    lines.clear();
    Open("windows/sprite.lua", HolderFile("image = 'pics/empty', fittoparent = true"));
    auto* sprite = Find<TSpriteWindow>("sprite");
    ASSERT_NE(sprite, nullptr);
    // The size is taken from the parent before the image is found to be empty, so only the scales
    // stay as they were.
    EXPECT_EQ(sprite->GetWidth(), 64);
    EXPECT_EQ(sprite->GetScaleX(), 1.0f) << w << "x" << h;
    EXPECT_EQ(sprite->GetScaleY(), 1.0f) << w << "x" << h;
    EXPECT_TRUE(Traced("SpriteWindow sprite: image 'pics/empty' is")) << w << "x" << h;
    FW51::TWindow* holder = Find("holder");
    // The holder goes before the next round, so that Find meets only the sprite of the newly
    // opened file.
    holder->GetParent()->RemoveChild(holder);
    windows->SafeDestroyWindow(holder);
  }
}

TEST_F(SpriteWindowTest, NoImageOrNoParentLeavesTheWindowAsTheSpecMadeIt) {
  Open("windows/sprite.lua", HolderFile("image = 'pics/none', w = 5, h = 6"));
  auto* sprite = Find<TSpriteWindow>("sprite");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetImage(), nullptr);
  // With no image the w and h of the spec stand: (10, 20) plus 5 x 6 ends at (15, 26).
  EXPECT_EQ(sprite->GetRect(), FW51::TRect(10, 20, 15, 26));
  EXPECT_EQ(Find("holder")->GetRect(), FW51::TRect(0, 0, 64, 64));

  // Without a parent "fittoparent" does nothing, and a plain image sizes the window only.
  Texture("pics/small", 20, 10);
  for (const char* fit : {"true", "false"}) {
    // Created by the factory and owned by the test, as no window file puts it under a parent.
    auto orphan = std::unique_ptr<FW51::TWindow>(TSpriteWindow::Create());
    script->DoLuaString(
        (std::string("return { image = 'pics/small', fittoparent = ") + fit + " }").c_str(), -1, 1);
    FW51::TLuaTable table(script->GetLuaState());
    FW51::TWindowStyle style(&table);
    // The two calls a window file would cause are made by hand, in the same order: Init, then
    // PostChildrenInit.
    orphan->Init(style);
    orphan->PostChildrenInit(style);
    // With "fittoparent" the set-up returns before any SetSize and the width stays 0; without it
    // the window takes the image's width of 20.
    EXPECT_EQ(orphan->GetWidth(), std::string(fit) == "true" ? 0 : 20) << fit;
  }
}

// Drawing on the offscreen surface.
class SpriteWindowDrawTest : public SpriteWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.IsValid());
    SpriteWindowTest::SetUp();
    renderer = FW51::TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(FW51::TRect(0, 0, kSize, kSize));
    renderer->PushClipRect(FW51::TRect(0, 0, kSize, kSize));
    // The root and the dialog match the surface, so a sprite of 100 x 50 at (10, 20) lies fully
    // inside them.
    root->SetSize(kSize, kSize);
    root->color = FW51::TColor(0, 0, 1, 1);
    dialog->SetSize(kSize, kSize);
  }
  void TearDown() override {
    SpriteWindowTest::TearDown();
    // The test textures are released while the renderer still exists.
    kept.clear();
    FW51::TRenderer::DeleteInstance();
  }

  static constexpr int kSize = 256;
  kxtest::TScopedGLContext context{kSize, kSize};
  FW51::TRenderer* renderer = nullptr;
};

TEST_F(SpriteWindowDrawTest, DrawingHandsTheScalesToTheTextureWithTheImageAtTheWindowsCorner) {
  auto texture = Texture("pics/small", 100, 50);
  Open("windows/sprite.lua", HolderFile("image = 'pics/small', fittoparent = true"));
  auto* sprite = Find<TSpriteWindow>("sprite");
  ASSERT_NE(sprite, nullptr);
  sprite->Draw();  // outside a frame: no 2D mode, no draw
  EXPECT_TRUE(texture->draws.empty());
  ASSERT_TRUE(renderer->BeginDraw());
  sprite->Draw();
  renderer->EndDraw();
  // Exactly one draw: the call made before BeginDraw added none.
  ASSERT_EQ(texture->draws.size(), 1u);
  const FW51::TDrawParams& params = texture->draws[0];
  // The diagonal holds the scales. Zeros beside it mean no turn or skew, and a zero last row means
  // no shift from the window's corner.
  EXPECT_FLOAT_EQ(params.matrix[0].x, 0.64f);
  EXPECT_FLOAT_EQ(params.matrix[1].y, 1.28f);
  EXPECT_EQ(params.matrix[0].y, 0.0f);
  EXPECT_EQ(params.matrix[1].x, 0.0f);
  EXPECT_EQ(params.matrix[2].x, 0.0f);
  EXPECT_EQ(params.matrix[2].y, 0.0f);
  EXPECT_EQ(params.alpha, 1.0f);
  EXPECT_EQ(params.flags, FW51::TDrawParams::kUseRegistration);
  EXPECT_EQ(params.registration.x, 0.0f);
  EXPECT_EQ(params.registration.y, 0.0f);
}

TEST_F(SpriteWindowDrawTest, TheImageFillsTheWindowOnScreen) {
  WritePng("pics/wide", 100, 50, {255, 0, 0, 255});
  Open("windows/sprite.lua", HolderFile("image = 'pics/wide'"));
  const kxtest::TImage image = [&] {
    windows->Draw();
    return kxtest::ReadPixels(0, 0, kSize, kSize, true);
  }();
  kxtest::SavePng(kxtest::ArtifactDir() + "/sprite_window.png", image);
  const std::array<uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // The image covers x 10 to 109 and y 20 to 69, so these are its first and last pixels.
  EXPECT_EQ(image.At(10, 20), red);
  EXPECT_EQ(image.At(109, 69), red);
  EXPECT_EQ(image.At(60, 45), red);
  // One pixel outside either corner the blue root shows, which catches an image that is shifted or
  // drawn too large.
  EXPECT_EQ(image.At(9, 19), blue);
  EXPECT_EQ(image.At(110, 70), blue);
}

}  // namespace
