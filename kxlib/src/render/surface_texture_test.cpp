/*
 * Exercises surface textures from the lookup of a name to the pixels on screen, using a real GL
 * context and image files that the tests write themselves. The basic fixture checks the context
 * and installs a fresh asset manager; a test then writes small images, gets textures by name or
 * specification and reads pixels back through a lock. A second fixture adds the renderer, so that
 * the answers of IsDrawnAt can be held against what a draw leaves in the framebuffer. Order
 * matters within a test, because a query such as GetWidth loads an unloaded texture as a side
 * effect.
 */
#include "render/surface_texture.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/asset_manager.h"
#include "core/file_test_fixture.h"
#include "core/format.h"
#include "core/platform.h"
#include "render/gl_state.h"
#include "render/png_image.h"
#include "render/renderer.h"
#include "render/test_images.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

using testing::TPngSpec;
using testing::TTraceLines;
using testing::WriteUserFile;

// An RGBA PNG of the size, every pixel the same bytes r, g, b, a.
std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // The colour type is left at the form's default, so that default has to be RGBA for the four
  // bytes added per pixel to fit.
  TPngSpec form;
  form.width = width;
  form.height = height;
  for (int i = 0; i < width * height; ++i) form.rows.insert(form.rows.end(), {r, g, b, a});
  return testing::EncodePng(form);
}

// An RGB PNG with all three channels at the level. Having no alpha channel, it gives a texture
// whose HasAlpha is false, which the test of drawing by the draw's alpha alone depends on.
std::string OpaquePng(int width, int height, uint8_t level = 0x40) {
  TPngSpec form;
  form.width = width;
  form.height = height;
  form.colorType = PNG_COLOR_TYPE_RGB;
  // The cast comes first so that the whole product is computed in size_t; a 300 x 200 image takes
  // 180000 bytes.
  form.rows.assign(static_cast<size_t>(width) * height * 3, level);
  return testing::EncodePng(form);
}

// Fixture with a user file system, a GL context and an asset manager. GoogleTest builds a new
// fixture object for each test, so a name cached by one test is not found in the manager of the
// next.
class SurfaceTextureTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on to GL calls
    // without a context. TearDown still runs.
    ASSERT_TRUE(context.IsValid());
    TAssetManager::SetInstance(&manager);
  }
  void TearDown() override {
    // The manager is a member and dies after TearDown; clearing the instance first keeps the
    // global pointer from outliving it.
    TAssetManager::SetInstance(nullptr);
    FileSystemTest::TearDown();
  }

  // The 32-bit pixel at x, y of a texture, read through a lock.
  static uint32_t PixelAt(TTexture& texture, int x, int y) {
    // The pitch counts pixels, not bytes, since it indexes a TColor32 pointer. A refused lock
    // gives 0xDEADBEEF, a value no test here expects, so the failure shows up in the comparison.
    TColor32* pixels = nullptr;
    int pitch = 0;
    if (!texture.Lock(&pixels, &pitch, TTexture::kLockRead)) return 0xDEADBEEF;
    const uint32_t pixel = pixels[y * pitch + x];
    texture.Unlock();
    return pixel;
  }

  TAssetManager manager;
  kxtest::TScopedGLContext context{64, 64};
};

