/*
 * Tests how meshes complete their normals, how they travel through messages and which messages are
 * refused. The normal tests construct TMeshImpl directly with zero normals and compare the result
 * with faces worked out by hand. The message tests go through CreateFromMessage, and there the
 * fixture's asset manager shows what was registered while its debug hook collects the trace lines.
 * The cast test needs neither and runs without the fixture.
 */
#include "models/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/system.h"
#include "models/f3d_test_fixtures.h"

namespace FW51 {
namespace {

using namespace f3dtest;

TVec3 NormalOf(const TNormalTexturedVertex& v) { return {v.nx, v.ny, v.nz}; }

// Compares with a small tolerance per component, since normalising rounds.
void ExpectNear(const TVec3& a, const TVec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.z, b.z, 1e-6f);
}

// Every normal starts as (0, 0, 0), which marks it as missing, so the constructor has to work it
// out.
std::vector<TNormalTexturedVertex> Lit(const std::vector<TVec3>& positions) {
  std::vector<TNormalTexturedVertex> vertices;
  for (const TVec3& p : positions) vertices.push_back({p.x, p.y, p.z, 0, 0, 0, 0, 0});
  return vertices;
}

// The member order matters: lines is declared before the hook that writes to it, so it is built
// earlier and destroyed later. GoogleTest makes a new fixture for each test, so lines starts
// empty.
class MeshTest : public testing::Test {
 protected:
  // Installed before the test body, so that registration and lookup use this manager.
  void SetUp() override { TAssetManager::SetInstance(&manager); }

  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

TEST_F(MeshTest, MissingNormalsAreTheNormalisedSumOfTheirFaces) {
  // Two triangles sharing the edge 0-2: a small one in z = 0 and a large one in x = 0.
  std::vector<TNormalTexturedVertex> vertices = Lit({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 3}});
  vertices[1].nx = 0.5f;  // a given normal stays as it is, unnormalised
  TMeshImpl mesh("Corner", vertices, {0, 1, 2, 0, 2, 3}, 4);
  const TNormalTexturedVertex* out = mesh.GetNormalTexturedVertices();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(mesh.GetColorTexturedVertices(), nullptr);
  // Faces (unnormalised): (0, 0, 1) with area 1/2 and (3, 0, 0) with area 3/2.
  TVec3 shared(3, 0, 1);
  // Vertices 0 and 2 lie on both faces, so their sum is (3, 0, 1), about (0.949, 0, 0.316) once
  // normalised. Equal weights would have given (0.707, 0, 0.707) instead.
  shared.Normalize();
  ExpectNear(NormalOf(out[0]), shared);
  ExpectNear(NormalOf(out[2]), shared);
  ExpectNear(NormalOf(out[1]), TVec3(0.5f, 0, 0));
  // Only the large face touches vertex 3, so (3, 0, 0) shrinks to length 1.
  ExpectNear(NormalOf(out[3]), TVec3(1, 0, 0));

  // Every normal given: nothing changes.
  std::vector<TNormalTexturedVertex> given = Lit({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // A length of 2 would show up as 1 if given normals were normalised too.
  for (auto& v : given) v.ny = 2;
  TMeshImpl untouched("Given", given, {0, 1, 2}, 4);
  for (int i = 0; i < 3; ++i)
    ExpectNear(NormalOf(untouched.GetNormalTexturedVertices()[i]), {0, 2, 0});
}

TEST_F(MeshTest, LinesAndPointsGetNoNormals) {
  // The same three indices would form a face under primitive 4; under these kinds the normals must
  // stay zero.
  for (int primitive : {1, 2, 3}) {
    TMeshImpl mesh("Lines", Lit({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), {0, 1, 2}, primitive);
    for (int i = 0; i < 3; ++i) ExpectNear(NormalOf(mesh.GetNormalTexturedVertices()[i]), {});
  }
}

TEST_F(MeshTest, AFlatStripAndAFanGetOneNormalEverywhere) {
  // Four triangles of a strip in z = 0: every second one turns the other way round, so its
  // corners are taken (j+1, j, j+2) and all faces point the same way.
  TMeshImpl strip("Strip", Lit({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}}),
                  {0, 1, 2, 3, 4, 5}, 5);
  // The first face is (0, 1, 0) x (1, 0, 0) = (0, 0, -1). Without the swap the second would be (0,
  // 0, 1), and vertex 1, which lies on just those two, would sum to zero.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(NormalOf(strip.GetNormalTexturedVertices()[i]), {0, 0, -1});
  }
  TMeshImpl fan("Fan", Lit({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}}),
                {0, 1, 2, 3, 4}, 6);
  // Each of the three faces adds (0, 0, 1), so the shared vertex 0 collects (0, 0, 3) before
  // normalising.
  for (int i = 0; i < 5; ++i) ExpectNear(NormalOf(fan.GetNormalTexturedVertices()[i]), {0, 0, 1});
  // A vertex no triangle uses keeps (0, 0, 0).
  TMeshImpl lonely("Lonely", Lit({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}), {0, 1, 2}, 4);
  ExpectNear(NormalOf(lonely.GetNormalTexturedVertices()[3]), {});
}

TEST_F(MeshTest, MeshesFromMessagesAreRegisteredAndWriteThemselvesBack) {
  FwProtoBuf::Mesh message;
  FillMesh(&message, "Body", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3},
           FwProtoBuf::TRIANGLE_STRIP);
  // Different values for u and v, so that exchanging them would be noticed.
  TVec2ToVec2(TVec2(0.25f, 0.75f), message.mutable_vertices(3)->mutable_tex_coord());
  std::shared_ptr<TMesh> mesh = TMeshImpl::CreateFromMessage("models/chef", message);
  ASSERT_NE(mesh, nullptr);
  // The manager must hold the very object that was returned, not an equal one.
  EXPECT_EQ(manager.GetAsset("models/chef<Body>"), mesh);
  EXPECT_STREQ(mesh->GetClassName(), "TMesh");
  EXPECT_TRUE(mesh->IsKindOf(TAsset::ClassId()));
  EXPECT_EQ(mesh->GetState(), TAsset::kLoaded);
  EXPECT_EQ(mesh->GetPrimitive(), 5);
  EXPECT_EQ(mesh->GetVertexCount(), 4);
  ASSERT_EQ(mesh->GetIndexCount(), 6);
  EXPECT_EQ(mesh->GetIndices()[5], 3);

