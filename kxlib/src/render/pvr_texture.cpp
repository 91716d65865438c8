/*
 * Reads PVR textures, plain or packed, and turns them into a GL texture or into pixels kept in
 * memory. LoadPVRTexture leads the way: ReadPVRFile unpacks by extension, ParsePVRHeader checks
 * the header, and ForEachPVRLevel hands out the mip levels, decoding PVRTC ones to RGBA bytes with
 * DecodePVRTC. The later steps rely on the header checks having passed. An optional second texture
 * can replace the alpha bits before upload. TGLESTextureData::LoadPVR then takes the result over
 * into the texture object.
 */
#include "render/pvr_texture.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "render/gl_functions.h"
#include "render/gl_state.h"
#include "render/gles_texture_data.h"
#include "render/texture.h"
#include "render/uncompress_buffer.h"

namespace FW51 {
namespace {

constexpr const char* kPV7Failed = "Failed to read pv7 texture '%s'";
constexpr const char* kOpenFailed = "Failed to open texture %s";
constexpr const char* kUnreadable = "Unable to read pvr file: %s";
constexpr const char* kMustBeSlow =
    "Textures (%s) larger than TTexture::GetMaxTextureSize() (%d) must be declared as 'slow'";
constexpr const char* kBadPVR = "ERROR: Bad PVR file %s: %s";
constexpr const char* kBindError = "OpenGL ES error occurred after glBindTexture - glError: 0x%04X";
constexpr const char* kLevelError =
    "OpenGL ES error occured loading texture level: %d. glError: 0x%04X";
constexpr const char* kLevelErrorTexture = "Texture that error occurred for: %s Alpha texture: %s";
constexpr const char* kArchiveSize =
    "LZMA DECODER UTILS ERROR: Failed to determnine size of file '%s'!";
constexpr const char* kArchiveMemory =
    "LZMA DECODER UTILS ERROR: Failed to read file '%s'! Out of memory!";
constexpr const char* kArchiveRead =
    "LZMA DECODER UTILS ERROR: Failed to read file '%s'! Read error!";
constexpr const char* kSettingAutoSlow = "autoslow";
constexpr char kTag[4] = {'P', 'V', 'R', '!'};
constexpr char kSizeTag[] = "FW_PVR_SIZE";
// Four bytes of size, the 11 characters of the tag and one byte that is not compared.
constexpr size_t kTrailerSize = 16;

// Pixel types.
constexpr uint32_t kTypeLuminance = 7;
// A second number for the same one-byte grey format; both are handled alike throughout.
constexpr uint32_t kTypeLuminanceToo = 22;
constexpr uint32_t kType4444 = 16;
constexpr uint32_t kType5551 = 17;
constexpr uint32_t kType8888 = 18;
constexpr uint32_t kType565 = 19;
constexpr uint32_t kTypePVRTC2 = 24;
constexpr uint32_t kTypePVRTC4 = 25;

// Ties a file's pixel type to the format and type given to glTexImage2D. A type without a row is
// rejected by ParsePVRHeader.
struct TPixelType {
  uint32_t type;
  uint32_t glFormat;
  uint32_t glType;
  bool alpha;
};

// PVRTC decodes to RGBA bytes; its alpha follows the header's alpha mask.
constexpr TPixelType kPixelTypes[] = {
    {kTypeLuminance, GL_LUMINANCE, GL_UNSIGNED_BYTE, false},
    {kTypeLuminanceToo, GL_LUMINANCE, GL_UNSIGNED_BYTE, false},
    {kType4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, true},
    {kType5551, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, true},
    {kType8888, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {kType565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false},
    {kTypePVRTC2, GL_RGBA, GL_UNSIGNED_BYTE, false},
    {kTypePVRTC4, GL_RGBA, GL_UNSIGNED_BYTE, false},
};

const TPixelType* FindPixelType(uint32_t type) {
  for (const TPixelType& entry : kPixelTypes) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

bool IsPVRTC(uint32_t type) { return type == kTypePVRTC2 || type == kTypePVRTC4; }

// Builds the word from single bytes, lowest first, so neither alignment nor the host's byte order
// matters: 78 56 34 12 gives 0x12345678.
uint32_t ReadWord(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Bytes of a level of the pixel type, or 0 for a size too large to count.
size_t LevelSize(uint32_t type, int width, int height) {
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  switch (type) {
    case kTypePVRTC2:
      return PVRTCLevelSize(width, height, true);
    case kTypePVRTC4:
      return PVRTCLevelSize(width, height, false);
    case kTypeLuminance:
    case kTypeLuminanceToo:
      return w * h;
    case kType8888:
      return w * h * 4;
    // The remaining known types, 4444, 5551 and 565, take two bytes per pixel; unknown ones were
    // turned away with the header.
    default:
      return w * h * 2;
  }
}

// Keeps two failures apart: no value when the file cannot be opened, an empty vector when nothing
// could be read from it. Both are logged here.
std::optional<std::vector<uint8_t>> ReadWholeFile(const str& path) {
  TFile file;
  if (!file.Open(path, kFileModeRead)) {
    TSystem::DebugOut(Format(kOpenFailed, path));
    return std::nullopt;
  }
  const int length = std::max(0, file.GetLength());
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  const int read = length > 0 ? file.Read(bytes.data(), static_cast<unsigned>(length)) : 0;
  file.Close();
  // An empty file, or one that opens but cannot be read (a folder), is as bad as a broken one.
  if (read <= 0) {
    TSystem::DebugOut(Format(kUnreadable, path));
    return std::vector<uint8_t>();
  }
  // A short read is not an error at this point; ParsePVRHeader notices when the data no longer
  // covers what the header claims.
  bytes.resize(static_cast<size_t>(read));
  return bytes;
}

// The extension must have four characters, dot included, because exactly the last four of the path
// are compared.
bool EndsWith(const str& path, const char* extension) {
  const int length = path.Length();
  return length >= 4 && path.Mid(length - 4) == extension;
}

// The 8-bit colour of a 4- or 5-bit channel value.
struct TColorWord {
  int r, g, b, a;  // 5-bit colour, 4-bit alpha
};

// Unpacks the first block colour from the low half of the word. The top bit of that half selects
// opaque colour or colour with 3-bit alpha. Bit 0 is the block's mode flag, so blue has one bit
// less than in ColorB.
TColorWord ColorA(uint32_t word) {
  if (word & 0x8000u) {
    // Four bits of blue are widened to five by repeating the top bit at the bottom, so the largest
    // value 0x1E becomes 0x1F.
    const int b = static_cast<int>((word & 0x1Eu) | ((word & 0x1Eu) >> 4));
    return {static_cast<int>((word >> 10) & 0x1F), static_cast<int>((word >> 5) & 0x1F), b, 0xF};
  }
  const int r = static_cast<int>(((word & 0xF00u) >> 7) | ((word & 0xF00u) >> 11));
  const int g = static_cast<int>(((word & 0xF0u) >> 3) | ((word & 0xF0u) >> 7));
  // Three bits are widened to five by repeating the upper two: 101 becomes 10110.
  const int b = static_cast<int>(((word & 0xEu) << 1) | ((word & 0xEu) >> 2));
  // Three-bit alpha is doubled, so its largest value 7 gives 14, and only opaque colours reach 15.
  return {r, g, b, static_cast<int>((word & 0x7000u) >> 11)};
}

// Unpacks the second block colour from the high half of the word. No bit is taken by a flag here,
// so blue has its full 5 bits, or 4 in the form with alpha.
TColorWord ColorB(uint32_t word) {
  if (word & 0x80000000u) {
    return {static_cast<int>((word >> 26) & 0x1F), static_cast<int>((word >> 21) & 0x1F),
            static_cast<int>((word >> 16) & 0x1F), 0xF};
  }
  const int r = static_cast<int>(((word & 0xF000000u) >> 23) | ((word & 0xF000000u) >> 27));
  const int g = static_cast<int>(((word & 0xF00000u) >> 19) | ((word & 0xF00000u) >> 23));
  const int b = static_cast<int>(((word & 0xF0000u) >> 15) | ((word & 0xF0000u) >> 19));
  return {r, g, b, static_cast<int>((word & 0x70000000u) >> 27)};
}

// Block index in PVRTC's twiddled order: x and y bits interleaved (y in the lower bit) up to
// the smaller side, the larger side's remaining bits above.
size_t TwiddleIndex(int blocksX, int blocksY, int x, int y) {
  const int smaller = std::min(blocksX, blocksY);
  size_t index = 0;
  int shift = 0;
  for (int bit = 1; bit < smaller; bit <<= 1, ++shift) {
    if (y & bit) index |= size_t{1} << (2 * shift);
    if (x & bit) index |= size_t{1} << (2 * shift + 1);
  }
  // With equal sides every bit has been interleaved already and the rest is 0.
  const int rest = (blocksX > blocksY ? x : y) >> shift;
  return index | static_cast<size_t>(rest) << (2 * shift);
}

// Share of the second colour in eighths for each two-bit modulation value.
constexpr int kModulationWeights[4] = {0, 3, 5, 8};

}  // namespace

// A level has at least 2 x 2 blocks of 8 bytes, so even a 1 x 1 level takes 32 bytes. A 16 x 16
// level at four bits per pixel has 4 x 4 blocks, 128 bytes.
size_t PVRTCLevelSize(int width, int height, bool twoBitsPerPixel) {
  const size_t blocksX = static_cast<size_t>(std::max(width / (twoBitsPerPixel ? 8 : 4), 2));
  const size_t blocksY = static_cast<size_t>(std::max(height / 4, 2));
  return blocksX * blocksY * 8;
}

// Works in two passes: the first unpacks the modulation of every block, the second blends the two
// colours of the surrounding blocks by it. They cannot be merged, because an interpolated pixel
// needs weights from blocks that come later. The caller provides PVRTCLevelSize bytes of data and
// width * height * 4 bytes for rgba, which stays untouched if a side is not a power of two.
void DecodePVRTC(const uint8_t* data, int width, int height, bool twoBitsPerPixel, uint8_t* rgba) {
  const int blockWidth = twoBitsPerPixel ? 8 : 4;
  const int blockHeight = 4;
  const int blocksX = std::max(width / blockWidth, 2);
  const int blocksY = std::max(height / blockHeight, 2);
  // Small levels are stored padded to two blocks each way. The working arrays cover the padded
  // size, while the output covers only width x height.
  const int fullWidth = blocksX * blockWidth;
  const int fullHeight = blocksY * blockHeight;
  // Sides that are not powers of two have no defined block order.
  if ((width & (width - 1)) != 0 || (height & (height - 1)) != 0 || width <= 0 || height <= 0) {
    return;
  }
  // Fetches the modulation word (0) or colour word (1) of a block. Block coordinates wrap around,
  // since pixels near an edge blend with blocks of the opposite edge: -1 becomes the last block.
  auto word = [&](int bx, int by, int which) {
    bx = (bx + blocksX) % blocksX;
    by = (by + blocksY) % blocksY;
    return ReadWord(data + TwiddleIndex(blocksX, blocksY, bx, by) * 8 + which * 4);
  };

  // Modulation weight (0-8), punch-through flag and interpolation mode of every pixel.
  const size_t count = static_cast<size_t>(fullWidth) * fullHeight;
  std::vector<int8_t> weight(count, 0);
  std::vector<uint8_t> mode(count, 0);  // 0 stored, 1 average of 4, 2 horizontal, 3 vertical
  std::vector<uint8_t> punch(count, 0);
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      // Consumed from the low bits upwards, row by row, as the loops below shift it.
      uint32_t modulation = word(bx, by, 0);
      const bool modeBit = (word(bx, by, 1) & 1u) != 0;
      const size_t origin =
          static_cast<size_t>(by) * blockHeight * fullWidth + static_cast<size_t>(bx) * blockWidth;
      if (!twoBitsPerPixel) {
        for (int i = 0; i < 16; ++i, modulation >>= 2) {
          const size_t p = origin + static_cast<size_t>(i / 4) * fullWidth + i % 4;
          const int value = static_cast<int>(modulation & 3u);
          if (!modeBit) {
            weight[p] = static_cast<int8_t>(kModulationWeights[value]);
          } else {
            // In this mode both middle values mean an even mix, weight 4, and value 2 also makes
            // the pixel fully transparent.
            weight[p] = static_cast<int8_t>(value == 0 ? 0 : value == 3 ? 8 : 4);
            punch[p] = value == 2;
          }
        }
        continue;
      }
      if (!modeBit) {
        for (int i = 0; i < 32; ++i, modulation >>= 1) {
          const size_t p = origin + static_cast<size_t>(i / 8) * fullWidth + i % 8;
          // With one bit per pixel there are no mixtures: a pixel takes either the first or the
          // second colour.
          weight[p] = static_cast<int8_t>((modulation & 1u) ? 8 : 0);
        }
        continue;
      }
      // Checkerboard: stored values on even squares, the rest interpolated.
      uint8_t blockMode = 1;
      // Bit 0 is borrowed from the first stored pixel to say that only one direction is
      // interpolated, and bit 20, from the pixel at x = 4, y = 2, says which one. The direction
      // must be read before the bit is overwritten.
      if (modulation & 1u) {
        blockMode = (modulation & (1u << 20)) ? 3 : 2;
        // The stored value at bits 20 and 21 has only its upper bit left, so that is copied down,
        // making the value 0 or 3.
        if (modulation & (1u << 21)) {
          modulation |= 1u << 20;
        } else {
          modulation &= ~(1u << 20);
        }
      }
      // The first pixel's value is repaired in the same way. This has to follow the test of bit 0
      // above.
      if (modulation & 2u) {
        modulation |= 1u;
      } else {
        modulation &= ~1u;
      }
      for (int y = 0; y < blockHeight; ++y) {
        for (int x = 0; x < blockWidth; ++x) {
          const size_t p = origin + static_cast<size_t>(y) * fullWidth + x;
          mode[p] = blockMode;
          // Half of the 32 pixels have a stored value, so 16 values of two bits use up the word
          // exactly.
          if (((x ^ y) & 1) == 0) {
            weight[p] = static_cast<int8_t>(kModulationWeights[modulation & 3u]);
            modulation >>= 2;
          }
        }
      }
    }
  }
  // Wraps at the edges of the padded level. The padded sides are even, so a wrapped neighbour
  // keeps its square colour on the checkerboard and is one with a stored weight.
  auto weightAt = [&](int x, int y) {
    x = (x + fullWidth) % fullWidth;
    y = (y + fullHeight) % fullHeight;
    return static_cast<int>(weight[static_cast<size_t>(y) * fullWidth + x]);
  };

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The four blocks whose centres surround the pixel, and the pixel's place between them.
      const int gx = x - blockWidth / 2;
      const int gy = y - blockHeight / 2;
      // Division rounds towards zero and would give block 0 for a negative distance, so -1 is set
      // explicitly. In 4-pixel blocks x = 1 gives gx = -1, block -1 and fx = 3.
      const int bx = gx >= 0 ? gx / blockWidth : -1;
      const int by = gy >= 0 ? gy / blockHeight : -1;
      const int fx = gx - bx * blockWidth;
      const int fy = gy - by * blockHeight;
      const uint32_t p = word(bx, by, 1), q = word(bx + 1, by, 1);
      const uint32_t r = word(bx, by + 1, 1), s = word(bx + 1, by + 1, 1);
      // Bilinear weights that add up to the block's pixel count. In a 4 x 4 block with fx = 3 and
      // fy = 0 they are 4, 12, 0 and 0.
      const int wp = (blockWidth - fx) * (blockHeight - fy), wq = fx * (blockHeight - fy);
      const int wr = (blockWidth - fx) * fy, ws = fx * fy;
      const int total = blockWidth * blockHeight;
      auto blend = [&](TColorWord (*pick)(uint32_t), int TColorWord::*channel) {
        return pick(p).*channel * wp + pick(q).*channel * wq + pick(r).*channel * wr +
               pick(s).*channel * ws;
      };
      // Channels scaled to 8 bits: 5-bit colour and 4-bit alpha, times total.
      auto to8 = [&](int value, int bits) {
        // Four fraction bits are kept before widening. Full 5-bit colour gives 31 * 16 = 496, then
        // 7 + 248 = 255; full 4-bit alpha gives 240, then 15 + 240 = 255.
        const int scaled = value * 16 / total;  // value x 16 in the channel's bits
        return bits == 5 ? (scaled >> 6) + (scaled >> 1) : (scaled >> 4) + scaled;
      };
      const int ar = to8(blend(ColorA, &TColorWord::r), 5);
      const int ag = to8(blend(ColorA, &TColorWord::g), 5);
      const int ab = to8(blend(ColorA, &TColorWord::b), 5);
      const int aa = to8(blend(ColorA, &TColorWord::a), 4);
      const int br = to8(blend(ColorB, &TColorWord::r), 5);
      const int bg = to8(blend(ColorB, &TColorWord::g), 5);
      const int bb = to8(blend(ColorB, &TColorWord::b), 5);
      const int ba = to8(blend(ColorB, &TColorWord::a), 4);

      const size_t index = static_cast<size_t>(y) * fullWidth + x;
      // Final for stored pixels; the switch replaces it only on odd squares. Block sides are even,
      // so the parity of level coordinates matches the one used within the block above.
      int m = weight[index];
      switch (mode[index]) {
        case 1:
          if ((x ^ y) & 1) {
            // The added 2 rounds to nearest: neighbours of 0, 3, 8 and 8 give 21 >> 2 = 5.
            m = (weightAt(x - 1, y) + weightAt(x + 1, y) + weightAt(x, y - 1) + weightAt(x, y + 1) +
                 2) >>
                2;
          }
          break;
        case 2:
          if ((x ^ y) & 1) m = (weightAt(x - 1, y) + weightAt(x + 1, y) + 1) >> 1;
          break;
        case 3:
          if ((x ^ y) & 1) m = (weightAt(x, y - 1) + weightAt(x, y + 1) + 1) >> 1;
          break;
        default:
          break;
      }
      // Output rows are width pixels long, whereas the working arrays use the padded width.
      uint8_t* out = rgba + (static_cast<size_t>(y) * width + x) * 4;
      // Mixes in eighths: with 0 and 255 and a weight of 3, the result is 765 / 8 = 95.
      out[0] = static_cast<uint8_t>(std::clamp((ar * (8 - m) + br * m) / 8, 0, 255));
      out[1] = static_cast<uint8_t>(std::clamp((ag * (8 - m) + bg * m) / 8, 0, 255));
      out[2] = static_cast<uint8_t>(std::clamp((ab * (8 - m) + bb * m) / 8, 0, 255));
      out[3] =
          punch[index] ? 0 : static_cast<uint8_t>(std::clamp((aa * (8 - m) + ba * m) / 8, 0, 255));
    }
  }
}

