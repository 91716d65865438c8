/*
 * Exercises TGLESTextureData in two ways. The fixture tests run in a GL context: Make uploads
 * known pixels, an operation such as Lock, FillRect or CopyTo changes or moves them, and ReadImage
 * locks the texture again so the result can be compared. MakeSlow builds a texture whose pixels
 * stay in memory, so that both kinds can be held to the same results. The recorded tests put a
 * recorder in place of GL and compare the calls it saw. Platform settings and TGLState outlive a
 * texture, so tests that change them put them back for the next one.
 */
#include "render/gles_texture_data.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "render/gl_functions.h"
#include "render/gl_state.h"
#include "render/gles_render_device.h"
#include "render/png_image.h"
#include "render/raw_memory_cache.h"
#include "render/test_images.h"
#include "testing/gl_context.h"
#include "testing/gl_recorder.h"

namespace FW51 {
namespace {

using testing::TTraceLines;

// Pixels numbered so that every byte differs: 0xAARRGGBB with alpha from the index.
std::vector<TColor32> Numbered(int count, bool opaque = false) {
  std::vector<TColor32> pixels;
  for (int i = 0; i < count; ++i) {
    // Index 0 gives 0x80104070 and index 5 gives 0x85154575, so a shifted pixel or swapped
    // channels show up at once. Alpha stays in its byte for up to 128 pixels; at index 128 it
    // would be 0x100 and the shift would drop it to 0.
    const uint32_t alpha = opaque ? 0xFFu : static_cast<uint32_t>(0x80 + i);
    pixels.push_back(alpha << 24 | static_cast<uint32_t>(0x10 + i) << 16 |
                     static_cast<uint32_t>(0x40 + i) << 8 | static_cast<uint32_t>(0x70 + i));
  }
  return pixels;
}

// Turns colours into plain integers, so that a failed EXPECT_EQ compares and prints numbers and
// the result has the same type as ReadImage's.
std::vector<uint32_t> Words(const std::vector<TColor32>& pixels) {
  return {pixels.begin(), pixels.end()};
}

// The image part (width x height) of locked pixels, rows packed.
std::vector<uint32_t> ReadImage(TTextureData& data) {
  // The pitch counts pixels, not bytes, and spans the allocated width. A 5 x 3 image in an 8 x 4
  // texture has row 1 at index 8, and the three padding pixels that end each row are left out.
  // Without pixels the image comes back empty and Unlock is not called.
  TColor32* pixels = nullptr;
  int pitch = 0;
  EXPECT_TRUE(data.Lock(&pixels, &pitch, TTextureData::kLockRead));
  std::vector<uint32_t> image;
  if (!pixels) return image;
  EXPECT_EQ(pitch, data.allocatedWidth);
  for (int y = 0; y < data.height; ++y) {
    for (int x = 0; x < data.width; ++x) image.push_back(pixels[y * pitch + x]);
  }
  data.Unlock();
  return image;
}

// Gives each test a user folder and a GL context of its own. The context is a member, so it is
// still alive when the textures local to a test body are destroyed and release their GL names.
class GLESTextureDataTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no GL call is made without a
    // context.
    ASSERT_TRUE(context.IsValid());
  }
  void TearDown() override {
    // The setting is global to the process. The format test ends with it at "bogus", and later
    // textures without a format token would otherwise depend on which test ran before.
    TPlatform::SetSetting("DefaultPixelFormat", "8888");
    FileSystemTest::TearDown();
  }

  // A GL texture of the size holding the pixels.
  static std::unique_ptr<TGLESTextureData> Make(int width, int height,
                                                const std::vector<TColor32>& pixels,
                                                bool alpha = true, const char* spec = "image") {
    // The specification and the alpha flag are filled in before Create, because the GL format
    // depends on both: "a?8888" is GL_RGB for an opaque image and GL_RGBA for one with alpha.
    auto data = std::make_unique<TGLESTextureData>();
    data->specification = spec;
    data->flags.hasAlpha = alpha;
    EXPECT_TRUE(data->Create(width, height, true));
    EXPECT_TRUE(data->Upload(width, height, pixels.data()));
    return data;
  }
  static std::unique_ptr<TGLESTextureData> MakeSlow(int width, int height,
                                                    const std::vector<TColor32>& pixels) {
    // The slow flag is set before Create, which then makes no GL texture: the name stays 0 and the
    // allocated size is the image size, without padding.
    auto data = std::make_unique<TGLESTextureData>();
    data->flags.slow = true;
    data->flags.hasAlpha = true;
    EXPECT_TRUE(data->Create(width, height, true));
    EXPECT_TRUE(data->Upload(width, height, pixels.data()));
    return data;
  }

