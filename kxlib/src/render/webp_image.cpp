/*
 * Loads a whole WebP file into memory, reads its header and decodes it into a zeroed buffer that
 * the caller then owns. The header comes before the pixel memory because it settles the size, the
 * alpha and so the bytes per pixel. A failure frees what was allocated so far, and the result is
 * filled in only after the decoder succeeds.
 */
#include "render/webp_image.h"

#include <webp/decode.h>

#include <cstdlib>

#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "render/image_size.h"

namespace FW51 {

namespace {

constexpr const char* kOpenFailed = "Unable to open webp image %s";
constexpr const char* kNoSize = "Unable to determine size of webp image %s";
constexpr const char* kReadOutOfMemory = "Unable to read webp image %s - out of memory!";
constexpr const char* kReadFailed = "Read error while loading webp image %s";
constexpr const char* kBadHeader = "Bad header for webp image %s";
constexpr const char* kDecodeOutOfMemory = "Failed to decode webp image %s - out of memory!";
constexpr const char* kDecodeFailed = "Failed to decode contents of webp image %s";

// The smallest power of two, from 2, not below n.
int PowerOfTwoAtLeast(int n) {
  int size = 2;
  while (size < n) size *= 2;
  return size;
}

}  // namespace

bool ReadWebPImage(const str& path, bool sixteenBit, bool powerOfTwo, TWebPImage& image) {
  // Resetting first means that a failure leaves pixels null. Pixels the struct held before are not
  // released here, so free them before reusing it.
  image = TWebPImage{};
  TFile file;
  if (!file.Open(path, kFileModeRead)) {
    TSystem::DebugOut(Format(kOpenFailed, path));
    return false;
  }
  file.Seek(0, kSeekFromEnd);
  const int size = file.Tell();
  // Without the rewind the read would start at the end of the file.
  file.Seek(0, kSeekFromStart);
  if (size <= 0) {
    TSystem::DebugOut(Format(kNoSize, path));
    return false;
  }
  auto* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
  if (!data) {
    TSystem::DebugOut(Format(kReadOutOfMemory, path));
    return false;
  }
  const bool read = file.Read(data, static_cast<unsigned>(size)) == size;
  file.Close();
  if (!read) {
    std::free(data);
    TSystem::DebugOut(Format(kReadFailed, path));
    return false;
  }

  WebPDecoderConfig config;
  // The order matters: the config must be initialised before WebPGetFeatures fills in its input
  // part.
  const bool header =
      WebPInitDecoderConfig(&config) &&
      WebPGetFeatures(data, static_cast<size_t>(size), &config.input) == VP8_STATUS_OK &&
      config.input.width >= 1 && config.input.height >= 1;
  if (!header) {
    std::free(data);
    TSystem::DebugOut(Format(kBadHeader, path));
    return false;
  }
  const int width = config.input.width;
  const int height = config.input.height;
  const bool alpha = config.input.has_alpha != 0;
  const int allocatedWidth = powerOfTwo ? PowerOfTwoAtLeast(width) : width;
  const int allocatedHeight = powerOfTwo ? PowerOfTwoAtLeast(height) : height;
  if (!CheckImageSize(path, allocatedWidth, allocatedHeight)) {
    std::free(data);
    return false;
  }
  // An opaque 3 x 2 image without rounding takes 3 * 3 = 9 bytes a row, 18 in all; with alpha and
  // powers of two it takes 4 * 4 = 16 a row, 32 in all.
  const int bytesPerPixel = sixteenBit ? 2 : alpha ? 4 : 3;
  const size_t stride = static_cast<size_t>(allocatedWidth) * bytesPerPixel;
  const size_t bufferSize = stride * allocatedHeight;
  // Zeroed because the decoder writes only the image's own pixels; the margins keep these zeros.
  auto* pixels = static_cast<uint8_t*>(std::calloc(bufferSize, 1));
  if (!pixels) {
    std::free(data);
    TSystem::DebugOut(Format(kDecodeOutOfMemory, path));
    return false;
  }

  WEBP_CSP_MODE mode = MODE_RGB;
  if (sixteenBit) {
    mode = alpha ? MODE_RGBA_4444 : MODE_RGB_565;
  } else if (alpha) {
    mode = MODE_RGBA;
  }
  config.output.colorspace = mode;
  // Makes libwebp write into pixels, which WebPFreeDecBuffer then leaves alone; the stride steps
  // over the right margin.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixels;
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size = bufferSize;
  const VP8StatusCode status = WebPDecode(data, static_cast<size_t>(size), &config);
  WebPFreeDecBuffer(&config.output);
  std::free(data);
  if (status != VP8_STATUS_OK) {
    std::free(pixels);
    TSystem::DebugOut(
        Format(status == VP8_STATUS_OUT_OF_MEMORY ? kDecodeOutOfMemory : kDecodeFailed, path));
    return false;
  }
  image.pixels = pixels;
  image.width = width;
  image.height = height;
  image.allocatedWidth = allocatedWidth;
  image.allocatedHeight = allocatedHeight;
  image.hasAlpha = alpha;
  return true;
}

// Matches the calloc in ReadWebPImage; null is accepted.
void FreeWebPPixels(uint8_t* pixels) { std::free(pixels); }

}  // namespace FW51
