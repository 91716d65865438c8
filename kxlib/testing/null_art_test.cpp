/*
 * Builds image files that hold little more than a header and checks the sizes read from them:
 * first directly, then through the engine's texture lookup with null art installed, and last under
 * an animation whose two frames are cut from such an image. The lookups give these textures only
 * while a TNullArt is alive, so the tests create one after writing their files.
 */
#include "testing/null_art.h"

#include <gtest/gtest.h>

#include <string>

#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "sprites/sprites_test_support.h"

namespace kxtest {
namespace {

// The start of a baseline JPEG: SOI, an APP0 segment, then the frame header of the size.
std::string JpegHeader(unsigned width, unsigned height) {
  std::string bytes = "\xff\xd8";
  // Length 6 counts itself, "JF" and two zero bytes, so the reader steps from offset 2 by 2 + 6 to
  // the frame header at 10.
  bytes += std::string("\xff\xe0\x00\x06JF", 6) + std::string("\x00\x00", 2);
  bytes += std::string("\xff\xc0\x00\x11\x08", 5);
  bytes += static_cast<char>(height >> 8);
  bytes += static_cast<char>(height & 0xff);
  bytes += static_cast<char>(width >> 8);
  bytes += static_cast<char>(width & 0xff);
  // The size ends at byte 18, but the reader's loop needs a byte at 10 + 9 = 19 as well; without
  // padding it would stop before the frame.
  return bytes + std::string(12, '\0');
}

// The start of an extended WebP of the size.
std::string WebpHeader(unsigned width, unsigned height) {
  // The explicit length keeps the zero bytes, at which a plain C string would end. 16 + 8 bytes
  // put the width at offset 24.
  std::string bytes = std::string("RIFF\0\0\0\0WEBPVP8X", 16) + std::string(8, '\0');
  // Stored less one, low byte first: 300 becomes 0x2b 0x01 0x00. The two sizes bring the file to
  // 30 bytes, the least the reader accepts.
  for (const unsigned value : {width - 1, height - 1}) {
    bytes += static_cast<char>(value & 0xff);
    bytes += static_cast<char>((value >> 8) & 0xff);
    bytes += static_cast<char>((value >> 16) & 0xff);
  }
  return bytes;
}

class NullArtTest : public FW51::testing::SpritesTest {};

TEST_F(NullArtTest, ImageSizesAreReadFromTheHeadersOfEachKind) {
  struct TCase {
    const char* file;
    std::string bytes;
    unsigned width;
    unsigned height;
  };
  const TCase cases[] = {{"a.png", PngHeader(300, 20), 300, 20},
                         {"b.jpg", JpegHeader(640, 480), 640, 480},
                         {"c.wbp", WebpHeader(300, 9), 300, 9}};
  for (const TCase& c : cases) {
    Write(c.file, c.bytes);
    unsigned width = 0;
    unsigned height = 0;
    ASSERT_TRUE(ReadImageSize(c.file, &width, &height)) << c.file;
    EXPECT_EQ(width, c.width) << c.file;
    EXPECT_EQ(height, c.height) << c.file;
  }
  // The ending does not help: the kind is told from the bytes alone.
  Write("d.png", "not an image");
  unsigned width = 0;
  unsigned height = 0;
  EXPECT_FALSE(ReadImageSize("d.png", &width, &height));
  EXPECT_FALSE(ReadImageSize("missing.png", &width, &height));
}

TEST_F(NullArtTest, ImageFilesBecomeTexturesOfTheirSizeAndMissingOnesAreListed) {
  Write("art/box.png", PngHeader(64, 32));
  Write("art/odd.png", "no header");
  {
    TNullArt art;
    const std::shared_ptr<FW51::TTexture> box = FW51::TTexture::Get("art/box?noqueue");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetWidth(), 64u);
    EXPECT_EQ(box->GetHeight(), 32u);
    EXPECT_TRUE(box->IsLoaded());
    EXPECT_EQ(FW51::TTexture::Get("art/box?noqueue"), box) << "found in the cache next time";
    const std::shared_ptr<FW51::TTexture> odd = FW51::TTexture::Get("art/odd");
    ASSERT_NE(odd, nullptr) << "the file is there; its size is not known";
    EXPECT_EQ(odd->GetWidth(), 0u);
    EXPECT_EQ(FW51::TTexture::Get("art/none?noqueue"), nullptr);
    EXPECT_EQ(FW51::TTexture::Get("art/none"), nullptr);
    // Asked for with and without options, the name is listed once; "art/odd" is not listed, since
    // its file exists.
    EXPECT_EQ(art.GetMissing(), std::vector<std::string>{"art/none"});
  }
  EXPECT_EQ(FW51::TTexture::Get("art/other"), nullptr) << "the maker before is back";
}

TEST_F(NullArtTest, AnimationsLoadOverNullArtWithTheirFramesAndPoints) {
  Write("walk.png", PngHeader(80, 50));
  Write("walk.xml",
        "<sequence name=\"walk\"><img name=\"walk.png\" w=\"80\" h=\"50\"/><framelist>"
        "<frame x=\"0\" y=\"0\" w=\"40\" h=\"50\" regx=\"20\" regy=\"50\">"
        "<anchor name=\"hand1\" x=\"-5\" y=\"-30\"/></frame>"
        "<frame x=\"40\" y=\"0\" w=\"40\" h=\"50\" regx=\"20\" regy=\"50\"/></framelist>"
        "<timeline name=\"main\"><keyframe frame=\"1\" time=\"100\"/>"
        "<keyframe frame=\"2\" time=\"100\"/></timeline></sequence>");
  TNullArt art;
  const auto texture = FW51::TAnimatedTexture::Get("walk", true);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetFrameCount(), 2);
  // Both frames are 40 x 50 with the registration point at (20, 50): across from 0 - 20 to 40 -
  // 20, down from 0 - 50 to 50 - 50.
  EXPECT_EQ(texture->GetBounds(), FW51::TRect(-20, -50, 20, 0));
  int x = 0;
  int y = 0;
  // Index 0 is the first frame listed, the one with the anchor.
  EXPECT_TRUE(texture->GetFramePointAt(0, "hand1", &x, &y));
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, -30);
  auto sprite = FW51::TAnimatedSprite::Create(0);
  sprite->SetTexture(texture);
  sprite->PlayAnimation("main");
  EXPECT_TRUE(sprite->IsAnimating(-1));
  EXPECT_TRUE(art.GetMissing().empty());
}

}  // namespace
}  // namespace kxtest