  kxtest::TScopedGLContext context{64, 64};
};

// Each row gives the specification, the alpha flag and the default setting, then the format they
// must lead to. The setting differs from the format asked for wherever a token should win, so a
// token that was ignored would fail the row. In "a?4444,565" the first of two format tokens wins,
// and an unknown setting such as "bogus" falls back to 8888.
TEST_F(GLESTextureDataTest, OptionsChooseTheGLFormat) {
  const struct {
    const char* spec;
    bool alpha;
    const char* setting;
    uint32_t format;
    uint32_t type;
    TPixelFormat pixelFormat;
  } cases[] = {
      {"a?565", true, "8888", GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kPixelFormatRGB565},
      {"a?noalpha,565", false, "8888", GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kPixelFormatRGB565},
      {"a?slowish,5551", true, "8888", GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, kPixelFormatRGBA5551},
      {"a?4444,565", true, "8888", GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kPixelFormatRGBA4444},
      // An opaque image asked for as 8888 is stored as RGB bytes.
      {"a?8888", false, "565", GL_RGB, GL_UNSIGNED_BYTE, kPixelFormat8888},
      {"a?8888", true, "565", GL_RGBA, GL_UNSIGNED_BYTE, kPixelFormat8888},
      // Opaque packed RGBA types keep RGBA: GL has no RGB form of them.
      {"a?4444", false, "8888", GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kPixelFormatRGBA4444},
      // Without a format token the setting decides; tokens must match whole.
      {"a", false, "565", GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kPixelFormatRGB565},
      {"a?x565,alpha", true, "4444", GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kPixelFormatRGBA4444},
      {"a?mipmap", true, "bogus", GL_RGBA, GL_UNSIGNED_BYTE, kPixelFormat8888},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.spec << " alpha " << c.alpha << " " << c.setting);
    TPlatform::SetSetting("DefaultPixelFormat", c.setting);
    TGLESTextureData data;
    data.specification = c.spec;
    data.flags.hasAlpha = c.alpha;
    // No pixels are uploaded here: the format is settled by Create alone.
    ASSERT_TRUE(data.Create(8, 8, false));
    EXPECT_EQ(data.GetGLFormat(), c.format);
    EXPECT_EQ(data.GetGLType(), c.type);
    EXPECT_EQ(data.GetPixelFormat(), c.pixelFormat);
    // A name other than 0 means a real GL texture, so "slowish" was not taken for a request to be
    // slow.
    EXPECT_NE(data.GetGLName(), 0u);
    // GL reports a format and type that do not go together only through its error flag, so this
    // shows that the pair was accepted.
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// Each side is rounded up on its own: 300 x 200 becomes 512 x 256, 65 becomes 128 while 64 stays,
// and 5 x 1 becomes 8 x 4 because of the minimum. The image size itself must stay as it was given,
// since ReadImage relies on it to leave out the padding.
TEST_F(GLESTextureDataTest, AllocatedSidesArePowersOfTwoOfAtLeastFour) {
  const struct {
    int width, height, allocatedWidth, allocatedHeight;
  } cases[] = {{300, 200, 512, 256}, {3, 3, 4, 4}, {5, 1, 8, 4}, {64, 65, 64, 128}};
  for (const auto& c : cases) {
    TGLESTextureData data;
    ASSERT_TRUE(data.Create(c.width, c.height, false));
    EXPECT_EQ(data.width, c.width);
    EXPECT_EQ(data.height, c.height);
    EXPECT_EQ(data.allocatedWidth, c.allocatedWidth);
    EXPECT_EQ(data.allocatedHeight, c.allocatedHeight);
    EXPECT_FALSE(data.flags.slow);
  }
  // The trace collector has to exist before the call whose message it should catch.
  TTraceLines trace;
  TGLESTextureData data;
  EXPECT_FALSE(data.Create(-1, 4, false));
  EXPECT_TRUE(trace.Has("ERROR: Texture  cannot have the size -1 x 4."));
}

// The 5 x 3 image sits in an 8 x 4 texture, so this covers the row padding as well as the change
// between GL's byte order and 0xAARRGGBB.
TEST_F(GLESTextureDataTest, LockGivesThePixelsInTheEngineOrder) {
  const std::vector<TColor32> pixels = Numbered(15);
  auto data = Make(5, 3, pixels);
  EXPECT_EQ(ReadImage(*data), Words(pixels));
  // The scratch buffer of the conversion was given back.
  EXPECT_FALSE(TRawMemoryCache::GetInstance()->IsInUse());

  // An opaque texture (RGB in GL) reads back with full alpha.
  auto opaque = Make(5, 3, Numbered(15), false);
  // The GL format is checked as well, because full alpha alone could also come from an RGBA
  // texture.
  EXPECT_EQ(opaque->GetGLFormat(), static_cast<uint32_t>(GL_RGB));
  EXPECT_EQ(ReadImage(*opaque), Words(Numbered(15, true)));
}

TEST_F(GLESTextureDataTest, PackedFormatsStoreTheConvertedPixels) {
  // White becomes 0xFFFF in 5-6-5 and reads back white; other colours lose their low bits.
  auto rgb565 = Make(2, 1, {0xFFFFFFFF, 0xFF8040C0}, false, "a?565");
  EXPECT_EQ(rgb565->GetPixelFormat(), kPixelFormatRGB565);
  const std::vector<uint32_t> read565 = ReadImage(*rgb565);
  ASSERT_EQ(read565.size(), 2u);
  EXPECT_EQ(read565[0], 0xFFFFFFFFu);
  // Each tolerance is one step of the channel: 8 for the five bits of red and blue, 4 for the six
  // bits of green. The exact value depends on how the low bits are filled in again.
  const TColor32 mid = read565[1];
  EXPECT_NEAR(mid.GetRed(), 0x80, 8);
  EXPECT_NEAR(mid.GetGreen(), 0x40, 4);
  EXPECT_NEAR(mid.GetBlue(), 0xC0, 8);

  // Alpha 0x80 sets the 5-5-5-1 alpha bit, 0x7F does not.
  auto rgba5551 = Make(2, 1, {0x80FFFFFF, 0x7FFFFFFF}, true, "a?5551");
  // One bit of alpha reads back as 0xFF or 0x00 with nothing between, while the white of a
  // transparent pixel is kept.
  EXPECT_EQ(ReadImage(*rgba5551), (std::vector<uint32_t>{0xFFFFFFFF, 0x00FFFFFF}));

  // An opaque 4-4-4-4 texture is stored with full alpha whatever the pixels hold.
  auto rgba4444 = Make(1, 1, {0x00FFFFFF}, false, "a?4444");
  EXPECT_EQ(ReadImage(*rgba4444), (std::vector<uint32_t>{0xFFFFFFFF}));
}

TEST_F(GLESTextureDataTest, WriteLocksAreWrittenBackAndReadLocksAreNot) {
  auto data = Make(4, 4, Numbered(16));
  TColor32* pixels = nullptr;
  int pitch = 0;
  ASSERT_TRUE(data->Lock(&pixels, &pitch, TTextureData::kLockRead));
  // The change goes into the locked buffer only. The next read must still find 0x80104070, the
  // first numbered pixel, in the texture.
  pixels[0] = 0x12345678;
  data->Unlock();
  EXPECT_EQ(ReadImage(*data)[0], static_cast<uint32_t>(Numbered(1)[0]));

  // A write lock hands out the whole allocated size without reading GL.
  ASSERT_TRUE(data->Lock(&pixels, &pitch, TTextureData::kLockWrite));
  EXPECT_EQ(pitch, 4);
  // The buffer starts at zero although the texture holds numbered pixels. A caller who wants to
  // keep part of the image must therefore lock for reading too, since Unlock stores the whole
  // buffer.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint32_t>(pixels[i]), 0u) << i;
  for (int i = 0; i < 16; ++i) pixels[i] = 0x80FF0000u + static_cast<uint32_t>(i);
  data->Unlock();
  const std::vector<uint32_t> written = ReadImage(*data);
  EXPECT_EQ(written[0], 0x80FF0000u);
  EXPECT_EQ(written[15], 0x80FF000Fu);

  // In a 4-4-4-4 texture the read-back pixels are packed again on the way back.
  auto packed = Make(1, 1, {0xFFFFFFFF}, true, "a?4444");
  ASSERT_TRUE(packed->Lock(&pixels, &pitch, 3));
  // Both hex digits of every channel are equal here (88, 00, FF, 00), so packing to four bits and
  // widening again gives back exactly this value. A colour such as 0x80 would come back as 0x88.
  pixels[0] = 0x8800FF00;
  packed->Unlock();
  EXPECT_EQ(ReadImage(*packed), (std::vector<uint32_t>{0x8800FF00}));

  TTraceLines trace;
  // The texture was unlocked before this call, so the refusal can only come from the null pointer.
  EXPECT_FALSE(data->Lock(nullptr, &pitch, 1));
  EXPECT_TRUE(trace.Has("ERROR: Called Lock() with NULL data or pitch."));
}

// Sends the pixels through a lock, the PNG writer and the PNG reader. The white pixel with alpha 0
// must keep its colour, which it would lose if the colours were multiplied by alpha on the way.
TEST_F(GLESTextureDataTest, SavedToPngAndLoadedBackKeepsPixelsAndColourOrder) {
  // Pure red, green and blue tell a swap of red and blue apart.
  const std::vector<TColor32> pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                        0x80102030, 0x00FFFFFF, 0xFF000000};
  auto data = Make(3, 2, pixels);
  TColor32* locked = nullptr;
  int pitch = 0;
  ASSERT_TRUE(data->Lock(&locked, &pitch, TTextureData::kLockRead));
  // SavePng takes the row length in bytes, so the pitch is multiplied by the 4 bytes of a pixel.
  // The 3-pixel rows lie in a texture 4 wide: each row takes 16 bytes, of which 12 are image. The
  // file is written before Unlock, while the pointer is still valid.
  ASSERT_TRUE(SavePng("user:saved.png", 1.0f, 3, 2, pitch * 4, locked));
  data->Unlock();

  TColor32* loaded = nullptr;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  ASSERT_TRUE(LoadPng("user:saved.png", &loaded, &width, &height, &hasAlpha));
  // The loaded rows are packed without padding, so the six pixels can be read as one run.
  EXPECT_EQ(std::vector<uint32_t>(loaded, loaded + 6), Words(pixels));
  // The pixels belong to the caller after LoadPng and go back through the decoder's own release
  // function.
  FreePngPixels(loaded);
}

