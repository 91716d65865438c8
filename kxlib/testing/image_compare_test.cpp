#include "testing/image_compare.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/test_support.h"

namespace kxtest {
namespace {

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
  std::filesystem::remove(base + ".diff.png");
  const ::testing::AssertionResult result = ImagesMatch(off, expected, 10, "image_compare_off");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("1 pixels differ"), std::string::npos)
      << result.message();
  TImage diff;
  ASSERT_TRUE(LoadPng(base + ".diff.png", diff));
  EXPECT_EQ(diff.At(5, 6), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_NE(diff.At(6, 6), (std::array<uint8_t, 4>{255, 0, 0, 255}));

  EXPECT_FALSE(ImagesMatch(Checker(4), expected, 255, "image_compare_size"));
  EXPECT_FALSE(ImageMatchesPng(expected, TempRoot() + "/none.png", 0, "image_compare_missing"));
}

}  // namespace
}  // namespace kxtest
