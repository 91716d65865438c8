/*
 * Checks LoadJp2 by encoding small images from known samples, writing them as user files and
 * loading them back. A test fills a TJp2Spec with one vector of samples per component; LoadSpec
 * encodes, writes and loads it, and the expected words show which component lands in which byte.
 * The failure tests cut or patch encoded bytes, pass them to Load and look at the lines caught by
 * a TTraceLines that was created before the load.
 */
#include "render/jp2_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/file_test_fixture.h"
#include "render/test_images.h"

namespace FW51 {
namespace {

using testing::EncodeJp2;
using testing::TJp2Spec;
using testing::TTraceLines;
using testing::WriteUserFile;

class Jp2ImageTest : public testing::FileSystemTest {
 protected:
  struct TLoaded {
    bool ok = false;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
  };

  // Copies the pixels and releases the buffer at once, so a test that stops at a failed ASSERT has
  // nothing left to free.
  static TLoaded Load(const std::string& path) {
    TLoaded result;
    TColor32* pixels = nullptr;
    result.ok = LoadJp2(path.c_str(), &pixels, &result.width, &result.height, &result.hasAlpha);
    if (result.ok) result.pixels.assign(pixels, pixels + result.width * result.height);
    FreeJp2Pixels(pixels);
    return result;
  }

  static TLoaded LoadSpec(const TJp2Spec& form) {
    const std::string bytes = EncodeJp2(form);
    // EXPECT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_FALSE(bytes.empty());
    return Load(WriteUserFile(form.codec == OPJ_CODEC_JP2 ? "image.jp2" : "image.j2k", bytes));
  }
};

TEST_F(Jp2ImageTest, ColourImageWithAlphaLoadsItsAlpha) {
  TJp2Spec form;
  form.width = 3;
  form.height = 2;
  form.components = {{255, 0, 0, 10, 20, 30},
                     {0, 255, 0, 40, 50, 60},
                     {0, 0, 255, 70, 80, 90},
                     {255, 128, 0, 1, 2, 3}};
  form.alphaComponent = 3;
  const TLoaded image = LoadSpec(form);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_TRUE(image.hasAlpha);
  // Component 3 becomes the top byte: the second pixel has red 0, green 255, blue 0 and alpha 128,
  // which gives 0x8000FF00.
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFFF0000, 0x8000FF00, 0x000000FF, 0x010A2846,
                                                 0x02143250, 0x031E3C5A}));
}

TEST_F(Jp2ImageTest, ColourCodestreamWithoutAlphaIsOpaque) {
  TJp2Spec form;
  form.codec = OPJ_CODEC_J2K;
  form.width = 2;
  form.components = {{200, 1}, {100, 2}, {50, 3}};
  const TLoaded image = LoadSpec(form);
  ASSERT_TRUE(image.ok);
  EXPECT_FALSE(image.hasAlpha);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFC86432, 0xFF010203}));
}

TEST_F(Jp2ImageTest, GreySamplesAreShiftedToEightBits) {
  // The shift does not stretch the range: at 1 bit a sample of 1 gives 1 << 7 = 128 (0x80), and at
  // 4 bits 15 gives 15 << 4 = 240 (0xF0), so neither reaches 255.
  struct TCase {
    OPJ_CODEC_FORMAT codec;
    int precision;
    std::vector<std::vector<int>> components;
    std::vector<uint32_t> pixels;
    bool hasAlpha;
  } cases[] = {
      {OPJ_CODEC_JP2, 8, {{0, 77, 255}}, {0xFF000000, 0xFF4D4D4D, 0xFFFFFFFF}, false},
      {OPJ_CODEC_JP2, 1, {{0, 1, 1}}, {0xFF000000, 0xFF808080, 0xFF808080}, false},
      {OPJ_CODEC_J2K, 4, {{15, 1, 8}}, {0xFFF0F0F0, 0xFF101010, 0xFF808080}, false},
      // More than 8 bits: black.
      {OPJ_CODEC_JP2, 12, {{4095, 2048, 1}}, {0xFF000000, 0xFF000000, 0xFF000000}, false},
      {OPJ_CODEC_J2K, 8, {{10, 20, 30}, {255, 0, 7}}, {0xFF0A0A0A, 0x00141414, 0x071E1E1E}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "precision " << c.precision);
    TJp2Spec form;
    form.codec = c.codec;
    form.colorSpace = OPJ_CLRSPC_GRAY;
    form.width = 3;
    form.precision = c.precision;
    form.components = c.components;
    if (c.components.size() == 2) form.alphaComponent = 1;
    const TLoaded image = LoadSpec(form);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.pixels, c.pixels);
    EXPECT_EQ(image.hasAlpha, c.hasAlpha);
  }
}

