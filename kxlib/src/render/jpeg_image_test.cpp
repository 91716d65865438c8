/*
 * Checks LoadJpeg and SaveJpeg against EncodeJpeg, a separate encoder for the tests. The load
 * tests encode known samples and allow small differences, since JPEG is lossy. The failure tests
 * read the library's messages from a TTraceLines created before the call. The save tests compare
 * the written file byte for byte with an encoded one, load it back, or make the writing fail.
 */
#include "render/jpeg_image.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/file_test_fixture.h"
#include "render/test_images.h"

namespace FW51 {
namespace {

using testing::EncodeJpeg;
using testing::TTraceLines;
using testing::WriteUserFile;

class JpegImageTest : public testing::FileSystemTest {
 protected:
  struct TLoaded {
    bool ok = false;
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
  };

  // Copies the pixels out as bytes in memory order, so that the tests can check that blue comes
  // first.
  static TLoaded Load(const std::string& path) {
    TLoaded result;
    TColor32* pixels = nullptr;
    result.ok = LoadJpeg(path.c_str(), &pixels, &result.width, &result.height);
    if (result.ok) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
      result.bytes.assign(bytes, bytes + result.width * result.height * 4);
    }
    FreeJpegPixels(pixels);
    return result;
  }

  // A solid RGB image.
  static std::string SolidRgb(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> samples;
    for (int i = 0; i < width * height; ++i) samples.insert(samples.end(), {r, g, b});
    return EncodeJpeg(width, height, JCS_RGB, 3, samples, 100);
  }
};

TEST_F(JpegImageTest, LoadsFourBytesPerPixelBlueFirstWithOpaqueAlpha) {
  const TLoaded image = Load(WriteUserFile("three_by_two.jpg", SolidRgb(3, 2, 20, 90, 220)));
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  ASSERT_EQ(image.bytes.size(), 24u);
  for (size_t i = 0; i < image.bytes.size(); i += 4) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(image.bytes[i], 220, 3);
    EXPECT_NEAR(image.bytes[i + 1], 90, 3);
    EXPECT_NEAR(image.bytes[i + 2], 20, 3);
    EXPECT_EQ(image.bytes[i + 3], 255);
  }
}

TEST_F(JpegImageTest, GreyImageLoadsWithEqualColourBytes) {
  const std::vector<uint8_t> samples = {0, 60, 120, 180, 240, 255, 10, 100};
  const TLoaded image =
      Load(WriteUserFile("grey.jpg", EncodeJpeg(4, 2, JCS_GRAYSCALE, 1, samples, 100)));
  ASSERT_TRUE(image.ok);
  for (size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(image.bytes[i * 4], samples[i], 2);
    // Exact, unlike the comparison with the sample: one decoded grey value fills the three colour
    // bytes.
    EXPECT_EQ(image.bytes[i * 4], image.bytes[i * 4 + 1]);
    EXPECT_EQ(image.bytes[i * 4], image.bytes[i * 4 + 2]);
    EXPECT_EQ(image.bytes[i * 4 + 3], 255);
  }
}

TEST_F(JpegImageTest, EmptyFileFailsWithTheLibraryMessage) {
  TTraceLines trace;
  EXPECT_FALSE(Load(WriteUserFile("empty.jpg", "")).ok);
  EXPECT_TRUE(trace.Has("Empty input file"));
}

// The header itself reads well; the failure comes when jpeg_start_decompress finds no conversion
// from CMYK to the BGRA output.
TEST_F(JpegImageTest, CmykImageFailsWithTheConversionError) {
  const std::vector<uint8_t> samples(4 * 4 * 4, 100);
  TTraceLines trace;
  EXPECT_FALSE(Load(WriteUserFile("cmyk.jpg", EncodeJpeg(4, 4, JCS_CMYK, 4, samples))).ok);
  EXPECT_TRUE(trace.Has("Unsupported color conversion request"));
}

TEST_F(JpegImageTest, FileThatEndsEarlyStillLoadsAfterAWarning) {
  // Noise compresses badly, so half of the file still reaches well past the headers and the cut
  // falls in the pixel data. The fixed seed gives the same samples on each run.
  std::vector<uint8_t> samples(64 * 64 * 3);
  std::mt19937 random(3);
  for (auto& s : samples) s = static_cast<uint8_t>(random());
  const std::string whole = EncodeJpeg(64, 64, JCS_RGB, 3, samples);
  TTraceLines trace;
  const TLoaded image = Load(WriteUserFile("cut.jpg", whole.substr(0, whole.size() / 2)));
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 64);
  EXPECT_TRUE(trace.Has("Premature end of JPEG file"));
}

