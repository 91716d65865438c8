/*
 * Feeds small COLLADA documents, assembled as strings, through the importer and checks the meshes
 * that come out: shared vertices, unit scaling, flipped texture coordinates, colours, primitive
 * kinds and the vertex limit. Geometries and Group wrap XML fragments into whole documents, so a
 * test spells out little more than the part it is about. The fixture supplies Import, Meshes,
 * Traced, the traced lines and the asset manager. Several tests import more than once and read
 * Meshes() as the result of the latest call, so vertex pointers have to be fetched again after
 * each Import.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "models/dae_importer.h"
#include "models/dae_test_fixtures.h"
#include "models/model.h"
#include "render/renderer.h"

namespace FW51 {
namespace {

using daetest::DaeTest;
using daetest::Document;
using daetest::FloatSource;
using daetest::Geometry;

std::string Geometries(const std::string& geometries) {
  return Document("<library_geometries>" + geometries + "</library_geometries>");
}

// A geometry "g" of positions and one group whose inputs are a VERTEX (offset 0) and more.
std::string Group(const std::string& kind, const std::string& count, const std::string& inputs,
                  const std::string& p, const std::string& sources = "",
                  const std::string& positions = "0 0 0  1 0 0  0 1 0  1 1 0", int vertices = 4) {
  // With an empty p the element is left out altogether instead of being written empty, which the
  // "no p" case below relies on. The vertices argument is not derived from the positions: the
  // default 4 fits the default twelve numbers, and a caller passing other positions must pass
  // their count too.
  return Geometries(Geometry("g", positions, vertices,
                             sources + "<" + kind + " count='" + count + "' material='m'>" +
                                 "<input offset='0' semantic='VERTEX' source='#g-vertices'/>" +
                                 inputs + (p.empty() ? "" : "<p>" + p + "</p>") + "</" + kind +
                                 ">"));
}

// Vertices are shared only where position and normal both agree. Each of the 8 corners lies on
// three faces with different normals, so 8 * 3 = 24 vertices remain, while 6 faces of two
// triangles still need 36 indices.
TEST_F(DaeTest, ACubeOfEightPositionsAndSixNormalsGivesTwentyFourVertices) {
  TDaeImporter& cube = Import(daetest::CubeDocument());
  EXPECT_TRUE(cube.GetSuccess());
  ASSERT_EQ(Meshes().size(), 1u);
  TMesh& mesh = *Meshes()[0];
  EXPECT_EQ(mesh.GetName(), str("box"));
  EXPECT_EQ(mesh.GetVertexCount(), 24);
  EXPECT_EQ(mesh.GetIndexCount(), 36);
  EXPECT_EQ(mesh.GetPrimitive(), TRenderer::kTriangles);
  ASSERT_NE(mesh.GetNormalTexturedVertices(), nullptr);
  // Equal position and normal pairs collapse in the set, so 24 entries from 24 vertices prove that
  // no pair was written twice.
  std::set<std::tuple<float, float, float, float, float, float>> distinct;
  for (int i = 0; i < mesh.GetVertexCount(); ++i) {
    const TNormalTexturedVertex& v = mesh.GetNormalTexturedVertices()[i];
    // The check below also fixes the size of the cube: corner (1, 1, 1) with normal (0, 0, 1)
    // gives exactly 1 because the faces lie at distance 1 from the origin.
    distinct.insert({v.x, v.y, v.z, v.nx, v.ny, v.nz});
    // Each corner's normal is the normal of a face it lies on.
    EXPECT_EQ(v.x * v.nx + v.y * v.ny + v.z * v.nz, 1.0f) << i;
  }
  EXPECT_EQ(distinct.size(), 24u);
  // The first triangle's corners come first, in order.
  EXPECT_EQ(std::vector<uint16_t>(mesh.GetIndices(), mesh.GetIndices() + 6),
            (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  // A built mesh is also registered with the asset manager under the geometry's id, as the same
  // object.
  EXPECT_EQ(manager.GetAsset("box"), Meshes()[0]);
  EXPECT_TRUE(lines.empty());
}

TEST_F(DaeTest, AUnitOfACentimetreScalesPositions) {
  Import(Document("<library_geometries>" +
                      Geometry("g", "100 0 0  0 250 0  0 0 -50", 3,
                               "<triangles count='1'><input offset='0' semantic='VERTEX' "
                               "source='#g-vertices'/><p>0 1 2</p></triangles>") +
                      "</library_geometries>",
                  "0.01"));
  ASSERT_EQ(Meshes().size(), 1u);
  const TNormalTexturedVertex* v = Meshes()[0]->GetNormalTexturedVertices();
  EXPECT_FLOAT_EQ(v[0].x, 1.0f);
  EXPECT_EQ(v[0].y, 0.0f);
  EXPECT_EQ(v[0].z, 0.0f);
  EXPECT_FLOAT_EQ(v[1].y, 2.5f);
  EXPECT_FLOAT_EQ(v[2].z, -0.5f);
}

// Both meshes keep the name "g"; only the key in the asset manager changes, so that the second
// does not collide with the first.
TEST_F(DaeTest, TwoGroupsOfOneGeometryRegisterItsIdAndItsIdFollowedByAnUnderscore) {
  TDaeImporter& read = Import(Geometries(Geometry(
      "g", "0 0 0 1 0 0 0 1 0", 3, daetest::Triangle("first") + daetest::Triangle("second"))));
  EXPECT_TRUE(read.GetSuccess());
  ASSERT_EQ(Meshes().size(), 2u);
  EXPECT_EQ(Meshes()[0]->GetName(), str("g"));
  EXPECT_EQ(Meshes()[1]->GetName(), str("g"));
  EXPECT_EQ(manager.GetAsset("g"), Meshes()[0]);
  EXPECT_EQ(manager.GetAsset("g_"), Meshes()[1]);
}

TEST_F(DaeTest, TextureCoordinatesAreFlippedAndTakenFromTheLowestSetWithASource) {
  const std::string uvs = FloatSource("uv", "0.25 0.25  1 0  0 1", 3, {"S", "T"});
  // Set 1 is the lowest set present here, so it is used even though no set 0 exists.
  Import(Group("triangles", "1", "<input offset='1' semantic='TEXCOORD' source='#uv' set='1'/>",
               "0 0 1 1 2 2", uvs));
  ASSERT_EQ(Meshes().size(), 1u);
  const TNormalTexturedVertex* v = Meshes()[0]->GetNormalTexturedVertices();
  // The stored v is 1 minus the one in the document: 0.25 becomes 0.75, 0 becomes 1 and 1 becomes
  // 0. The u coordinate is left as it is.
  EXPECT_EQ(v[0].u, 0.25f);
  EXPECT_EQ(v[0].v, 0.75f);
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[1].v, 1.0f);
  EXPECT_EQ(v[2].v, 0.0f);

  // Set 0 without a source gives way to set 2; one component gives v = 0.
  Import(Group("triangles", "1",
               "<input offset='1' semantic='TEXCOORD' source='#nowhere' set='0'/>"
               "<input offset='2' semantic='TEXCOORD' source='#u' set='2'/>",
               "0 0 0 1 0 1 2 0 2", FloatSource("u", "0.5 0.75 1", 3, {"S"})));
  ASSERT_EQ(Meshes().size(), 1u);
  // The pointer taken from the first import must be replaced here. Vertex 1 has the indices 1 0 1,
  // and the chosen input at offset 2 picks element 1, which is 0.75. The missing second component
  // gives v = 0 directly, not a flipped 0, which would be 1.
  v = Meshes()[0]->GetNormalTexturedVertices();
  EXPECT_EQ(v[1].u, 0.75f);
  EXPECT_EQ(v[1].v, 0.0f);
}

// The number of indices per vertex is the number of inputs, here 2, so one triangle takes 3 * 2 =
// 6 of the twelve numbers. Had the rest been read, position 3 would have added a fourth vertex.
TEST_F(DaeTest, IndicesPerVertexFollowTheInputs) {
  // Two inputs and a count of 1: six indices for one triangle, the rest of "p" unread.
  Import(Group("triangles", "1", "<input offset='1' semantic='NORMAL' source='#n'/>",
               "0 0 1 0 2 0 3 0 3 0 3 0", FloatSource("n", "0 0 1", 1, {"X", "Y", "Z"})));
  ASSERT_EQ(Meshes().size(), 1u);
  EXPECT_EQ(Meshes()[0]->GetVertexCount(), 3);
  EXPECT_EQ(Meshes()[0]->GetIndexCount(), 3);

  // The expected index counts follow from the count of primitives n: 2n for lines, n + 1 for a
  // line strip, n + 2 for a fan or a strip and 3n for triangles. In the last row three of the six
  // indices are missing; they read as 0 and the mesh is still built.
  const struct {
    const char* kind;
    const char* count;
    const char* p;
    int primitive;
    int indices;
  } kKinds[] = {{"lines", "2", "0 1 2 3", TRenderer::kLines, 4},
                {"linestrip", "2", "0 1 2", TRenderer::kLineStrip, 3},
                {"trifans", "2", "0 1 3 2", TRenderer::kTriangleFan, 4},
                {"tristrips", "2", "0 1 2 3", TRenderer::kTriangleStrip, 4},
                // Fewer numbers than the count asks for: zeros.
                {"triangles", "2", "0 1 2", TRenderer::kTriangles, 6}};
  for (const auto& row : kKinds) {
    Import(Group(row.kind, row.count, "", row.p));
    // An assertion that stops the test, since the next lines index the first mesh.
    ASSERT_EQ(Meshes().size(), 1u) << row.kind;
    EXPECT_EQ(Meshes()[0]->GetPrimitive(), row.primitive) << row.kind;
    EXPECT_EQ(Meshes()[0]->GetIndexCount(), row.indices) << row.kind;
  }
}

// The document has lines, a polygon list and triangles in that order, yet the triangles come out
// first: mesh order depends on the kind of group, not on its place in the document. The polygon
// list is passed over without failing the import.
TEST_F(DaeTest, GroupsAreReadKindByKindAndPolygonListsNotAtAll) {
  TDaeImporter& read = Import(Geometries(
      Geometry("g", "0 0 0 1 0 0 0 1 0", 3,
               "<lines count='1'><input offset='0' semantic='VERTEX' source='#g-vertices'/>"
               "<p>0 1</p></lines>"
               "<polylist count='1'><input offset='0' semantic='VERTEX' source='#g-vertices'/>"
               "<vcount>3</vcount><p>0 1 2</p></polylist>"
               "<triangles count='1'><input offset='0' semantic='VERTEX' source='#g-vertices'/>"
               "<p>0 1 2</p></triangles>")));
  EXPECT_TRUE(read.GetSuccess());
  ASSERT_EQ(Meshes().size(), 2u);
  EXPECT_EQ(Meshes()[0]->GetPrimitive(), TRenderer::kTriangles);
  EXPECT_EQ(Meshes()[1]->GetPrimitive(), TRenderer::kLines);
}

TEST_F(DaeTest, EveryKindOfGroupOfOneGeometry) {
  TDaeImporter& read = Import(daetest::ShapesDocument());
  EXPECT_TRUE(read.GetSuccess());
  // The rows stand in the order in which the importer reads the kinds, so a change to that order
  // breaks this table. The last field tells which of the two vertex formats the mesh must have.
  const struct {
    int primitive;
    int vertices;
    int indices;
    bool colored;
  } kMeshes[] = {{TRenderer::kTriangles, 4, 6, false},
                 {TRenderer::kTriangleFan, 5, 5, true},
                 {TRenderer::kTriangleStrip, 4, 4, false},
                 {TRenderer::kLines, 3, 4, false},
                 {TRenderer::kLineStrip, 4, 4, false}};
  ASSERT_EQ(Meshes().size(), std::size(kMeshes));
  for (size_t i = 0; i < std::size(kMeshes); ++i) {
    TMesh& mesh = *Meshes()[i];
    EXPECT_EQ(mesh.GetName(), str("shapes"));
    EXPECT_EQ(mesh.GetPrimitive(), kMeshes[i].primitive) << i;
    EXPECT_EQ(mesh.GetVertexCount(), kMeshes[i].vertices) << i;
    EXPECT_EQ(mesh.GetIndexCount(), kMeshes[i].indices) << i;
    EXPECT_EQ(mesh.GetColorTexturedVertices() != nullptr, kMeshes[i].colored) << i;
  }
  // The fan's tip is red; the strip's third vertex has set 0's coordinate (0, 1) flipped.
  EXPECT_EQ(Meshes()[1]->GetColorTexturedVertices()[0].color, 0x00FF0000u);
  EXPECT_EQ(Meshes()[2]->GetNormalTexturedVertices()[2].u, 0.0f);
  EXPECT_EQ(Meshes()[2]->GetNormalTexturedVertices()[2].v, 0.0f);
  // The document's v of 0 for this vertex is stored as 1.
  EXPECT_EQ(Meshes()[2]->GetNormalTexturedVertices()[1].u, 1.0f);
  EXPECT_EQ(Meshes()[2]->GetNormalTexturedVertices()[1].v, 1.0f);
  // All five meshes become parts of a single model, since one node can instance a geometry with
  // several groups.
  ASSERT_EQ(read.GetModels().Count(), 1);
  EXPECT_EQ((*read.GetModels().Front())->GetMeshData().Count(), 5);
}

// A mesh holds one vertex format, and the getter of the other format returns null. A COLOR input
// selects the coloured format only while there is no NORMAL input.
TEST_F(DaeTest, AColourInputWithoutNormalsGivesColourVerticesOfAlphaZero) {
  Import(Group("triangles", "1", "<input offset='1' semantic='COLOR' source='#c'/>", "0 0 1 1 2 0",
               FloatSource("c", "1 0.5 0  0 0 1", 2, {"R", "G", "B"})));
  ASSERT_EQ(Meshes().size(), 1u);
  TMesh& mesh = *Meshes()[0];
  EXPECT_EQ(mesh.GetNormalTexturedVertices(), nullptr);
  ASSERT_NE(mesh.GetColorTexturedVertices(), nullptr);
  // Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest eight. The green of 0.5
  // gives 0.5 * 255 = 127.5, cut down to 127 or 0x7F. The top byte stays 0.
  EXPECT_EQ(mesh.GetColorTexturedVertices()[0].color, 0x00FF7F00u);
  EXPECT_EQ(mesh.GetColorTexturedVertices()[1].color, 0x000000FFu);

  // With normals the colour is dropped.
  Import(Group("triangles", "1",
               "<input offset='1' semantic='COLOR' source='#c'/>"
               "<input offset='1' semantic='NORMAL' source='#n'/>",
               "0 0 0 1 0 0 2 0 0",
               FloatSource("c", "1 0.5 0", 1, {"R", "G", "B"}) +
                   FloatSource("n", "0 0 1", 1, {"X", "Y", "Z"})));
  // Three inputs mean three indices per vertex although COLOR and NORMAL share offset 1, so the
  // third number of each vertex is read by neither.
  ASSERT_EQ(Meshes().size(), 1u);
  ASSERT_NE(Meshes()[0]->GetNormalTexturedVertices(), nullptr);
  EXPECT_EQ(Meshes()[0]->GetNormalTexturedVertices()[0].nz, 1.0f);
}

TEST_F(DaeTest, BrokenGroupsBuildNothing) {
  const std::string normals = FloatSource("n", "0 0 1  0 1 0", 2, {"X", "Y", "Z"});
  const std::string normalInput = "<input offset='1' semantic='NORMAL' source='#n'/>";
  // Valid indices run from 0 to the element count less one, so 4 fails for four positions and 2
  // fails for two normals. The short source has 8 numbers where 3 positions need 9. An offset of 2
  // fails because two inputs allow only offsets 0 and 1.
  const struct {
    const char* what;
    std::string document;
    const char* traced;  // null: no line
  } kCases[] = {
      {"a position index past the positions", Group("triangles", "1", "", "0 1 4"),
       "index 4 lies outside a source of 4 elements"},
      {"a negative index", Group("triangles", "1", "", "0 -1 2"),
       "index -1 lies outside a source of 4 elements"},
      {"a normal index past the normals",
       Group("triangles", "1", normalInput, "0 0 1 1 2 2", normals),
       "index 2 lies outside a source of 2 elements"},
      {"positions shorter than their accessor",
       Group("triangles", "1", "", "0 1 2", "", "0 0 0  1 0 0  0 1", 3),
       "a source holds fewer values than its accessor reads"},
      {"an offset past the indices of a vertex",
       Group("triangles", "1", "<input offset='2' semantic='NORMAL' source='#n'/>", "0 0 1 1 2 2",
             normals),
       "an input's offset lies outside the 2 indices of a vertex"},
      {"no VERTEX input",
       Geometries(Geometry("g", "0 0 0 1 0 0 0 1 0", 3,
                           "<triangles count='1'><input offset='0' semantic='NORMAL' "
                           "source='#g-positions'/><p>0 1 2</p></triangles>")),
       "a triangles group of geometry g is not built: it has no positions"},
      {"no positions",
       Geometries("<geometry id='g'><mesh><vertices id='v'/><triangles count='1'>"
                  "<input offset='0' semantic='VERTEX' source='#v'/><p>0 1 2</p></triangles>"
                  "</mesh></geometry>"),
       "it has no positions"},
      {"no p", Group("triangles", "1", "", ""), nullptr},
      {"a count of 0", Group("triangles", "0", "", "0 1 2"), nullptr},
  };
  for (const auto& row : kCases) {
    // Lines are emptied before each case so that a message traced for one row cannot satisfy the
    // next or upset a row that expects silence.
    lines.clear();
    TDaeImporter& read = Import(row.document);
    // The rows that expect no line still expect a failed import, so a failure is not always
    // accompanied by a message.
    EXPECT_FALSE(read.GetSuccess()) << row.what;
    EXPECT_TRUE(Meshes().empty()) << row.what;
    if (row.traced) {
      EXPECT_TRUE(Traced(row.traced)) << row.what << ": " << (lines.empty() ? "" : lines[0]);
    } else {
      // The message after the check is evaluated only when the check fails, and then lines has at
      // least one entry to print.
      EXPECT_TRUE(lines.empty()) << row.what << ": " << lines[0];
    }
  }

  // The other groups of the geometry are still built.
  TDaeImporter& read = Import(Geometries(Geometry(
      "g", "0 0 0 1 0 0 0 1 0", 3, daetest::Triangle("", "0 1 9") + daetest::Triangle(""))));
  // Index 9 spoils the first group alone. A false result therefore does not mean that nothing was
  // imported.
  EXPECT_FALSE(read.GetSuccess());
  EXPECT_EQ(Meshes().size(), 1u);
}

// Lines through distinct positions 0, 1, 2, ...: one vertex per index.
std::string DistinctLines(int vertices) {
  // For 4 vertices this gives the positions (0, 0, 0) to (3, 0, 0), the indices 0 1 2 3 and a
  // count of 2 lines. The number should be even, because an odd one loses its last index in the
  // division. Whole numbers of this size are exact as floats, so no two positions coincide.
  std::string positions;
  std::string p;
  for (int i = 0; i < vertices; ++i) {
    positions += std::to_string(i) + " 0 0 ";
    p += std::to_string(i) + " ";
  }
  return Group("lines", std::to_string(vertices / 2), "", p, "", positions, vertices);
}

// Indices are 16 bits wide, so they can address 65536 vertices, 0 to 65535. The full mesh must be
// accepted, with its last index still intact.
TEST_F(DaeTest, AMeshHoldsAtMost65536Vertices) {
  TDaeImporter& full = Import(DistinctLines(TDaeImporter::kMaxVertices));
  EXPECT_TRUE(full.GetSuccess());
  ASSERT_EQ(Meshes().size(), 1u);
  EXPECT_EQ(Meshes()[0]->GetVertexCount(), 65536);
  EXPECT_EQ(Meshes()[0]->GetIndices()[65535], 65535);

  // One more line needs two more ends, hence 2 and not 1. The group is then dropped whole; it is
  // neither cut short nor split.
  TDaeImporter& over = Import(DistinctLines(TDaeImporter::kMaxVertices + 2));
  EXPECT_FALSE(over.GetSuccess());
  EXPECT_TRUE(Meshes().empty());
  EXPECT_TRUE(Traced("it has more than 65536 vertices"));
}

}  // namespace
}  // namespace FW51
