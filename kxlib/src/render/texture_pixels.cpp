/*
 * Handles pixel memory for textures without calling GL: it names and sizes pixel formats, converts
 * 32-bit pixels to upload bytes, and copies clipped rectangles between buffers.
 * GetUploadBytesPerPixel and ConvertPixels consult the same table, so a caller can size the output
 * with the first before the second fills it. CopyPixels leaves all bounds to ClipCopy and touches
 * memory only when something remains.
 */
#include "render/texture_pixels.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>

namespace FW51 {

TPixelFormat PixelFormatOf(uint32_t glType, uint32_t glFormat) {
  switch (glType) {
    case GL_UNSIGNED_SHORT_4_4_4_4:
      return kPixelFormatRGBA4444;
    case GL_UNSIGNED_SHORT_5_5_5_1:
      return kPixelFormatRGBA5551;
    case GL_UNSIGNED_SHORT_5_6_5:
      return kPixelFormatRGB565;
    // The packed types above settle the answer alone. For bytes the format decides, and whatever
    // is neither luminance nor alpha, GL_RGB too, comes out as 8888.
    case GL_UNSIGNED_BYTE:
      if (glFormat == GL_LUMINANCE) return kPixelFormatLuminance8;
      if (glFormat == GL_ALPHA) return kPixelFormatAlpha8;
      return kPixelFormat8888;
    // Compressed data has no component type, so a type of 0 leaves the choice to the format.
    case 0:
      switch (glFormat) {
        case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
          return kPixelFormatPVRTC_RGB4;
        case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
          return kPixelFormatPVRTC_RGB2;
        case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
          return kPixelFormatPVRTC_RGBA4;
        case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
          return kPixelFormatPVRTC_RGBA2;
        default:
          return kPixelFormatOther;
      }
    default:
      return kPixelFormatOther;
  }
}

bool IsPVRTCFormat(TPixelFormat format) {
  // Relies on the PVRTC values standing together in the enumeration, RGBA2 first and RGB4 last; a
  // format inserted between them would count as PVRTC.
  return format >= kPixelFormatPVRTC_RGBA2 && format <= kPixelFormatPVRTC_RGB4;
}

size_t GetLevelByteSize(TPixelFormat format, int width, int height) {
  // Negative sides become 0 here, as the cast to size_t would make them huge.
  const size_t w = static_cast<size_t>(std::max(width, 0));
  const size_t h = static_cast<size_t>(std::max(height, 0));
  switch (format) {
    case kPixelFormatPVRTC_RGBA2:
    case kPixelFormatPVRTC_RGB2:
      return std::max<size_t>(w / 8, 2) * std::max<size_t>(h / 4, 2) * 8;
    case kPixelFormatPVRTC_RGBA4:
    case kPixelFormatPVRTC_RGB4:
      // Blocks of 4 x 4 texels take 8 bytes, with at least two blocks each way: a 4 x 4 level
      // takes 2 * 2 * 8 = 32 bytes.
      return std::max<size_t>(w / 4, 2) * std::max<size_t>(h / 4, 2) * 8;
    case kPixelFormatLuminance8:
    case kPixelFormatAlpha8:
      return w * h;
    case kPixelFormat8888:
      return w * h * 4;
    case kPixelFormatRGBA4444:
    case kPixelFormatRGBA5551:
    case kPixelFormatRGB565:
      return w * h * 2;
    default:
      return 0;
  }
}

namespace {

// One row of pixels into upload bytes.
using TRowConverter = void (*)(const TColor32* in, int count, uint32_t alpha, uint8_t* out);

// Low byte first, as a little-endian machine reads a GL unsigned short; writing bytes also asks no
// alignment of the output.
void Store16(uint8_t* out, unsigned value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

void RowRGBA(const TColor32* in, int count, uint32_t alpha, uint8_t* out) {
  for (int i = 0; i < count; ++i, out += 4) {
    // The alpha argument is 0, which changes nothing, or the whole alpha channel, which makes the
    // pixel opaque.
    const TColor32 p = in[i] | alpha;
    out[0] = static_cast<uint8_t>(p.GetRed());
    out[1] = static_cast<uint8_t>(p.GetGreen());
    out[2] = static_cast<uint8_t>(p.GetBlue());
    out[3] = static_cast<uint8_t>(p.GetAlpha());
  }
}

void RowRGB(const TColor32* in, int count, uint32_t, uint8_t* out) {
  for (int i = 0; i < count; ++i, out += 3) {
    out[0] = static_cast<uint8_t>(in[i].GetRed());
    out[1] = static_cast<uint8_t>(in[i].GetGreen());
    out[2] = static_cast<uint8_t>(in[i].GetBlue());
  }
}

void Row565(const TColor32* in, int count, uint32_t, uint8_t* out) {
  for (int i = 0; i < count; ++i, out += 2) {
    const TColor32 p = in[i];
    // The low bits are dropped, not rounded: red 255, green 128, blue 8 become 31, 32 and 1,
    // packed as 0xFC01.
    Store16(out, (p.GetRed() >> 3) << 11 | (p.GetGreen() >> 2) << 5 | p.GetBlue() >> 3);
  }
}

void Row5551(const TColor32* in, int count, uint32_t alpha, uint8_t* out) {
  for (int i = 0; i < count; ++i, out += 2) {
    const TColor32 p = in[i] | alpha;
    // One bit of alpha remains: 128 and above give 1, anything lower 0.
    Store16(out, (p.GetRed() >> 3) << 11 | (p.GetGreen() >> 3) << 6 | (p.GetBlue() >> 3) << 1 |
                     p.GetAlpha() >> 7);
  }
}

void Row4444(const TColor32* in, int count, uint32_t alpha, uint8_t* out) {
  for (int i = 0; i < count; ++i, out += 2) {
    const TColor32 p = in[i] | alpha;
    Store16(out, (p.GetRed() >> 4) << 12 | (p.GetGreen() >> 4) << 8 | (p.GetBlue() >> 4) << 4 |
                     p.GetAlpha() >> 4);
  }
}

struct TUploadKind {
  uint32_t format;
  uint32_t type;
  int bytesPerPixel;
  TRowConverter convert;
};

constexpr TUploadKind kUploadKinds[] = {
    {GL_RGBA, GL_UNSIGNED_BYTE, 4, RowRGBA},
    {GL_RGB, GL_UNSIGNED_BYTE, 3, RowRGB},
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, Row565},
    {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, Row5551},
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, Row4444},
};

const TUploadKind* FindUploadKind(uint32_t glFormat, uint32_t glType) {
  for (const TUploadKind& kind : kUploadKinds) {
    if (kind.format == glFormat && kind.type == glType) return &kind;
  }
  return nullptr;
}

}  // namespace

