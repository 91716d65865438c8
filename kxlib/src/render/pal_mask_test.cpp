/*
 * Checks MergePalMask on images of 3 x 2 pixels. PalBytes and Deflate build a file from rows of
 * mask values, Pixels supplies colours with alpha 0, and Alphas reads back the channel that the
 * merge may change. The failure test pairs unusable files with the trace lines they must give.
 */
#include "render/pal_mask.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/file_test_fixture.h"
#include "render/test_images.h"

namespace FW51 {
namespace {

using testing::Deflate;
using testing::PalBytes;
using testing::TTraceLines;
using testing::WriteUserFile;

class PalMaskTest : public testing::FileSystemTest {
 protected:
  // Opaque-free pixels whose colour bytes must survive the merge.
  static std::vector<TColor32> Pixels(int count) {
    std::vector<TColor32> pixels;
    // Adding the index makes the pixels differ in blue, so each can be told from its neighbours.
    for (int i = 0; i < count; ++i) pixels.push_back(0x00102030u + static_cast<uint32_t>(i));
    return pixels;
  }
  static std::vector<int> Alphas(const std::vector<TColor32>& pixels) {
    std::vector<int> alphas;
    for (TColor32 p : pixels) alphas.push_back(p.GetAlpha());
    return alphas;
  }
};

TEST_F(PalMaskTest, OneBitMaskGivesItsGreyLevelsAsAlpha) {
  // 3 pixels a row: each row starts on a new byte.
  const std::string path =
      WriteUserFile("a.mask.pal", Deflate(PalBytes(1, {{1, 0, 1}, {0, 1, 1}})));
  std::vector<TColor32> pixels = Pixels(6);
  ASSERT_TRUE(MergePalMask(path.c_str(), pixels.data(), 3, 2));
  EXPECT_EQ(Alphas(pixels), (std::vector<int>{255, 0, 255, 0, 255, 255}));
  // Pixel 4 started as 0x00102030 + 4; its colour must stay the same while its alpha becomes 255.
  EXPECT_EQ(static_cast<uint32_t>(pixels[4]) & 0xFFFFFF, 0x102034u);
}

TEST_F(PalMaskTest, FourBitMaskUsesSeventeenStepsAndAGzipWrapper) {
  const std::string path =
      WriteUserFile("b.mask.pal", Deflate(PalBytes(4, {{0, 1, 2}, {7, 14, 15}}), true));
  std::vector<TColor32> pixels = Pixels(6);
  ASSERT_TRUE(MergePalMask(path.c_str(), pixels.data(), 3, 2));
  // The 15 steps from 0 to 255 are 17 each, so 7 gives 119 and 14 gives 238.
  EXPECT_EQ(Alphas(pixels), (std::vector<int>{0, 17, 34, 119, 238, 255}));
}

TEST_F(PalMaskTest, BadMasksFailWithATraceLineAndLeaveThePixels) {
  // short.pal unpacks to the bit count and one row of (3 x 4 + 7) / 8 = 2 bytes, 3 in total, where
  // two rows need 5. zero.pal unpacks without an error, but to nothing.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"two.pal",
       Deflate(PalBytes(2, {{1, 2, 3}, {0, 1, 2}})),
       {"ERROR: Invalid bits-per-pixel count '2' in pal file user:two.pal.  Must be '1' or '4'."}},
      {"short.pal",
       Deflate(PalBytes(4, {{1, 2, 3}})),
       {"ERROR: Pal file user:short.pal holds 3 bytes, too few for a 3 x 2 mask."}},
      {"zero.pal", Deflate(""), {"Unable to unzip pal file: user:zero.pal"}},
      {"plain.pal",
       PalBytes(1, {{1, 1, 1}, {1, 1, 1}}),
       {"ERROR: Uncompress error -3", "Unable to unzip pal file: user:plain.pal"}},
      {"cut.pal",
       Deflate(PalBytes(4, {{1, 2, 3}, {4, 5, 6}})).substr(0, 6),
       {"Z_DATA_ERROR", "ERROR: Uncompress error -3", "Unable to unzip pal file: user:cut.pal"}},
      {"empty.pal", "", {"Unable to unzip pal file: user:empty.pal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteUserFile(c.name, c.bytes);
    std::vector<TColor32> pixels = Pixels(6);
    TTraceLines trace;
    EXPECT_FALSE(MergePalMask(path.c_str(), pixels.data(), 3, 2));
    for (const std::string& line : c.lines) EXPECT_TRUE(trace.Has(line)) << line;
    // The pixels started with alpha 0, so six zeros show that no mask value was written.
    EXPECT_EQ(Alphas(pixels), std::vector<int>(6, 0));
  }
  TTraceLines trace;
  // The null pixels are not reached, since opening the file fails first.
  EXPECT_FALSE(MergePalMask("user:none.pal", nullptr, 3, 2));
  EXPECT_TRUE(trace.Has("Unable to open pal file user:none.pal"));
}

}  // namespace
}  // namespace FW51
