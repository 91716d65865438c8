/*
 * Supplies the arithmetic, dot and cross products, lengths and exact comparison of small vectors,
 * inline except for the four-component cross product. The operators come in two layers: the
 * compound ones change the object in place and return it, and the binary ones run them on a copy
 * of an operand. Normalize rests on Length, which rests on LengthSquared. Sizes convert through
 * constructors only, and dropping a component must be written out.
 */
#pragma once
// Float vectors of two, three and four components: plain values, zero by default.
#include <cmath>

namespace FW51 {

// Declared ahead because a TVec2 constructor takes a TVec3 before that type is defined.
struct TVec3;
struct TVec4;

struct TVec2 {
  float x = 0.0f;
  float y = 0.0f;

  static const TVec2 Zero;

  constexpr TVec2() = default;
  constexpr TVec2(float x_, float y_) : x(x_), y(y_) {}
  // Drops z.
  constexpr explicit TVec2(const TVec3& v);

  // Needs no square root, so it is the cheaper choice for comparing lengths: (3, 4) gives 25 here
  // and 5 from Length.
  float LengthSquared() const { return x * x + y * y; }
  float Length() const { return std::sqrt(LengthSquared()); }
  static constexpr float Dot(const TVec2& a, const TVec2& b) { return a.x * b.x + a.y * b.y; }
  // Divides by the length; a zero-length vector stays as it is.
  TVec2& Normalize() {
    // Taken once before x changes; (3, 4) has length 5 and becomes (0.6, 0.8). Components so small
    // that their squares round to 0 also give length 0 and stay unchanged.
    const float len = Length();
    if (len != 0.0f) {
      x /= len;
      y /= len;
    }
    return *this;
  }

  constexpr TVec2& operator+=(const TVec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr TVec2& operator-=(const TVec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr TVec2& operator*=(float f) {
    x *= f;
    y *= f;
    return *this;
  }
  // The divisor is not checked: 0 gives infinities or NaN. It is passed by value, so v /= v.x
  // still divides y by the old x.
  constexpr TVec2& operator/=(float f) {
    x /= f;
    y /= f;
    return *this;
  }
  // The left operand arrives as a copy, so the compound operator can work on it without touching
  // the caller's vector.
  friend constexpr TVec2 operator+(TVec2 a, const TVec2& b) { return a += b; }
  friend constexpr TVec2 operator-(TVec2 a, const TVec2& b) { return a -= b; }
  friend constexpr TVec2 operator-(const TVec2& a) { return {-a.x, -a.y}; }
  friend constexpr TVec2 operator*(TVec2 a, float f) { return a *= f; }
  friend constexpr TVec2 operator*(float f, TVec2 a) { return a *= f; }
  friend constexpr TVec2 operator/(TVec2 a, float f) { return a /= f; }
  // Exact float comparison of every component.
  friend constexpr bool operator==(const TVec2& a, const TVec2& b) {
    // By float rules 0 equals -0, and a vector holding NaN is unequal even to itself. The !=
    // operator is derived from this one by C++20.
    return a.x == b.x && a.y == b.y;
  }
};

struct TVec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static const TVec3 Zero;

  constexpr TVec3() = default;
  constexpr TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr TVec3(const TVec2& v, float z_) : x(v.x), y(v.y), z(z_) {}

  float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(LengthSquared()); }
  static constexpr float Dot(const TVec3& a, const TVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  static constexpr TVec3 Cross(const TVec3& a, const TVec3& b) {
    // The order of the operands sets the sign: x cross y is z, y cross x is -z. Parallel vectors
    // give zero. (1, 2, 3) and (4, 5, 6) give (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3, 6, -3).
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Divides by the length; a zero-length vector stays as it is.
  TVec3& Normalize() {
    const float len = Length();
    if (len != 0.0f) {
      x /= len;
      y /= len;
      z /= len;
    }
    return *this;
  }

  constexpr TVec3& operator+=(const TVec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  // The argument may be the vector itself: each component is read before its own write and no
  // other, so v -= v gives zero.
  constexpr TVec3& operator-=(const TVec3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr TVec3& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
  constexpr TVec3& operator/=(float f) {
    x /= f;
    y /= f;
    z /= f;
    return *this;
  }
  friend constexpr TVec3 operator+(TVec3 a, const TVec3& b) { return a += b; }
  friend constexpr TVec3 operator-(TVec3 a, const TVec3& b) { return a -= b; }
  friend constexpr TVec3 operator-(const TVec3& a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr TVec3 operator*(TVec3 a, float f) { return a *= f; }
  friend constexpr TVec3 operator*(float f, TVec3 a) { return a *= f; }
  friend constexpr TVec3 operator/(TVec3 a, float f) { return a /= f; }
  friend constexpr bool operator==(const TVec3& a, const TVec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
};

struct TVec4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  static const TVec4 Zero;

  constexpr TVec4() = default;
  constexpr TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr TVec4(const TVec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  // w counts like the other components: (1, 1, 1, 1) has length 2.
  float LengthSquared() const { return x * x + y * y + z * z + w * w; }
  float Length() const { return std::sqrt(LengthSquared()); }
  static constexpr float Dot(const TVec4& a, const TVec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The vector orthogonal to a, b and c; for matrix rows r0..r3,
  // Dot(r0, Cross(r1, r2, r3)) is the determinant.
  static TVec4 Cross(const TVec4& a, const TVec4& b, const TVec4& c);
  // Divides by the length; a zero-length vector stays as it is.
  TVec4& Normalize() {
    // Scales w with the rest by the four-component length, which is not a division by w: (1, -1,
    // 1, -1) becomes (0.5, -0.5, 0.5, -0.5).
    const float len = Length();
    if (len != 0.0f) {
      x /= len;
      y /= len;
      z /= len;
      w /= len;
    }
    return *this;
  }

  constexpr TVec4& operator+=(const TVec4& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  constexpr TVec4& operator-=(const TVec4& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  constexpr TVec4& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    w *= f;
    return *this;
  }
  constexpr TVec4& operator/=(float f) {
    x /= f;
    y /= f;
    z /= f;
    w /= f;
    return *this;
  }
  friend constexpr TVec4 operator+(TVec4 a, const TVec4& b) { return a += b; }
  friend constexpr TVec4 operator-(TVec4 a, const TVec4& b) { return a -= b; }
  friend constexpr TVec4 operator-(const TVec4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr TVec4 operator*(TVec4 a, float f) { return a *= f; }
  friend constexpr TVec4 operator*(float f, TVec4 a) { return a *= f; }
  friend constexpr TVec4 operator/(TVec4 a, float f) { return a /= f; }
  friend constexpr bool operator==(const TVec4& a, const TVec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
};

// Defined down here because it reads members of TVec3, which is incomplete inside TVec2.
constexpr TVec2::TVec2(const TVec3& v) : x(v.x), y(v.y) {}

// A type is incomplete within its own body, so the constants are only declared there and get their
// constexpr value here. Being inline, they can be defined in a header that many sources include.
inline constexpr TVec2 TVec2::Zero{};
inline constexpr TVec3 TVec3::Zero{};
inline constexpr TVec4 TVec4::Zero{};

}  // namespace FW51
