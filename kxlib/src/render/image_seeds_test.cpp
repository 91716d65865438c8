// Writes the seed corpora of the image decoders' fuzz targets. Skipped unless KX_SEED_DIR names
// the corpus folder, so it runs only by hand:
//   KX_SEED_DIR=$PWD/fuzz/corpus build/test/kxlib/kxlib_render_tests --gtest_filter='ImageSeeds.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render/test_images.h"

namespace FW51 {
namespace {

using namespace FW51::testing;

// Gives interleaved samples, rows from the top, with a fixed pattern so that every run writes the
// same seeds. The cast wraps large sums: x = 7, y = 7, c = 2 gives 464, stored as 208.
std::vector<uint8_t> Gradient(int width, int height, int channels) {
  std::vector<uint8_t> samples;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        samples.push_back(static_cast<uint8_t>(x * 32 + y * 16 + c * 64));
      }
    }
  }
  return samples;
}

// The remainder keeps each sample within 0..limit, as the component's precision demands. With
// scale 999 and limit 4095, index 5 gives 4995 and wraps to 899.
std::vector<int> Plane(int width, int height, int scale, int limit) {
  std::vector<int> plane;
  for (int i = 0; i < width * height; ++i) plane.push_back(i * scale % (limit + 1));
  return plane;
}