// Takes a native path and reads with stdio, not through the engine's file layer. Each failure is
// logged and gives no value; an empty file gives an empty vector, which
// ExtractArchiveEntryFromMemory refuses.
std::optional<std::vector<uint8_t>> ReadArchiveFile(const char* nativePath) {
  FILE* file = std::fopen(nativePath, "rb");
  if (!file) {
    TSystem::DebugOut(Format(kArchiveRead, nativePath));
    return std::nullopt;
  }
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    TSystem::DebugOut(Format(kArchiveSize, nativePath));
    std::fclose(file);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    TSystem::DebugOut(Format(kArchiveMemory, nativePath));
    std::fclose(file);
    return std::nullopt;
  }
  const size_t read = size > 0 ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
  std::fclose(file);
  // A partly read archive is dropped as a whole.
  if (read != bytes.size()) {
    TSystem::DebugOut(Format(kArchiveRead, nativePath));
    return std::nullopt;
  }
  return bytes;
}

bool ExtractArchiveEntry(const char* nativePath, const char* entryName,
                         std::vector<uint8_t>& bytes) {
  if (!nativePath || !*nativePath || !entryName || !*entryName) return false;
  std::optional<std::vector<uint8_t>> archiveBytes = ReadArchiveFile(nativePath);
  if (!archiveBytes) return false;
  return ExtractArchiveEntryFromMemory(*archiveBytes, entryName, bytes);
}

