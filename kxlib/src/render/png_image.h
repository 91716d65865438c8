#pragma once
// PNG files through libpng, read and written through the engine's file layer. Loaded pixels are
// 32-bit words in the engine's layout (bytes blue, green, red, alpha), rows packed from the top.
#include "core/color32.h"

namespace FW51 {

// Decodes any PNG to 8-bit BGRA: 16-bit samples stripped, palettes and grey expanded, a
// transparency chunk turned into alpha, filler 0xFF where the file has no alpha; gamma corrected
// for a screen gamma of 2.2 when the file has a gamma chunk. hasAlpha: the decoded image has an
// alpha channel of its own or from a transparency chunk. A buffer passed in through pixels is
// released first. False, with pixels null, for a file that cannot be read or decoded.
bool LoadPng(const char* path, TColor32** pixels, int* width, int* height, bool* hasAlpha);
// Writes width x height BGRA pixels (rows stride bytes apart) as an 8-bit RGBA PNG; quality is
// not used. False when the file cannot be written completely.
bool SavePng(const char* path, float quality, int width, int height, int stride,
             const void* pixels);
// Releases a buffer of LoadPng; null is allowed.
void FreePngPixels(TColor32* pixels);

}  // namespace FW51
