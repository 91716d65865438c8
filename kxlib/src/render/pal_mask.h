#pragma once
// Palette masks (".pal"): a zlib- or gzip-compressed grey alpha channel for an image. After
// decompression: one byte of bits per pixel (1 or 4), then one row per image row, each starting
// on a byte boundary, pixels packed from the most significant bit down; each value indexes a
// linear grey ramp of 2^bits levels from 0 to 255.
#include "core/color32.h"
#include "core/str.h"

namespace FW51 {

// Writes the mask's grey levels into the alpha byte of width x height pixels (rows packed).
// False, with a trace line, when the file cannot be read or decompressed, has another bit count
// or holds fewer rows than the image; the pixels are then unchanged.
bool MergePalMask(const str& path, TColor32* pixels, int width, int height);

}  // namespace FW51
