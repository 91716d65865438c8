#include "core/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace FW51 {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectNear(const TMat3& got, const TMat3& want, float tol = 1e-6f) {
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(got[r].x, want[r].x, tol) << "row " << r;
    EXPECT_NEAR(got[r].y, want[r].y, tol) << "row " << r;
    EXPECT_NEAR(got[r].z, want[r].z, tol) << "row " << r;
  }
}

void ExpectNear(const TMat4& got, const TMat4& want, float tol = 1e-6f) {
  for (int r = 0; r < 4; ++r) {
    EXPECT_NEAR(got[r].x, want[r].x, tol) << "row " << r;
    EXPECT_NEAR(got[r].y, want[r].y, tol) << "row " << r;
    EXPECT_NEAR(got[r].z, want[r].z, tol) << "row " << r;
    EXPECT_NEAR(got[r].w, want[r].w, tol) << "row " << r;
  }
}

void ExpectExact(const TMat4& got, const TMat4& want) {
  for (int r = 0; r < 4; ++r) EXPECT_EQ(got[r], want[r]) << "row " << r;
}

// Integer matrices: every float step below is exact.
const TMat4 kA({2, 0, 1, 3}, {1, 4, 0, 2}, {0, 1, 3, 1}, {5, 2, 1, 1});
const TMat4 kB({1, 2, 0, 1}, {0, 1, 1, 0}, {3, 0, 1, 2}, {1, 1, 0, 1});

TEST(Mat3Test, DefaultIsIdentity) {
  const TMat3 m;
  ExpectNear(m, TMat3(1, 0, 0, 0, 1, 0, 0, 0, 1), 0);
  ExpectNear(TMat3::Identity, m, 0);
}

TEST(Mat3Test, ProductTable) {
  const struct {
    TMat3 a, b, out;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9},
       {9, 8, 7, 6, 5, 4, 3, 2, 1},
       {30, 24, 18, 84, 69, 54, 138, 114, 90}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, TMat3::Identity, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {TMat3::Identity, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) ExpectNear(c.a * c.b, c.out, 0);
}

TEST(Mat3Test, ProductAppliesFirstOperandFirst) {
  const TMat3 translate(1, 0, 0, 0, 1, 0, 10, 0, 1);
  const TMat3 scale(2, 0, 0, 0, 2, 0, 0, 0, 1);
  EXPECT_EQ(TransformPoint2d({1, 0}, translate * scale), TVec2(22, 0));
  EXPECT_EQ(TransformPoint2d({1, 0}, scale * translate), TVec2(12, 0));
}

TEST(Mat3Test, TransformPoint2dIgnoresThirdColumn) {
  const TMat3 m(2, 3, 99, 4, 5, 99, 6, 7, 99);
  EXPECT_EQ(TransformPoint2d({1, 10}, m), TVec2(1 * 2 + 10 * 4 + 6, 1 * 3 + 10 * 5 + 7));
}

TEST(Mat3Test, MakeRotation) {
  ExpectNear(TMat3::MakeRotation(0), TMat3::Identity, 0);
  ExpectNear(TMat3::MakeRotation(kPi / 2), TMat3(0, 1, 0, -1, 0, 0, 0, 0, 1));
  ExpectNear(TMat3::MakeRotation(kPi), TMat3(-1, 0, 0, 0, -1, 0, 0, 0, 1));
}

TEST(Mat3Test, ConcatLinearKeepsFirstTranslation) {
  const TMat3 a(1, 2, 77, 3, 4, 88, 5, 6, 9);
  const TMat3 b(5, 6, 55, 7, 8, 66, 100, 200, 300);
  ExpectNear(TMat3::ConcatLinear(a, b), TMat3(19, 22, 0, 43, 50, 0, 5, 6, 9), 0);
}