TEST_F(JpegImageTest, BrokenFilesFail) {
  const std::string good = SolidRgb(8, 8, 1, 2, 3);
  TTraceLines trace;
  EXPECT_FALSE(Load(WriteUserFile("not_jpeg.jpg", "GIF89a....")).ok);
  // A frame header for three components takes 19 bytes and the start marker 2, so 20 bytes cannot
  // hold both, and the end-of-image marker supplied at the end of the file comes before any image.
  EXPECT_FALSE(Load(WriteUserFile("header.jpg", good.substr(0, 20))).ok);
  EXPECT_FALSE(Load("user:missing.jpg").ok);
  EXPECT_FALSE(trace.lines.empty());
}

TEST_F(JpegImageTest, SaveTruncatesTheQualityAndIgnoresAlpha) {
  std::vector<uint32_t> pixels(16 * 8);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // The largest colour, 127 x 0x010305 = 0x807F7B, stays below the alpha byte, so alpha
    // alternates between 0 and 255 as set here.
    pixels[i] = static_cast<uint32_t>(i * 0x010305) | (i % 2 ? 0xFF000000u : 0x00000000u);
  }
  ASSERT_TRUE(SaveJpeg("user:q.jpg", 0.755f, 16, 8, 16 * 4, pixels.data()));
  std::string saved;
  ASSERT_TRUE(kxtest::ReadFile(kxtest::UserDir() + "/q.jpg", saved));

  std::vector<uint8_t> bgrx(reinterpret_cast<const uint8_t*>(pixels.data()),
                            reinterpret_cast<const uint8_t*>(pixels.data() + pixels.size()));
  // A fourth byte that no saved pixel has; equal files then show that the encoder ignored it.
  for (size_t i = 3; i < bgrx.size(); i += 4) bgrx[i] = 0x5A;
  EXPECT_EQ(saved, EncodeJpeg(16, 8, JCS_EXT_BGRX, 4, bgrx, 75));
  // 0.755 x 100 is cut to 75; rounding up would give the file for 76.
  EXPECT_NE(saved, EncodeJpeg(16, 8, JCS_EXT_BGRX, 4, bgrx, 76));
}

TEST_F(JpegImageTest, SavedImageLoadsBackFromRowsWithPadding) {
  // 4 x 2 pixels in rows of 24 bytes.
  std::vector<uint8_t> rows(48, 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const uint32_t pixel = 0xFF0000FF;  // blue
      std::memcpy(rows.data() + y * 24 + x * 4, &pixel, 4);
    }
  }
  // Each row has 4 x 4 = 16 bytes of pixels and 8 of padding, which the stride of 24 steps over.
  ASSERT_TRUE(SaveJpeg("user:blue.jpg", 1.0f, 4, 2, 24, rows.data()));
  const TLoaded image = Load("user:blue.jpg");
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 2);
  EXPECT_NEAR(image.bytes[0], 255, 3);
  EXPECT_NEAR(image.bytes[2], 0, 3);
}

TEST_F(JpegImageTest, SaveFailsWhereTheFileCannotBeWrittenWhole) {
  const uint32_t pixel = 0xFFFFFFFF;
  EXPECT_FALSE(SaveJpeg("assets/x.jpg", 1.0f, 1, 1, 4, &pixel));
  // A width of 0 is refused before the file is opened.
  EXPECT_FALSE(SaveJpeg("user:x.jpg", 1.0f, 0, 1, 4, &pixel));

  const std::string full = testing::FullDiskFile("full.jpg");
  if (full.empty()) GTEST_SKIP() << "no /dev/full";
  // Whether the write fails on a full buffer or in the final flush, the library error is the same.
  std::vector<uint32_t> noise(64 * 64);
  std::mt19937 random(5);
  for (auto& p : noise) p = random();
  TTraceLines trace;
  EXPECT_FALSE(SaveJpeg(full.c_str(), 1.0f, 64, 64, 256, noise.data()));
  EXPECT_TRUE(trace.Has("Output file write error --- out of disk space?"));
}

}  // namespace
}  // namespace FW51