// Covers names without an extension, names with one, and options, which must come back unchanged
// behind the resolved file name.
TEST_F(SurfaceTextureTest, ResolvesTheFirstExistingExtension) {
  WriteUserFile("x.png", "png");
  WriteUserFile("only.png", "png");
  WriteUserFile("notes.txt", "text");
  EXPECT_EQ(TSurfaceTexture::ResolveImageFile("user:only"), "user:only.png");
  EXPECT_EQ(TSurfaceTexture::ResolveImageFile("user:only?slow,565"), "user:only.png?slow,565");
  EXPECT_EQ(TSurfaceTexture::ResolveImageFile("user:x"), "user:x.png");
  // Written after the first check on purpose: with x.png still there, the answer changes to x.pvr,
  // which shows that .pvr is tried before .png.
  WriteUserFile("x.pvr", "pvr");
  EXPECT_EQ(TSurfaceTexture::ResolveImageFile("user:x"), "user:x.pvr");
  // An existing file keeps its name when its extension is an image's.
  EXPECT_EQ(TSurfaceTexture::ResolveImageFile("user:x.png?alpha"), "user:x.png?alpha");
  // The file exists, yet the answer is empty because .txt is not an image's extension. The next
  // line gets the same answer for a file that does not exist.
  EXPECT_EQ(TSurfaceTexture::ResolveImageFile("user:notes.txt"), "");
  EXPECT_EQ(TSurfaceTexture::ResolveImageFile("user:missing"), "");
}

// Sizes are rounded up to powers of two, and the UV rectangle tells which part the image fills.
// For 300 x 200 in 512 x 256 it ends at 300/512 = 0.5859375 and 200/256 = 0.78125.
TEST_F(SurfaceTextureTest, ImagesGetPowerOfTwoTexturesWithTheirUvRectangle) {
  const struct {
    int width, height, allocatedWidth, allocatedHeight;
  } cases[] = {{300, 200, 512, 256}, {3, 3, 4, 4}, {16, 8, 16, 8}};
  for (const auto& c : cases) {
    // The width alone tells the files apart, so a new case needs a width that is not in the table
    // yet.
    const std::string name = "img" + std::to_string(c.width);
    SCOPED_TRACE(name);
    WriteUserFile(name + ".png", OpaquePng(c.width, c.height));
    std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::Get(("user:" + name).c_str(), true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetState(), TAsset::kLoaded);
    EXPECT_EQ(texture->GetWidth(), static_cast<unsigned>(c.width));
    EXPECT_EQ(texture->GetHeight(), static_cast<unsigned>(c.height));
    EXPECT_EQ(texture->GetSurfaceSize(), std::make_pair(c.allocatedWidth, c.allocatedHeight));
    TUvRect uv;
    // Starts as true so that the check for false below proves that GetSourceRect wrote it.
    bool rotated = true;
    const bool scaled = c.width != c.allocatedWidth || c.height != c.allocatedHeight;
    // An image that fills its allocation, like the 16 x 8 one, has no source rectangle to report:
    // the call returns false and the rectangle is not looked at.
    ASSERT_EQ(texture->GetSourceRect(&uv, &rotated), scaled);
    if (!scaled) continue;
    EXPECT_FALSE(rotated);
    // Exact comparison of floats works here because dividing these small integers by a power of
    // two loses nothing.
    EXPECT_EQ(uv, (TUvRect{0.0f, 0.0f, static_cast<float>(c.width) / c.allocatedWidth,
                           static_cast<float>(c.height) / c.allocatedHeight}));
  }
}