TEST(Mat3Test, RotateTurnsLinearPartAndKeepsTranslation) {
  TMat3 m;
  m.Rotate(kPi / 2);
  const TVec2 p = TransformPoint2d({1, 0}, m);
  EXPECT_NEAR(p.x, 0, 1e-6f);
  EXPECT_NEAR(p.y, 1, 1e-6f);

  TMat3 placed(1, 0, 0, 0, 1, 0, 5, 7, 1);
  placed.Rotate(kPi / 2);
  EXPECT_EQ(placed[2], TVec3(5, 7, 1));
  const TVec2 q = TransformPoint2d({1, 0}, placed);
  EXPECT_NEAR(q.x, 5, 1e-6f);
  EXPECT_NEAR(q.y, 8, 1e-6f);

  TMat3 twice;
  twice.Rotate(0.3f).Rotate(0.5f);
  ExpectNear(twice, TMat3::MakeRotation(0.8f));
}

TEST(Mat3Test, ScaleScalesLinearPartAndKeepsTranslation) {
  TMat3 m(1, 2, 0, 3, 4, 0, 5, 7, 1);
  m.Scale(2);
  ExpectNear(m, TMat3(2, 4, 0, 6, 8, 0, 5, 7, 1), 0);
  m.Scale(0.5f);
  ExpectNear(m, TMat3(1, 2, 0, 3, 4, 0, 5, 7, 1), 0);
}

TEST(Mat4Test, DefaultIsIdentity) {
  const TMat4 m;
  EXPECT_TRUE(m == TMat4::Identity);
  ExpectExact(m, TMat4({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}));
}

TEST(Mat4Test, ProductTransposeAndDivide) {
  ExpectExact(kA * kB, TMat4({8, 7, 1, 7}, {3, 8, 4, 3}, {10, 2, 4, 7}, {9, 13, 3, 8}));
  ExpectExact(kA * TMat4::Identity, kA);
  ExpectExact(kA.Transpose(), TMat4({2, 1, 0, 5}, {0, 4, 1, 2}, {1, 0, 3, 1}, {3, 2, 1, 1}));
  ExpectExact(kA.Transpose().Transpose(), kA);
  TMat4 d = kA;
  d /= 2;
  ExpectExact(
      d, TMat4({1, 0, 0.5f, 1.5f}, {0.5f, 2, 0, 1}, {0, 0.5f, 1.5f, 0.5f}, {2.5f, 1, 0.5f, 0.5f}));
}

TEST(Mat4Test, DeterminantTable) {
  const struct {
    TMat4 m;
    float det;
  } cases[] = {
      {TMat4::Identity, 1},
      {TMat4({2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 5}), 120},
      {kA, -160},
      {TMat4({0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}), -1},  // swapped rows
      {TMat4({1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}), 0},   // zero row
      {TMat4({1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}), 0},   // dependent rows
  };
  for (const auto& c : cases) EXPECT_EQ(c.m.Determinant(), c.det);
}

TEST(Mat4Test, AdjugateIsCofactorMatrix) {
  ExpectExact(kA.Adjugate(),
              TMat4({-2, 28, 9, -55}, {14, -36, 17, -15}, {12, -8, -54, 10}, {-34, -4, -7, 25}));
  ExpectExact(TMat4({2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 5}).Adjugate(),
              TMat4({60, 0, 0, 0}, {0, 40, 0, 0}, {0, 0, 30, 0}, {0, 0, 0, 24}));
}

