#pragma once
// The largest image the decoders accept, checked before any pixel buffer is allocated, so a
// file that claims a huge size fails cleanly instead of exhausting memory.
#include <cstdint>

#include "core/str.h"

namespace FW51 {

// Four times the widest picture the game draws (the 1,980-pixel sign), and a square of that side:
// a tiny compressed file that claims more would cost seconds to decode for nothing.
inline constexpr int kMaxImageSide = 4096;
// 16 Mi pixels: 64 MiB of 32-bit pixels.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 24;

// True for 1..kMaxImageSide on both sides and at most kMaxImagePixels pixels. Otherwise false,
// with a trace line naming the file.
bool CheckImageSize(const str& path, int64_t width, int64_t height);

}  // namespace FW51