TEST_F(SurfaceTextureTest, GetCachesAndFailsForMissingOrBrokenImages) {
  WriteUserFile("hero.png", SolidPng(2, 2, 255, 0, 0, 255));
  WriteUserFile("broken.png", "not a png");
  // Asked for without load first, so that the unloaded state can be seen before the same object is
  // loaded by the next Get.
  std::shared_ptr<TSurfaceTexture> hero = TSurfaceTexture::Get("user:hero", false);
  ASSERT_NE(hero, nullptr);
  // Without load the asset manager takes it: not loaded yet.
  EXPECT_EQ(hero->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(TSurfaceTexture::Get("user:hero", true), hero);
  EXPECT_EQ(TTexture::Get("user:hero"), hero);
  EXPECT_TRUE(hero->HasAlpha());
  EXPECT_EQ(hero->GetState(), TAsset::kLoaded);
  // A 32-bit pixel holds alpha in its top byte, then red, green and blue, so opaque red reads
  // 0xFFFF0000.
  EXPECT_EQ(PixelAt(*hero, 1, 1), 0xFFFF0000u);

  EXPECT_EQ(TSurfaceTexture::Get("user:missing", true), nullptr);
  EXPECT_EQ(TTexture::Get("user:missing"), nullptr);
  // Unlike the missing name, this one resolves to a file; the null comes from the failed load.
  EXPECT_EQ(TSurfaceTexture::Get("user:broken", true), nullptr);

  // A cached asset of another kind is not a surface texture.
  auto other = std::make_shared<TAsset>();
  // Filed under the very name asked for below. The image file is written too, so the null result
  // must come from the kind of the cached asset and not from a missing file.
  manager.AddAsset("user:other", other, false);
  WriteUserFile("other.png", SolidPng(1, 1, 0, 0, 0, 255));
  EXPECT_EQ(TSurfaceTexture::Get("user:other", true), nullptr);
}

TEST_F(SurfaceTextureTest, OptionsChooseAlphaFormatAndStorage) {
  WriteUserFile("see.png", SolidPng(4, 4, 10, 20, 30, 128));
  // The image has alpha 128, so an opaque result is the work of the option and not of the file.
  std::shared_ptr<TSurfaceTexture> opaque = TSurfaceTexture::Get("user:see?noalpha,565", true);
  ASSERT_NE(opaque, nullptr);
  EXPECT_FALSE(opaque->HasAlpha());
  EXPECT_EQ(opaque->GetData()->GetGLFormat(), static_cast<uint32_t>(GL_RGB));
  EXPECT_EQ(opaque->GetData()->GetGLType(), static_cast<uint32_t>(GL_UNSIGNED_SHORT_5_6_5));

  std::shared_ptr<TSurfaceTexture> slow = TSurfaceTexture::Get("user:see?slow,norotate", true);
  ASSERT_NE(slow, nullptr);
  EXPECT_TRUE(slow->IsSlow());
  EXPECT_TRUE(slow->IsRotationDisabled());
  EXPECT_EQ(slow->GetSurfaceSize(), std::make_pair(4, 4));

  // The mask option names the alpha image; the options behind it still count.
  WriteUserFile("alpha.png", SolidPng(4, 4, 0x33, 0, 0, 255));
  // The mask's name ends at the comma. The alpha candidates all differ (0x33 in the mask's red,
  // 255 in its alpha, 128 in the image), so reading 0x33 shows that the red channel was taken.
  std::shared_ptr<TSurfaceTexture> masked =
      TSurfaceTexture::Get("user:see?mask=user:alpha,slow", true);
  ASSERT_NE(masked, nullptr);
  EXPECT_TRUE(masked->IsSlow());
  EXPECT_TRUE(masked->HasAlpha());
  EXPECT_EQ(PixelAt(*masked, 2, 2) >> 24, 0x33u);
}

TEST_F(SurfaceTextureTest, TextureFlagsTableAddsOptions) {
  WriteUserFile("flagged.png", SolidPng(4, 4, 1, 2, 3, 255));
  // The table is process-wide: only this name is filed.
  const_cast<std::map<str, str>&>(TTexture::GetTextureFlagsTable())["user:flagged"] = "slow";
  // The table is keyed by the name without options. Its options go behind those of the
  // specification: "?565" becomes "?565,slow", and a name without options gets "?slow".
  std::shared_ptr<TSurfaceTexture> plain = TSurfaceTexture::Get("user:flagged", true);
  std::shared_ptr<TSurfaceTexture> withOptions = TSurfaceTexture::Get("user:flagged?565", true);
  // Erased before the first assertion, since a fatal one would leave the test and the entry would
  // stay for the tests after it.
  const_cast<std::map<str, str>&>(TTexture::GetTextureFlagsTable()).erase("user:flagged");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(withOptions, nullptr);
  EXPECT_EQ(plain->GetName(), "user:flagged?slow");
  EXPECT_EQ(withOptions->GetName(), "user:flagged?565,slow");
  EXPECT_TRUE(plain->IsSlow());
}

TEST_F(SurfaceTextureTest, JpegTakesItsSideMask) {
  // Greyscale needs one byte a pixel, hence 16 bytes for 4 x 4.
  WriteUserFile("photo.jpg", testing::EncodeJpeg(4, 4, JCS_GRAYSCALE, 1, std::vector<uint8_t>(16, 0x80)));
  WriteUserFile("photo.mask.png", SolidPng(4, 4, 0x60, 0x60, 0x60, 255));
  std::shared_ptr<TSurfaceTexture> photo = TSurfaceTexture::Get("user:photo", true);
  ASSERT_NE(photo, nullptr);
  EXPECT_TRUE(photo->HasAlpha());
  EXPECT_EQ(PixelAt(*photo, 1, 1) >> 24, 0x60u);

  // With "noalpha" the mask is merged but the texture stays opaque.
  std::shared_ptr<TSurfaceTexture> opaque = TSurfaceTexture::Get("user:photo?noalpha", true);
  ASSERT_NE(opaque, nullptr);
  EXPECT_FALSE(opaque->HasAlpha());

  // A mask of another size is merged where both have pixels, with a trace line.
  WriteUserFile("wide.png", SolidPng(8, 2, 0x20, 0, 0, 255));
  TTraceLines trace;
  std::shared_ptr<TSurfaceTexture> masked =
      TSurfaceTexture::GetMasked("user:photo.jpg", "user:wide.png", true);
  ASSERT_NE(masked, nullptr);
  EXPECT_TRUE(trace.Has(
      "ERROR: Attempting to merge two textures that don't have identical dimensions! "
      "[user:photo.jpg][user:wide.png]"));
  EXPECT_EQ(PixelAt(*masked, 1, 1) >> 24, 0x20u);
  // The named mask replaces the side mask: rows it lacks keep the JPEG's full alpha.
  EXPECT_EQ(PixelAt(*masked, 1, 3) >> 24, 0xFFu);
  EXPECT_EQ(TTexture::Find("user:photo.jpg?mask=user:wide.png"), masked);
  EXPECT_EQ(TSurfaceTexture::GetMasked("user:photo.jpg", "user:none.png", true), nullptr);
}

TEST_F(SurfaceTextureTest, BrokenPaletteMaskFailsTheLoad) {
  WriteUserFile("pic.jpg", testing::EncodeJpeg(2, 2, JCS_GRAYSCALE, 1, std::vector<uint8_t>(4, 0x80)));
  // The length is passed explicitly because the data contains zero bytes, where a string built
  // from the bare literal would end. The JPEG itself is well formed, so the failure belongs to the
  // mask.
  WriteUserFile("pic.mask.pal", testing::Deflate(std::string("\x02\x00\x00", 3)));
  TTraceLines trace;
  EXPECT_EQ(TSurfaceTexture::Get("user:pic", true), nullptr);
  EXPECT_TRUE(trace.Has("ERROR: Failed to merge user:pic.mask.pal mask file into user:pic.jpg "
                        "texture."));
}

TEST_F(SurfaceTextureTest, BlankTexturesHaveAnAnonymousNameWhileTheyLive) {
  std::shared_ptr<TSurfaceTexture> blank =
      TSurfaceTexture::CreateBlank(10, 6, true, TSurfaceTexture::kBlankPlain, false, true, "");
  ASSERT_NE(blank, nullptr);
  const str name = TSurfaceTexture::MakeAnonymousName(blank.get());
  char expected[32];
  // The buffer has room to spare: 16 hex digits of a 64-bit address, six characters of suffix and
  // the terminator make 23.
  std::snprintf(expected, sizeof expected, "%lx:tex:r",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(blank.get())));
  EXPECT_EQ(name, expected);
  EXPECT_EQ(manager.GetAsset(name), blank);
  EXPECT_EQ(blank->GetState(), TAsset::kLoaded);
  // 10 x 6 rounded up to powers of two.
  EXPECT_EQ(blank->GetSurfaceSize(), std::make_pair(16, 8));
  EXPECT_EQ(PixelAt(*blank, 3, 3), 0u);
  // Unload leaves a blank texture alone.
  blank->Unload();
  EXPECT_EQ(blank->GetState(), TAsset::kLoaded);
  // Counted while the texture is alive. Dropping the test's last reference must take the entry
  // away, which shows that the manager's cache does not keep an anonymous texture alive.
  const size_t entries = manager.GetCacheEntryCount();
  blank.reset();
  EXPECT_EQ(manager.GetCacheEntryCount(), entries - 1);

  std::shared_ptr<TSurfaceTexture> target = TSurfaceTexture::CreateBlank16(
      8, 8, false, TSurfaceTexture::kBlankRenderTarget, true, true, "");
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->IsRenderTarget());
  EXPECT_EQ(target->GetData()->GetGLType(), static_cast<uint32_t>(GL_UNSIGNED_SHORT_5_6_5));
  TColor32* pixels = nullptr;
  int pitch = 0;
  // A render target refuses to lend its pixels.
  EXPECT_FALSE(target->Lock(&pixels, &pitch, TTexture::kLockReadWrite));
}

