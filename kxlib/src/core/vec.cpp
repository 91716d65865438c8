/*
 * Expands the 4x4 determinant by cofactors: t, u and v are the signed 2x2 minors of the z and w
 * columns, used for both x and y.
 */
#include "core/vec.h"

namespace FW51 {

TVec4 TVec4::Cross(const TVec4& a, const TVec4& b, const TVec4& c) {
  const float t = c.w * b.z - b.w * c.z;
  const float u = a.w * c.z - c.w * a.z;
  const float v = b.w * a.z - a.w * b.z;
  TVec4 r;
  r.x = a.y * t + b.y * u + c.y * v;
  r.y = -(a.x * t + b.x * u + c.x * v);
  r.z =
      b.x * (a.w * c.y - c.w * a.y) + a.x * (c.w * b.y - c.y * b.w) + c.x * (a.y * b.w - a.w * b.y);
  r.w = -(b.x * (c.y * a.z - a.y * c.z) + a.x * (b.y * c.z - c.y * b.z) +
          c.x * (a.y * b.z - b.y * a.z));
  return r;
}

}  // namespace FW51