TEST_F(GLESTextureDataTest, ClearAndFillRect) {
  auto data = Make(4, 3, std::vector<TColor32>(12, 0xFFFFFFFF));
  // Clear sets all four channels to zero, alpha included, so the white left by Make must be gone
  // completely.
  data->Clear();
  EXPECT_EQ(ReadImage(*data), std::vector<uint32_t>(12, 0));

  // Right and bottom are inclusive; the rectangle is clipped to the image.
  data->FillRect(1, 1, 9, 9, TColor(0, 0, 1, 0.5f));
  const std::vector<uint32_t> filled = ReadImage(*data);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && y >= 1;
      // The rectangle reaches to 9,9 but the image ends at 3,2, so 3 x 2 pixels are filled. Alpha
      // 0.5 is 127.5 of 255 and is cut down to 127, hence 0x7F.
      EXPECT_EQ(filled[y * 4 + x], inside ? 0x7F0000FFu : 0u) << x << "," << y;
    }
  }
  auto opaque = Make(2, 2, std::vector<TColor32>(4, 0xFF000000), false);
  // With inclusive edges, 0,0,0,0 is a single pixel, not an empty rectangle. The fill asks for
  // alpha 0, but an opaque texture has nowhere to keep it and reads back 0xFF.
  opaque->FillRect(0, 0, 0, 0, TColor(1, 0, 0, 0));
  EXPECT_EQ(ReadImage(*opaque),
            (std::vector<uint32_t>{0xFFFF0000, 0xFF000000, 0xFF000000, 0xFF000000}));
}

