#include "render/pvr_texture.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/file_test_fixture.h"
#include "render/surface_texture.h"
#include "render/test_images.h"
#include "testing/gl_context.h"

namespace FW51 {
namespace {

using testing::TTraceLines;
using testing::WriteUserFile;

void PutWord(std::string& out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
}

// A PVR version 2 file: header then data.
std::string PvrFile(uint32_t width, uint32_t height, uint32_t type, const std::string& data,
                    uint32_t alphaMask = 0) {
  std::string out;
  const uint32_t words[11] = {52, height, width, 0, type,     static_cast<uint32_t>(data.size()),
                              16, 0,      0,     0, alphaMask};
  for (uint32_t word : words) PutWord(out, word);
  out += "PVR!";
  PutWord(out, 1);
  return out + data;
}

// PVRTC colour word: opaque colour A (5, 5, 4 bits) in the low half, opaque B (5, 5, 5) high.
uint32_t Colors(int ar, int ag, int ab4, int br, int bg, int bb) {
  return 0x8000u | uint32_t(ar) << 10 | uint32_t(ag) << 5 | uint32_t(ab4) << 1 | 0x80000000u |
         uint32_t(br) << 26 | uint32_t(bg) << 21 | uint32_t(bb) << 16;
}

// A 7z archive of the named entries, built with libarchive's writer.
std::string SevenZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  archive* writer = archive_write_new();
  archive_write_set_format_7zip(writer);
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const auto& [name, bytes] : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, bytes.data(), bytes.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

class PVRTextureTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    ASSERT_TRUE(context.IsValid());
    TAssetManager::SetInstance(&manager);
  }
  void TearDown() override {
    TAssetManager::SetInstance(nullptr);
    FileSystemTest::TearDown();
  }

  static uint32_t PixelAt(TTexture& texture, int x, int y) {
    TColor32* pixels = nullptr;
    int pitch = 0;
    if (!texture.Lock(&pixels, &pitch, TTexture::kLockRead)) return 0xDEADBEEF;
    const uint32_t pixel = pixels[y * pitch + x];
    texture.Unlock();
    return pixel;
  }

  TAssetManager manager;
  kxtest::TScopedGLContext context{16, 16};
};

// Four blocks of 8 x 8 PVRTC 4 bpp in the format's twiddled order (y in the low bit):
// (0,0) red, (0,1) blue, (1,0) green, (1,1) white; modulation 0 shows colour A.
std::string FourColourBlocks(uint32_t modulation = 0) {
  std::string level;
  const uint32_t colours[4] = {Colors(31, 0, 0, 0, 0, 0), Colors(0, 0, 15, 0, 0, 0),
                               Colors(0, 31, 0, 0, 0, 0), Colors(31, 31, 15, 0, 0, 0)};
  for (uint32_t colour : colours) {
    PutWord(level, modulation);
    PutWord(level, colour);
  }
  return level;
}