// Searches a 7z archive for one entry with exactly the given name. The output vector is replaced
// only after the whole entry has been read, so every failure leaves it as it was.
bool ExtractArchiveEntryFromMemory(const std::vector<uint8_t>& archiveBytes, const char* entryName,
                                   std::vector<uint8_t>& bytes) {
  if (archiveBytes.empty() || !entryName || !*entryName) return false;

  // The deleter frees the reader on every way out. The archive bytes must outlive it, because
  // libarchive reads from that memory directly.
  std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
  if (!reader) return false;
  archive_read_support_format_7zip(reader.get());
  if (archive_read_open_memory(reader.get(), archiveBytes.data(), archiveBytes.size()) !=
      ARCHIVE_OK) {
    return false;
  }
  archive_entry* entry = nullptr;
  while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(entry);
    if (!name) return false;
    for (const char* c = name; *c; ++c) {
      // A name with bytes beyond ASCII ends the search, even if the wanted entry would come after
      // it.
      if (static_cast<unsigned char>(*c) > 127) return false;
    }
    if (std::strcmp(name, entryName) != 0) continue;
    const la_int64_t size = archive_entry_size(entry);
    // Accepts only a regular file with a known size from 1 byte to just under 2 GiB, checked
    // before the buffer is allocated.
    if (!archive_entry_size_is_set(entry) || size <= 0 || size >= (la_int64_t{1} << 31) ||
        archive_entry_filetype(entry) != AE_IFREG) {
      return false;
    }
    std::vector<uint8_t> out(static_cast<size_t>(size));
    const la_ssize_t read = archive_read_data(reader.get(), out.data(), out.size());
    if (read != size) return false;
    bytes = std::move(out);
    return true;
  }
  return false;
}

