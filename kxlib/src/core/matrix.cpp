#include "core/matrix.h"

#include <array>
#include <bit>
#include <cstdint>

namespace FW51 {

TMat3 operator*(const TMat3& a, const TMat3& b) {
  TMat3 r;
  for (int i = 0; i < 3; ++i) {
    const TVec3& ar = a.rows[i];
    r.rows[i] = ar.x * b.rows[0] + ar.y * b.rows[1] + ar.z * b.rows[2];
  }
  return r;
}

TMat3 TMat3::MakeRotation(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return TMat3(c, s, 0, -s, c, 0, 0, 0, 1);
}

TMat3 TMat3::ConcatLinear(const TMat3& a, const TMat3& b) {
  TMat3 r;
  for (int i = 0; i < 2; ++i) {
    const TVec3& ar = a.rows[i];
    r.rows[i] = TVec3(ar.x * b.rows[0].x + ar.y * b.rows[1].x,
                      ar.x * b.rows[0].y + ar.y * b.rows[1].y, 0.0f);
  }
  r.rows[2] = a.rows[2];
  return r;
}

TMat3& TMat3::Rotate(float angle) {
  *this = ConcatLinear(*this, MakeRotation(angle));
  return *this;
}

TMat3& TMat3::Scale(float s) {
  *this = ConcatLinear(*this, TMat3(s, 0, 0, 0, s, 0, 0, 0, 1));
  return *this;
}

TMat4 operator*(const TMat4& a, const TMat4& b) {
  TMat4 r;
  for (int i = 0; i < 4; ++i) r.rows[i] = TransformVec4(a.rows[i], b);
  return r;
}

TMat4& TMat4::operator/=(float f) {
  for (TVec4& row : rows) row /= f;
  return *this;
}

bool operator==(const TMat4& a, const TMat4& b) {
  using TBits = std::array<std::uint32_t, 16>;
  return std::bit_cast<TBits>(a) == std::bit_cast<TBits>(b);
}

TMat4 TMat4::Transpose() const {
  const TMat4& m = *this;
  return TMat4({m[0].x, m[1].x, m[2].x, m[3].x}, {m[0].y, m[1].y, m[2].y, m[3].y},
               {m[0].z, m[1].z, m[2].z, m[3].z}, {m[0].w, m[1].w, m[2].w, m[3].w});
}

float TMat4::Determinant() const {
  return TVec4::Dot(rows[0], TVec4::Cross(rows[1], rows[2], rows[3]));
}

TMat4 TMat4::Adjugate() const {
  const TVec4* r = rows;
  return TMat4(TVec4::Cross(r[1], r[2], r[3]), -TVec4::Cross(r[0], r[2], r[3]),
               TVec4::Cross(r[0], r[1], r[3]), -TVec4::Cross(r[0], r[1], r[2]));
}

void TMat4::Inverse(const TMat4& m) {
  const TMat4 adj = m.Adjugate();
  const float det = TVec4::Dot(adj.rows[0], m.rows[0]);
  *this = Identity;
  if (det == 0.0f) return;
  *this = adj.Transpose();
  *this /= det;
}

void TMat4::SetOrtho(float left, float right, float bottom, float top, float near, float far) {
  rows[0] = {2.0f / (right - left), 0, 0, 0};
  rows[1] = {0, 2.0f / (top - bottom), 0, 0};
  rows[2] = {0, 0, 1.0f / (far - near), 0};
  rows[3] = {(left + right) / (left - right), (bottom + top) / (bottom - top), near / (near - far),
             1.0f};
}

TVec4 TransformVec4(const TVec4& v, const TMat4& m) {
  return v.x * m[0] + v.y * m[1] + v.z * m[2] + v.w * m[3];
}

TVec3 TransformPoint(const TVec3& p, const TMat4& m) {
  const TVec4 r = TransformVec4(TVec4(p, 1.0f), m);
  return {r.x, r.y, r.z};
}

TVec3 TransformPointColumn(const TMat4& m, const TVec3& p) {
  const auto row = [&p](const TVec4& r) { return r.x * p.x + r.y * p.y + r.z * p.z + r.w; };
  return {row(m[0]), row(m[1]), row(m[2])};
}

}  // namespace FW51
