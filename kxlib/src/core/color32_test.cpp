/*
 * Checks the packing of a colour into one 32-bit word, byte by byte, and its conversion to and
 * from float channels. The expected values are written as whole words, so a channel in the wrong
 * place fails at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/color32.h"

namespace FW51 {
namespace {

TEST(Color32Test, PacksAlphaRedGreenBlue) {
  EXPECT_EQ(TColor32FromRGBA(0x12, 0x34, 0x56, 0x78), 0x78123456u);
  EXPECT_EQ(TColor32::TColor32FromRGBA(0xFF, 0, 0, 0xFF), 0xFFFF0000u);
  EXPECT_EQ(TColor32(), 0u);
  static_assert(TColor32FromRGBA(1, 2, 3, 4) == 0x04010203u);
}

TEST(Color32Test, BytesInMemoryAreBlueGreenRedAlpha) {
  // The expected bytes hold on a little-endian machine, where the lowest byte, blue, comes first.
  const TColor32 pixels[2] = {TColor32FromRGBA(0x11, 0x22, 0x33, 0x44), 0xAABBCCDDu};
  unsigned char bytes[8];
  std::memcpy(bytes, pixels, sizeof bytes);
  const unsigned char expected[8] = {0x33, 0x22, 0x11, 0x44, 0xDD, 0xCC, 0xBB, 0xAA};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

TEST(Color32Test, ChannelsReadAndReplaceOneByte) {
  TColor32 c = 0x78123456u;
  EXPECT_EQ(c.GetAlpha(), 0x78);
  EXPECT_EQ(c.GetRed(), 0x12);
  EXPECT_EQ(c.GetGreen(), 0x34);
  EXPECT_EQ(c.GetBlue(), 0x56);
  c.SetAlpha(0xFF);
  EXPECT_EQ(c, 0xFF123456u);
  c.SetRed(0);
  EXPECT_EQ(c, 0xFF003456u);
  c.SetGreen(0xAB);
  EXPECT_EQ(c, 0xFF00AB56u);
  c.SetBlue(0x1FF);  // only the low byte is taken
  EXPECT_EQ(c, 0xFF00ABFFu);
}

TEST(Color32Test, FromColorTruncates) {
  EXPECT_EQ(TColor32FromColor(TColor(1.0f, 0.5f, 0.0f, 1.0f)), 0xFFFF7F00u);
  // Red 254.745 becomes FE; green 0.0039 times 255 is 0.9945 and becomes 0, while blue 0.0040
  // gives 1.02 and becomes 1.
  EXPECT_EQ(TColor32FromColor(TColor(0.999f, 0.0039f, 0.0040f, 0.2f)), 0x33FE0001u);
}

TEST(Color32Test, FromColorClampsChannelsOutsideTheRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Alpha 1.01 and green 2.0 stop at FF; red -0.5 and the NaN in blue become 0.
  EXPECT_EQ(TColor32FromColor(TColor(-0.5f, 2.0f, nan, 1.01f)), 0xFF00FF00u);
  EXPECT_EQ(TColor32FromColor(TColor(inf, -inf, 1e30f, -1e30f)), 0x00FF00FFu);
}

TEST(Color32Test, ToColorDividesBy255) {
  TColor black = ColorFromTColor32(0xFF000000u);
  EXPECT_EQ(black.r, 0.0f);
  EXPECT_EQ(black.g, 0.0f);
  EXPECT_EQ(black.b, 0.0f);
  EXPECT_EQ(black.a, 1.0f);
  // 0x33 is 51, so green becomes 51 / 255 = 0.2.
  TColor c = TColor32::ColorFromTColor32(0x80FF3300u);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0x33 / 255.0f);
  EXPECT_EQ(c.b, 0.0f);
  EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
}

}  // namespace
}  // namespace FW51
