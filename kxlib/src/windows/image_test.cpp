/*
 * Tests how the image window reads its keys, sizes itself, tracks its opacity and draws. Make runs
 * the text of a Lua table through Init and PostChildrenInit, Add files textures under a name, and
 * RecordingMaker supplies textures for names that were not filed while noting what was asked. The
 * screen tests add a GL context and a 480 x 320 display mode, which autoscale and drawing work
 * with.
 */
#include "windows/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "render/display.h"
#include "render/renderer.h"
#include "render/test_texture.h"
#include "script/lua_table.h"
#include "script/script.h"
#include "script/window_style.h"
#include "testing/gl_context.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using FW51::testing::TTestTexture;

// A texture without an alpha channel.
class TOpaqueTexture : public TTestTexture {
 public:
  using TTestTexture::TTestTexture;
  // The plain test texture reports an alpha channel, so the cases that expect an opaque window
  // need this override.
  bool HasAlpha() override { return false; }
};

// Names the file-texture maker was asked for; it makes 16 x 8 textures.
std::vector<std::string> gAskedNames;
std::shared_ptr<TTexture> RecordingMaker(const str& name) {
  gAskedNames.emplace_back(name.c_str());
  return TTestTexture::Make(16, 8, name);
}

class ImageTest : public FW51::testing::WindowManagerTest {
 protected:
  void SetUp() override {
    WindowManagerTest::SetUp();
    TAssetManager::SetInstance(&assets);
    // The maker is global state, so the old one is remembered here and put back in TearDown.
    previousMaker = TTexture::SetFileTextureMaker(&RecordingMaker);
    // The list outlives each test and would otherwise still hold names from the one before.
    gAskedNames.clear();
  }
  void TearDown() override {
    TTexture::SetFileTextureMaker(previousMaker);
    // The manager is a member of the fixture, so the global pointer has to be cleared before the
    // fixture is destroyed.
    TAssetManager::SetInstance(nullptr);
  }

  // A new image made from the Lua table text as the window script makes it, on the root screen.
  TImage* Make(const std::string& table) {
    // The added "return" makes the table the result of the chunk, and the style is then read from
    // it.
    script.DoLuaString(("return " + table).c_str(), -1, 1);
    TLuaTable spec(script.GetLuaState());
    TWindowStyle style(&spec);
    auto* image = static_cast<TImage*>(TImage::Create());
    image->SetFlags(image->GetFlags() | TWindow::kFlagBeforeInit |
                    TWindow::kFlagBeforePostChildrenInit);
    // The image joins the tree before Init, so the position and size keys are handled with a
    // parent in place.
    root->AddChild(image, true);
    image->Init(style);
    image->PostChildrenInit(style);
    return image;
  }

  // Files the texture under the name; the cache holds textures only while someone else does.
  void Add(const char* name, const std::shared_ptr<TTexture>& texture) {
    kept.push_back(texture);
    assets.AddAsset(name, texture, false);
  }

  TAssetManager assets;
  std::vector<std::shared_ptr<TTexture>> kept;
  TScript script;
  TTexture::TFileTextureMaker previousMaker = nullptr;
};

TEST_F(ImageTest, ARotatedTextureSwapsTheScaledSides) {
  Add("pic", TTestTexture::Make(30, 10));
  // 30 x 10 at scale 2 is 60 x 20, and the quarter turn swaps that to 20 x 60.
  TImage* image = Make("{image = 'pic', rotate = true, scale = 2}");
  EXPECT_EQ(image->GetWidth(), 20);
  EXPECT_EQ(image->GetHeight(), 60);
  image->SetRotated(false);
  EXPECT_EQ(image->GetWidth(), 60);
  EXPECT_EQ(image->GetHeight(), 20);
  // Sides round to the nearest pixel.
  image->SetScale(0.33f);
  // 30 * 0.33 = 9.9 rounds up to 10, while 10 * 0.33 = 3.3 rounds down to 3.
  EXPECT_EQ(image->GetWidth(), 10);
  EXPECT_EQ(image->GetHeight(), 3);
}

