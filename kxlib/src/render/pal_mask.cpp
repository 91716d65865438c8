/*
 * Replaces the alpha of an image with grey levels from a compressed mask file. MergePalMask reads
 * the whole file, unpacks it, checks the bit count and then the size, and only after that writes
 * to the pixels, so a failed check leaves them as they were. RampLevel supplies the table that
 * turns mask values into alpha.
 */
#include "render/pal_mask.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "render/uncompress_buffer.h"

namespace FW51 {

namespace {

constexpr const char* kOpenFailed = "Unable to open pal file %s";
constexpr const char* kReadFailed = "ERROR: File error reading from pal file %s";
constexpr const char* kUnzipFailed = "Unable to unzip pal file: %s";
constexpr const char* kBadBitCount =
    "ERROR: Invalid bits-per-pixel count '%d' in pal file %s.  Must be '1' or '4'.";
constexpr const char* kTooShort = "ERROR: Pal file %s holds %d bytes, too few for a %d x %d mask.";

// Level i of a ramp of 2^bits levels: round(i / (2^bits - 1) * 255).
uint8_t RampLevel(int value, int bits) {
  // A double, so that value / top keeps its fraction: level 1 at 4 bits is 1 / 15 * 255 = 17.
  const double top = (1 << bits) - 1;
  return static_cast<uint8_t>(static_cast<int>(value / top * 255.0 + 0.5));
}

}  // namespace

bool MergePalMask(const str& path, TColor32* pixels, int width, int height) {
  TFile file;
  if (!file.Open(path, kFileModeRead)) {
    TSystem::DebugOut(Format(kOpenFailed, path));
    return false;
  }
  const int length = file.GetLength();
  std::vector<uint8_t> packed(static_cast<size_t>(length > 0 ? length : 0));
  if (file.Read(packed.data(), static_cast<unsigned>(packed.size())) != length) {
    TSystem::DebugOut(Format(kReadFailed, path));
    return false;
  }
  file.Close();

  const auto mask = UncompressBuffer(packed.data(), packed.size());
  if (!mask || mask->empty()) {
    TSystem::DebugOut(Format(kUnzipFailed, path));
    return false;
  }
  const int bits = (*mask)[0];
  if (bits != 1 && bits != 4) {
    TSystem::DebugOut(Format(kBadBitCount, bits, path));
    return false;
  }
  // Nothing to fill counts as success, but only once the file has been unpacked and its bit count
  // accepted.
  if (width <= 0 || height <= 0 || !pixels) return true;

  // Rounds up to whole bytes: 3 pixels take 1 byte at 1 bit and (12 + 7) / 8 = 2 bytes at 4 bits.
  const size_t rowBytes = (static_cast<size_t>(width) * bits + 7) / 8;
  if (mask->size() - 1 < rowBytes * static_cast<size_t>(height)) {
    TSystem::DebugOut(Format(kTooShort, path, static_cast<int>(mask->size()), width, height));
    return false;
  }

  uint8_t ramp[16];
  for (int i = 0; i < (1 << bits); ++i) ramp[i] = RampLevel(i, bits);
  const int perByte = 8 / bits;
  const int valueMask = (1 << bits) - 1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = mask->data() + 1 + rowBytes * static_cast<size_t>(y);
    TColor32* out = pixels + static_cast<size_t>(width) * y;
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is in the high bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
      const int shift = 8 - bits * (x % perByte + 1);
      out[x].SetAlpha(ramp[(row[x / perByte] >> shift) & valueMask]);
    }
  }
  return true;
}

}  // namespace FW51
