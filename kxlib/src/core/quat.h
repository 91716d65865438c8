#pragma once
// Quaternion (x, y, z, w), w the scalar part; a unit quaternion is a rotation.
#include <cmath>
#include <limits>

#include "core/matrix.h"
#include "core/vec.h"

namespace FW51 {

struct TQuat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  static const TQuat Identity;
  static const TQuat Zero;
  // Every component the lowest float: the "nothing cached yet" mark of model bones.
  static const TQuat Lowest;

  constexpr TQuat() = default;
  constexpr TQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
  // Divides by the length; a zero quaternion stays as it is.
  TQuat& Normalize();
  static constexpr float Dot(const TQuat& a, const TQuat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }

  // The rotation of m (its fourth column above row 3 is ignored); rows that are not
  // orthonormal (determinant off 1 by more than 0.01) are re-orthonormalised first.
  void SetFromMatrix(const TMat4& m);
  // The rotation matrix of a unit quaternion.
  TMat4 ToMatrix() const;
  // Spherical interpolation along the shorter arc; a at t = 0. Nearly parallel
  // quaternions (cosine >= 0.99) use the normalised linear blend.
  static TQuat Slerp(const TQuat& a, const TQuat& b, float t);

  constexpr TQuat& operator+=(const TQuat& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  friend constexpr TQuat operator*(float f, const TQuat& q) {
    return {f * q.x, f * q.y, f * q.z, f * q.w};
  }
  friend constexpr bool operator==(const TQuat& a, const TQuat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
};

inline constexpr TQuat TQuat::Identity{0, 0, 0, 1};
inline constexpr TQuat TQuat::Zero{};
inline constexpr TQuat TQuat::Lowest{
    std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
    std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};

}  // namespace FW51