TEST_F(SurfaceTextureTest, UnloadGoesBackToUnloadedAndReloads) {
  WriteUserFile("re.png", SolidPng(2, 2, 0, 255, 0, 255));
  std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::Get("user:re?565", true);
  ASSERT_NE(texture, nullptr);
  // State and name are checked before GetWidth, because GetWidth loads the image again. The name
  // keeps its options, so the reload uses the same specification.
  texture->Unload();
  EXPECT_EQ(texture->GetState(), TAsset::kNotLoaded);
  EXPECT_EQ(texture->GetName(), "user:re?565");
  EXPECT_EQ(texture->GetWidth(), 2u);
  EXPECT_EQ(texture->GetState(), TAsset::kLoaded);
}

TEST_F(SurfaceTextureTest, CopyToClipsTheSourceToTheImage) {
  WriteUserFile("src.png", SolidPng(16, 16, 0, 0, 255, 255));
  std::shared_ptr<TSurfaceTexture> source = TSurfaceTexture::Get("user:src?slow", true);
  ASSERT_NE(source, nullptr);
  std::shared_ptr<TSurfaceTexture> destination =
      TSurfaceTexture::CreateBlank(32, 32, true, TSurfaceTexture::kBlankSlow, true, true, "");
  ASSERT_NE(destination, nullptr);
  // Reaches past the 16 x 16 source on all sides. Clipped to pixels 0 to 15 it lands at 2 to 17 in
  // the destination; the cut-off 5 pixels do not shift it, or (2, 2) would stay empty.
  const TRect rect(-5, -5, 20, 20);
  source->CopyTo(2, 2, &rect, destination);
  EXPECT_EQ(PixelAt(*destination, 2, 2), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(*destination, 17, 17), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(*destination, 18, 18), 0u);
  EXPECT_EQ(PixelAt(*destination, 1, 1), 0u);
}