// Chooses the unpacking by extension: .pv7 is a 7z archive, .pvz a compressed buffer, anything
// else is taken as it is. No value or an empty vector both mean failure, so callers have to handle
// the two.
std::optional<std::vector<uint8_t>> ReadPVRFile(const str& path) {
  if (EndsWith(path, ".pv7")) {
    const int slash =
        std::max(path.FindChar('/', str::kBackward), path.FindChar('\\', str::kBackward));
    const int dot = path.FindChar('.', str::kBackward);
    // The entry is named after the file without folder or scheme: "user:gfx/ship.pv7" starts at 9
    // and ends at the dot at 13, giving "ship.pvr". A separator that is not found yields -1 and so
    // start 0.
    const int start = std::max(slash + 1, path.FindChar(':', str::kBackward) + 1);
    const str entry = path.Mid(start, dot - start) + ".pvr";
    const str native = GetNativePath(path, 0);
    std::vector<uint8_t> bytes;
    if (!ExtractArchiveEntry(native.c_str(), entry.c_str(), bytes)) {
      TSystem::DebugOut(Format(kPV7Failed, path));
      return std::nullopt;
    }
    return bytes;
  }
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
  if (!bytes || bytes->empty() || !EndsWith(path, ".pvz")) return bytes;
  std::optional<std::vector<uint8_t>> inflated = UncompressBuffer(bytes->data(), bytes->size());
  if (!inflated || inflated->empty()) {
    TSystem::DebugOut(Format(kUnreadable, path));
    return std::vector<uint8_t>();
  }
  return inflated;
}