// A slow texture has no GL name and no padding: a 3 x 2 image is allocated as 3 x 2, and its pitch
// is 3, not 4.
TEST_F(GLESTextureDataTest, SlowTexturesKeepTheirPixelsInMemory) {
  const std::vector<TColor32> pixels = Numbered(6);
  auto data = MakeSlow(3, 2, pixels);
  EXPECT_EQ(data->GetGLName(), 0u);
  EXPECT_EQ(data->allocatedWidth, 3);
  EXPECT_EQ(data->allocatedHeight, 2);
  TColor32* locked = nullptr;
  int pitch = 0;
  ASSERT_TRUE(data->Lock(&locked, &pitch, 2));
  // The lock hands out the pixel memory itself, not a converted copy, so a write through this
  // pointer changes the texture directly.
  EXPECT_EQ(locked, data->GetSlowPixels());
  EXPECT_EQ(pitch, 3);
  data->Unlock();

  // Columns 0 to 1 of row 1 are indexes 3 and 4. Index 5 lies just past the inclusive right edge
  // and must keep its numbered value, which also shows that the lock above left the pixels alone.
  data->FillRect(0, 1, 1, 1, TColor(1, 0, 0, 1));
  EXPECT_EQ(static_cast<uint32_t>(data->GetSlowPixels()[3]), 0xFFFF0000u);
  EXPECT_EQ(static_cast<uint32_t>(data->GetSlowPixels()[5]), static_cast<uint32_t>(pixels[5]));
  data->Clear();
  EXPECT_EQ(ReadImage(*data), std::vector<uint32_t>(6, 0));

  // Writing into an opaque slow texture makes every pixel opaque.
  data->flags.hasAlpha = false;
  // Nothing is written between Lock and Unlock, so the alpha must come from the unlock: the
  // cleared 0x00000000 becomes 0xFF000000.
  ASSERT_TRUE(data->Lock(&locked, &pitch, 3));
  data->Unlock();
  EXPECT_EQ(ReadImage(*data), std::vector<uint32_t>(6, 0xFF000000));
}