TEST_F(SurfaceTextureTest, SaveWritesOnlyJpegAndPng) {
  WriteUserFile("save.png", SolidPng(3, 2, 9, 8, 7, 255));
  std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::Get("user:save", true);
  ASSERT_NE(texture, nullptr);
  TTraceLines trace;
  // The format is chosen by the extension; an unsupported one fails with a trace line.
  EXPECT_FALSE(texture->Save("user:out.bmp", 1.0f));
  EXPECT_TRUE(trace.Has("TSurfaceTexture::Save only supports .jpg and .png files"));
  ASSERT_TRUE(texture->Save("user:out.png", 1.0f));
  // Save must not leave the texture locked, or later locks would be refused.
  EXPECT_FALSE(texture->IsLocked());
  TColor32* pixels = nullptr;
  int width = 0, height = 0;
  bool alpha = false;
  ASSERT_TRUE(LoadPng("user:out.png", &pixels, &width, &height, &alpha));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  // Index 5 in rows of 3 is the pixel at (2, 1), the last one; 9, 8, 7 with full alpha read
  // 0xFF090807.
  EXPECT_EQ(pixels[5], 0xFF090807u);
  FreePngPixels(pixels);
}

TEST_F(SurfaceTextureTest, LockIsExclusive) {
  WriteUserFile("lock.png", SolidPng(2, 2, 1, 1, 1, 255));
  std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::Get("user:lock", true);
  ASSERT_NE(texture, nullptr);
  TColor32* pixels = nullptr;
  int pitch = 0;
  ASSERT_TRUE(texture->Lock(&pixels, &pitch, TTexture::kLockReadWrite));
  EXPECT_TRUE(texture->IsLocked());
  // Even a lock for reading is refused while another is held. The refusal must leave the pointer
  // as it was, since the write below still goes through it.
  EXPECT_FALSE(texture->Lock(&pixels, &pitch, TTexture::kLockRead));
  pixels[0] = 0xFF00FF00u;
  texture->Unlock();
  EXPECT_FALSE(texture->IsLocked());
  EXPECT_EQ(PixelAt(*texture, 0, 0), 0xFF00FF00u);
}

