/*
 * Converts rotations between quaternions and matrices and interpolates between them. ToMatrix and
 * SetFromMatrix share one sign convention, so a change to one needs the same change in the other.
 * A round trip may return the negated quaternion, which is the same rotation; Slerp allows for
 * that by flipping the sign of b.
 */
#include "core/quat.h"

#include <cmath>

namespace FW51 {

TQuat& TQuat::Normalize() {
  const float len = Length();
  if (len != 0.0f) {
    x /= len;
    y /= len;
    z /= len;
    w /= len;
  }
  return *this;
}

void TQuat::SetFromMatrix(const TMat4& src) {
  TMat4 m = src;
  // Clearing these keeps the fourth column and the translation out of the determinant tested
  // below.
  m[0].w = 0.0f;
  m[1].w = 0.0f;
  m[2].w = 0.0f;

  if (std::fabs(static_cast<double>(m.Determinant()) - 1.0) > static_cast<double>(0.01f)) {
    TVec3 r0(m[0].x, m[0].y, m[0].z);
    const TVec3 row1(m[1].x, m[1].y, m[1].z);
    r0.Normalize();
    // Row 0 keeps its direction, row 1 only fixes the plane, and the source row 2 is dropped, so
    // even mirrored rows come out right-handed.
    TVec3 r2 = TVec3::Cross(r0, row1);
    r2.Normalize();
    const TVec3 r1 = TVec3::Cross(r2, r0);
    m[0] = TVec4(r0, m[0].w);
    m[1] = TVec4(r1, m[1].w);
    m[2] = TVec4(r2, m[2].w);
  }

  const float m00 = m[0].x, m01 = m[0].y, m02 = m[0].z;
  const float m10 = m[1].x, m11 = m[1].y, m12 = m[1].z;
  const float m20 = m[2].x, m21 = m[2].y, m22 = m[2].z;
  const float trace = (m00 + m11) + m22;

  // For orthonormal rows the trace is 4w²-1, so s is 4w. A quarter turn about z has trace 1: s =
  // 2.828, w = 0.707, z = (1+1)/2.828 = 0.707. When the trace is not positive, w² is at most 1/4,
  // so the branches below divide by the largest of x, y and z, which keeps s at 2 or more.
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    const float inv = 1.0f / s;
    w = s / 4.0f;
    x = (m12 - m21) * inv;
    y = (m20 - m02) * inv;
    z = (m01 - m10) * inv;
  } else if (m00 > m11 && m00 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
    const float inv = 1.0f / s;
    x = s / 4.0f;
    w = (m12 - m21) * inv;
    y = (m01 + m10) * inv;
    z = (m02 + m20) * inv;
  } else if (m11 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
    const float inv = 1.0f / s;
    y = s / 4.0f;
    w = (m20 - m02) * inv;
    x = (m01 + m10) * inv;
    z = (m12 + m21) * inv;
  } else {
    const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
    const float inv = 1.0f / s;
    z = s / 4.0f;
    w = (m01 - m10) * inv;
    x = (m02 + m20) * inv;
    y = (m12 + m21) * inv;
  }
}

TMat4 TQuat::ToMatrix() const {
  return TMat4({1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y, 0},
               {2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x, 0},
               {2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y, 0},
               {0, 0, 0, 1});
}

TQuat TQuat::Slerp(const TQuat& a, const TQuat& b, float t) {
  float c = Dot(a, b);
  float sign = 1.0f;
  // A cosine above 1 (inputs not of unit length) falls through to the linear blend.
  if (c < -1.0f) {
    // acos would give NaN here, so 1 forces the linear blend, with b negated.
    c = 1.0f;
    sign = -1.0f;
  } else if (c < 0.0f) {
    c = -c;
    sign = -1.0f;
  }
  // Below this limit sinTheta is at least about 0.14, which keeps the divisions further down well
  // away from zero.
  if (c >= 0.99f) {
    TQuat r = (1.0f - t) * a;
    r += (sign * t) * b;
    return r.Normalize();
  }
  const float theta = std::acos(c);
  const float sinTheta = std::sin(theta);
  TQuat r = (std::sin((1.0f - t) * theta) / sinTheta) * a;
  r += (sign * std::sin(t * theta) / sinTheta) * b;
  return r;
}

}  // namespace FW51
