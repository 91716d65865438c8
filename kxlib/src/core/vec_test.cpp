/*
 * Pins the vector operations to results worked out by hand. Values that floats hold exactly, such
 * as small integers and halves, are compared with the vectors' own exact equality; rounded ones,
 * such as 0.6, go component by component through a tolerant comparison. The equality operator thus
 * carries many of the other checks and has a test of its own.
 */
#include "core/vec.h"

#include <gtest/gtest.h>

#include <limits>

namespace FW51 {
namespace {

TEST(VecTest, DefaultsAndConstants) {
  EXPECT_EQ(TVec2(), TVec2(0, 0));
  EXPECT_EQ(TVec3(), TVec3(0, 0, 0));
  EXPECT_EQ(TVec4(), TVec4(0, 0, 0, 0));
  EXPECT_EQ(TVec2::Zero, TVec2());
  EXPECT_EQ(TVec3::Zero, TVec3());
  EXPECT_EQ(TVec4::Zero, TVec4());
}

TEST(VecTest, ConstructFromOtherSizes) {
  EXPECT_EQ(TVec2(TVec3(1, 2, 3)), TVec2(1, 2));
  EXPECT_EQ(TVec3(TVec2(1, 2), 3), TVec3(1, 2, 3));
  EXPECT_EQ(TVec4(TVec3(1, 2, 3), 4), TVec4(1, 2, 3, 4));
}

TEST(VecTest, NormalizeDividesByLengthButLeavesZeroAlone) {
  const struct {
    TVec2 in, out;
  } cases2[] = {{{0, 0}, {0, 0}}, {{3, 4}, {0.6f, 0.8f}}, {{-5, 0}, {-1, 0}}};
  for (const auto& c : cases2) {
    TVec2 v = c.in;
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, c.out.x);
    EXPECT_FLOAT_EQ(v.y, c.out.y);
  }

  // The squares 4 + 9 + 36 make 49, so the length is 7.
  TVec3 v3(2, 3, 6);
  v3.Normalize();
  EXPECT_FLOAT_EQ(v3.x, 2.0f / 7);
  EXPECT_FLOAT_EQ(v3.y, 3.0f / 7);
  EXPECT_FLOAT_EQ(v3.z, 6.0f / 7);
  TVec3 z3;
  EXPECT_EQ(z3.Normalize(), TVec3::Zero);

