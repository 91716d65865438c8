#pragma once
// Row-major matrices in the row-vector convention: p' = p x M, translation in the last row,
// and A x B applies A first, then B.
#include "core/vec.h"

namespace FW51 {

// The 2D transform of everything drawn: rows 0 and 1 are the images of the x and y axes,
// row 2 the translation (x, y, 1).
struct TMat3 {
  TVec3 rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static const TMat3 Identity;

  constexpr TMat3() = default;
  constexpr TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                  float m21, float m22)
      : rows{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

  constexpr TVec3& operator[](int i) { return rows[i]; }
  constexpr const TVec3& operator[](int i) const { return rows[i]; }

  friend TMat3 operator*(const TMat3& a, const TMat3& b);

  // Rows (cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1); angle in radians.
  static TMat3 MakeRotation(float angle);
  // Rows 0-1: the 2x2 product of the linear parts (third column 0); row 2: a's row 2.
  static TMat3 ConcatLinear(const TMat3& a, const TMat3& b);
  // Turns the linear part by the angle (radians); the translation stays.
  TMat3& Rotate(float angle);
  // Scales the linear part uniformly; the translation stays.
  TMat3& Scale(float s);
};

// (x m00 + y m10 + m20, x m01 + y m11 + m21); the third column is not used.
inline TVec2 TransformPoint2d(const TVec2& p, const TMat3& m) {
  return {p.x * m[0].x + p.y * m[1].x + m[2].x, p.x * m[0].y + p.y * m[1].y + m[2].y};
}

// Projections and 3D transforms: rows 0-2 the linear part, row 3 translation and w.
struct TMat4 {
  TVec4 rows[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static const TMat4 Identity;

  constexpr TMat4() = default;
  constexpr TMat4(const TVec4& r0, const TVec4& r1, const TVec4& r2, const TVec4& r3)
      : rows{r0, r1, r2, r3} {}

  constexpr TVec4& operator[](int i) { return rows[i]; }
  constexpr const TVec4& operator[](int i) const { return rows[i]; }

  friend TMat4 operator*(const TMat4& a, const TMat4& b);
  TMat4& operator/=(float f);
  // Bitwise equality of all sixteen floats: -0 differs from 0, identical NaNs are equal.
  friend bool operator==(const TMat4& a, const TMat4& b);

  TMat4 Transpose() const;
  float Determinant() const;
  TMat4 Adjugate() const;
  // This = the inverse of m; stays the identity when m's determinant is exactly 0.
  void Inverse(const TMat4& m);
  // Orthographic projection with depth mapped to 0..1.
  void SetOrtho(float left, float right, float bottom, float top, float near, float far);
};

// v x m, all four components.
TVec4 TransformVec4(const TVec4& v, const TMat4& m);
// (x, y, z, 1) x m, first three components; no division by w.
TVec3 TransformPoint(const TVec3& p, const TMat4& m);
// m x (x, y, z, 1) as a column vector, for matrices with the translation in the fourth column.
TVec3 TransformPointColumn(const TMat4& m, const TVec3& p);

inline constexpr TMat3 TMat3::Identity{};
inline constexpr TMat4 TMat4::Identity{};

}  // namespace FW51