// Checks all that the later steps take for granted: a known pixel type, sides from 1 to 32768,
// data that lies within the file and a complete first level. The first rule broken is logged with
// the path.
std::optional<TPVRHeader> ParsePVRHeader(const std::vector<uint8_t>& bytes, const str& path) {
  auto bad = [&](const char* why) -> std::optional<TPVRHeader> {
    TSystem::DebugOut(Format(kBadPVR, path, why));
    return std::nullopt;
  };
  if (bytes.size() < TPVRHeader::kSize) return bad("shorter than its header");
  const uint8_t* p = bytes.data();
  if (std::memcmp(p + 44, kTag, sizeof kTag) != 0) return bad("no PVR! tag");
  TPVRHeader header;
  header.height = ReadWord(p + 4);
  header.width = ReadWord(p + 8);
  header.pixelType = ReadWord(p + 16) & 0xFF;
  header.dataSize = ReadWord(p + 20);
  header.alphaMask = ReadWord(p + 40);
  if (header.dataSize == 0) return bad("no data");
  if (header.width == 0 || header.height == 0 || header.width > 0x8000 || header.height > 0x8000) {
    return bad("size out of range");
  }
  // The subtraction cannot wrap, because a file shorter than the header was refused above.
  if (header.dataSize > bytes.size() - TPVRHeader::kSize) return bad("data beyond the file");
  if (!FindPixelType(header.pixelType)) return bad("unknown pixel type");
  // PVRTC's block order is defined for power-of-two sides only.
  const auto powerOfTwo = [](uint32_t v) { return (v & (v - 1)) == 0; };
  if (IsPVRTC(header.pixelType) && (!powerOfTwo(header.width) || !powerOfTwo(header.height))) {
    return bad("PVRTC size not a power of two");
  }
  const size_t first =
      LevelSize(header.pixelType, static_cast<int>(header.width), static_cast<int>(header.height));
  // Level 0 is read without further checks when pixels are kept, so it has to fit here.
  if (first > header.dataSize) return bad("first level beyond the data");

  // The image fills the whole texture unless a trailer at the end of the data names a smaller
  // size.
  header.imageWidth = static_cast<int>(header.width);
  header.imageHeight = static_cast<int>(header.height);
  const uint8_t* trailer = p + TPVRHeader::kSize + header.dataSize - kTrailerSize;
  if (header.dataSize >= kTrailerSize && std::memcmp(trailer + 4, kSizeTag, 11) == 0) {
    const uint32_t size = ReadWord(trailer);
    // Width is in the low half and height in the high half: 0x00300040 means 64 x 48.
    const int width = static_cast<int>(size & 0xFFFF);
    const int height = static_cast<int>(size >> 16);
    // A trailer that claims more than the texture holds is ignored.
    if (width > 0 && height > 0 && width <= header.imageWidth && height <= header.imageHeight) {
      header.imageWidth = width;
      header.imageHeight = height;
    }
  }
  return header;
}