TEST(PVRTCDecodeTest, DecodesAKnownFourBitVector) {
  const std::string level = FourColourBlocks();
  std::vector<uint8_t> rgba(8 * 8 * 4);
  DecodePVRTC(reinterpret_cast<const uint8_t*>(level.data()), 8, 8, false, rgba.data());
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgba[(y * 8 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // Block centres show their own colour; between them the colours blend evenly.
  EXPECT_EQ(at(2, 2), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(at(6, 2), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(at(2, 6), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(at(6, 6), (std::vector<int>{255, 255, 255, 255}));
  const std::vector<int> half = at(4, 2);
  EXPECT_NEAR(half[0], 128, 2);
  EXPECT_NEAR(half[1], 128, 2);
  EXPECT_EQ(half[2], 0);

  // Modulation 3 everywhere shows colour B (black); modulation 1 is 3/8 of the way to it.
  const std::string dark = FourColourBlocks(0xFFFFFFFFu);
  DecodePVRTC(reinterpret_cast<const uint8_t*>(dark.data()), 8, 8, false, rgba.data());
  EXPECT_EQ(at(2, 2), (std::vector<int>{0, 0, 0, 255}));
  const std::string mixed = FourColourBlocks(0x55555555u);
  DecodePVRTC(reinterpret_cast<const uint8_t*>(mixed.data()), 8, 8, false, rgba.data());
  EXPECT_NEAR(at(2, 2)[0], 255 * 5 / 8, 2);
}

// Four 2 bpp blocks (8 x 4 pixels each, in twiddled order), all with the same words.
std::string SameTwoBitBlocks(uint32_t modulation, uint32_t colours) {
  std::string level;
  for (int i = 0; i < 4; ++i) {
    PutWord(level, modulation);
    PutWord(level, colours);
  }
  return level;
}

TEST(PVRTCDecodeTest, DecodesKnownTwoBitVectors) {
  std::vector<uint8_t> rgba(16 * 8 * 4);
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgba[(y * 16 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // Direct mode (colour word bit 0 clear): one bit per pixel, row by row, 0 colour A, 1 colour
  // B. The four blocks as in the 4 bpp vector, their centres 8 pixels apart.
  {
    std::string level;
    const uint32_t colours[4] = {Colors(31, 0, 0, 0, 0, 0), Colors(0, 0, 15, 0, 0, 0),
                                 Colors(0, 31, 0, 0, 0, 0), Colors(31, 31, 15, 0, 0, 0)};
    for (uint32_t colour : colours) {
      PutWord(level, 0);
      PutWord(level, colour);
    }
    DecodePVRTC(reinterpret_cast<const uint8_t*>(level.data()), 16, 8, true, rgba.data());
    EXPECT_EQ(at(4, 2), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(12, 2), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(at(4, 6), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(at(12, 6), (std::vector<int>{255, 255, 255, 255}));
    // Halfway between two centres the colours blend evenly.
    const std::vector<int> half = at(8, 2);
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_NEAR(half[1], 128, 2);
    EXPECT_EQ(half[2], 0);
  }
  const uint32_t redOverBlack = Colors(31, 0, 0, 0, 0, 0);
  {
    // Bits 0-3 of every row set: the left half of each block shows B (black).
    const std::string level = SameTwoBitBlocks(0x0F0F0F0Fu, redOverBlack);
    DecodePVRTC(reinterpret_cast<const uint8_t*>(level.data()), 16, 8, true, rgba.data());
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(at(x, y)[0], x % 8 < 4 ? 0 : 255) << x << "," << y;
        EXPECT_EQ(at(x, y)[3], 255);
      }
    }
  }
  // Interpolated mode (colour word bit 0 set): 2-bit values (0, 3/8, 5/8, 1 towards B) for
  // the pixels with x + y even, in row order; the others are interpolated from their
  // neighbours. Stored rows 0 and 2 hold 3 (B), rows 1 and 3 hold 0 (A). Bit 0 of the word
  // picks the interpolation: 0 averages all four neighbours (the first value then takes bit 1
  // twice); 1 takes the two horizontal ones, or the two vertical ones when the low bit of the
  // value of pixel (4, 2), bit 20, is set (its value then takes bit 21 twice).
  const struct {
    const char* name;
    uint32_t modulation;
    int oddInEvenRows;  // red of an interpolated pixel in rows 0 and 2
    int oddInOddRows;   // in rows 1 and 3
  } modes[] = {
      {"four neighbours", 0x00FF00FEu, 127, 127},
      {"horizontal", 0x00EF00FFu, 0, 255},
      {"vertical", 0x00FF00FFu, 255, 0},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    const std::string level = SameTwoBitBlocks(mode.modulation, redOverBlack | 1u);
    DecodePVRTC(reinterpret_cast<const uint8_t*>(level.data()), 16, 8, true, rgba.data());
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool evenRow = (y % 4) % 2 == 0;
        const bool stored = ((x ^ y) & 1) == 0;
        const int expected =
            stored ? (evenRow ? 0 : 255) : (evenRow ? mode.oddInEvenRows : mode.oddInOddRows);
        EXPECT_NEAR(at(x, y)[0], expected, 1) << x << "," << y;
      }
    }
  }
}

TEST(PVRTCDecodeTest, LevelSizesKeepTheTwoByTwoBlockMinimum) {
  EXPECT_EQ(PVRTCLevelSize(8, 8, false), 32u);
  EXPECT_EQ(PVRTCLevelSize(4, 4, false), 32u);
  EXPECT_EQ(PVRTCLevelSize(1, 1, false), 32u);
  EXPECT_EQ(PVRTCLevelSize(32, 16, true), 4u * 4 * 8);
}

TEST_F(PVRTextureTest, PvrtcTextureLoadsAndUploadsEveryLevel) {
  std::string data;
  for (int i = 0; i < 4; ++i) data += FourColourBlocks();
  WriteUserFile("tiles.pvr", PvrFile(8, 8, 25, data));
  WriteUserFile("tiles.png", "never read");
  std::vector<int> levels;
  std::optional<std::vector<uint8_t>> bytes = ReadPVRFile("user:tiles.pvr");
  ASSERT_TRUE(bytes);
  std::optional<TPVRHeader> header = ParsePVRHeader(*bytes, "user:tiles.pvr");
  ASSERT_TRUE(header);
  EXPECT_TRUE(ForEachPVRLevel(*bytes, *header, [&](const TPVRLevel& level) {
    levels.push_back(level.width);
    return true;
  }));
  EXPECT_EQ(levels, (std::vector<int>{8, 4, 2, 1}));

  std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::Get("user:tiles", true);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetName(), "user:tiles");
  EXPECT_EQ(texture->GetWidth(), 8u);
  EXPECT_FALSE(texture->HasAlpha());
  EXPECT_EQ(PixelAt(*texture, 2, 2), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(*texture, 6, 2), 0xFF00FF00u);
}

TEST_F(PVRTextureTest, SizeTrailerGivesTheImageSize) {
  std::string data(64 * 64 * 2, '\0');
  std::string trailer;
  PutWord(trailer, 32u << 16 | 48u);
  trailer += "FW_PVR_SIZE";
  trailer.push_back('\0');
  data.replace(data.size() - 16, 16, trailer);
  WriteUserFile("sized.pvr", PvrFile(64, 64, 19, data));
  std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::Get("user:sized", true);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 48u);
  EXPECT_EQ(texture->GetHeight(), 32u);
  EXPECT_EQ(texture->GetSurfaceSize(), std::make_pair(64, 64));
  TUvRect uv;
  ASSERT_TRUE(texture->GetSourceRect(&uv, nullptr));
  EXPECT_EQ(uv, (TUvRect{0.0f, 0.0f, 0.75f, 0.5f}));
}

TEST_F(PVRTextureTest, CompressedAndArchivedFilesReadTheSamePvr) {
  const std::string pvr = PvrFile(4, 4, 18, std::string(4 * 4 * 4, '\x7F'));
  WriteUserFile("zipped.pvz", testing::Deflate(pvr, true));
  WriteUserFile("maps/map.pv7", SevenZip({{"other.pvr", "x"}, {"map.pvr", pvr}}));
  for (const char* path : {"user:zipped.pvz", "user:maps/map.pv7"}) {
    SCOPED_TRACE(path);
    std::optional<std::vector<uint8_t>> bytes = ReadPVRFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), pvr);
  }
  std::shared_ptr<TSurfaceTexture> map = TSurfaceTexture::Get("user:maps/map", true);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->HasAlpha());
  EXPECT_EQ(PixelAt(*map, 1, 1), 0x7F7F7F7Fu);

  // No such entry, or a file that is no archive: a trace line and nothing.
  WriteUserFile("lost.pv7", SevenZip({{"other.pvr", "x"}}));
  WriteUserFile("junk.pv7", "not an archive");
  TTraceLines trace;
  EXPECT_FALSE(ReadPVRFile("user:lost.pv7"));
  EXPECT_FALSE(ReadPVRFile("user:junk.pv7"));
  EXPECT_TRUE(trace.Has("Failed to read pv7 texture 'user:lost.pv7'"));
}