// A side of 40 is over the limit of 32 set here. Create answers by keeping the pixels in memory,
// while LoadWebP refuses the image.
TEST_F(GLESTextureDataTest, TooLargeForGLBecomesSlow) {
  TPlatform::SetSetting("maxtexturesize", "32");
  // The device is made after the setting, and the check below confirms that the limit took effect.
  // Without it, 40 x 8 would be an ordinary GL texture.
  TGLESRenderDevice device;
  ASSERT_EQ(TTexture::GetMaxTextureSize(), 32);
  TGLESTextureData data;
  ASSERT_TRUE(data.Create(40, 8, true));
  EXPECT_TRUE(data.flags.slow);
  // The width stays 40, without rounding to 64, because a texture in memory needs no power of two.
  EXPECT_EQ(data.allocatedWidth, 40);
  EXPECT_EQ(data.GetGLName(), 0u);

  // A WebP image is decoded in GL's layout and cannot be kept in memory instead.
  const std::string path = testing::WriteUserFile(
      "wide.wbp", testing::EncodeWebP(40, 8, false, std::vector<uint8_t>(40 * 8 * 3, 9)));
  TTraceLines trace;
  TGLESTextureData webp;
  EXPECT_FALSE(webp.LoadWebP(path.c_str(), false));
  EXPECT_FALSE(webp.flags.slow);
  EXPECT_TRUE(
      trace.Has("ERROR: Webp image user:wide.wbp is larger than the maximum texture size."));
  // TearDown restores only the default pixel format, so this setting is put back here.
  TPlatform::SetSetting("maxtexturesize", "0");
}