  // The length is the root of 4, and halves are exact in binary, so plain equality holds.
  TVec4 v4(1, -1, 1, -1);
  v4.Normalize();
  EXPECT_EQ(v4, TVec4(0.5f, -0.5f, 0.5f, -0.5f));
  TVec4 z4;
  EXPECT_EQ(z4.Normalize(), TVec4::Zero);
}

TEST(VecTest, LengthsAndDots) {
  EXPECT_FLOAT_EQ(TVec2(3, 4).Length(), 5);
  EXPECT_FLOAT_EQ(TVec2(3, 4).LengthSquared(), 25);
  EXPECT_FLOAT_EQ(TVec3(2, 3, 6).Length(), 7);
  EXPECT_FLOAT_EQ(TVec4(1, 1, 1, 1).Length(), 2);
  // 4 - 10 + 18 = 12; the negative component shows that signs are kept.
  EXPECT_FLOAT_EQ(TVec3::Dot({1, 2, 3}, {4, -5, 6}), 12);
  EXPECT_FLOAT_EQ(TVec4::Dot({1, 2, 3, 4}, {4, 3, 2, 1}), 20);
}

TEST(VecTest, Arithmetic) {
  TVec2 a(1, 2);
  const TVec2 b(3, 5);
  EXPECT_EQ(a + b, TVec2(4, 7));
  EXPECT_EQ(b - a, TVec2(2, 3));
  EXPECT_EQ(-a, TVec2(-1, -2));
  EXPECT_EQ(a * 2.0f, TVec2(2, 4));
  EXPECT_EQ(2.0f * a, TVec2(2, 4));
  EXPECT_EQ(b / 2.0f, TVec2(1.5f, 2.5f));
  a += b;
  EXPECT_EQ(a, TVec2(4, 7));
  a *= 0.5f;
  EXPECT_EQ(a, TVec2(2, 3.5f));
  const TVec2& self = a;
  a = self;  // self-assignment keeps the value
  EXPECT_EQ(a, TVec2(2, 3.5f));

  TVec3 c(1, 2, 3);
  EXPECT_EQ(c + TVec3(1, 1, 1), TVec3(2, 3, 4));
  EXPECT_EQ(c - TVec3(1, 1, 1), TVec3(0, 1, 2));
  EXPECT_EQ(c * 2.0f, TVec3(2, 4, 6));
  EXPECT_EQ(3.0f * c, TVec3(3, 6, 9));
  // Doubling and then dividing by 4 halves each component without rounding.
  c *= 2.0f;
  c /= 4.0f;
  EXPECT_EQ(c, TVec3(0.5f, 1, 1.5f));

  TVec4 d(1, 2, 3, 4);
  EXPECT_EQ(d + d, TVec4(2, 4, 6, 8));
  EXPECT_EQ(-d, TVec4(-1, -2, -3, -4));
  EXPECT_EQ(d * 2.0f, 2.0f * d);
  EXPECT_EQ(d / 2.0f, TVec4(0.5f, 1, 1.5f, 2));
  d += TVec4(1, 1, 1, 1);
  d /= 2.0f;
  EXPECT_EQ(d, TVec4(1, 1.5f, 2, 2.5f));
}

TEST(VecTest, EqualityIsExact) {
  EXPECT_TRUE(TVec2(1, 2) == TVec2(1, 2));
  EXPECT_FALSE(TVec2(1, 2) != TVec2(1, 2));
  // The literal rounds to the next float above 2, so a difference of one step already counts.
  EXPECT_TRUE(TVec2(1, 2) != TVec2(1, 2.0000002f));
  EXPECT_TRUE(TVec2(0.0f, 0) == TVec2(-0.0f, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN differs from itself, so two vectors built alike are still unequal.
  EXPECT_TRUE(TVec2(nan, 0) != TVec2(nan, 0));
  EXPECT_TRUE(TVec3(1, 2, 3) != TVec3(1, 2, 4));
  EXPECT_FALSE(TVec3(1, 2, 3) != TVec3(1, 2, 3));
}

TEST(VecTest, Cross3) {
  const struct {
    TVec3 a, b, out;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {{2, 2, 2}, {1, 1, 1}, {0, 0, 0}},
  };
  // The first two cases swap operands and flip the sign; the last has parallel vectors and gives
  // zero.
  for (const auto& c : cases) EXPECT_EQ(TVec3::Cross(c.a, c.b), c.out);
}

TEST(VecTest, Cross4IsOrthogonalAndGivesDeterminant) {
  const TVec4 a(2, 0, 1, 3), b(1, 4, 0, 2), c(0, 1, 3, 1), d(5, 2, 1, 1);
  // Works out to (-2, 28, 9, -55). Against b that is -2 + 112 + 0 - 110 = 0, and against a it is
  // -4 + 0 + 9 - 165 = -160. All the steps are small integers, so exact comparison is valid.
  const TVec4 n = TVec4::Cross(b, c, d);
  EXPECT_EQ(TVec4::Dot(n, b), 0);
  EXPECT_EQ(TVec4::Dot(n, c), 0);
  EXPECT_EQ(TVec4::Dot(n, d), 0);
  EXPECT_EQ(TVec4::Dot(a, n), -160);  // det of the rows a, b, c, d
  EXPECT_EQ(TVec4::Cross({0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}), TVec4(1, 0, 0, 0));
  // Dependent vectors have no unique normal.
  EXPECT_EQ(TVec4::Cross(b, b, d), TVec4::Zero);
}

}  // namespace
}  // namespace FW51