// Drawn on the offscreen context, white texels over black: what IsDrawnAt answers at a pixel's
// centre is what a draw of the texture shows there.
class DrawnTexelsTest : public SurfaceTextureTest {
 protected:
  // The same as the side of the context, so that viewport, clip rectangle and readback cover all
  // of it.
  static constexpr int kSize = 64;

  void SetUp() override {
    SurfaceTextureTest::SetUp();
    renderer = TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, kSize, kSize));
    renderer->PushClipRect(TRect(0, 0, kSize, kSize));
  }
  void TearDown() override {
    // The renderer is deleted here, while the GL context, a member of the base fixture, still
    // exists.
    TRenderer::DeleteInstance();
    SurfaceTextureTest::TearDown();
  }

  // Whether the texture, drawn with the parameters, lights the probed pixel.
  bool Shows(TTexture& texture, const TDrawParams& params) {
    // Draws one frame over black and reads it back. White at alpha a gives about 255 * a in the
    // red channel, so the limit of 127 stands for an alpha of one half: 0.4 gives 102 and stays
    // dark, 0.6 gives 153 and shows.
    EXPECT_TRUE(renderer->BeginDraw());
    renderer->Clear();
    {
      // The inner scope ends the 2D section before EndDraw.
      TBegin2dGuard in2d(renderer->Begin2d());
      renderer->FillRect(TRect(0, 0, kSize - 1, kSize - 1), TColor(0, 0, 0, 1), nullptr);
      texture.Draw(params);
    }
    renderer->EndDraw();
    return kxtest::ReadPixels(0, 0, kSize, kSize, true).At(kProbe, kProbe)[0] > 127;
  }
  // Every pixel of the texture made white and opaque through a lock for writing.
  static void Paint(TTexture& texture) {
    // Rows are stepped by the pitch, which can be larger than the width when the storage is
    // padded. A refused lock fails the test but returns from this helper alone; the caller goes
    // on.
    TColor32* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(texture.Lock(&pixels, &pitch, TTexture::kLockWrite));
    for (int y = 0; y < static_cast<int>(texture.GetHeight()); ++y) {
      for (int x = 0; x < static_cast<int>(texture.GetWidth()); ++x)
        pixels[y * pitch + x] = 0xFFFFFFFF;
    }
    texture.Unlock();
  }

  // An 8 x 8 texture drawn around (16, 16) covers the pixels 12 to 19; the probe is inside.
  static constexpr int kProbe = 13;
  // Half a pixel is added to ask at the pixel's centre, (13.5, 13.5), the point that the readback
  // in Shows corresponds to.
  const TVec2 probe{kProbe + 0.5f, kProbe + 0.5f};
  const TDrawParams whole{TVec2(16, 16), 1.0f, 1.0f, 0};
  TRenderer* renderer = nullptr;
};