TEST_F(GLESTextureDataTest, CopiesBetweenSlowAndGLTexturesArePixelExact) {
  // A 5 x 3 image in an 8 x 4 texture: the copy must not scale by the padding.
  const std::vector<TColor32> pixels = Numbered(15);
  // Right and bottom are exclusive in this rectangle, unlike the edges FillRect takes: it covers
  // columns 1 to 3 and rows 1 to 2, so 3 x 2 pixels.
  const TRect source(1, 1, 4, 3);
  auto expectCopied = [&](TTextureData& target, int x, int y) {
    const std::vector<uint32_t> image = ReadImage(target);
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 3; ++column) {
        // For a copy to 2,1 in a target 6 wide, the first pixel lands at index 1 * 6 + 2 = 8 and
        // must equal source index 1 * 5 + 1 = 6.
        EXPECT_EQ(image[(y + row) * target.width + x + column],
                  static_cast<uint32_t>(pixels[(1 + row) * 5 + 1 + column]))
            << column << "," << row;
      }
    }
    // The corner lies outside the copied area and must still hold the zero the target started
    // with.
    EXPECT_EQ(image[0], 0u);
  };
  // Runs all four pairings, since the kind of the source and the kind of the target may each take
  // another path. The expected pixels are the same for all of them.
  for (bool fromSlow : {false, true}) {
    for (bool toSlow : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << (fromSlow ? "slow" : "GL") << " to " << (toSlow ? "slow" : "GL"));
      auto from = fromSlow ? MakeSlow(5, 3, pixels) : Make(5, 3, pixels);
      auto to = toSlow ? MakeSlow(6, 4, std::vector<TColor32>(24, 0))
                       : Make(6, 4, std::vector<TColor32>(24, 0));
      from->CopyTo(2, 1, &source, to.get());
      expectCopied(*to, 2, 1);
    }
  }
}

TEST_F(GLESTextureDataTest, SlowRegionOutsideTheImageCopiesNothing) {
  auto from = MakeSlow(2, 2, Numbered(4));
  auto to = Make(4, 4, std::vector<TColor32>(16, 0));
  // The rectangle starts at 5,5, beyond the 2 x 2 source, so clipping leaves nothing to copy. The
  // target must stay zero and the refusal must be traced.
  const TRect outside(5, 5, 8, 8);
  TTraceLines trace;
  from->CopyTo(0, 0, &outside, to.get());
  EXPECT_TRUE(trace.Has(
      "ERROR : TSlowTextureSubRegion() called with source rect outside of slow texture."));
  EXPECT_EQ(ReadImage(*to), std::vector<uint32_t>(16, 0));
}

// With colour writes off and alpha writes on, each pixel takes its alpha from the source and its
// colour from the target: 0x11223344 over 0xAABBCCDD gives 0x11BBCCDD.
TEST_F(GLESTextureDataTest, SlowToSlowCopyHonoursTheWriteMasks) {
  auto from = MakeSlow(2, 1, {0x11223344, 0x55667788});
  auto to = MakeSlow(2, 1, {0xAABBCCDD, 0xAABBCCDD});
  TGLState& state = TGLState::Get();
  state.SetColorWrite(false);
  from->CopyTo(0, 0, nullptr, to.get());
  // The state object is shared, so the mask is switched on again before anything else draws or
  // copies.
  state.SetColorWrite(true);
  EXPECT_EQ(ReadImage(*to), (std::vector<uint32_t>{0x11BBCCDD, 0x55BBCCDD}));
}

