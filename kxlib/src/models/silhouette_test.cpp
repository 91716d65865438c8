#include "models/silhouette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/renderer.h"
#include "testing/engine_platform.h"
#include "testing/gl_recorder.h"

namespace FW51 {
namespace {

constexpr int kSize = 100;

TNormalTexturedVertex Vertex(const TVec3& p, const TVec3& n) {
  return {p.x, p.y, p.z, n.x, n.y, n.z, 0, 0};
}

TVec3 PositionOf(const TColorTexturedVertex& v) { return {v.x, v.y, v.z}; }

// The eye at the origin looking down -z; identity projection over a 100 x 100 viewport, so a
// point (x, y, z) lands on the screen at ((x + 1) * 50, (1 - y) * 50).
class SilhouetteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TSilhouette::FreeBuffers();
    TRenderer::GetInstance()->SetViewport(TRect(0, 0, kSize, kSize));
  }
  void TearDown() override { TRenderer::DeleteInstance(); }

  std::vector<TColorTexturedVertex> Build(const std::vector<TNormalTexturedVertex>& vertices,
                                          const std::vector<uint16_t>& indices = {},
                                          float width = 3.0f) {
    TSilhouette silhouette(width, TColor(1, 0, 0, 1));
    int count = -1;
    const TColorTexturedVertex* records = silhouette.Build(
        vertices.data(), static_cast<int>(vertices.size()),
        indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()), count);
    EXPECT_GE(count, 0);
    if (count > 0) EXPECT_NE(records, nullptr);
    return records ? std::vector<TColorTexturedVertex>(records, records + count)
                   : std::vector<TColorTexturedVertex>{};
  }

  kxtest::TGLRecorder recorder;
};

// A triangle in z = -5 whose corner c faces away from the eye, shifted along x.
std::vector<TNormalTexturedVertex> Crossed(float shift = 0.0f) {
  return {Vertex({shift, 0, -5}, {0, 0, 1}), Vertex({shift + 0.5f, 0, -5}, {0, 0, 1}),
          Vertex({shift, 0.5f, -5}, {0, 0, -1})};
}