TEST_F(ImageTest, PositionKeysApplyAfterTheTextureSizeAndFlipsSetDrawFlags) {
  Add("pic", TTestTexture::Make(30, 10));
  TImage* image = Make(
      "{name = 'logo', image = 'pic', x = 4, y = 6, w = 5, hflip = true, "
      "vflip = true}");
  EXPECT_EQ(image->GetName(), str("logo"));
  // The layout applies a size key only to a window without one: the texture's size stays.
  EXPECT_EQ(image->GetRect(), TRect(4, 6, 34, 16));
  // The two constants share the bit 0x10: 0x11 and 0x12 combine to 0x13.
  EXPECT_EQ(image->GetDrawFlags(), TImage::kDrawFlipHorizontal | TImage::kDrawFlipVertical);
  EXPECT_FALSE(image->HasFlags(TWindow::kFlagOpaque)) << "the texture has an alpha channel";
  EXPECT_TRUE(image->HasFlags(TWindow::kFlagScreen)) << "the factory's creation flag";
}

TEST_F(ImageTest, TextureOptionsShareOneQuestionMark) {
  const struct {
    const char* table;
    const char* asked;
  } cases[] = {
      {"{image = 'a', alpha = true}", "a?alpha,"},
      {"{image = 'a', mipmap = true}", "a?mipmap,"},
      {"{image = 'a', alpha = true, mipmap = true}", "a?alpha,mipmap,"},
      {"{image = 'a'}", "a"},
  };
  for (const auto& c : cases) {
    // Each row must see only its own request, since the comparison is with the whole list.
    gAskedNames.clear();
    // The name "a" is never filed, so the lookup falls through to the recording maker, which gets
    // the name with its options.
    Make(c.table);
    EXPECT_EQ(gAskedNames, std::vector<std::string>{c.asked}) << c.table;
  }
}

TEST_F(ImageTest, OpacityFollowsTheAlphaAndTheTexture) {
  Add("solid", std::make_shared<TOpaqueTexture>(4, 4));
  TImage* solid = Make("{image = 'solid'}");
  EXPECT_TRUE(solid->HasFlags(TWindow::kFlagOpaque));
  solid->SetAlpha(0.5f);
  EXPECT_FALSE(solid->HasFlags(TWindow::kFlagOpaque));
  solid->SetAlpha(1.0f);
  EXPECT_TRUE(solid->HasFlags(TWindow::kFlagOpaque));
  // The "alpha" key makes the window see-through whatever the texture.
  EXPECT_FALSE(Make("{image = 'solid', alpha = true}")->HasFlags(TWindow::kFlagOpaque));

  TImage* blended = Make("{image = 'blended'}");  // from the maker: has alpha
  // SetAlpha works the flag out again, and the texture's alpha channel keeps it off even at full
  // alpha.
  blended->SetAlpha(1.0f);
  EXPECT_FALSE(blended->HasFlags(TWindow::kFlagOpaque));
}

TEST_F(ImageTest, AMissingTextureKeepsTheSizeAndAMaskedOneIsLookedUpByBothNames) {
  // Without a maker, a name that was not filed gives no texture at all.
  TTexture::SetFileTextureMaker(nullptr);
  TImage* missing = Make("{image = 'nothing', w = 7, h = 3}");
  EXPECT_EQ(missing->GetTexture(), nullptr);
  EXPECT_EQ(missing->GetRect(), TRect(0, 0, 7, 3));
  // Only the scale is stored here, so the size taken from w and h stays 7 x 3.
  missing->SetScale(2.0f);
  EXPECT_EQ(missing->GetRect(), TRect(0, 0, 7, 3));

  auto masked = TTestTexture::Make(12, 6);
  // A masked texture is found under the image name, a dot and the mask name.
  Add("pic.hole", masked);
  TImage* image = Make("{image = 'pic', mask = 'hole'}");
  EXPECT_EQ(image->GetTexture(), masked);
  EXPECT_EQ(image->GetWidth(), 12);
  // Neither file exists: no texture.
  EXPECT_EQ(Make("{image = 'pic', mask = 'gone'}")->GetTexture(), nullptr);
}

// Adds what the display and the renderer need. The context is a member, so it exists before SetUp
// runs and is still there during TearDown.
class ImageScreenTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without a context.
    ASSERT_TRUE(context.IsValid());
    TPlatform::TDisplayMode mode;
    mode.width = 480;
    mode.height = 320;
    ASSERT_TRUE(TDisplay::GetInstance()->SetScreenMode(mode));
  }
  kxtest::TScopedGLContext context{64, 64};
};

