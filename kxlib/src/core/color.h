#pragma once
// Four-float colour for tinted and system-text drawing; (1, 1, 1, 1) is opaque white.

namespace FW51 {

struct TColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr TColor() = default;
  constexpr TColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

  friend constexpr bool operator==(const TColor& x, const TColor& y) = default;
};

}  // namespace FW51
