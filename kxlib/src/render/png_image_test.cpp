/*
 * Checks the PNG loader and writer against small images built in memory. Most tests fill a
 * TPngSpec, encode it, write it as a user file and compare the loaded words, which read as alpha,
 * red, green, blue from the top byte down. The saving tests go the other way and read the result
 * back with LoadPng. Failure cases also check that no pixels are handed out and which lines are
 * logged.
 */
#include "render/png_image.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/file_test_fixture.h"
#include "render/image_size.h"
#include "render/test_images.h"

namespace FW51 {
namespace {

using testing::EncodePng;
using testing::TPngSpec;
using testing::WriteUserFile;

// Wraps LoadPng so that tests compare plain values and need not release buffers themselves.
class PngImageTest : public testing::FileSystemTest {
 protected:
  struct TLoaded {
    bool ok = false;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
  };

  // Copies the pixels into a vector before freeing them. Each failed load is also checked for a
  // null pointer here, so the tests for bad files need only look at ok.
  static TLoaded Load(const std::string& path) {
    TLoaded result;
    TColor32* pixels = nullptr;
    result.ok = LoadPng(path.c_str(), &pixels, &result.width, &result.height, &result.hasAlpha);
    if (result.ok) {
      result.pixels.assign(pixels, pixels + result.width * result.height);
    } else {
      EXPECT_EQ(pixels, nullptr);
    }
    FreePngPixels(pixels);
    return result;
  }

  // Uses one fixed file name, so a second call in the same test replaces the image of the first.
  static TLoaded LoadSpec(const TPngSpec& form) {
    return Load(WriteUserFile("image.png", EncodePng(form)));
  }
};

TPngSpec PaletteImage(bool transparency) {
  TPngSpec form;
  form.width = 2;
  form.height = 2;
  form.colorType = PNG_COLOR_TYPE_PALETTE;
  form.bitDepth = 2;
  form.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // Three alpha values for four colours: PNG treats a palette entry without a value as opaque, so
  // white stays 0xFF.
  if (transparency) form.paletteAlpha = {255, 128, 0};
  // Indexes 0 1 / 2 3, two bits each, rows on byte boundaries.
  form.rows = {0x10, 0xB0};
  return form;
}

// The third pixel has alpha 0 but keeps its blue, giving 0x000000FF: transparency does not clear
// the colour.
TEST_F(PngImageTest, PaletteWithTransparencyGivesPerPixelAlpha) {
  const TLoaded image = LoadSpec(PaletteImage(true));
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF}));
}

TEST_F(PngImageTest, PaletteWithoutTransparencyIsOpaque) {
  const TLoaded image = LoadSpec(PaletteImage(false));
  ASSERT_TRUE(image.ok);
  EXPECT_FALSE(image.hasAlpha);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
}

// The sample 0x00FF tells cutting from rounding: cut it gives 0x00, rounded to 8 bits it would
// give 0x01. The second image checks that alpha is cut the same way, 0x4000 to 0x40.
TEST_F(PngImageTest, SixteenBitSamplesKeepTheirHighByte) {
  TPngSpec form;
  form.width = 2;
  form.colorType = PNG_COLOR_TYPE_RGB;
  form.bitDepth = 16;
  form.rows = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00, 0x00, 0xFF, 0x80, 0x01, 0x7F, 0xFF};
  const TLoaded image = LoadSpec(form);
  ASSERT_TRUE(image.ok);
  EXPECT_FALSE(image.hasAlpha);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF12ABFF, 0xFF00807F}));

  form.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  form.width = 1;
  form.rows = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00, 0x40, 0x00};
  const TLoaded withAlpha = LoadSpec(form);
  ASSERT_TRUE(withAlpha.ok);
  EXPECT_TRUE(withAlpha.hasAlpha);
  EXPECT_EQ(withAlpha.pixels, (std::vector<uint32_t>{0x4012ABFF}));
}

// Low bit depths are stretched to the full range: the 4-bit pair 0x5F becomes 5 * 17 = 0x55 and 15
// * 17 = 0xFF, and the 1-bit row 0x40 holds a 0 and a 1, giving black and white.
TEST_F(PngImageTest, GreyImagesBecomeEqualColourBytes) {
  struct TCase {
    int colorType;
    int bitDepth;
    std::vector<uint8_t> rows;
    // The cases with -1 expect no transparency from a chunk; 0 names black as the transparent
    // level.
    int transparentGrey;
    std::vector<uint32_t> pixels;
    bool hasAlpha;
  } cases[] = {
      {PNG_COLOR_TYPE_GRAY, 8, {0x40, 0xFF}, -1, {0xFF404040, 0xFFFFFFFF}, false},
      {PNG_COLOR_TYPE_GRAY, 1, {0x40}, -1, {0xFF000000, 0xFFFFFFFF}, false},
      {PNG_COLOR_TYPE_GRAY, 4, {0x5F}, -1, {0xFF555555, 0xFFFFFFFF}, false},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x80, 0x10, 0xFF}, -1, {0x80404040, 0xFF101010}, true},
      // A transparency chunk in a grey image makes its pixels of that level transparent.
      {PNG_COLOR_TYPE_GRAY, 8, {0x40, 0x00}, 0, {0xFF404040, 0x00000000}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "colour type " << c.colorType << ", depth " << c.bitDepth);
    TPngSpec form;
    form.width = 2;
    form.colorType = c.colorType;
    form.bitDepth = c.bitDepth;
    form.rows = c.rows;
    form.transparentGrey = c.transparentGrey;
    const TLoaded image = LoadSpec(form);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.pixels, c.pixels);
    EXPECT_EQ(image.hasAlpha, c.hasAlpha);
  }
}