// Passes the levels from largest to smallest until 1 x 1 or the end of the data. At two bytes per
// pixel, a 4 x 2 texture has levels of 16, 4 and 2 bytes. A callback that returns false stops the
// walk and makes the result false.
bool ForEachPVRLevel(const std::vector<uint8_t>& bytes, const TPVRHeader& header,
                     const std::function<bool(const TPVRLevel&)>& upload) {
  const TPixelType* type = FindPixelType(header.pixelType);
  // Checked again because header and bytes arrive separately; the minimum keeps the subtraction
  // from wrapping on a short buffer.
  if (!type || header.dataSize > bytes.size() - std::min(bytes.size(), TPVRHeader::kSize)) {
    return false;
  }
  int width = static_cast<int>(header.width);
  int height = static_cast<int>(header.height);
  size_t offset = 0;
  std::vector<uint8_t> decoded;
  for (int level = 0; offset < header.dataSize; ++level) {
    const size_t size = LevelSize(header.pixelType, width, height);
    // A level that does not fit ends the chain: the levels above it are whole.
    if (size == 0 || size > header.dataSize - offset) return level > 0;
    const uint8_t* data = bytes.data() + TPVRHeader::kSize + offset;
    TPVRLevel out{level, width, height, type->glFormat, type->glType, data, size};
    if (IsPVRTC(header.pixelType)) {
      // One buffer is reused for all PVRTC levels, so a callback must not keep the data pointer
      // after it returns.
      decoded.resize(static_cast<size_t>(width) * height * 4);
      DecodePVRTC(data, width, height, header.pixelType == kTypePVRTC2, decoded.data());
      out.data = decoded.data();
      out.size = decoded.size();
    }
    if (!upload(out)) return false;
    if (width == 1 && height == 1) break;
    // Each side halves down to 1 by itself, so a long, narrow texture keeps going until both have
    // arrived.
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
    offset += size;
  }
  return true;
}

