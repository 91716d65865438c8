#pragma once
// CPU work on texture pixels: converting the engine's 32-bit pixels (bytes blue, green, red,
// alpha) into the byte layout of a GL upload, copying rectangles between pixel arrays, and the
// byte sizes of GL texture levels. GL enums are plain uint32_t here.
#include <cstddef>
#include <cstdint>

#include "core/color32.h"
#include "core/rect.h"

namespace FW51 {

// Pixel formats of texture data, derived from the GL type and format.
enum TPixelFormat : int {
  kPixelFormatRGBA4444 = 0,
  kPixelFormatRGBA5551 = 1,
  kPixelFormat8888 = 2,  // 8 bits per channel, RGBA or RGB
  kPixelFormatRGB565 = 3,
  kPixelFormatPVRTC_RGBA2 = 4,
  kPixelFormatPVRTC_RGB2 = 5,
  kPixelFormatPVRTC_RGBA4 = 6,
  kPixelFormatPVRTC_RGB4 = 7,
  kPixelFormatLuminance8 = 8,
  kPixelFormatAlpha8 = 9,
  kPixelFormatOther = 10,
};

TPixelFormat PixelFormatOf(uint32_t glType, uint32_t glFormat);
// True for the four PVRTC formats, which this GL cannot take.
bool IsPVRTCFormat(TPixelFormat format);

// Bytes of one level of width x height pixels: PVRTC levels in blocks with a minimum of 2 x 2
// blocks (8 bytes each; 8 x 4 pixels a block at 2 bits per pixel, 4 x 4 at 4), the others
// at their pixel size. 0 for kPixelFormatOther.
size_t GetLevelByteSize(TPixelFormat format, int width, int height);

// Bytes per pixel of an upload of the GL format and type; 0 for combinations the converter
// does not produce (compressed, luminance, alpha).
int GetUploadBytesPerPixel(uint32_t glFormat, uint32_t glType);

// Converts width x height pixels (source rows sourcePitch pixels apart) to packed upload rows of
// the format and type: RGBA or RGB bytes, or 16-bit words (low byte first) 4-4-4-4, 5-5-5-1
// (red in the top bits, alpha in the lowest) or 5-6-5. With opaque the alpha written is full.
// False, writing nothing, for a combination GetUploadBytesPerPixel answers 0 for.
bool ConvertPixels(const TColor32* source, int width, int height, int sourcePitch,
                   uint32_t glFormat, uint32_t glType, bool opaque, uint8_t* out);

// The channels a masked copy writes.
inline constexpr uint32_t kColorChannels = 0x00FFFFFFu;
inline constexpr uint32_t kAlphaChannel = 0xFF000000u;
inline constexpr uint32_t kAllChannels = 0xFFFFFFFFu;

// Copies sourceRect of the source array (sourceWidth x sourceHeight, rows that far apart) to
// (x, y) of the destination array, clipped to both arrays; only the channels in mask change.
void CopyPixels(int x, int y, TRect sourceRect, const TColor32* source, int sourceWidth,
                int sourceHeight, TColor32* destination, int destinationWidth,
                int destinationHeight, uint32_t mask);

// Clips a copy of sourceRect to (x, y) against the source size and the destination size:
// the rectangle shrinks and the point moves with it. False when nothing is left.
bool ClipCopy(int& x, int& y, TRect& sourceRect, int sourceWidth, int sourceHeight,
              int destinationWidth, int destinationHeight);

}  // namespace FW51
