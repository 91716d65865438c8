#include "core/quat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace FW51 {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TQuat Unit(float x, float y, float z, float w) { return TQuat(x, y, z, w).Normalize(); }

// Rotation by angle (radians) about a unit axis.
TQuat AxisAngle(const TVec3& axis, float angle) {
  const float s = std::sin(angle / 2);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

void ExpectNear(const TQuat& got, const TQuat& want, float tol = 1e-6f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
  EXPECT_NEAR(got.w, want.w, tol);
}

// q and -q are the same rotation.
void ExpectSameRotation(const TQuat& got, const TQuat& want, float tol = 1e-5f) {
  const TQuat flipped = TQuat::Dot(got, want) < 0 ? -1.0f * want : want;
  ExpectNear(got, flipped, tol);
}

TEST(QuatTest, Constants) {
  EXPECT_EQ(TQuat(), TQuat(0, 0, 0, 0));
  EXPECT_EQ(TQuat::Zero, TQuat(0, 0, 0, 0));
  EXPECT_EQ(TQuat::Identity, TQuat(0, 0, 0, 1));
  EXPECT_EQ(TQuat::Lowest, TQuat(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
}

TEST(QuatTest, ArithmeticLengthAndNormalize) {
  TQuat q(1, 2, 3, 4);
  q += TQuat(1, 1, 1, 1);
  EXPECT_EQ(q, TQuat(2, 3, 4, 5));
  EXPECT_EQ(0.5f * q, TQuat(1, 1.5f, 2, 2.5f));
  EXPECT_FLOAT_EQ(TQuat(1, 1, 1, 1).Length(), 2);
  EXPECT_EQ(TQuat(0, 0, 0, 2).Normalize(), TQuat::Identity);
  TQuat zero;
  EXPECT_EQ(zero.Normalize(), TQuat::Zero);
}

TEST(QuatTest, ToMatrixTable) {
  const float h = std::sqrt(0.5f);
  const struct {
    TQuat q;
    TMat4 m;
  } cases[] = {
      {TQuat::Identity, TMat4::Identity},
      // 90 degrees about z takes the x axis to the y axis, like TMat3::MakeRotation.
      {{0, 0, h, h}, TMat4({0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1})},
      {{1, 0, 0, 0}, TMat4({1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1})},
      {{0, h, 0, h}, TMat4({0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1})},
  };
  for (const auto& c : cases) {
    const TMat4 m = c.q.ToMatrix();
    for (int r = 0; r < 4; ++r) {
      EXPECT_NEAR(m[r].x, c.m[r].x, 1e-6f);
      EXPECT_NEAR(m[r].y, c.m[r].y, 1e-6f);
      EXPECT_NEAR(m[r].z, c.m[r].z, 1e-6f);
      EXPECT_NEAR(m[r].w, c.m[r].w, 1e-6f);
    }
  }
}

// Quaternions that reach each branch of the matrix-to-quaternion conversion.
const TQuat kRoundTrip[] = {
    TQuat::Identity,              // positive trace
    AxisAngle({0, 0, 1}, 0.7f),   // positive trace
    TQuat(1, 0, 0, 0),            // x dominant
    AxisAngle({1, 0, 0}, 3.0f),   // x dominant
    TQuat(0, 1, 0, 0),            // y dominant
    AxisAngle({0, 1, 0}, -2.9f),  // y dominant
    TQuat(0, 0, 1, 0),            // z dominant
    AxisAngle({0, 0, 1}, 3.1f),   // z dominant
    Unit(0.1f, -0.7f, 0.5f, 0.4f),
    Unit(-0.6f, 0.3f, 0.2f, -0.1f),
    Unit(0.5f, 0.5f, 0.5f, 0.5f),
};

TEST(QuatTest, MatrixRoundTripGivesSameRotation) {
  for (const TQuat& q : kRoundTrip) {
    TQuat back;
    back.SetFromMatrix(q.ToMatrix());
    ExpectSameRotation(back, q);
  }
}

TEST(QuatTest, SetFromMatrixOrthonormalisesScaledRows) {
  for (const TQuat& q : kRoundTrip) {
    TMat4 m = q.ToMatrix();
    for (int r = 0; r < 3; ++r) m[r] *= 2.0f;
    TQuat back;
    back.SetFromMatrix(m);
    ExpectSameRotation(back, q);
  }
}

TEST(QuatTest, SetFromMatrixOrthonormalisesOnlyBeyondOnePercent) {
  const struct {
    float scale;  // of every linear row; the determinant is scale cubed
    float w;
  } cases[] = {
      {1.003f, std::sqrt(3 * 1.003f + 1) / 2},  // det 1.009: rows used as they are
      {1.004f, 1.0f},                           // det 1.012: re-orthonormalised
      {0.99f, 1.0f},                            // det 0.970
  };
  for (const auto& c : cases) {
    TMat4 m;
    for (int r = 0; r < 3; ++r) m[r] *= c.scale;
    TQuat q;
    q.SetFromMatrix(m);
    EXPECT_FLOAT_EQ(q.w, c.w) << c.scale;
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, 0);
  }
}

TEST(QuatTest, SetFromMatrixIgnoresFourthColumnAndTranslation) {
  const TQuat q = Unit(0.1f, -0.7f, 0.5f, 0.4f);
  TMat4 m = q.ToMatrix();
  TQuat plain;
  plain.SetFromMatrix(m);
  ExpectSameRotation(plain, q);

  // A shear keeps the determinant at 1, so rows are taken as they are, not re-orthonormalised;
  // values in the fourth column must not change that decision.
  m[1] += 0.05f * m[0];
  plain.SetFromMatrix(m);
  TMat4 cluttered = m;
  cluttered[0].w = 5;
  cluttered[1].w = -3;
  cluttered[2].w = 9;
  cluttered[3] = TVec4(10, 20, 30, 1);
  TQuat back;
  back.SetFromMatrix(cluttered);
  EXPECT_EQ(back, plain);
}

TEST(QuatTest, SetFromDegenerateMatrixStaysFinite) {
  TMat4 zero = TMat4::Identity;
  zero[0] = zero[1] = zero[2] = TVec4::Zero;
  TQuat q;
  q.SetFromMatrix(zero);
  EXPECT_EQ(q, TQuat(0, 0, 0.5f, 0));
}

TEST(QuatTest, SlerpEnds) {
  const TQuat a = AxisAngle({0, 0, 1}, 0.2f);
  const TQuat b = AxisAngle({0, 1, 0}, 1.5f);
  const float c = TQuat::Dot(a, b);
  ASSERT_GT(c, 0);
  ASSERT_LT(c, 0.99f);
  ExpectNear(TQuat::Slerp(a, b, 0), a);
  ExpectNear(TQuat::Slerp(a, b, 1), b);
}

TEST(QuatTest, SlerpFollowsTheArc) {
  const TQuat a = TQuat::Identity;
  const TQuat b = AxisAngle({0, 0, 1}, kPi / 2);
  for (float t : {0.25f, 0.5f, 0.75f}) {
    const TQuat s = TQuat::Slerp(a, b, t);
    ExpectNear(s, AxisAngle({0, 0, 1}, t * kPi / 2));
    EXPECT_NEAR(s.Length(), 1, 1e-6f);
  }
}

TEST(QuatTest, SlerpTakesShorterArc) {
  const TQuat a = AxisAngle({0, 0, 1}, 0.3f);
  const TQuat b = AxisAngle({0, 1, 0}, 1.2f);
  const TQuat negB = -1.0f * b;
  ExpectNear(TQuat::Slerp(a, negB, 0.4f), TQuat::Slerp(a, b, 0.4f));
  // Opposite quaternions are the same rotation: the path stays at a.
  const TQuat negA = -1.0f * a;
  ExpectNear(TQuat::Slerp(a, negA, 1), a);
  ExpectNear(TQuat::Slerp(a, negA, 0.5f), a);
}

TEST(QuatTest, SlerpOfNearlyParallelQuaternionsIsNormalisedBlend) {
  const TQuat a = TQuat::Identity;
  // cos(theta) = 0.995: above the 0.99 threshold.
  const TQuat b(std::sqrt(1 - 0.995f * 0.995f), 0, 0, 0.995f);
  ASSERT_GE(TQuat::Dot(a, b), 0.99f);
  TQuat blend = 0.7f * a;
  blend += 0.3f * b;
  blend.Normalize();
  EXPECT_EQ(TQuat::Slerp(a, b, 0.3f), blend);
}

TEST(QuatTest, SlerpOfOutOfRangeCosineStaysFinite) {
  // Non-unit inputs whose dot product is outside -1..1 fall back to the linear blend.
  const TQuat big(0, 0, 0, 2);
  ExpectNear(TQuat::Slerp(big, big, 0.5f), TQuat::Identity);
  ExpectNear(TQuat::Slerp(big, -1.0f * big, 0.5f), TQuat::Identity);
}

}  // namespace
}  // namespace FW51
