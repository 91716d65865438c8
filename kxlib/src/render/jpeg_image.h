#pragma once
// JPEG files through libjpeg (libjpeg-turbo's IJG interface), read and written through the
// engine's file layer. Pixels are 32-bit words in the engine's layout (bytes blue, green, red,
// alpha); decoding writes 255 into every alpha byte, encoding ignores it.
#include "core/color32.h"

struct jpeg_decompress_struct;
struct jpeg_compress_struct;

namespace FW51 {

class TFile;

// Decodes a baseline or progressive JPEG (YCbCr, RGB or grey) into packed rows from the top.
// The library's messages go to the trace output. A file that ends early still loads (the rest
// reads as an end-of-image marker). False for a file that cannot be opened or decoded.
bool LoadJpeg(const char* path, TColor32** pixels, int* width, int* height);
// Encodes width x height pixels (rows stride bytes apart) at libjpeg quality quality x 100
// (truncated, baseline tables). False on a library error or when the file cannot be written
// completely.
bool SaveJpeg(const char* path, float quality, int width, int height, int stride,
              const void* pixels);
// Releases a buffer of LoadJpeg; null is allowed.
void FreeJpegPixels(TColor32* pixels);

// The library's source and destination managers over an open engine file (not owned).
void SetJpegFileSource(jpeg_decompress_struct* decompressor, TFile* file);
void SetJpegFileDestination(jpeg_compress_struct* compressor, TFile* file);

}  // namespace FW51