namespace {

// The alpha bits of the colour texture become the alpha texture's red channel, full only where
// it is at its maximum.
bool MergeAlphaTexture(std::vector<uint8_t>& color, const TPVRHeader& header, const str& path,
                       const str& alphaPath) {
  std::optional<std::vector<uint8_t>> alphaBytes = ReadPVRFile(alphaPath);
  if (!alphaBytes) return false;
  std::optional<TPVRHeader> alpha = ParsePVRHeader(*alphaBytes, alphaPath);
  // Pixels are paired purely by position, which only works for textures of the same size.
  if (!alpha || alpha->width != header.width || alpha->height != header.height) return false;
  const uint32_t alphaType = alpha->pixelType;
  if (alphaType != kType4444 && alphaType != kType5551 && alphaType != kType8888 &&
      alphaType != kType565) {
    return false;
  }
  (void)path;
  // LoadPVRTexture calls this only for 4444, 5551 and 8888, so a colour pixel is either four or
  // two bytes.
  const size_t colorStride = header.pixelType == kType8888 ? 4 : 2;
  const size_t alphaStride = alphaType == kType8888 ? 4 : 2;
  // Counts pixels over the whole data, not just level 0, so smaller levels get their alpha too.
  // The shorter of the two files sets the limit.
  const size_t pixels = std::min(header.dataSize / colorStride, alpha->dataSize / alphaStride);
  const uint8_t* in = alphaBytes->data() + TPVRHeader::kSize;
  uint8_t* out = color.data() + TPVRHeader::kSize;
  for (size_t i = 0; i < pixels; ++i, in += alphaStride, out += colorStride) {
    const uint32_t word = uint32_t{in[0]} | uint32_t{in[1]} << 8;
    // Alpha becomes all or nothing: in a 4444 alpha texture red 0xF counts as full, while 0xE
    // already gives 0. Types 5551 and 565 share a test because both have red in the top five bits.
    const bool full = alphaType == kType4444   ? (word >> 12) == 0xF
                      : alphaType == kType8888 ? in[0] == 0xFF
                                               : ((word >> 11) & 0x1F) == 0x1F;
    switch (header.pixelType) {
      case kType4444:
        // Words are stored low byte first, so the alpha nibble of 4444 and the alpha bit of 5551
        // are in the first byte; 8888 has alpha in its fourth.
        out[0] = static_cast<uint8_t>((out[0] & 0xF0) | (full ? 0xF : 0));
        break;
      case kType5551:
        out[0] = static_cast<uint8_t>((out[0] & 0xFE) | (full ? 1 : 0));
        break;
      default:
        out[3] = full ? 0xFF : 0;
        break;
    }
  }
  return true;
}

// Level 0 as engine pixels (0xAARRGGBB), texture-sized.
std::vector<uint32_t> KeptPixels(const std::vector<uint8_t>& bytes, const TPVRHeader& header) {
  std::vector<uint32_t> pixels(static_cast<size_t>(header.width) * header.height, 0);
  ForEachPVRLevel(bytes, header, [&](const TPVRLevel& level) {
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint8_t* p = level.data;
      // Alpha starts at 255 for the formats without any, luminance and 565.
      uint32_t r = 0, g = 0, b = 0, a = 255;
      if (level.glType == GL_UNSIGNED_BYTE && level.glFormat == GL_LUMINANCE) {
        r = g = b = p[i];
      } else if (level.glType == GL_UNSIGNED_BYTE) {
        r = p[i * 4], g = p[i * 4 + 1], b = p[i * 4 + 2], a = p[i * 4 + 3];
      } else {
        const uint32_t w = uint32_t{p[i * 2]} | uint32_t{p[i * 2 + 1]} << 8;
        if (level.glType == GL_UNSIGNED_SHORT_4_4_4_4) {
          // Multiplying by 17 repeats the four bits, so 0xF becomes 255 and 0x5 becomes 0x55.
          r = (w >> 12) * 17, g = ((w >> 8) & 0xF) * 17, b = ((w >> 4) & 0xF) * 17,
          a = (w & 0xF) * 17;
        } else if (level.glType == GL_UNSIGNED_SHORT_5_5_5_1) {
          // Five bits are scaled to the full range with the fraction dropped: 31 gives 255 and 16
          // gives 131.
          r = ((w >> 11) & 0x1F) * 255 / 31, g = ((w >> 6) & 0x1F) * 255 / 31;
          b = ((w >> 1) & 0x1F) * 255 / 31, a = (w & 1) ? 255 : 0;
        } else {
          r = ((w >> 11) & 0x1F) * 255 / 31, g = ((w >> 5) & 0x3F) * 255 / 63;
          b = (w & 0x1F) * 255 / 31;
        }
      }
      pixels[i] = a << 24 | r << 16 | g << 8 | b;
    }
    return false;  // level 0 only
  });
  return pixels;
}

}  // namespace