TEST_F(Jp2ImageTest, BrokenFilesFailWithATraceLine) {
  TJp2Spec form;
  form.width = 16;
  form.height = 16;
  form.components.assign(3, std::vector<int>(256, 99));
  const std::string good = EncodeJp2(form);
  ASSERT_FALSE(good.empty());
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.jp2", ""},
      {"png.jp2", "\x89PNG\r\n\x1a\n0000"},
      {"signature_only.jp2", good.substr(0, 12)},
      {"header_cut.jp2", good.substr(0, 60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new collector for each case, so that a line from an earlier file cannot satisfy the check.
    TTraceLines trace;
    EXPECT_FALSE(Load(WriteUserFile(c.name, c.bytes)).ok);
    EXPECT_FALSE(trace.lines.empty());
  }
  EXPECT_FALSE(Load("user:missing.jp2").ok);
}

TEST_F(Jp2ImageTest, ImagesCutIntoTooManyTilesAreRefusedBeforeDecoding) {
  for (OPJ_CODEC_FORMAT codec : {OPJ_CODEC_J2K, OPJ_CODEC_JP2}) {
    TJp2Spec form;
    form.codec = codec;
    form.width = 100;
    form.height = 50;
    form.components.assign(3, std::vector<int>(5000, 1));
    std::string bytes = EncodeJp2(form);
    // Tile size 1 x 1 in the size marker: 5000 tiles.
    const size_t siz = bytes.find("\xFF\x4F\xFF\x51");
    ASSERT_NE(siz, std::string::npos);
    // Tile width and height are big-endian 32-bit fields, 24 and 28 bytes from the start of the
    // codestream. The explicit length 8 keeps the zero bytes, at which a plain C string would end.
    bytes.replace(siz + 24, 8, std::string("\0\0\0\x01\0\0\0\x01", 8));
    TTraceLines trace;
    EXPECT_FALSE(Load(WriteUserFile("tiles.jp2", bytes)).ok);
    // Comparing the whole list means that this line and no other may be traced.
    EXPECT_EQ(trace.lines, std::vector<std::string>{
                               "ERROR: JPEG 2000 image user:tiles.jp2 has 5000 tiles, more than "
                               "4096."});
  }
}

TEST_F(Jp2ImageTest, ImagesTooLargeAreRefusedBeforeDecoding) {
  TJp2Spec form;
  form.codec = OPJ_CODEC_J2K;
  form.width = 4;
  form.height = 4;
  form.components.assign(1, std::vector<int>(16, 1));
  std::string bytes = EncodeJp2(form);
  // Width 20000 in the size marker, with one tile as large.
  bytes.replace(8, 4, std::string("\0\0\x4E\x20", 4));
  // 0x4E20 is 20000. With a tile width of 4 there would be 5000 tiles, over the limit of 4096 in
  // the test above, so the tile grows too and the image size is what gets refused.
  bytes.replace(24, 4, std::string("\0\0\x4E\x20", 4));
  TTraceLines trace;
  EXPECT_FALSE(Load(WriteUserFile("wide.j2k", bytes)).ok);
  EXPECT_TRUE(trace.Has("ERROR: Image user:wide.j2k has an unsupported size of 20000 x 4."));
}

}  // namespace
}  // namespace FW51