TEST(Mat4Test, InverseTable) {
  const TMat4 translate({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, -4, 5, 1});
  const struct {
    TMat4 m, inverse;
  } cases[] = {
      {TMat4::Identity, TMat4::Identity},
      {translate, TMat4({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-3, 4, -5, 1})},
      {TMat4({2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 0.5f}),
       TMat4({0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {0, 0, 0, 2})},
      {kA, TMat4({-2 / -160.f, 14 / -160.f, 12 / -160.f, -34 / -160.f},
                 {28 / -160.f, -36 / -160.f, -8 / -160.f, -4 / -160.f},
                 {9 / -160.f, 17 / -160.f, -54 / -160.f, -7 / -160.f},
                 {-55 / -160.f, -15 / -160.f, 10 / -160.f, 25 / -160.f})},
  };
  for (const auto& c : cases) {
    TMat4 inv(kB);  // the previous contents must not matter
    inv.Inverse(c.m);
    ExpectNear(inv, c.inverse);
    ExpectNear(c.m * inv, TMat4::Identity, 1e-6f);
  }
}

TEST(Mat4Test, InverseOfSingularMatrixIsIdentity) {
  const TMat4 singular[] = {
      TMat4({1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}),
      TMat4({1, 2, 3, 4}, {2, 4, 6, 8}, {5, 6, 7, 8}, {1, 0, 0, 1}),
      TMat4({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}),
  };
  for (const TMat4& m : singular) {
    TMat4 inv(kA);
    inv.Inverse(m);
    EXPECT_TRUE(inv == TMat4::Identity);
  }
}

TEST(Mat4Test, InverseInPlace) {
  TMat4 m = kA;
  m.Inverse(m);
  ExpectNear(kA * m, TMat4::Identity);
}

TEST(Mat4Test, EqualityIsBitwise) {
  TMat4 a = kA;
  TMat4 b = kA;
  EXPECT_TRUE(a == b);
  b[1].w = 2.0000002f;
  EXPECT_FALSE(a == b);

  TMat4 zero = TMat4::Identity;
  TMat4 negZero = TMat4::Identity;
  negZero[2].x = -0.0f;
  EXPECT_FALSE(zero == negZero);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  a[3].x = nan;
  b = a;
  EXPECT_TRUE(a == b);
}

TEST(Mat4Test, OrthoMapsScreenToClipSpace) {
  TMat4 ortho;
  ortho.SetOrtho(0, 1024, 768, 0, 0, 1);
  const struct {
    TVec3 in, out;
  } cases[] = {
      {{0, 0, 0}, {-1, 1, 0}},
      {{1024, 768, 1}, {1, -1, 1}},
      {{512, 384, 0.5f}, {0, 0, 0.5f}},
  };
  for (const auto& c : cases) {
    const TVec3 p = TransformPoint(c.in, ortho);
    EXPECT_FLOAT_EQ(p.x, c.out.x);
    EXPECT_FLOAT_EQ(p.y, c.out.y);
    EXPECT_FLOAT_EQ(p.z, c.out.z);
  }
}

TEST(Mat4Test, OrthoMapsBoxCornersAndDepthToZeroOne) {
  TMat4 ortho;
  ortho.SetOrtho(10, 110, 0, 50, 2, 6);
  const struct {
    TVec3 in, out;
  } cases[] = {
      {{10, 0, 2}, {-1, -1, 0}},
      {{110, 50, 6}, {1, 1, 1}},
      {{60, 25, 4}, {0, 0, 0.5f}},
  };
  for (const auto& c : cases) {
    const TVec3 p = TransformPoint(c.in, ortho);
    EXPECT_NEAR(p.x, c.out.x, 1e-6f);
    EXPECT_NEAR(p.y, c.out.y, 1e-6f);
    EXPECT_NEAR(p.z, c.out.z, 1e-6f);
  }
}

TEST(Mat4Test, OrthoInverseRoundTrip) {
  TMat4 ortho;
  ortho.SetOrtho(0, 1024, 768, 0, -1, 1);
  TMat4 inv;
  inv.Inverse(ortho);
  ExpectNear(inv * ortho, TMat4::Identity, 1e-6f);
  ExpectNear(ortho * inv, TMat4::Identity, 1e-6f);
}

TEST(Mat4Test, TransformFunctions) {
  // A w column that is not (0, 0, 0, 1) shows there is no division by w.
  const TMat4 m({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
  EXPECT_EQ(TransformVec4({1, 0, 2, 1}, m), TVec4(32, 36, 40, 44));
  const TVec3 p = TransformPoint({1, 0, 2}, m);
  EXPECT_EQ(p, TVec3(32, 36, 40));
  // Column form: translation in the fourth element of each row.
  EXPECT_EQ(TransformPointColumn(m, {1, 0, 2}), TVec3(1 + 6 + 4, 5 + 14 + 8, 9 + 22 + 12));
  const TMat4 columnTranslate({1, 0, 0, 3}, {0, 1, 0, -4}, {0, 0, 1, 5}, {0, 0, 0, 1});
  EXPECT_EQ(TransformPointColumn(columnTranslate, {1, 1, 1}), TVec3(4, -3, 6));
  EXPECT_EQ(TransformPoint({1, 1, 1}, columnTranslate.Transpose()), TVec3(4, -3, 6));
}

}  // namespace
}  // namespace FW51