TEST(ImageSeeds, Write) {
  const char* root = std::getenv("KX_SEED_DIR");
  if (!root) GTEST_SKIP() << "set KX_SEED_DIR to write the seed corpora";
  // A failed ASSERT returns from this lambda only, so the test is marked as failed but the
  // remaining seeds are still written.
  auto write = [&](const std::string& target, const std::string& name, const std::string& bytes) {
    ASSERT_FALSE(bytes.empty()) << name;
    ASSERT_TRUE(kxtest::WriteFile(std::string(root) + "/" + target + "/" + name, bytes));
  };

  TPngSpec palette;
  palette.width = 5;
  palette.height = 3;
  palette.colorType = PNG_COLOR_TYPE_PALETTE;
  palette.bitDepth = 2;
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  // Three alpha values for four colours: PNG lets the list stop early, and the last colour is then
  // opaque.
  palette.paletteAlpha = {255, 128, 0};
  // Five 2-bit indexes take 10 bits, so each row fills two bytes. 0x1B holds 0, 1, 2, 3 and the
  // top bits of 0x40 hold the fifth index, 1.
  palette.rows = {0x1B, 0x40, 0xE4, 0x00, 0x55, 0x80};
  write("png_fuzz", "palette_trns.png", EncodePng(palette));
  TPngSpec deep;
  deep.width = 4;
  deep.height = 2;
  deep.bitDepth = 16;
  // Eight byte channels a pixel stand for four samples of 16 bits.
  for (uint8_t v : Gradient(4, 2, 8)) deep.rows.push_back(v);
  write("png_fuzz", "rgba16.png", EncodePng(deep));
  TPngSpec grey;
  grey.width = 9;
  grey.height = 2;
  grey.colorType = PNG_COLOR_TYPE_GRAY;
  grey.bitDepth = 1;
  // Nine 1-bit pixels need two bytes a row; the ninth is the top bit of the second byte.
  grey.rows = {0xA5, 0x80, 0x5A, 0x00};
  grey.transparentGrey = 1;
  write("png_fuzz", "grey1_trns.png", EncodePng(grey));
  TPngSpec greyAlpha;
  greyAlpha.width = 4;
  greyAlpha.height = 4;
  greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  greyAlpha.rows = Gradient(4, 4, 2);
  greyAlpha.gamma = 0.45455;
  write("png_fuzz", "grey_alpha_gamma.png", EncodePng(greyAlpha));
  TPngSpec interlaced;
  interlaced.width = 7;
  interlaced.height = 5;
  interlaced.colorType = PNG_COLOR_TYPE_RGB;
  interlaced.rows = Gradient(7, 5, 3);
  interlaced.interlaced = true;
  write("png_fuzz", "rgb_interlaced.png", EncodePng(interlaced));

  write("jpeg_fuzz", "rgb.jpg", EncodeJpeg(8, 8, JCS_RGB, 3, Gradient(8, 8, 3)));
  write("jpeg_fuzz", "rgb_3x2.jpg", EncodeJpeg(3, 2, JCS_RGB, 3, Gradient(3, 2, 3), 100));
  write("jpeg_fuzz", "grey.jpg", EncodeJpeg(8, 4, JCS_GRAYSCALE, 1, Gradient(8, 4, 1)));
  write("jpeg_fuzz", "progressive.jpg",
        EncodeJpeg(16, 16, JCS_RGB, 3, Gradient(16, 16, 3), 80, true));
  write("jpeg_fuzz", "cmyk.jpg", EncodeJpeg(8, 8, JCS_CMYK, 4, Gradient(8, 8, 4)));

  write("webp_fuzz", "lossless_alpha.webp", EncodeWebP(5, 3, true, Gradient(5, 3, 4)));
  write("webp_fuzz", "lossless_rgb.webp", EncodeWebP(5, 3, false, Gradient(5, 3, 3)));
  write("webp_fuzz", "lossy_alpha.webp", EncodeWebP(8, 8, true, Gradient(8, 8, 4), false));

  TJp2Spec rgba;
  rgba.width = 4;
  rgba.height = 3;
  // The scales are 17, 25, 33 and 41, so no two components are alike.
  for (int c = 0; c < 4; ++c) rgba.components.push_back(Plane(4, 3, 17 + c * 8, 255));
  rgba.alphaComponent = 3;
  write("jp2_fuzz", "rgba.jp2", EncodeJp2(rgba));
  TJp2Spec rgb = rgba;
  rgb.codec = OPJ_CODEC_J2K;
  // The fourth component is dropped together with its alpha index, which would otherwise point
  // past the end.
  rgb.components.pop_back();
  rgb.alphaComponent = -1;
  write("jp2_fuzz", "rgb.j2k", EncodeJp2(rgb));
  TJp2Spec bilevel;
  bilevel.width = 5;
  bilevel.height = 2;
  bilevel.colorSpace = OPJ_CLRSPC_GRAY;
  bilevel.precision = 1;
  // With limit 1 the samples alternate between 0 and 1.
  bilevel.components = {Plane(5, 2, 1, 1)};
  write("jp2_fuzz", "grey1.jp2", EncodeJp2(bilevel));
  TJp2Spec deepGrey = bilevel;
  deepGrey.codec = OPJ_CODEC_J2K;
  deepGrey.precision = 12;
  deepGrey.components = {Plane(5, 2, 409, 4095), Plane(5, 2, 999, 4095)};
  write("jp2_fuzz", "grey12_alpha.j2k", EncodeJp2(deepGrey));

  // Two bytes of image size (3 x 2, 7 x 1), then the mask file.
  const std::string size3x2("\x02\x01", 2);
  // Each size byte holds the side minus one, so 3 x 2 is written as 2, 1.
  write("pal_fuzz", "one_bit.pal", size3x2 + Deflate(PalBytes(1, {{1, 0, 1}, {0, 1, 1}})));
  write("pal_fuzz", "four_bit_gzip.pal",
        size3x2 + Deflate(PalBytes(4, {{0, 7, 15}, {3, 9, 12}}), true));
  write("pal_fuzz", "two_bit.pal", size3x2 + Deflate(PalBytes(2, {{1, 2, 3}, {0, 1, 2}})));
  // The length is given because the second byte is zero and would end a plain C string. The mask
  // has six entries for a width of 7, so the data runs out early.
  write("pal_fuzz", "short.pal",
        std::string("\x06\x00", 2) + Deflate(PalBytes(4, {{1, 2, 3, 4, 5, 6}})));
}

}  // namespace
}  // namespace FW51
