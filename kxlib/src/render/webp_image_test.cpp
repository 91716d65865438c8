/*
 * Encodes tiny images, writes them as user files and checks the bytes ReadWebPImage decodes from
 * them, margins included, then the trace lines of loads that fail. Colours are compared exactly,
 * so the encoder must keep them unchanged, even the blue under alpha 0. A test that loads twice
 * into one image frees the pixels in between, as each load overwrites the pointer.
 */
#include "render/webp_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/file_test_fixture.h"
#include "render/test_images.h"

namespace FW51 {
namespace {

using testing::EncodeWebP;
using testing::TTraceLines;
using testing::WriteUserFile;

class WebPImageTest : public testing::FileSystemTest {
 protected:
  // 3 x 2 pixels: red, green, blue / white, black, grey, alpha 255, 128, 0 across each row.
  static std::vector<uint8_t> Rgba() {
    return {255, 0,   0,   255, 0, 255, 0, 128, 0,   0,   255, 0,
            255, 255, 255, 255, 0, 0,   0, 128, 128, 128, 128, 0};
  }
  static std::vector<uint8_t> Rgb() {
    return {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  }

  // Steps by the allocated width, so the right margin is part of the row: 3 pixels in a 4-wide
  // RGBA buffer give 16 bytes, the last 4 of them margin.
  static std::vector<uint8_t> Row(const TWebPImage& image, int y, int bytesPerPixel) {
    const uint8_t* row = image.pixels + y * image.allocatedWidth * bytesPerPixel;
    return {row, row + image.allocatedWidth * bytesPerPixel};
  }
};

TEST_F(WebPImageTest, DecodesIntoAPowerOfTwoBufferWithZeroMargins) {
  const std::string path = WriteUserFile("a.wbp", EncodeWebP(3, 2, true, Rgba()));
  TWebPImage image;
  ASSERT_TRUE(ReadWebPImage(path.c_str(), false, true, image));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  // 3 rounds up to 4, while the height 2 already is a power of two.
  EXPECT_EQ(image.allocatedWidth, 4);
  EXPECT_EQ(image.allocatedHeight, 2);
  EXPECT_TRUE(image.hasAlpha);
  const std::vector<uint8_t> rgba = Rgba();
  std::vector<uint8_t> expected0(rgba.begin(), rgba.begin() + 12);
  expected0.resize(16, 0);
  EXPECT_EQ(Row(image, 0, 4), expected0);
  FreeWebPPixels(image.pixels);

  const std::string opaque = WriteUserFile("b.wbp", EncodeWebP(3, 2, false, Rgb()));
  ASSERT_TRUE(ReadWebPImage(opaque.c_str(), false, false, image));
  EXPECT_FALSE(image.hasAlpha);
  EXPECT_EQ(image.allocatedWidth, 3);
  EXPECT_EQ(Row(image, 1, 3), (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 128, 128, 128}));
  FreeWebPPixels(image.pixels);
}

// Compares single bytes, so the result does not depend on the machine's byte order.
TEST_F(WebPImageTest, SixteenBitDecodingStoresTheHighByteFirst) {
  TWebPImage image;
  ASSERT_TRUE(ReadWebPImage(WriteUserFile("c.wbp", EncodeWebP(3, 2, false, Rgb())).c_str(), true,
                            true, image));
  EXPECT_EQ(image.allocatedWidth, 4);
  // 5-6-5: red 0xF800, green 0x07E0, blue 0x001F, padding 0.
  EXPECT_EQ(Row(image, 0, 2), (std::vector<uint8_t>{0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F, 0, 0}));
  FreeWebPPixels(image.pixels);

  // Each channel keeps its top four bits: alpha 128 is 0x80 and becomes 8.
  ASSERT_TRUE(ReadWebPImage(WriteUserFile("d.wbp", EncodeWebP(3, 2, true, Rgba())).c_str(), true,
                            true, image));
  // 4-4-4-4: red opaque 0xF00F, green half 0x0F08, blue clear 0x00F0.
  EXPECT_EQ(Row(image, 0, 2), (std::vector<uint8_t>{0xF0, 0x0F, 0x0F, 0x08, 0x00, 0xF0, 0, 0}));
  FreeWebPPixels(image.pixels);
}

TEST_F(WebPImageTest, FailuresNameTheFile) {
  const std::string good = EncodeWebP(8, 8, true, std::vector<uint8_t>(8 * 8 * 4, 77));
  // Each case gets one step further: no bytes at all, then a container tag other than WEBP, then
  // an intact header with the last 8 bytes of the file gone. The second string needs its length of
  // 12 spelled out because it contains zero bytes.
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty.wbp", "", "Unable to determine size of webp image user:empty.wbp"},
      {"header.wbp", std::string("RIFF\x04\0\0\0WEBQ", 12),
       "Bad header for webp image user:header.wbp"},
      {"cut.wbp", good.substr(0, good.size() - 8),
       "Failed to decode contents of webp image user:cut.wbp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTraceLines trace;
    TWebPImage image;
    EXPECT_FALSE(ReadWebPImage(WriteUserFile(c.name, c.bytes).c_str(), false, true, image));
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_TRUE(trace.Has(c.message));
  }
  TTraceLines trace;
  TWebPImage image;
  // Kept out of the table, since the cases there write their file first.
  EXPECT_FALSE(ReadWebPImage("user:missing.wbp", false, true, image));
  EXPECT_TRUE(trace.Has("Unable to open webp image user:missing.wbp"));
}

}  // namespace
}  // namespace FW51
