/*
 * Checks the image helpers on tiny pictures whose right pixels can be worked out by hand. A
 * checkerboard feeds the file round trip, the compare and the averaging; a two-pixel row feeds
 * enlarging, opacity and cropping. Files written directly go under the test's temp root, while a
 * failed compare leaves its images in the artefact folder, which outlasts the test.
 */
#include "testing/image_compare.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/test_support.h"

namespace kxtest {
namespace {

// Black where x + y is even, white where it is odd: (5, 6) sums to 11 and is white, (6, 6) to 12
// and is black.
TImage Checker(int size) {
  TImage image(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint8_t v = (x + y) % 2 ? 255 : 0;
      image.Set(x, y, {v, v, v, 255});
    }
  }
  return image;
}

TEST(ImageCompareTest, PngRoundTripAndFlip) {
  TImage image = Checker(4);
  image.Set(1, 0, {10, 20, 30, 40});
  const std::string path = TempRoot() + "/round.png";
  ASSERT_TRUE(SavePng(path, image));
  TImage loaded;
  ASSERT_TRUE(LoadPng(path, loaded));
  EXPECT_EQ(loaded.rgba, image.rgba);
  loaded.FlipRows();
  EXPECT_EQ(loaded.At(1, 3), (std::array<uint8_t, 4>{10, 20, 30, 40}));
  EXPECT_FALSE(LoadPng(TempRoot() + "/missing.png", loaded));
}

TEST(ImageCompareTest, ToleranceAndDiffImage) {
  const TImage expected = Checker(8);
  TImage close = expected;
  close.rgba[0] = 2;
  EXPECT_TRUE(ImagesMatch(close, expected, 2, "image_compare_close"));

  TImage off = expected;
  off.Set(5, 6, {0, 0, 0, 255});  // was white
  off.Set(6, 6, {0, 0, 0, 255});  // black already
  const std::string base = ArtifactDir() + "/image_compare_off";
  // A diff image left by an earlier run would otherwise satisfy the load below.
  std::filesystem::remove(base + ".diff.png");
  const ::testing::AssertionResult result = ImagesMatch(off, expected, 10, "image_compare_off");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("1 pixels differ"), std::string::npos)
      << result.message();
  TImage diff;
  ASSERT_TRUE(LoadPng(base + ".diff.png", diff));
  EXPECT_EQ(diff.At(5, 6), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_NE(diff.At(6, 6), (std::array<uint8_t, 4>{255, 0, 0, 255}));

  // Tolerance 255 accepts any channel value, so only the sizes can fail this one.
  EXPECT_FALSE(ImagesMatch(Checker(4), expected, 255, "image_compare_size"));
  EXPECT_FALSE(ImageMatchesPng(expected, TempRoot() + "/none.png", 0, "image_compare_missing"));
}

TEST(ImageCompareTest, EnlargeAndCrop) {
  TImage image(2, 1);
  image.Set(0, 0, {0, 0, 0, 255});
  image.Set(1, 0, {200, 100, 40, 255});
  const TImage blocky = Enlarge(image, 2);
  ASSERT_EQ(blocky.width, 4);
  ASSERT_EQ(blocky.height, 2);
  EXPECT_EQ(blocky.At(1, 1), image.At(0, 0));
  EXPECT_EQ(blocky.At(2, 0), image.At(1, 0));
  // Smooth: the output pixels 1 and 2 lie a quarter of the way between the two centres; the
  // outer ones are clamped to the edge pixels.
  const TImage smooth = Enlarge(image, 2, true);
  EXPECT_EQ(smooth.At(0, 0), image.At(0, 0));
  // Centre 1 maps to (1 + 0.5) / 2 - 0.5 = 0.25, so red is 0.25 * 200 = 50.
  EXPECT_EQ(smooth.At(1, 0), (std::array<uint8_t, 4>{50, 25, 10, 255}));
  EXPECT_EQ(smooth.At(2, 1), (std::array<uint8_t, 4>{150, 75, 30, 255}));
  EXPECT_EQ(smooth.At(3, 0), image.At(1, 0));

  // Shrinking averages each square: the blocky enlargement shrinks back to the image.
  EXPECT_EQ(Shrink(blocky, 2).rgba, image.rgba);
  // Each 2 x 2 square holds two black and two white pixels: 510 / 4 = 127.5, rounded to 128.
  const TImage halves = Shrink(Checker(4), 2);
  EXPECT_EQ(halves.At(1, 1), (std::array<uint8_t, 4>{128, 128, 128, 255}));

  TImage seeThrough = image;
  seeThrough.Set(0, 0, {1, 2, 3, 4});
  EXPECT_EQ(Opaque(seeThrough).At(0, 0), (std::array<uint8_t, 4>{1, 2, 3, 255}));

  // Reaches one column and one row past the 4 x 2 source: part (2, 1) would be source (4, 2).
  const TImage part = Crop(blocky, 2, 1, 3, 2);
  ASSERT_EQ(part.width, 3);
  EXPECT_EQ(part.At(0, 0), image.At(1, 0));
  // Outside the source: transparent black.
  EXPECT_EQ(part.At(2, 1), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace kxtest