TEST_F(ImageScreenTest, AutoScaleFitsTheTextureToTheScreen) {
  // Ratios on the 480 x 320 screen, horizontal then vertical: 240 x 320 gives 2.0 and 1.0, 240 x
  // 160 gives 2.0 and 2.0, 960 x 640 gives 0.5 and 0.5.
  const struct {
    unsigned w, h;
    // Kept as text because it is pasted into the Lua table.
    const char* scale;
    float expected;
  } cases[] = {
      {240, 320, "1", 2.0f},    // the vertical ratio 1.0 does not enlarge: horizontal
      {240, 160, "1", 2.0f},    // vertical
      {960, 640, "1", 0.5f},    // horizontal
      {240, 160, "1.5", 1.5f},  // a scale other than 1 turns autoscale off
  };
  for (const auto& c : cases) {
    Add("big", TTestTexture::Make(c.w, c.h));
    TImage* image = Make(std::string("{image = 'big', autoscale = true, scale = ") + c.scale + "}");
    EXPECT_FLOAT_EQ(image->GetScale(), c.expected) << c.w << "x" << c.h;
    // The name is freed for the next row, which files a texture of another size under it.
    assets.RemoveAsset("big");
    kept.clear();
  }
}

TEST_F(ImageScreenTest, DrawingPlacesTheTextureAtTheWindowsOriginTurnedWhenRotated) {
  auto texture = TTestTexture::Make(30, 10);
  Add("pic", texture);
  TImage* image = Make("{image = 'pic', scale = 2, hflip = true}");
  TRenderer* renderer = TRenderer::GetInstance();
  // One call draws one frame. The assertion inside returns from the lambda only, not from the
  // test.
  const auto frame = [&] {
    ASSERT_TRUE(renderer->BeginDraw());
    image->Draw();
    renderer->EndDraw();
  };
  frame();
  ASSERT_EQ(texture->draws.size(), 1u);
  const TDrawParams& plain = texture->draws[0];
  EXPECT_EQ(plain.flags, TImage::kDrawFlipHorizontal | TDrawParams::kUseRegistration);
  EXPECT_FLOAT_EQ(plain.alpha, 1.0f);
  // Without rotation the scale stands on the diagonal of the matrix.
  EXPECT_FLOAT_EQ(plain.matrix[0].x, 2.0f);
  EXPECT_FLOAT_EQ(plain.registration.y, 0.0f);

  image->SetRotated(true);
  image->SetAlpha(0.25f);
  frame();
  ASSERT_EQ(texture->draws.size(), 2u);
  const TDrawParams& turned = texture->draws[1];
  EXPECT_FLOAT_EQ(turned.registration.x, 0.0f);
  // The registration point is the unscaled height, 10, although the image is drawn at scale 2.
  EXPECT_FLOAT_EQ(turned.registration.y, 10.0f);
  EXPECT_FLOAT_EQ(turned.alpha, 0.25f);
  // A quarter turn moves the scale from the x to the y component. The tolerance is needed because
  // the cosine of a rounded half pi is not exactly zero, and the sign of y is left open.
  EXPECT_NEAR(turned.matrix[0].x, 0.0f, 1e-6);
  EXPECT_NEAR(std::fabs(turned.matrix[0].y), 2.0f, 1e-6);

  // Alpha 0 or no texture draws nothing.
  image->SetAlpha(0.0f);
  frame();
  image->SetAlpha(1.0f);
  image->SetTexture(nullptr, 1.0f);
  frame();
  EXPECT_EQ(texture->draws.size(), 2u);
  // The renderer is deleted while the GL context, a member of the fixture, still exists.
  TRenderer::DeleteInstance();
}

TEST_F(ImageTest, TheWindowManagerKnowsTheBitmapType) {
  EXPECT_EQ(manager.FindWindowClass("Bitmap"), &TImage::Create);
  // The new window has no parent to own it, so the test does.
  std::unique_ptr<TWindow> made(manager.FindWindowClass("Bitmap")());
  EXPECT_NE(window_cast<TImage>(made.get()), nullptr);
  EXPECT_STREQ(made->ClassName(), "TImage");
}

}  // namespace
}  // namespace FW51
