#pragma once
// WebP images through libwebp, read whole through the engine's file layer and decoded straight
// into the byte layout of a GL upload.
#include <cstdint>

#include "core/str.h"

namespace FW51 {

struct TWebPImage {
  // allocatedWidth x allocatedHeight pixels, rows packed; everything right of and below the
  // image is 0. Owned; released with FreeWebPPixels.
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int allocatedWidth = 0;
  int allocatedHeight = 0;
  bool hasAlpha = false;
};

// Decodes to RGBA or RGB bytes, or with sixteenBit to 16-bit RGBA 4-4-4-4 or RGB 5-6-5 (as
// libwebp stores them: the high byte first). With powerOfTwo the buffer's size is the smallest
// powers of two, from 2, that hold the image. False, with a trace line naming the file, when it
// cannot be read or decoded; nothing is then left allocated.
bool ReadWebPImage(const str& path, bool sixteenBit, bool powerOfTwo, TWebPImage& image);
void FreeWebPPixels(uint8_t* pixels);

}  // namespace FW51