int GetUploadBytesPerPixel(uint32_t glFormat, uint32_t glType) {
  const TUploadKind* kind = FindUploadKind(glFormat, glType);
  return kind ? kind->bytesPerPixel : 0;
}

bool ConvertPixels(const TColor32* source, int width, int height, int sourcePitch,
                   uint32_t glFormat, uint32_t glType, bool opaque, uint8_t* out) {
  const TUploadKind* kind = FindUploadKind(glFormat, glType);
  if (!kind) return false;
  // Output rows are packed whatever the source pitch, which counts pixels: five GL_RGB byte pixels
  // take 15 bytes, with no padding.
  const size_t rowBytes = static_cast<size_t>(std::max(width, 0)) * kind->bytesPerPixel;
  const uint32_t alpha = opaque ? kAlphaChannel : 0;
  for (int y = 0; y < height; ++y) {
    kind->convert(source + static_cast<size_t>(sourcePitch) * y, width, alpha, out + rowBytes * y);
  }
  return true;
}

// Trims the rectangle and moves the target point in the caller's variables, which stay changed
// even when the answer is false. With x = -3, columns 0 to 10, a source 10 wide and a destination
// 8 wide, left becomes 3, x becomes 0 and right stays 10: seven columns are copied.
bool ClipCopy(int& x, int& y, TRect& r, int sourceWidth, int sourceHeight, int destinationWidth,
              int destinationHeight) {
  // Against the source.
  if (r.left < 0) {
    // The target moves by as much as is cut off, so the remaining texels land where they would
    // have.
    x -= r.left;
    r.left = 0;
  }
  if (r.top < 0) {
    y -= r.top;
    r.top = 0;
  }
  r.right = std::min(r.right, sourceWidth);
  r.bottom = std::min(r.bottom, sourceHeight);
  // Against the destination.
  if (x < 0) {
    r.left -= x;
    x = 0;
  }
  if (y < 0) {
    r.top -= y;
    y = 0;
  }
  // Needs the final left and x from above. An x at or past the destination's edge brings right
  // down to left or below, and the last test refuses it.
  r.right = std::min(r.right, r.left + destinationWidth - x);
  r.bottom = std::min(r.bottom, r.top + destinationHeight - y);
  return r.right > r.left && r.bottom > r.top;
}

void CopyPixels(int x, int y, TRect r, const TColor32* source, int sourceWidth, int sourceHeight,
                TColor32* destination, int destinationWidth, int destinationHeight, uint32_t mask) {
  if (!source || !destination ||
      !ClipCopy(x, y, r, sourceWidth, sourceHeight, destinationWidth, destinationHeight)) {
    return;
  }
  const int width = r.right - r.left;
  for (int row = 0; row < r.bottom - r.top; ++row) {
    // Both buffers are taken as packed rows, the image width serving as the pitch.
    const TColor32* in = source + static_cast<size_t>(sourceWidth) * (r.top + row) + r.left;
    TColor32* out = destination + static_cast<size_t>(destinationWidth) * (y + row) + x;
    if (mask == kAllChannels) {
      std::copy(in, in + width, out);
      continue;
    }
    // Bits in the mask come from the source and the rest stay: a mask of kAlphaChannel replaces
    // the alpha and keeps the colour.
    for (int i = 0; i < width; ++i) out[i] = (out[i] & ~mask) | (in[i] & mask);
  }
}

}  // namespace FW51