// A null target means the display and a null rectangle the whole image. Row 0 of the image must
// appear at y = 5 and row 1 at y = 6, counted from the top.
TEST_F(GLESTextureDataTest, CopiesToTheDisplayAreTopDown) {
  const std::vector<TColor32> pixels = Numbered(6, true);
  for (bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "slow" : "GL");
    // The cleared background has alpha 0 while every image pixel has 255, so untouched screen
    // pixels cannot be mistaken for copied ones.
    GL().glClearColor(0, 0, 0, 0);
    GL().glClear(GL_COLOR_BUFFER_BIT);
    auto data = slow ? MakeSlow(3, 2, pixels) : Make(3, 2, pixels);
    data->CopyTo(10, 5, nullptr, nullptr);
    const kxtest::TImage screen = kxtest::ReadPixels(0, 0, 64, 64, true);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        const TColor32 p = pixels[y * 3 + x];
        EXPECT_EQ(screen.At(10 + x, 5 + y),
                  (std::array<uint8_t, 4>{static_cast<uint8_t>(p.GetRed()),
                                          static_cast<uint8_t>(p.GetGreen()),
                                          static_cast<uint8_t>(p.GetBlue()), 255}))
            << x << "," << y;
      }
    }
    // The pixel left of the image and the one just below its last row must still be background.
    // The GL texture is padded to 4 x 4, and a copy of the padding as well would reach y = 7.
    EXPECT_EQ(screen.At(9, 5), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(screen.At(10, 7), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  }
}

TEST_F(GLESTextureDataTest, DestroyedTextureLeavesNoTraceInTheStateCache) {
  TGLState& state = TGLState::Get();
  {
    auto data = Make(4, 4, Numbered(16));
    state.SetTexture(data.get());
    // Apply turns the chosen texture into the applied one, so the cache now holds the pointer in
    // two places. Both must be cleared when the texture goes, or they would dangle.
    state.Apply();
    EXPECT_EQ(state.GetAppliedTexture(), data.get());
  }
  EXPECT_EQ(state.GetTexture(), nullptr);
  EXPECT_EQ(state.GetAppliedTexture(), nullptr);
}

// The samples are bytes in red, green, blue, alpha order, so 0, 255, 0, 128 must read back as
// 0x8000FF00. The last pixel is fully transparent and still keeps its blue.
TEST_F(GLESTextureDataTest, WebPLoadsStraightIntoGL) {
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
  const std::string path = testing::WriteUserFile("a.wbp", testing::EncodeWebP(3, 1, true, rgba));
  TGLESTextureData data;
  ASSERT_TRUE(data.LoadWebP(path.c_str(), false));
  EXPECT_TRUE(data.flags.hasAlpha);
  EXPECT_EQ(data.GetPixelFormat(), kPixelFormat8888);
  EXPECT_EQ(data.allocatedWidth, 4);
  EXPECT_EQ(data.allocatedHeight, 4);
  EXPECT_EQ(ReadImage(data), (std::vector<uint32_t>{0xFFFF0000, 0x8000FF00, 0x000000FF}));

  TGLESTextureData sixteen;
  // The second argument asks for 16 bits a pixel: an image with alpha becomes 4-4-4-4, one without
  // becomes 5-6-5. Alpha 0x80 is cut to the digit 8 and widened to 0x88.
  ASSERT_TRUE(sixteen.LoadWebP(path.c_str(), true));
  EXPECT_EQ(sixteen.GetPixelFormat(), kPixelFormatRGBA4444);
  EXPECT_EQ(ReadImage(sixteen), (std::vector<uint32_t>{0xFFFF0000, 0x8800FF00, 0x000000FF}));

  const std::vector<uint8_t> rgb = {255, 255, 255, 0, 0, 0};
  const std::string opaque = testing::WriteUserFile("b.wbp", testing::EncodeWebP(2, 1, false, rgb));
  TGLESTextureData rgb565;
  ASSERT_TRUE(rgb565.LoadWebP(opaque.c_str(), true));
  EXPECT_FALSE(rgb565.flags.hasAlpha);
  EXPECT_EQ(rgb565.GetPixelFormat(), kPixelFormatRGB565);
  EXPECT_EQ(ReadImage(rgb565), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000}));

  TTraceLines trace;
  TGLESTextureData missing;
  EXPECT_FALSE(missing.LoadWebP("user:none.wbp", false));
  // A file that cannot be opened leaves the texture without a size.
  EXPECT_EQ(missing.width, 0);
  EXPECT_TRUE(trace.Has("Unable to open webp image user:none.wbp"));
}