  FwProtoBuf::Mesh written;
  mesh->ToMessage(&written);
  EXPECT_EQ(written.vertex_format(), FwProtoBuf::POSITION_NORMAL_TEXCOORD);
  EXPECT_EQ(written.primitive(), FwProtoBuf::TRIANGLE_STRIP);
  // Another container name gives the copy its own key beside the first mesh.
  std::shared_ptr<TMesh> back = TMeshImpl::CreateFromMessage("copy", written);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetVertexCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const TNormalTexturedVertex& a = mesh->GetNormalTexturedVertices()[i];
    const TNormalTexturedVertex& b = back->GetNormalTexturedVertices()[i];
    // Exact equality is intended: a normal that is not zero counts as given on the way back in and
    // is not normalised a second time.
    EXPECT_EQ(std::vector<float>({a.x, a.y, a.z, a.nx, a.ny, a.nz, a.u, a.v}),
              std::vector<float>({b.x, b.y, b.z, b.nx, b.ny, b.nz, b.u, b.v}));
  }
  EXPECT_EQ(std::vector<uint16_t>(back->GetIndices(), back->GetIndices() + 6),
            std::vector<uint16_t>(mesh->GetIndices(), mesh->GetIndices() + 6));
  EXPECT_TRUE(lines.empty());
}

TEST_F(MeshTest, ColouredMeshesKeepTheirColours) {
  FwProtoBuf::Mesh message;
  // The empty index list also covers a mesh drawn without indices.
  FillMesh(&message, "Glow", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, FwProtoBuf::POINTS);
  message.set_vertex_format(FwProtoBuf::POSITION_COLOR_TEXCOORD);
  // Only vertex 1 gets a colour, which leaves vertex 0 to show what a missing one becomes.
  message.mutable_vertices(1)->mutable_color()->set_argb(0xFF102030u);
  std::shared_ptr<TMesh> mesh = TMeshImpl::CreateFromMessage("fx", message);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNormalTexturedVertices(), nullptr);
  const TColorTexturedVertex* vertices = mesh->GetColorTexturedVertices();
  ASSERT_NE(vertices, nullptr);
  EXPECT_EQ(vertices[0].color, 0u);  // no colour: transparent black
  EXPECT_EQ(vertices[1].color, 0xFF102030u);
  EXPECT_EQ(mesh->GetIndices(), nullptr);
  EXPECT_EQ(mesh->GetPrimitive(), 1);

  FwProtoBuf::Mesh written;
  mesh->ToMessage(&written);
  EXPECT_EQ(written.vertex_format(), FwProtoBuf::POSITION_COLOR_TEXCOORD);
  EXPECT_EQ(written.vertices(1).color().argb(), 0xFF102030u);
  // The normal must be absent from a coloured vertex, not merely zero.
  EXPECT_FALSE(written.vertices(1).has_normal());
}

TEST_F(MeshTest, MessagesThatMakeNoMesh) {
  FwProtoBuf::Mesh empty;
  empty.set_name("Empty");
  EXPECT_EQ(TMeshImpl::CreateFromMessage("m", empty), nullptr);
  EXPECT_TRUE(lines.empty());  // silently

  FwProtoBuf::Mesh odd;
  FillTriangle(&odd, "Odd");
  // A format the switch in CreateFromMessage has no case for.
  odd.set_vertex_format(FwProtoBuf::POSITION_COLOR);
  FwProtoBuf::Mesh outside;
  FillTriangle(&outside, "Outside");
  // The trace must name 70000 itself, so the check has to see the index before it is narrowed to
  // 16 bits.
  outside.set_indices(1, 70000);
  FwProtoBuf::Mesh huge;
  huge.set_name("Huge");
  // The <= makes 65537 vertices, one more than allowed.
  for (int i = 0; i <= TMeshImpl::kMaxVertices; ++i) huge.add_vertices()->mutable_position();
  // The order here is the order of the trace lines expected below.
  for (const FwProtoBuf::Mesh* message : {&odd, &outside, &huge}) {
    EXPECT_EQ(TMeshImpl::CreateFromMessage("m", *message), nullptr);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "TMeshImpl : Attempt to create a mesh with unknown vertex type 4",
                       "TMeshImpl : mesh Outside has index 70000 outside its 3 vertices; no mesh",
                       "TMeshImpl : mesh Huge has 65537 vertices, more than 65536; no mesh"}));
  // None of the refused messages may leave an entry behind.
  EXPECT_EQ(manager.GetCacheEntryCount(), 0u);
}

TEST(MeshCastTest, OnlyMeshesCastToMeshes) {
  // Constructing a mesh directly registers nothing, so no manager is needed.
  auto mesh = std::make_shared<TMeshImpl>("M", Lit({{0, 0, 0}}), std::vector<uint16_t>{}, 1);
  EXPECT_EQ(AsMesh(mesh), mesh);
  EXPECT_EQ(AsMesh(std::make_shared<TAsset>()), nullptr);
  EXPECT_EQ(AsMesh(nullptr), nullptr);
}

}  // namespace
}  // namespace FW51
