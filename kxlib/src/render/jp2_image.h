#pragma once
// JPEG 2000 images (JP2 files and bare J2K codestreams, told apart by their first bytes) through
// OpenJPEG, read through the engine's file layer. Pixels are 32-bit words in the engine's layout
// (bytes blue, green, red, alpha), rows packed from the top.
#include "core/color32.h"
#include "core/str.h"

namespace FW51 {

// Grey images (one or two components): blue = green = red = component 0, alpha = component 1
// when there is one (then hasAlpha), else 255. Colour images: red, green, blue from components
// 0, 1, 2, alpha from component 3 (then hasAlpha), else 255. Samples are shifted left by
// 8 - precision; components of more than 8 bits, and components that are missing or not of
// the image's size, give 0. False for a file that cannot be opened or decoded.
bool LoadJp2(const str& path, TColor32** pixels, int* width, int* height, bool* hasAlpha);
// Releases a buffer of LoadJp2; null is allowed.
void FreeJp2Pixels(TColor32* pixels);

}  // namespace FW51
