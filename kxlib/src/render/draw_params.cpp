/*
 * Builds a draw's matrix, writing the position after the scaling so that it stays unscaled.
 */
#include "render/draw_params.h"

namespace FW51 {

TDrawParams::TDrawParams(const TVec2& position, float alpha_, float scale, int flags_)
    : alpha(alpha_), flags(flags_) {
  if (scale != 1.0f) matrix.Scale(scale);
  matrix[2] = TVec3(position, 1.0f);
}

}  // namespace FW51
