/*
 * Builds small COLLADA documents around one skin controller, imports them and checks the skinned
 * mesh that results, or that none does. TSkin holds the pieces of such a document as text with
 * working defaults; a test changes a few of them, and the fixture's Skin imports the assembled
 * text and picks out the skinned mesh. The tests cover sorting and scaling of weights, vertices
 * split from one position, the unit and the bind shape. The last three separate skins that lack
 * something, which pass quietly, from broken ones, which trace a reason and clear the success
 * flag, and from controllers that give no parts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/f3d/skin.pb.h"
#include "models/dae_importer.h"
#include "models/dae_test_fixtures.h"
#include "models/skeleton.h"
#include "models/skin_mesh.h"
#include "render/f3d_conversions.h"

namespace FW51 {
namespace {

using daetest::DaeTest;
using daetest::Document;
using daetest::FloatSource;
using daetest::Geometry;

constexpr const char* kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// A skin controller "skin" over geometry "g" (one triangle group), instanced by node "Body"
// with the skeleton rooted at node "Root", whose child is "Arm".
struct TSkin {
  // The defaults make a sound skin: three vertices, each bound to joint 0 with a weight of 1.
  std::string positions = "0 0 0  1 0 0  0 1 0";
  int positionCount = 3;
  std::string group =
      "<triangles count='1'><input offset='0' semantic='VERTEX' source='#g-vertices'/>"
      "<p>0 1 2</p></triangles>";
  // The text and its count are separate fields, so that a test can make them disagree.
  std::string joints = "Root Arm Hand";
  int jointCount = 3;
  std::string binds = std::string(kIdentity) + " " + kIdentity + " " + kIdentity;
  int bindCount = 3;
  std::string weights = "1";
  int weightCount = 1;
  std::string jointsInputs =
      "<input semantic='JOINT' source='#j'/><input semantic='INV_BIND_MATRIX' source='#ib'/>";
  std::string weightInputs =
      "<input semantic='JOINT' source='#j' offset='0'/>"
      "<input semantic='WEIGHT' source='#w' offset='1'/>";
  std::string vertexCount = "3";
  std::string vcount = "<vcount>1 1 1</vcount>";
  // Pairs of joint and weight index, in the order of weightInputs. A test that drops an input must
  // shorten this list to match.
  std::string v = "<v>0 0 0 0 0 0</v>";
  std::string extra;  // more children of "skin", before the joints
  std::string boneMatrix = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
  // Left empty, the unit is 1.
  std::string meter;
  bool hasWeights = true;

  // Puts the document together from the current fields, so changes must be made before the call.
  // The nodes Root, Arm and Hand match the default joint names, and Body is what brings the
  // controller into the scene.
  std::string Text() const {
    const std::string vertexWeights = "<vertex_weights count='" + vertexCount + "'>" +
                                      weightInputs + vcount + v + "</vertex_weights>";
    return Document(
        "<library_geometries>" + Geometry("g", positions, positionCount, group) +
            "</library_geometries><library_controllers><controller id='skin'>"
            "<skin source='#g'>" +
            extra + "<source id='j'><Name_array id='j-a' count='" + std::to_string(jointCount) +
            "'>" + joints + "</Name_array><technique_common><accessor source='#j-a' count='" +
            std::to_string(jointCount) +
            "'><param name='JOINT' type='name'/></accessor></technique_common></source>" +
            FloatSource("ib", binds, bindCount, {"T"}, "float4x4") +
            FloatSource("w", weights, weightCount, {"W"}) + "<joints>" + jointsInputs +
            "</joints>" + (hasWeights ? vertexWeights : "") +
            "</skin></controller></library_controllers>"
            "<library_visual_scenes><visual_scene id='Scene'>"
            "<node id='Root' sid='Root'><node id='Arm' sid='Arm'><matrix>" +
            boneMatrix +
            "</matrix><node id='Hand' sid='Hand'/></node></node>"
            "<node id='Body'><instance_controller url='#skin'><skeleton>#Root</skeleton>"
            "</instance_controller></node></visual_scene></library_visual_scenes>"
            "<scene><instance_visual_scene url='#Scene'/></scene>",
        meter);
  }
};

class DaeSkinTest : public DaeTest {
 protected:
  // The skinned mesh the import made, or null.
  TSkinMesh* Skin(const TSkin& skin) {
    // Each call imports afresh. The pointer returned is borrowed from the list Meshes() gives.
    Import(skin.Text());
    for (const std::shared_ptr<TMesh>& mesh : Meshes()) {
      if (mesh->IsKindOf(TSkinMesh::ClassId())) return static_cast<TSkinMesh*>(mesh.get());
    }
    return nullptr;
  }
};

// Slots beyond the given lists must look as a fresh record does: no bone, with a weight of 1 in
// the first slot and 0 in the others. Two empty lists therefore describe an untouched record.
void ExpectInfluence(const TSkinMesh::TInfluence& influence, std::vector<uint16_t> bones,
                     std::vector<float> weights) {
  for (size_t j = 0; j < 4; ++j) {
    EXPECT_EQ(influence.bones[j], j < bones.size() ? bones[j] : TSkinMesh::kNoBone) << j;
    EXPECT_FLOAT_EQ(influence.weights[j], j < weights.size() ? weights[j] : (j == 0 ? 1 : 0)) << j;
  }
}

TEST_F(DaeSkinTest, InfluencesAreSortedStrongestFirst) {
  TSkin skin;
  skin.weights = "0.1 0.6 0.3 0.25 0.2";
  skin.weightCount = 5;
  skin.vertexCount = "3";
  // Vertex 0 takes the first 6 indices, vertex 1 none and vertex 2 the remaining 12. Vertex 0
  // lists weights 0.1, 0.6 and 0.3 for joints 2, 0 and 1, so sorting must reorder all three.
  skin.vcount = "<vcount>3 0 6</vcount>";
  // Vertex 2: six influences of 0.25, 0.25, 0.2, 0.1, 0.1, 0.1.
  skin.v = "<v>2 0  0 1  1 2\n 0 3  1 3  2 4  0 0  1 0  2 0</v>";
  TSkinMesh* mesh = Skin(skin);
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(importer->GetSuccess());
  EXPECT_EQ(mesh->GetName(), str("skin"));
  // The geometry's own mesh stays first in the list and the skinned mesh, which wraps it, comes
  // second.
  EXPECT_EQ(mesh->GetInnerMesh(), Meshes()[0]);
  const std::vector<TSkinMesh::TInfluence>& influences = mesh->GetInfluences();
  ASSERT_EQ(influences.size(), 3u);
  ExpectInfluence(influences[0], {0, 1, 2}, {0.6f, 0.3f, 0.1f});
  // No influences: the first record as it starts, on no bone.
  ExpectInfluence(influences[1], {}, {});
  // Equal weights put the later joint first; four kept, brought to a sum of 1.
  ExpectInfluence(influences[2], {1, 0, 2, 2}, {0.3125f, 0.3125f, 0.25f, 0.125f});
  EXPECT_EQ(manager.GetAsset("skin"), Meshes()[1]);
  EXPECT_TRUE(lines.empty());
}

TEST_F(DaeSkinTest, AllVerticesOfADocumentPositionShareItsInfluences) {
  TSkin skin;
  // Position 0 with three normals: three engine vertices.
  skin.positions = "0 0 0  1 0 0  0 1 0  1 1 0";
  skin.positionCount = 4;
  // Each corner is a pair of position and normal. The six corners use positions 0, 1, 2, 0, 3 and
  // 0, and position 0 meets a different normal each time, so it cannot be shared.
  skin.group = FloatSource("n", "0 0 1  0 1 0  1 0 0", 3, {"X", "Y", "Z"}) +
               "<triangles count='2'><input offset='0' semantic='VERTEX' source='#g-vertices'/>"
               "<input offset='1' semantic='NORMAL' source='#n'/>"
               "<p>0 0 1 0 2 0  0 1 3 1 0 2</p></triangles>";
  skin.weights = "0.5 1";
  skin.weightCount = 2;
  skin.vertexCount = "4";
  skin.vcount = "<vcount>2 1 1 1</vcount>";
  // Position 0 has joints 1 and 2 at 0.5 each; the tie puts joint 2 first. Position 3 names joint
  // -1 with a weight of 1.
  skin.v = "<v>1 0 2 0  0 1  0 1  -1 1</v>";
  TSkinMesh* mesh = Skin(skin);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetVertexCount(), 6);
  const std::vector<TSkinMesh::TInfluence>& influences = mesh->GetInfluences();
  // Engine vertices 0, 3 and 5 come from position 0.
  for (int e : {0, 3, 5}) ExpectInfluence(influences[e], {2, 1}, {0.5f, 0.5f});
  ExpectInfluence(influences[1], {0}, {1.0f});
  // Joint -1 is no bone.
  ExpectInfluence(influences[4], {TSkinMesh::kNoBone}, {1.0f});
}

TEST_F(DaeSkinTest, TheUnitMovesTheJointsBindPositionWithThePositions) {
  TSkin skin;
  // One document unit is a hundredth, so positions, node matrices and bind matrices must all
  // shrink alike, or the skin would drift from its mesh.
  skin.meter = "0.01";
  skin.positions = "100 0 0  200 0 0  100 100 0";
  // The Arm joint at 100 units along x; the body bound to it.
  skin.boneMatrix = "1 0 0 100 0 1 0 0 0 0 1 0 0 0 0 1";
  // The second matrix undoes Arm's offset of 100. All three vertices follow joint 1, which is Arm.
  skin.binds = std::string(kIdentity) + " 1 0 0 -100 0 1 0 0 0 0 1 0 0 0 0 1 " + kIdentity;
  skin.v = "<v>1 0 1 0 1 0</v>";
  TSkinMesh* mesh = Skin(skin);
  ASSERT_NE(mesh, nullptr);
  FwProtoBuf::Skin message;
  mesh->ToMessage(&message);
  ASSERT_EQ(message.inverse_bind_matrices_size(), 3);
  // The joint's bind position goes from 100 to 1, so its inverse holds -1.
  EXPECT_FLOAT_EQ(Mat4ToTMat4(message.inverse_bind_matrices(1))[0].w, -1.0f);
  EXPECT_EQ(message.bone_names(2), "Hand");

  std::shared_ptr<TSkeleton> skeleton;
  ASSERT_TRUE(importer->FindSkeleton("Root", skeleton));
  ASSERT_NE(skeleton, nullptr);
  // A copy, so that moving its bones leaves the importer's skeleton as it was read.
  TSkeleton posed(*skeleton);
  // The pose is brought up to date before each skinning, since Skin works from the bones as they
  // then stand.
  posed.UpdatePose();
  mesh->Skin(posed);
  // In the bind pose the skin lies where the mesh does.
  const TNormalTexturedVertex* v = mesh->GetNormalTexturedVertices();
  EXPECT_FLOAT_EQ(v[0].x, 1.0f);
  EXPECT_FLOAT_EQ(v[1].x, 2.0f);
  EXPECT_FLOAT_EQ(v[2].y, 1.0f);
  // Moving the arm by one unit moves the skin by one.
  posed.GetBones()[1].SetPose(TQuat(0, 0, 0, 1), {1, 1, 0}, {1, 1, 1});
  posed.UpdatePose();
  mesh->Skin(posed);
  EXPECT_FLOAT_EQ(v[0].x, 1.0f);
  EXPECT_FLOAT_EQ(v[0].y, 1.0f);
}

TEST_F(DaeSkinTest, TheBindShapeMatrixFollowsEachBindMatrix) {
  TSkin skin;
  // A scale of 2 with a shift of 5 along z, against a bind matrix that shifts by -1 along x.
  skin.extra = "<bind_shape_matrix>2 0 0 0 0 2 0 0 0 0 2 5 0 0 0 1</bind_shape_matrix>";
  skin.binds = std::string(kIdentity) + " 1 0 0 -1 0 1 0 0 0 0 1 0 0 0 0 1 " + kIdentity;
  TSkinMesh* mesh = Skin(skin);
  ASSERT_NE(mesh, nullptr);
  FwProtoBuf::Skin message;
  mesh->ToMessage(&message);
  const TMat4 bind = Mat4ToTMat4(message.inverse_bind_matrices(1));
  EXPECT_EQ(bind[0].x, 2.0f);
  // This value tells the order of the product: with the bind shape on the left, the shift would be
  // doubled to -2.
  EXPECT_EQ(bind[0].w, -1.0f);
  EXPECT_EQ(bind[2].w, 5.0f);
}

// Each row takes away one thing ReadSkin looks for. It then returns before BuildSkinMesh is
// reached, so nothing is traced and the import still counts as a success.
TEST_F(DaeSkinTest, SkinsWithoutWhatTheyNeedMakeNoSkinnedMesh) {
  const struct {
    const char* what;
    void (*change)(TSkin&);
  } kCases[] = {
      {"no vertex_weights", [](TSkin& s) { s.hasWeights = false; }},
      {"no vcount", [](TSkin& s) { s.vcount.clear(); }},
      {"no v", [](TSkin& s) { s.v.clear(); }},
      {"no JOINT among the joints",
       [](TSkin& s) { s.jointsInputs = "<input semantic='INV_BIND_MATRIX' source='#ib'/>"; }},
      {"no INV_BIND_MATRIX",
       [](TSkin& s) { s.jointsInputs = "<input semantic='JOINT' source='#j'/>"; }},
      {"no JOINT among the weights",
       [](TSkin& s) {
         // With a single input each influence is one index, so three indices serve the three
         // vertices and only the missing input is at issue.
         s.weightInputs = "<input semantic='WEIGHT' source='#w' offset='0'/>";
         s.v = "<v>0 0 0</v>";
       }},
      {"no WEIGHT",
       [](TSkin& s) {
         s.weightInputs = "<input semantic='JOINT' source='#j' offset='0'/>";
         s.v = "<v>0 0 0</v>";
       }},
  };
  for (const auto& row : kCases) {
    TSkin skin;
    row.change(skin);
    // Cleared per row, so that the check for an empty trace concerns this import alone.
    lines.clear();
    EXPECT_EQ(Skin(skin), nullptr) << row.what;
    EXPECT_TRUE(importer->GetSuccess()) << row.what;
    EXPECT_TRUE(lines.empty()) << row.what;
    // The controller gives no parts, so no model is made.
    EXPECT_EQ(importer->GetModels().Count(), 0) << row.what;
  }
}

// Here every element is present, so BuildSkinMesh runs and refuses. The indices are checked vertex
// by vertex, and the message names the first one that fails: with five indices, vertices 0 and 1
// use four and vertex 2 would need a sixth.
TEST_F(DaeSkinTest, BrokenInfluencesBuildNothing) {
  const struct {
    const char* what;
    void (*change)(TSkin&);
    const char* traced;
  } kCases[] = {
      {"a weight index past the weights", [](TSkin& s) { s.v = "<v>0 0 0 1 0 0</v>"; },
       "weight 1 lies outside a source of 1 weights"},
      {"a joint past the joints", [](TSkin& s) { s.v = "<v>0 0 3 0 0 0</v>"; },
       "joint 3 lies outside the 3 joints"},
      {"a joint below -1", [](TSkin& s) { s.v = "<v>0 0 -2 0 0 0</v>"; },
       "joint -2 lies outside the 3 joints"},
      {"a short influence list", [](TSkin& s) { s.v = "<v>0 0 0 0 0</v>"; },
       "the influence list ends within the influences of vertex 2"},
      {"more influences than the list holds", [](TSkin& s) { s.vcount = "<vcount>1 9 1</vcount>"; },
       "the influence list ends within the influences of vertex 1"},
      {"a negative count", [](TSkin& s) { s.vcount = "<vcount>1 -1 1</vcount>"; },
       "vertex 1 has -1 influences"},
      {"too few bind matrices",
       [](TSkin& s) {
         // The count is lowered along with the text, so the matrices can be read and the
         // comparison with the three joints is what fails. The next row keeps a count of 3 over
         // only 35 numbers, so reading itself fails.
         s.binds = std::string(kIdentity) + " " + kIdentity;
         s.bindCount = 2;
       },
       "2 inverse bind matrices for 3 joints"},
      {"bind matrices shorter than their accessor",
       [](TSkin& s) { s.binds = std::string(kIdentity) + " " + kIdentity + " 1 0 0"; },
       "its inverse bind matrices cannot be read"},
      {"joint names shorter than their accessor", [](TSkin& s) { s.joints = "Root Arm"; },
       "a source holds fewer values than its accessor reads"},
  };
  for (const auto& row : kCases) {
    TSkin skin;
    row.change(skin);
    lines.clear();
    EXPECT_EQ(Skin(skin), nullptr) << row.what;
    EXPECT_FALSE(importer->GetSuccess()) << row.what;
    EXPECT_TRUE(Traced(std::string("the skin of controller skin is not built: ") + row.traced))
        << row.what << ": " << (lines.empty() ? "" : lines.back());
  }
}

TEST_F(DaeSkinTest, ControllersWithoutASkinOrItsGeometryGiveNoParts) {
  TSkin skin;
  std::string text = skin.Text();
  // 18 is the length of the replaced tag. The controller is still found, but its geometry is not.
  text.replace(text.find("<skin source='#g'>"), 18, "<skin source='#nosuch'>");
  Import(text);
  EXPECT_EQ(Meshes().size(), 1u);
  TDaeImporter::TParts parts;
  // One controller lacks its geometry and the other does not exist. Both answer false without a
  // trace, and the success flag stays set.
  EXPECT_FALSE(importer->GetControllerParts("skin", "Root", parts));
  EXPECT_FALSE(importer->GetControllerParts("nosuch", "Root", parts));
  EXPECT_TRUE(parts.empty());
  EXPECT_TRUE(importer->GetSuccess());
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace FW51