TEST_F(PVRTextureTest, NonAsciiNameBeforeTheEntryFailsTheExtraction) {
  const std::string pvr = PvrFile(4, 4, 18, std::string(64, '\0'));
  WriteUserFile("odd.pv7", SevenZip({{"caf\xC3\xA9.pvr", "x"}, {"odd.pvr", pvr}}));
  EXPECT_FALSE(ReadPVRFile("user:odd.pv7"));
}

TEST_F(PVRTextureTest, BadFilesFailWithATraceLine) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"short.pvr", "PVR!"},
      {"untagged.pvr", PvrFile(4, 4, 18, std::string(64, '\0')).replace(44, 4, "XXXX")},
      {"type.pvr", PvrFile(4, 4, 99, std::string(64, '\0'))},
      {"empty.pvr", PvrFile(4, 4, 18, "")},
      // The header claims more data than the file holds.
      {"cut.pvr", PvrFile(4, 4, 18, std::string(64, '\0')).substr(0, 80)},
      {"huge.pvr", PvrFile(0x10000, 0x10000, 25, std::string(64, '\0'))},
      {"level.pvr", PvrFile(64, 64, 18, std::string(64, '\0'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteUserFile(c.name, c.bytes);
    TTraceLines trace;
    EXPECT_FALSE(LoadPVRTexture(str("user:") + c.name, "", false));
    EXPECT_FALSE(trace.lines.empty());
  }
  TTraceLines trace;
  EXPECT_FALSE(LoadPVRTexture("user:missing.pvr", "", false));
  EXPECT_TRUE(trace.Has("Failed to open texture user:missing.pvr"));
}

TEST_F(PVRTextureTest, ZeroByteAndUnreadableFilesAreTracedByName) {
  WriteUserFile("zero.pvr", "");
  WriteUserFile("zero.pvz", "");
  // A folder opens but yields no bytes.
  std::filesystem::create_directories(kxtest::UserDir() + "/dir.pvr");
  for (const char* path : {"user:zero.pvr", "user:zero.pvz", "user:dir.pvr"}) {
    SCOPED_TRACE(path);
    TTraceLines trace;
    EXPECT_FALSE(LoadPVRTexture(path, "", false));
    EXPECT_EQ(trace.lines,
              std::vector<std::string>{std::string("Unable to read pvr file: ") + path});
  }
}

TEST_F(PVRTextureTest, SlowTexturesKeepLevelZeroInMemory) {
  WriteUserFile("slow.pvr", PvrFile(2, 2, 19, std::string("\x00\xF8\xE0\x07\x1F\x00\xFF\xFF", 8)));
  std::optional<TPVRTextureInfo> info = LoadPVRTexture("user:slow.pvr", "", true);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->glName, 0u);
  EXPECT_EQ(info->keptPixels,
            (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
}

TEST_F(PVRTextureTest, AlphaTextureSetsAlphaWhereItsRedIsFull) {
  // Colour: 4444 grey with alpha 0; alpha texture: 565 red full, then red half.
  WriteUserFile("col.pvr", PvrFile(2, 1, 16, std::string("\x80\x88\x80\x88", 4)));
  WriteUserFile("alp.pvr", PvrFile(2, 1, 19, std::string("\x00\xF8\x00\x80", 4)));
  std::optional<TPVRTextureInfo> info = LoadPVRTexture("user:col.pvr", "user:alp.pvr", true);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->keptPixels.size(), 2u);
  EXPECT_EQ(info->keptPixels[0] >> 24, 0xFFu);
  EXPECT_EQ(info->keptPixels[1] >> 24, 0u);
  // A missing alpha texture fails the load.
  EXPECT_FALSE(LoadPVRTexture("user:col.pvr", "user:none.pvr", true));
}

}  // namespace
}  // namespace FW51
