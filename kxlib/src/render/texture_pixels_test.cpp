/*
 * Checks the pixel conversion, size arithmetic, clipping and masked copying on small arrays with
 * hand-computed results. The GL headers supply only enum values here, so no context is created.
 * Conversions of a single row go through one helper that sizes the output from the same
 * bytes-per-pixel function the converter relies on, while the pitch and refusal cases call the
 * converter directly.
 */
#include "render/texture_pixels.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <vector>

namespace FW51 {
namespace {

// Treats the pixels as one row, so width and pitch are both the pixel count. The format and type
// must be a supported pair: an unsupported one would give an empty buffer and fail the expectation
// inside.
std::vector<uint8_t> Convert(std::vector<TColor32> pixels, uint32_t format, uint32_t type,
                             bool opaque = false) {
  // The 0xCD fill makes a byte the converter leaves unwritten show up in the comparison.
  std::vector<uint8_t> out(pixels.size() * GetUploadBytesPerPixel(format, type), 0xCD);
  EXPECT_TRUE(ConvertPixels(pixels.data(), static_cast<int>(pixels.size()), 1,
                            static_cast<int>(pixels.size()), format, type, opaque, out.data()));
  return out;
}

TEST(TexturePixelsTest, ConvertsEnginePixelsToEachUploadLayout) {
  const TColor32 white = 0xFFFFFFFF;
  const TColor32 mixed = 0x80123456;  // alpha 0x80, red 0x12, green 0x34, blue 0x56
  EXPECT_EQ(Convert({white}, GL_RGB, GL_UNSIGNED_SHORT_5_6_5), (std::vector<uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(Convert({mixed}, GL_RGBA, GL_UNSIGNED_BYTE),
            (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x80}));
  EXPECT_EQ(Convert({mixed}, GL_RGB, GL_UNSIGNED_BYTE), (std::vector<uint8_t>{0x12, 0x34, 0x56}));
  // 5-6-5: 00010 001101 01010.
  EXPECT_EQ(Convert({mixed}, GL_RGB, GL_UNSIGNED_SHORT_5_6_5), (std::vector<uint8_t>{0xAA, 0x11}));
  // 5-5-5-1: 00010 00110 01010 1, the alpha bit set by alpha 0x80.
  EXPECT_EQ(Convert({mixed}, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1),
            (std::vector<uint8_t>{0x95, 0x11}));
  // Alpha 0x7F has its top bit clear, so the lowest bit of the word is 0: 0x1194 instead of
  // 0x1195, stored low byte first.
  EXPECT_EQ(Convert({0x7F123456}, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1),
            (std::vector<uint8_t>{0x94, 0x11}));
  // 4-4-4-4: 1 3 5 8.
  EXPECT_EQ(Convert({mixed}, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4),
            (std::vector<uint8_t>{0x58, 0x13}));
  // Opaque textures get full alpha whatever the pixels say.
  EXPECT_EQ(Convert({0x00123456}, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, true),
            (std::vector<uint8_t>{0x5F, 0x13}));
  // The source alpha is 0, so the 0xFF can only come from the opaque argument.
  EXPECT_EQ(Convert({0x00123456}, GL_RGBA, GL_UNSIGNED_BYTE, true),
            (std::vector<uint8_t>{0x12, 0x34, 0x56, 0xFF}));
}

TEST(TexturePixelsTest, ConversionPacksRowsFromAWiderSource) {
  // Each row holds two wanted pixels and one filler of 0xEEEEEEEE. With width 2 and pitch 3 the
  // filler must be stepped over, and the output has no gap between rows: 2 x 2 pixels of 3 bytes
  // make 12.
  const std::vector<TColor32> pixels = {0xFF010203, 0xFF040506, 0xEEEEEEEE,
                                        0xFF070809, 0xFF0A0B0C, 0xEEEEEEEE};
  std::vector<uint8_t> out(12);
  ASSERT_TRUE(ConvertPixels(pixels.data(), 2, 2, 3, GL_RGB, GL_UNSIGNED_BYTE, false, out.data()));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(TexturePixelsTest, UnsupportedUploadsAreRefused) {
  EXPECT_EQ(GetUploadBytesPerPixel(GL_LUMINANCE, GL_UNSIGNED_BYTE), 0);
  // Both enums are supported in other pairs; it is the combination of RGB with a layout that has
  // alpha bits that is refused.
  EXPECT_EQ(GetUploadBytesPerPixel(GL_RGB, GL_UNSIGNED_SHORT_4_4_4_4), 0);
  EXPECT_EQ(GetUploadBytesPerPixel(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0), 0);
  const TColor32 pixel = 0xFFFFFFFF;
  uint8_t out[4] = {};
  EXPECT_FALSE(ConvertPixels(&pixel, 1, 1, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, false, out));
}

// The compressed formats are listed with type 0, since they are told apart by the format alone.
// Type 0 with plain GL_RGBA therefore has to fall through to the other format, as does a float
// type.
TEST(TexturePixelsTest, PixelFormatFollowsTypeAndFormat) {
  const struct {
    uint32_t type;
    uint32_t format;
    TPixelFormat expected;
  } cases[] = {
      {GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, kPixelFormatRGBA4444},
      {GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, kPixelFormatRGBA5551},
      {GL_UNSIGNED_SHORT_5_6_5, GL_RGB, kPixelFormatRGB565},
      {GL_UNSIGNED_BYTE, GL_RGBA, kPixelFormat8888},
      {GL_UNSIGNED_BYTE, GL_RGB, kPixelFormat8888},
      {GL_UNSIGNED_BYTE, GL_LUMINANCE, kPixelFormatLuminance8},
      {GL_UNSIGNED_BYTE, GL_ALPHA, kPixelFormatAlpha8},
      {0, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kPixelFormatPVRTC_RGB4},
      {0, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kPixelFormatPVRTC_RGB2},
      {0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kPixelFormatPVRTC_RGBA4},
      {0, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kPixelFormatPVRTC_RGBA2},
      {0, GL_RGBA, kPixelFormatOther},
      {GL_FLOAT, GL_RGBA, kPixelFormatOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PixelFormatOf(c.type, c.format), c.expected) << c.type << " " << c.format;
  }
}

TEST(TexturePixelsTest, LevelSizesPayThePVRTCBlockMinimum) {
  // An 8 x 8 PVRTC 4-bit chain: every level pays 2 x 2 blocks.
  for (int size : {8, 4, 2, 1}) {
    // At 4 x 4 pixels a block, size 8 really needs 2 x 2 blocks of 8 bytes, which is 32. Sizes 4,
    // 2 and 1 would fit in one block but are raised to the same 2 x 2.
    EXPECT_EQ(GetLevelByteSize(kPixelFormatPVRTC_RGBA4, size, size), 32u) << size;
  }
  // 64 / 4 by 32 / 4 gives 16 x 8 blocks; the 2-bit format below has blocks twice as wide, hence 8
  // x 8.
  EXPECT_EQ(GetLevelByteSize(kPixelFormatPVRTC_RGB4, 64, 32), 16u * 8 * 8);
  EXPECT_EQ(GetLevelByteSize(kPixelFormatPVRTC_RGB2, 64, 32), 8u * 8 * 8);
  // 16 x 4 pixels are 2 x 1 blocks at 2 bits per pixel, so only the height is raised to the
  // minimum: 2 x 2 x 8 = 32.
  EXPECT_EQ(GetLevelByteSize(kPixelFormatPVRTC_RGBA2, 16, 4), 32u);
  EXPECT_EQ(GetLevelByteSize(kPixelFormat8888, 3, 5), 60u);
  EXPECT_EQ(GetLevelByteSize(kPixelFormatRGB565, 3, 5), 30u);
  EXPECT_EQ(GetLevelByteSize(kPixelFormatLuminance8, 3, 5), 15u);
  EXPECT_EQ(GetLevelByteSize(kPixelFormatOther, 3, 5), 0u);
  EXPECT_TRUE(IsPVRTCFormat(kPixelFormatPVRTC_RGB2));
  EXPECT_FALSE(IsPVRTCFormat(kPixelFormatRGB565));
}

TEST(TexturePixelsTest, CopyClipsToBothArraysAndHonoursTheMask) {
  // Source 3 x 2 numbered pixels; destination 4 x 3 of 0xAA000000.
  const std::vector<TColor32> source = {0x11000001, 0x11000002, 0x11000003,
                                        0x11000004, 0x11000005, 0x11000006};
  std::vector<TColor32> destination(12, 0xAA000000);
  CopyPixels(2, 1, TRect(-1, 0, 3, 2), source.data(), 3, 2, destination.data(), 4, 3, kAllChannels);
  // The rectangle starts one pixel left of the source: its pixel 0 lands at x 3, pixel 1 past
  // the destination's edge.
  const std::vector<uint32_t> expected = {0xAA000000, 0xAA000000, 0xAA000000, 0xAA000000,
                                          0xAA000000, 0xAA000000, 0xAA000000, 0x11000001,
                                          0xAA000000, 0xAA000000, 0xAA000000, 0x11000004};
  EXPECT_EQ(std::vector<uint32_t>(destination.begin(), destination.end()), expected);

  std::vector<TColor32> masked(2, 0xAABBCCDD);
  // Only the top byte is taken from the source pixel 0x11000002, so 0xAABBCCDD becomes 0x11BBCCDD.
  // The colour copy that follows works on this result and leaves the new alpha alone.
  CopyPixels(0, 0, TRect(0, 0, 2, 1), source.data(), 3, 2, masked.data(), 2, 1, kAlphaChannel);
  EXPECT_EQ(static_cast<uint32_t>(masked[1]), 0x11BBCCDDu);
  CopyPixels(0, 0, TRect(0, 0, 2, 1), source.data(), 3, 2, masked.data(), 2, 1, kColorChannels);
  EXPECT_EQ(static_cast<uint32_t>(masked[1]), 0x11000002u);
}

TEST(TexturePixelsTest, ClipMovesThePointWithTheRectangle) {
  int x = -2;
  int y = 5;
  TRect r(-1, 0, 10, 10);
  // The source clip moves left from -1 to 0 and x from -2 to -1; the destination clip moves both
  // one further, to 1 and 0. Six columns then fit, so right becomes 7, and 7 - 5 = 2 rows remain
  // below y.
  ASSERT_TRUE(ClipCopy(x, y, r, 8, 8, 6, 7));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(r, TRect(1, 0, 7, 2));
  x = 6;
  y = 0;
  r = TRect(0, 0, 4, 4);
  // x equals the destination width, so the first column is already outside and nothing is left.
  EXPECT_FALSE(ClipCopy(x, y, r, 8, 8, 6, 7));
}

}  // namespace
}  // namespace FW51
