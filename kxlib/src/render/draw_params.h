#pragma once
// The parameter record of every 2D textured draw: where, how large, how turned, which part of
// the texture, and how it is mirrored and blended.
#include "core/color.h"
#include "core/matrix.h"
#include "core/rect.h"
#include "core/vec.h"

namespace FW51 {

struct TDrawParams {
  // Flag bits.
  static constexpr int kFlipHorizontal = 0x01;
  static constexpr int kFlipVertical = 0x02;
  static constexpr int kUseSourceRect = 0x04;    // draw only sourceRect, else the whole texture
  static constexpr int kUseRegistration = 0x08;  // origin at the registration point, else centre
  static constexpr int kFlipInPlace = 0x10;      // mirror inside the quad, else about the origin
  static constexpr int kSourceRotated = 0x20;    // sourceRect is stored a quarter turn rotated

  // Blend mode meaning "keep the 2D effect's".
  static constexpr int kKeepBlendMode = -1;

  // The quad's transform: identity scaled by the scale, translated to the position.
  TMat3 matrix;
  // Pixels from the texture's top left; the origin with kUseRegistration.
  TVec2 registration;
  TColor tint{1.0f, 1.0f, 1.0f, 1.0f};
  float alpha = 1.0f;
  // Pixel rectangle of the texture drawn with kUseSourceRect.
  TRect sourceRect;
  int flags = 0;
  int blendMode = kKeepBlendMode;

  TDrawParams() = default;
  TDrawParams(const TVec2& position, float alpha_, float scale, int flags_)
      : alpha(alpha_), flags(flags_) {
    if (scale != 1.0f) matrix.Scale(scale);
    matrix[2] = TVec3(position, 1.0f);
  }
};

}  // namespace FW51