// A size of 5 x 3 leaves the third of the seven interlace passes empty, because that pass starts
// at row 4.
TEST_F(PngImageTest, InterlacedImageLoadsTheSamePixels) {
  TPngSpec form;
  form.width = 5;
  form.height = 3;
  // Each channel follows the pixel number at its own rate, so a misplaced pixel or swapped channel
  // shows. Pixel 1 has the bytes 1, 10, 254, 3, which load as 0x03010AFE.
  for (int i = 0; i < form.width * form.height; ++i) {
    form.rows.insert(form.rows.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 10),
                                       static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
  }
  const TLoaded plain = LoadSpec(form);
  form.interlaced = true;
  const TLoaded interlaced = LoadSpec(form);
  ASSERT_TRUE(plain.ok && interlaced.ok);
  EXPECT_EQ(interlaced.pixels, plain.pixels);
  EXPECT_EQ(plain.pixels[1], 0x03010AFEu);
}

// Without the correction the value would stay at 128, far outside the tolerance of 1.
TEST_F(PngImageTest, GammaChunkCorrectsForTheScreen) {
  TPngSpec form;
  form.colorType = PNG_COLOR_TYPE_GRAY;
  form.rows = {128};
  form.gamma = 1.0;
  const TLoaded linear = LoadSpec(form);
  ASSERT_TRUE(linear.ok);
  // 128 of a linear file shown on a 2.2 screen: 255 * (128 / 255)^(1 / 2.2).
  EXPECT_NEAR(static_cast<int>(linear.pixels[0] & 0xFF), 186, 1);
}

// The cases stop at different stages: the empty file and the altered signature in LoadPng itself,
// the others within DecodePng.
TEST_F(PngImageTest, BadFilesFailWithoutPixels) {
  TPngSpec form;
  form.width = 4;
  form.height = 4;
  form.rows.assign(64, 0x55);
  const std::string good = EncodePng(form);
  TPngSpec wide;
  wide.width = kMaxImageSide + 1;
  wide.colorType = PNG_COLOR_TYPE_GRAY;
  wide.bitDepth = 1;
  // One bit per pixel keeps the row small: 4097 pixels round up to 513 bytes.
  wide.rows.assign((kMaxImageSide + 1 + 7) / 8, 0);
  const std::string tooWide = EncodePng(wide);
  ASSERT_FALSE(good.empty());
  ASSERT_FALSE(tooWide.empty());
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.png", ""},
      {"signature.png", "\x89PNX\r\n\x1a\n" + good.substr(8)},
      {"truncated.png", good.substr(0, good.size() / 2)},
      {"header_only.png", good.substr(0, 8)},
      {"too_wide.png", tooWide},
  };
  testing::TTraceLines trace;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(WriteUserFile(c.name, c.bytes)).ok);
  }
  // Only the size check logs a line. The broken files stay silent because PngError drops libpng's
  // text.
  EXPECT_FALSE(Load("user:missing.png").ok);
  EXPECT_EQ(trace.lines,
            std::vector<std::string>{"ERROR: Image user:too_wide.png has an unsupported size of "
                                     "4097 x 1."});
}

TEST_F(PngImageTest, AFailedLoadReleasesTheBufferPassedIn) {
  // Taken from malloc because LoadPng releases the buffer with std::free.
  TColor32* pixels = static_cast<TColor32*>(std::malloc(16));
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  EXPECT_FALSE(LoadPng("user:missing.png", &pixels, &width, &height, &hasAlpha));
  EXPECT_EQ(pixels, nullptr);
}

// Reading back compares all four channels, including the colour of a pixel with alpha 0, which
// must survive the round trip.
TEST_F(PngImageTest, SaveWritesOnlyTheImageBytesOfEachRow) {
  // 3 x 2 pixels in rows of 16 bytes; the last 4 bytes of each row must not be written.
  std::vector<uint8_t> rows(32, 0xEE);
  const uint32_t source[2][3] = {{0xFF102030, 0x80405060, 0x00708090},
                                 {0xFFFFFFFF, 0x01000000, 0x7FABCDEF}};
  for (int y = 0; y < 2; ++y) std::memcpy(rows.data() + 16 * y, source[y], 12);
  ASSERT_TRUE(SavePng("user:saved.png", 0.5f, 3, 2, 16, rows.data()));
  const TLoaded image = Load("user:saved.png");
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF102030, 0x80405060, 0x00708090, 0xFFFFFFFF,
                                                 0x01000000, 0x7FABCDEF}));
}

TEST_F(PngImageTest, SaveFailsWhereTheFileCannotBeWrittenWhole) {
  const uint32_t pixel = 0xFFFFFFFF;
  EXPECT_FALSE(SavePng("assets/not_writable.png", 0, 1, 1, 4, &pixel));
  // Two pixels need 8 bytes a row, so a stride of 4 is refused before any file is opened.
  EXPECT_FALSE(SavePng("user:bad_stride.png", 0, 2, 1, 4, &pixel));

  const std::string full = testing::FullDiskFile("full.png");
  if (full.empty()) GTEST_SKIP() << "no /dev/full";
  // Noise does not compress, so the data reaches the disk before the file is closed.
  std::vector<uint32_t> noise(64 * 64);
  // A fixed seed gives the same noise in every run.
  std::mt19937 random(7);
  for (auto& p : noise) p = random();
  EXPECT_FALSE(SavePng(full.c_str(), 0, 64, 64, 256, noise.data()));
}

}  // namespace
}  // namespace FW51