TEST_F(GLESTextureDataTest, PVRFilesAndPVRTCUploadsAreRefused) {
  TTraceLines trace;
  TGLESTextureData data;
  EXPECT_FALSE(data.LoadPVR("a.pvr", "b.pvr"));
  // The GL data reads PVR files itself; a missing one is reported by the reader.
  EXPECT_TRUE(trace.Has("Failed to open texture a.pvr"));

  data.specification = "c.pvr";
  data.Allocate(8, 8, false, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0);
  // Reads away any error that Allocate left behind, since GL may not know the compressed format.
  // The checks that follow concern the recorded format and the refusal to upload.
  GL().glGetError();
  EXPECT_EQ(data.GetPixelFormat(), kPixelFormatPVRTC_RGBA4);
  const std::vector<TColor32> pixels = Numbered(64);
  EXPECT_FALSE(data.Upload(8, 8, pixels.data()));
  EXPECT_TRUE(trace.Has(
      "ERROR: Texture c.pvr is PVRTC compressed, which this GL cannot take; not uploaded."));
}

TEST(GLESTextureDataRecorded, ParametersReachGLOnlyWhenTheyChange) {
  kxtest::TGLRecorder gl;
  // The state object is discarded before the test so that nothing cached from a real context
  // survives, and again at the end so that nothing learned from the recorder does. The inner block
  // destroys the texture while the recorder is still there to take its calls.
  TGLState::Discard();
  {
    TGLESTextureData data;
    // Filter 1 is linear for both directions. Wrap takes one value for each axis: 0 clamps and 1
    // repeats.
    data.SetFilter(1);
    data.SetWrap(0, 1);
    data.ApplyParameters();
    EXPECT_EQ(
        gl.CallsTo("glTexParameteri"),
        (std::vector<std::string>{kxtest::TGLRecorder::Call("glTexParameteri", GL_TEXTURE_2D,
                                                            GL_TEXTURE_MAG_FILTER, GL_LINEAR),
                                  kxtest::TGLRecorder::Call("glTexParameteri", GL_TEXTURE_2D,
                                                            GL_TEXTURE_MIN_FILTER, GL_LINEAR),
                                  kxtest::TGLRecorder::Call("glTexParameteri", GL_TEXTURE_2D,
                                                            GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
                                  kxtest::TGLRecorder::Call("glTexParameteri", GL_TEXTURE_2D,
                                                            GL_TEXTURE_WRAP_T, GL_REPEAT)}));
    gl.Clear();
    data.ApplyParameters();
    // Neither an unchanged set of parameters nor the values 7 and 9 may lead to a GL call.
    data.SetFilter(7);
    data.SetWrap(9, 1);
    data.ApplyParameters();
    EXPECT_TRUE(gl.CallsTo("glTexParameteri").empty());
    data.SetFilter(0);
    data.ApplyParameters();
    // Only the two filters are sent again; the wrap modes did not change.
    EXPECT_EQ(gl.CallsTo("glTexParameteri").size(), 2u);
    EXPECT_EQ(data.GetAppliedParameter(1), GL_NEAREST);
  }
  TGLState::Discard();
}

TEST(GLESTextureDataRecorded, ParameterIndexes) {
  EXPECT_EQ(TGLESTextureData::GlTexParamToIdx(GL_TEXTURE_MAG_FILTER), 0);
  EXPECT_EQ(TGLESTextureData::GlTexParamToIdx(GL_TEXTURE_MIN_FILTER), 1);
  EXPECT_EQ(TGLESTextureData::GlTexParamToIdx(GL_TEXTURE_WRAP_S), 2);
  EXPECT_EQ(TGLESTextureData::GlTexParamToIdx(GL_TEXTURE_WRAP_T), 3);
  TTraceLines trace;
  // GL_TEXTURE_2D is a texture target, not a parameter. The message prints it in decimal: 0x0DE1
  // is 3553.
  EXPECT_EQ(TGLESTextureData::GlTexParamToIdx(GL_TEXTURE_2D), -1);
  EXPECT_EQ(trace.lines,
            std::vector<std::string>{"Illegal enum 3553 requested in GlTexParamToIdx"});
}

}  // namespace
}  // namespace FW51
