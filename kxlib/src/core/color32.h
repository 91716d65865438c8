#pragma once
// The packed colour word of pixels and vertices.
#include <cstdint>
#include <type_traits>

#include "core/color.h"

namespace FW51 {

// 0xAARRGGBB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7; in memory (least
// significant byte first) blue, green, red, alpha. Converts to and from the plain word.
class TColor32 {
 public:
  constexpr TColor32() = default;
  constexpr TColor32(uint32_t argb) : argb_(argb) {}
  constexpr operator uint32_t() const { return argb_; }

  // alpha << 24 | red << 16 | green << 8 | blue; channels are 0-255 and are not masked.
  static constexpr TColor32 TColor32FromRGBA(int red, int green, int blue, int alpha) {
    return TColor32(static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
                    static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue));
  }
  // Each channel times 255, truncated toward zero; channels outside 0-1 (and NaN) are
  // clamped into the byte.
  static TColor32 TColor32FromColor(const TColor& color);
  // Each byte divided by 255 into r, g, b, a.
  static TColor ColorFromTColor32(TColor32 color);

  constexpr int GetAlpha() const { return Byte(24); }
  constexpr int GetRed() const { return Byte(16); }
  constexpr int GetGreen() const { return Byte(8); }
  constexpr int GetBlue() const { return Byte(0); }
  // Replace one byte; the value's low 8 bits are used.
  constexpr void SetAlpha(int value) { SetByte(24, value); }
  constexpr void SetRed(int value) { SetByte(16, value); }
  constexpr void SetGreen(int value) { SetByte(8, value); }
  constexpr void SetBlue(int value) { SetByte(0, value); }

 private:
  constexpr int Byte(int shift) const { return static_cast<int>((argb_ >> shift) & 0xFFu); }
  constexpr void SetByte(int shift, int value) {
    argb_ = (argb_ & ~(0xFFu << shift)) | ((static_cast<uint32_t>(value) & 0xFFu) << shift);
  }

  uint32_t argb_ = 0;
};

static_assert(sizeof(TColor32) == 4 && std::is_trivially_copyable_v<TColor32>,
              "TColor32 is the pixel layout of image buffers");

// The conversions as free functions.
constexpr TColor32 TColor32FromRGBA(int red, int green, int blue, int alpha) {
  return TColor32::TColor32FromRGBA(red, green, blue, alpha);
}
inline TColor32 TColor32FromColor(const TColor& color) {
  return TColor32::TColor32FromColor(color);
}
inline TColor ColorFromTColor32(TColor32 color) { return TColor32::ColorFromTColor32(color); }

}  // namespace FW51