// The alpha read at a first question is read again after the pixels change, by every road that
// changes them.
TEST_F(DrawnTexelsTest, WhatADrawShowsIsReadAgainWhicheverRoadChangesThePixels) {
  WriteUserFile("clear.png", SolidPng(8, 8, 255, 255, 255, 0));
  WriteUserFile("white.png", SolidPng(8, 8, 255, 255, 255, 255));
  const std::shared_ptr<TSurfaceTexture> white = TSurfaceTexture::CreateForFile("user:white");
  using TChange = std::function<void(const std::shared_ptr<TSurfaceTexture>&)>;
  const struct {
    const char* road;
    const char* image;
    TChange before;
    TChange change;
  } kCases[] = {
      {"a lock for writing", "user:clear", nullptr, [](const auto& t) { Paint(*t); }},
      {"a copy into it", "user:clear", nullptr,
       [&white](const auto& t) { white->CopyTo(0, 0, nullptr, t); }},
      {"a fill", "user:clear", nullptr,
       [this](const auto& t) { renderer->FillRect(TRect(0, 0, 7, 7), TColor(1, 1, 1, 1), t); }},
      {"a clear", "user:white", nullptr, [](const auto& t) { t->Clear(); }},
      {"a load from its file", "user:clear", [](const auto& t) { Paint(*t); },
       [](const auto& t) { t->Unload(); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.road);
    // Each case gets a texture of its own. CreateForFile does not file it with the asset manager,
    // so pixels changed in one case cannot reach the next.
    const std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::CreateForFile(c.image);
    // Used by the reload case: the clear image is painted white first, so that unloading and
    // loading the file again makes a visible difference, from shown to not shown.
    if (c.before) c.before(texture);
    const bool was = Shows(*texture, whole);
    // This first question makes the texture read its alpha; the question after the change would
    // repeat the old answer if that reading were kept.
    EXPECT_EQ(texture->IsDrawnAt(whole, probe), was);
    c.change(texture);
    const bool now = Shows(*texture, whole);
    // Without a visible change, a stale answer would pass the last check unnoticed.
    EXPECT_NE(now, was) << "the road changed what is drawn";
    EXPECT_EQ(texture->IsDrawnAt(whole, probe), now);
  }
}

// A question asked while the pixels are lent out is answered by the quad; a later one reads them.
TEST_F(DrawnTexelsTest, ATextureLockedAtTheFirstQuestionIsReadAtALaterOne) {
  WriteUserFile("clear.png", SolidPng(8, 8, 255, 255, 255, 0));
  const std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::CreateForFile("user:clear");
  TColor32* pixels = nullptr;
  int pitch = 0;
  ASSERT_TRUE(texture->Lock(&pixels, &pitch, TTexture::kLockRead));
  // The image is fully transparent, so true can only come from the quad. That answer must not be
  // remembered, as the question after Unlock expects false.
  EXPECT_TRUE(texture->IsDrawnAt(whole, probe)) << "by its quad while locked";
  texture->Unlock();
  EXPECT_FALSE(Shows(*texture, whole));
  EXPECT_FALSE(texture->IsDrawnAt(whole, probe));
}

// A texture held in main memory, painted through a lock on another thread while the main thread
// goes on asking what is drawn: the lock waits for the renderer's mutex, the questions read the
// pixels' stamp and the lock's flag without it. Once painted, the next question reads the new
// pixels. (A thread sanitizer build of this test tells whether the unguarded reads race.)
TEST_F(DrawnTexelsTest, PixelsPaintedOnAnotherThreadAreReadAtTheNextQuestion) {
  WriteUserFile("clear.png", SolidPng(8, 8, 255, 255, 255, 0));
  const std::shared_ptr<TSurfaceTexture> texture =
      TSurfaceTexture::CreateForFile("user:clear?slow");
  ASSERT_TRUE(texture->IsSlow()) << "no GL on the painting thread";
  // Asked before the painter starts, so that a reading of the transparent pixels exists which the
  // painting has to make out of date.
  ASSERT_FALSE(texture->IsDrawnAt(whole, probe));
  std::atomic<bool> painted{false};
  std::thread painter([&] {
    Paint(*texture);
    // Set after Paint has unlocked the texture, and also when its lock was refused, so the loop
    // below ends either way.
    painted.store(true);
  });
  int questions = 0;
  while (!painted.load()) {
    // The answer is ignored: while the painter is at work, either one is acceptable.
    texture->IsDrawnAt(whole, probe);
    ++questions;
  }
  painter.join();
  EXPECT_TRUE(texture->IsDrawnAt(whole, probe)) << "after " << questions << " questions meanwhile";
}

// Every texel of a texture without alpha shows with the draw's alpha: drawn where that is at least
// a half, known without reading a pixel, so a lock changes nothing.
TEST_F(DrawnTexelsTest, ATextureWithoutAlphaIsDrawnByTheDrawsAlphaAlone) {
  WriteUserFile("opaque.png", OpaquePng(8, 8, 0xFF));
  const std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::CreateForFile("user:opaque");
  ASSERT_FALSE(texture->HasAlpha());
  const TDrawParams faint(TVec2(16, 16), 0.4f, 1.0f, 0);
  const TDrawParams half(TVec2(16, 16), 0.6f, 1.0f, 0);
  TColor32* pixels = nullptr;
  int pitch = 0;
  // Held during both questions, so no pixel can be read. An answer by the quad alone would be true
  // for both; the false for alpha 0.4 shows that the draw's alpha is weighed too.
  ASSERT_TRUE(texture->Lock(&pixels, &pitch, TTexture::kLockRead));
  EXPECT_FALSE(texture->IsDrawnAt(faint, probe));
  EXPECT_TRUE(texture->IsDrawnAt(half, probe));
  texture->Unlock();
  for (const TDrawParams& params : {faint, half}) {
    SCOPED_TRACE(params.alpha);
    EXPECT_EQ(texture->IsDrawnAt(params, probe), Shows(*texture, params));
  }
  // The quad spans 12 to 20 in both directions, so x = 20.5 lies outside while y = 13.5 lies
  // inside.
  EXPECT_FALSE(texture->IsDrawnAt(half, TVec2(20.5f, 13.5f))) << "beside the quad";
}

// Needs no fixture, as the null texture works without files, GL or an asset manager. Its class
// chain runs through TTexture and TAsset but not TSurfaceTexture, so FromTexture finds no surface
// in it.
TEST(NullTextureTest, AnswersNothingAndIsNoSurface) {
  std::shared_ptr<TNullTexture> null = TNullTexture::GetInstance();
  ASSERT_EQ(null, TNullTexture::GetInstance());
  EXPECT_STREQ(null->GetClassName(), "TNullTexture");
  EXPECT_TRUE(null->IsKindOf(TNullTexture::ClassId()));
  EXPECT_TRUE(null->IsKindOf(TTexture::ClassId()));
  EXPECT_TRUE(null->IsKindOf(TAsset::ClassId()));
  EXPECT_FALSE(null->IsKindOf(TSurfaceTexture::ClassId()));
  EXPECT_EQ(null->GetWidth(), 0u);
  EXPECT_TRUE(null->IsRotationDisabled());
  EXPECT_EQ(TSurfaceTexture::FromTexture(null), nullptr);
}

}  // namespace
}  // namespace FW51