TEST_F(SilhouetteTest, ATriangleFacingOneWayHasNoOutline) {
  EXPECT_TRUE(Build({Vertex({0, 0, -5}, {0, 0, 1}), Vertex({1, 0, -5}, {0, 0, 1}),
                     Vertex({0, 1, -5}, {0.3f, 0, 1})})
                  .empty());
  EXPECT_TRUE(Build({Vertex({0, 0, -5}, {0, 0, -1}), Vertex({1, 0, -5}, {0, 0, -1}),
                     Vertex({0, 1, -5}, {0, 0, -1})})
                  .empty());
  TSilhouette silhouette(3.0f, TColor());
  int count = 7;
  EXPECT_EQ(silhouette.Build(nullptr, 0, nullptr, 0, count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(SilhouetteTest, OneVertexFacingAwayGivesOneBandOfTheLineWidth) {
  const std::vector<TColorTexturedVertex> band = Build(Crossed());
  ASSERT_EQ(band.size(), 6u);
  for (const TColorTexturedVertex& v : band) EXPECT_EQ(v.color, 0xFFFF0000u);
  // Two triangles: s0 - o, s0 + o, s1 + o, s1 + o, s1 - o, s0 - o.
  EXPECT_EQ(PositionOf(band[0]), PositionOf(band[5]));
  EXPECT_EQ(PositionOf(band[2]), PositionOf(band[3]));
  const TVec3 across = PositionOf(band[1]) - PositionOf(band[0]);
  EXPECT_NEAR(across.Length(), 3.0f, 1e-4f);
  const TVec3 along = PositionOf(band[2]) - PositionOf(band[1]);
  EXPECT_NEAR(TVec3::Dot(across, along), 0.0f, 1e-3f);
  // The first crossing, on edge (b, c), is the midpoint: the two facings are equal in size.
  const TVec3 s0 = (PositionOf(band[0]) + PositionOf(band[1])) * 0.5f;
  EXPECT_NEAR(s0.x, 62.5f, 1e-3f);
  EXPECT_NEAR(s0.y, 37.5f, 1e-3f);
  EXPECT_NEAR(s0.z, -5.0f, 1e-5f);

  // The same triangle through indices, and a diagonal segment of another width.
  EXPECT_EQ(Build(Crossed(), {2, 1, 0, 0, 1}).size(), 6u);  // the incomplete triangle ignored
  const std::vector<TNormalTexturedVertex> diagonal = {Vertex({0, 0, -5}, {0, 0, 1}),
                                                       Vertex({0.5f, 0.5f, -5}, {0, 0, -1}),
                                                       Vertex({0.5f, -0.5f, -5}, {0, 0, 1})};
  const std::vector<TColorTexturedVertex> wide = Build(diagonal, {}, 8.0f);
  ASSERT_EQ(wide.size(), 6u);
  EXPECT_NEAR((PositionOf(wide[1]) - PositionOf(wide[0])).Length(), 8.0f, 1e-4f);
}

TEST_F(SilhouetteTest, ACrossingAtAZeroFacingLiesOnThatVertex) {
  // Corner a is seen edge-on (its normal across the view direction), b faces the eye, c away.
  TVec3 edgeOn(5, 0, 1);
  edgeOn.Normalize();
  const std::vector<TColorTexturedVertex> band =
      Build({Vertex({1, 0, -5}, edgeOn), Vertex({0.5f, 0, -5}, {0, 0, 1}),
             Vertex({0.5f, 0.5f, -5}, {0, 0, -1})});
  ASSERT_EQ(band.size(), 6u);
  const TVec3 s0 = (PositionOf(band[0]) + PositionOf(band[1])) * 0.5f;
  const TVec3 s1 = (PositionOf(band[2]) + PositionOf(band[4])) * 0.5f;
  // Edge (a, b) crosses at a itself: screen (100, 50).
  EXPECT_TRUE(std::fabs(s0.x - 100.0f) < 1e-3f || std::fabs(s1.x - 100.0f) < 1e-3f);
  EXPECT_TRUE(std::fabs(s0.y - 50.0f) < 1e-3f || std::fabs(s1.y - 50.0f) < 1e-3f);
}

TEST_F(SilhouetteTest, AVertexAtTheEyeFacesNeitherWay) {
  // Corner a sits at the eye (the origin): its facing is 0, so edge (a, b) crosses at a.
  const std::vector<TColorTexturedVertex> band =
      Build({Vertex({0, 0, 0}, {0, 0, 1}), Vertex({0.5f, 0, -5}, {0, 0, 1}),
             Vertex({0, 0.5f, -5}, {0, 0, -1})});
  ASSERT_EQ(band.size(), 6u);
  for (const TColorTexturedVertex& v : band) {
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  }
  const TVec3 s0 = (PositionOf(band[0]) + PositionOf(band[1])) * 0.5f;
  EXPECT_NEAR(s0.x, 50.0f, 1e-3f);
  EXPECT_NEAR(s0.y, 50.0f, 1e-3f);
}

TEST_F(SilhouetteTest, TheOutputGrowsAndKeepsWhatItHolds) {
  std::vector<TNormalTexturedVertex> eight;
  for (int i = 0; i < 8; ++i) {
    for (const auto& v : Crossed(static_cast<float>(i) * 0.1f)) eight.push_back(v);
  }
  const std::vector<TColorTexturedVertex> first = Build(eight);
  ASSERT_EQ(first.size(), 48u);
  EXPECT_EQ(TSilhouette::GetOutputCapacity(), TSilhouette::kInitialOutput);
  EXPECT_EQ(TSilhouette::GetFacingCapacity(), 36);  // 24 vertices and half again

  std::vector<TNormalTexturedVertex> nine = eight;
  for (const auto& v : Crossed(0.8f)) nine.push_back(v);
  const std::vector<TColorTexturedVertex> grown = Build(nine);
  ASSERT_EQ(grown.size(), 54u);
  EXPECT_EQ(TSilhouette::GetOutputCapacity(), 81);  // (48 + 6) * 3 / 2
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(PositionOf(grown[i]), PositionOf(first[i])) << i;
  }
  // Triangles naming a vertex past the count are skipped.
  EXPECT_EQ(Build(Crossed(), {0, 1, 2, 0, 1, 3}).size(), 6u);
}

TEST(SilhouetteBuffersTest, ThePlatformObjectFreesThem) {
  kxtest::TGLRecorder recorder;
  std::unique_ptr<TPlatform> platform = kxtest::MakePlatform();
  const std::vector<TNormalTexturedVertex> vertices = Crossed();
  TSilhouette silhouette(1.0f, TColor());
  int count = 0;
  silhouette.Build(vertices.data(), 3, nullptr, 0, count);
  EXPECT_GT(TSilhouette::GetOutputCapacity(), 0);
  platform.reset();
  EXPECT_EQ(TSilhouette::GetOutputCapacity(), 0);
  EXPECT_EQ(TSilhouette::GetFacingCapacity(), 0);
}

}  // namespace
}  // namespace FW51