// Ends in one of two ways: slow textures return with keptPixels filled and no GL call made, others
// with a GL texture name that the caller then owns. Any failure gives no value and leaves no GL
// texture behind.
std::optional<TPVRTextureInfo> LoadPVRTexture(const str& path, const str& alphaPath,
                                              bool declaredSlow) {
  std::optional<std::vector<uint8_t>> bytes = ReadPVRFile(path);
  if (!bytes || bytes->empty()) return std::nullopt;
  std::optional<TPVRHeader> header = ParsePVRHeader(*bytes, path);
  if (!header) return std::nullopt;

  const int maxSize = TTexture::GetMaxTextureSize();
  bool slow = declaredSlow;
  if (static_cast<int>(header->width) > maxSize || static_cast<int>(header->height) > maxSize) {
    // Read once, when the first oversized texture turns up; later changes of the setting have no
    // effect.
    static const bool autoSlow = TPlatform::GetSettingBool(kSettingAutoSlow);
    slow = declaredSlow || autoSlow;
    if (!slow) {
      TSystem::DebugOut(Format(kMustBeSlow, path, maxSize));
      return std::nullopt;
    }
  }
  // Cannot be null, because ParsePVRHeader refuses types that are not in the table.
  const TPixelType& type = *FindPixelType(header->pixelType);
  const uint32_t pixelType = header->pixelType;
  // For the other types a given alpha path is ignored, since they have no alpha bits to replace.
  // The merge must come before pixels are kept or uploaded.
  if (!alphaPath.IsEmpty() &&
      (pixelType == kType4444 || pixelType == kType5551 || pixelType == kType8888)) {
    if (!MergeAlphaTexture(*bytes, *header, path, alphaPath)) return std::nullopt;
  }

  TPVRTextureInfo info;
  info.imageWidth = header->imageWidth;
  info.imageHeight = header->imageHeight;
  info.textureWidth = static_cast<int>(header->width);
  info.textureHeight = static_cast<int>(header->height);
  info.glFormat = type.glFormat;
  info.glType = type.glType;
  info.alphaMask = header->alphaMask != 0;
  // The PVRTC rows in the table say false for alpha, so for them the header's mask decides.
  info.hasAlpha = IsPVRTC(pixelType) ? info.alphaMask : type.alpha;
  if (slow) {
    info.keptPixels = KeptPixels(*bytes, *header);
    return info;
  }

  TGLState& state = TGLState::Get();
  // The calls below bind textures behind the state object's back, so it is first brought to a
  // known state with no texture.
  state.SetTexture(nullptr);
  state.Apply();
  GL().glGenTextures(1, &info.glName);
  GL().glBindTexture(GL_TEXTURE_2D, info.glName);
  if (const GLenum error = GL().glGetError(); error != GL_NO_ERROR) {
    // A bind error is only reported; whether the load fails is decided by the level uploads.
    TSystem::DebugOut(Format(kBindError, static_cast<int>(error)));
  }
  const bool uploaded = ForEachPVRLevel(*bytes, *header, [&](const TPVRLevel& level) {
    // OpenGL ES 1 wants the internal format to equal the pixel format, hence the same value twice.
    GL().glTexImage2D(GL_TEXTURE_2D, level.level, static_cast<GLint>(level.glFormat), level.width,
                      level.height, 0, level.glFormat, level.glType, level.data);
    const GLenum error = GL().glGetError();
    if (error == GL_NO_ERROR) return true;
    TSystem::DebugOut(Format(kLevelError, level.level, static_cast<int>(error)));
    TSystem::DebugOut(Format(kLevelErrorTexture, path, alphaPath));
    return false;
  });
  // Returns GL to no bound texture, matching what the state object was told before the upload.
  GL().glBindTexture(GL_TEXTURE_2D, 0);
  if (!uploaded) {
    // Some levels may have been uploaded already; deleting the name releases them with it.
    GL().glDeleteTextures(1, &info.glName);
    return std::nullopt;
  }
  return info;
}

// The texture data's side of a PVR load.
bool TGLESTextureData::LoadPVR(const str& file, const str& mask) {
  // Loads before touching any member, so the present texture survives a failed load.
  std::optional<TPVRTextureInfo> info = LoadPVRTexture(file, mask, flags.slow);
  if (!info) return false;
  PixelsChanged();
  // Has to come before mGLName is overwritten, or the old texture's name would be lost.
  DeleteGLTexture();
  mGLName = info->glName;
  // The visible image size, possibly reduced by the trailer; the allocated size below is that of
  // the whole texture.
  width = info->imageWidth;
  height = info->imageHeight;
  allocatedWidth = info->textureWidth;
  allocatedHeight = info->textureHeight;
  flags.hasAlpha = info->hasAlpha;
  // Kept pixels mark a slow load. They exist whenever the load was slow, because both sides are at
  // least 1.
  if (!info->keptPixels.empty()) {
    mSlowPixels.assign(info->keptPixels.begin(), info->keptPixels.end());
    // The load may have become slow through the setting although the texture was not declared so.
    flags.slow = true;
    mGLFormat = GL_RGBA;
    mGLType = GL_UNSIGNED_BYTE;
  } else {
    mSlowPixels.clear();
    flags.slow = false;
    mGLFormat = info->glFormat;
    mGLType = info->glType;
    // GL's default filter wants a whole mip chain: sample level 0 only.
    SetFilter(1);
    SetWrap(0, 0);
  }
  // Derived from the type and format just set, so it must follow both branches.
  mPixelFormat = PixelFormatOf(mGLType, mGLFormat);
  return true;
}

}  // namespace FW51
