/*
 * Imports documents built on one shared set of libraries and checks what their visual scenes turn
 * into: models, parts, bound effects and skeletons. Libraries supplies two triangle groups, two
 * materials and a skin; Scene adds a node tree to them and instances a visual scene by id. Tests
 * that need a unit or several visual scenes write out the rest of the document themselves. Models
 * and Parts copy the importer's lists into vectors, so results can be counted and indexed in
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/3d_effect.h"
#include "models/dae_importer.h"
#include "models/dae_test_fixtures.h"
#include "models/skeleton.h"
#include "models/skin_mesh.h"
#include "models/skinned_model.h"

namespace FW51 {
namespace {

using daetest::DaeTest;
using daetest::Document;
using daetest::Geometry;

// Sixteen numbers row by row, so a translation would stand in the fourth number of each of the
// first three rows.
constexpr const char* kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// Geometry "g" of two triangle groups with the material symbols "a" and "b", effects "A" and
// "B" for them, and a skin "skin" of g bound to the joints Root and Arm.
std::string Libraries() {
  // The pairs in the skin's "v" are a joint index and a weight index: vertex 0 follows Root,
  // vertices 1 and 2 follow Arm, all with the single weight 1. The two effects use different
  // shading elements and belong to different materials, so a test can tell which one a part
  // received.
  return "<library_effects><effect id='fa'><profile_COMMON><technique><lambert/></technique>"
         "</profile_COMMON></effect><effect id='fb'><profile_COMMON><technique><blinn/>"
         "</technique></profile_COMMON></effect></library_effects>"
         "<library_materials><material id='A'><instance_effect url='#fa'/></material>"
         "<material id='B'><instance_effect url='#fb'/></material></library_materials>"
         "<library_geometries>" +
         Geometry("g", "0 0 0 1 0 0 0 1 0", 3, daetest::Triangle("a") + daetest::Triangle("b")) +
         "</library_geometries>"
         "<library_controllers><controller id='skin'><skin source='#g'>"
         "<source id='j'><Name_array id='j-a' count='2'>Root Arm</Name_array><technique_common>"
         "<accessor source='#j-a' count='2'><param name='JOINT' type='name'/></accessor>"
         "</technique_common></source>" +
         daetest::FloatSource("ib", std::string(kIdentity) + " " + kIdentity, 2, {"T"},
                              "float4x4") +
         daetest::FloatSource("w", "1", 1, {"W"}) +
         "<joints><input semantic='JOINT' source='#j'/><input semantic='INV_BIND_MATRIX' "
         "source='#ib'/></joints><vertex_weights count='3'>"
         "<input semantic='JOINT' source='#j' offset='0'/>"
         "<input semantic='WEIGHT' source='#w' offset='1'/>"
         "<vcount>1 1 1</vcount><v>0 0 1 0 1 0</v></vertex_weights></skin></controller>"
         "</library_controllers>";
}

// Binds both symbols to materials. Symbols are lower case and material ids upper case, so an
// unbound symbol does not name a material by accident.
const std::string kBoundBoth =
    "<bind_material><technique_common><instance_material symbol='a' target='#A'/>"
    "<instance_material symbol='b' target='#B'/></technique_common></bind_material>";

std::string Scene(const std::string& nodes, const std::string& scenes = "Scene") {
  std::string text = Libraries() + "<library_visual_scenes><visual_scene id='Scene'>" + nodes +
                     "</visual_scene></library_visual_scenes>";
  // Writes one "scene" element for each id in the comma-separated list. For "Scene,Other" the
  // comma is at 5, so the first id is the five characters from 0 and the next search starts at 6.
  // With no further comma, substr runs to the end of the text and the loop stops.
  for (size_t at = 0; at != std::string::npos;) {
    const size_t end = scenes.find(',', at);
    text += "<scene><instance_visual_scene url='#" + scenes.substr(at, end - at) + "'/></scene>";
    at = end == std::string::npos ? end : end + 1;
  }
  return Document(text);
}

// The cast holds because MakeModel adds nothing but skinned models, even for scenes without a
// skeleton. The pointers do not own the models and are good only as long as the importer keeps
// them.
std::vector<TSkinnedModel*> Models(TDaeImporter& importer) {
  std::vector<TSkinnedModel*> all;
  ForEachItem(importer.GetModels(), [&](std::shared_ptr<TModel>& model) {
    all.push_back(static_cast<TSkinnedModel*>(model.get()));
  });
  return all;
}

std::vector<TModel::TModelMeshData> Parts(TModel& model) {
  std::vector<TModel::TModelMeshData> all;
  ForEachItem(model.GetMeshData(), [&](TModel::TModelMeshData& part) { all.push_back(part); });
  return all;
}

// One geometry of two groups is instanced once, which gives one part per group in the order of the
// groups, each labelled with the id of the instancing node.
TEST_F(DaeTest, ANodeInstancingTwoGroupsGivesAModelOfTwoParts) {
  TDaeImporter& read = Import(Scene("<node id='Table'><instance_geometry url='#g'>" + kBoundBoth +
                                    "</instance_geometry></node>"));
  EXPECT_TRUE(read.GetSuccess());
  ASSERT_EQ(Models(read).size(), 1u);
  TSkinnedModel& model = *Models(read)[0];
  EXPECT_EQ(model.GetName(), str("Scene"));
  // A geometry instance carries no skeleton root, so the model is made with a null skeleton.
  EXPECT_EQ(model.GetSkeleton(), nullptr);
  EXPECT_EQ(model.GetState(), TAsset::kLoaded);
  EXPECT_EQ(model.GetTransform(), TMat4::Identity);
  const std::vector<TModel::TModelMeshData> parts = Parts(model);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].mesh, Meshes()[0]);
  EXPECT_EQ(parts[1].mesh, Meshes()[1]);
  for (const TModel::TModelMeshData& part : parts) {
    EXPECT_EQ(part.text, str("Table"));
    EXPECT_TRUE(part.flag);
  }
  // Asking for the same material again returns the same effect object, which is why pointers can
  // be compared.
  EXPECT_EQ(parts[0].effect, read.GetMaterialEffect("A"));
  EXPECT_EQ(parts[1].effect, read.GetMaterialEffect("B"));
  // Without this check the two comparisons above would also hold if both effects were null.
  EXPECT_NE(parts[0].effect, parts[1].effect);
}

TEST_F(DaeTest, PartsKnowTheirNodeWithoutBoundMaterials) {
  // The three forms are no binding element, an empty one, and one that binds only "b". Every form
  // leaves "a" unbound, so the first part has no effect in any of them.
  const char* kInstances[] = {
      "<instance_geometry url='#g'/>",
      "<instance_geometry url='#g'><bind_material/></instance_geometry>",
      "<instance_geometry url='#g'><bind_material><technique_common>"
      "<instance_material symbol='b' target='#B'/></technique_common></bind_material>"
      "</instance_geometry>"};
  for (const char* instance : kInstances) {
    TDaeImporter& read = Import(Scene(std::string("<node id='Table'>") + instance + "</node>"));
    ASSERT_EQ(Models(read).size(), 1u) << instance;
    const std::vector<TModel::TModelMeshData> parts = Parts(*Models(read)[0]);
    ASSERT_EQ(parts.size(), 2u) << instance;
    for (const TModel::TModelMeshData& part : parts) EXPECT_EQ(part.text, str("Table")) << instance;
    // An unbound symbol names no effect.
    EXPECT_EQ(parts[0].effect, nullptr) << instance;
  }
  // The fixture's importer is the one of the last round, whose document binds "b"; the second part
  // must therefore have its effect.
  EXPECT_EQ(Parts(*Models(*importer)[0])[1].effect, importer->GetMaterialEffect("B"));
}

TEST_F(DaeTest, ScenesWithoutPartsMakeNoModel) {
  // The visual scene is collected here but its list of parts stays empty, and an empty list makes
  // no model.
  EXPECT_TRUE(Models(Import(Scene("<node id='Empty'/>"))).empty());
  EXPECT_TRUE(
      Models(Import(Scene("<node id='N'><instance_geometry url='#nosuch'/></node>"))).empty());
  // A controller instanced without a skeleton is looked for among the geometries.
  EXPECT_TRUE(
      Models(Import(Scene("<node id='N'><instance_controller url='#skin'/></node>"))).empty());
  // A scene instancing a scene that does not exist, or none at all.
  EXPECT_TRUE(
      Models(Import(Scene("<node id='N'><instance_geometry url='#g'/></node>", "Other"))).empty());
  // Refers to the last import, in which the scene points to an unknown id. That is skipped and
  // does not count as a failure.
  EXPECT_TRUE(importer->GetSuccess());
  // Nothing asked for an effect: no library was read.
  EXPECT_TRUE(importer->GetTextures().empty());
}

TEST_F(DaeTest, BonesComeFromTheNodeTreeBelowTheSkeletonRoot) {
  // Written out in full because Scene takes no unit, and the unit is needed to check that bone
  // translations are scaled.
  TDaeImporter& read = Import(
      Document(Libraries() +
                   "<library_visual_scenes><visual_scene id='Scene'>"
                   "<node id='Root' sid='Root'><matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"
                   "<node id='Arm' sid='Arm'><matrix>1 0 0 0 0 1 0 100 0 0 1 0 0 0 0 1</matrix>"
                   "<node id='Hand'/></node>"
                   "<node sid='Unnamed'><matrix>1 0 0 5 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"
                   "<node id='BelowUnnamed' sid='X'/></node></node>"
                   "<node id='Body'><instance_controller url='#skin'><skeleton>#Root</skeleton>" +
                   kBoundBoth +
                   "</instance_controller></node></visual_scene></library_visual_scenes>"
                   "<scene><instance_visual_scene url='#Scene'/></scene>",
               "0.01"));
  EXPECT_TRUE(read.GetSuccess());
  ASSERT_EQ(Models(read).size(), 1u);
  const std::shared_ptr<TSkeleton>& skeleton = Models(read)[0]->GetSkeleton();
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(skeleton->GetName(), str("Root"));
  const std::vector<TBone>& bones = skeleton->GetBones();
  // A node without id is no bone, and neither is anything below it.
  ASSERT_EQ(bones.size(), 3u);
  // Nodes are read depth first, so the order is Root, Arm, Hand. The node without an id and its
  // child BelowUnnamed account for the two of five nodes that are missing.
  EXPECT_EQ(bones[0].GetId(), str("Root"));
  EXPECT_EQ(bones[0].GetParentIndex(), -1);
  EXPECT_EQ(bones[1].GetId(), str("Arm"));
  EXPECT_EQ(bones[1].GetParentIndex(), 0);
  EXPECT_EQ(bones[2].GetId(), str("Hand"));
  // Hand has no sid, so it gets the placeholder name, and no matrix, so its rest matrix is the
  // identity.
  EXPECT_EQ(bones[2].GetName(), str("NOT_A_BONE"));
  EXPECT_EQ(bones[2].GetParentIndex(), 1);
  EXPECT_EQ(bones[2].GetRestMatrix(), TMat4::Identity);
  // A bone translation of 100 units of a centimetre is 1.
  EXPECT_FLOAT_EQ(bones[1].GetRestMatrix()[1].w, 1.0f);
  // Hand adds no movement of its own, so its global translation is the one inherited from Arm.
  EXPECT_FLOAT_EQ(bones[2].GetGlobalMatrix()[1].w, 1.0f);

  const std::vector<TModel::TModelMeshData> parts = Parts(*Models(read)[0]);
  ASSERT_EQ(parts.size(), 2u);
  // The part uses the skinned mesh made by the controller, not the plain mesh of the geometry. Its
  // label is the node holding the controller, not a bone.
  EXPECT_TRUE(parts[0].mesh->IsKindOf(TSkinMesh::ClassId()));
  EXPECT_EQ(parts[0].text, str("Body"));
  EXPECT_EQ(parts[1].effect, read.GetMaterialEffect("B"));
}

TEST_F(DaeTest, ControllersOfSiblingSkeletonsShareTheirCommonParent) {
  // The skeletons named are LeftLeg and Foot, at different depths. Their paths agree for Top and
  // Hips and then part, so the deepest shared node is Hips.
  TDaeImporter& read = Import(Scene(
      "<node id='Top'><node id='Hips'><node id='LeftLeg'/><node id='RightLeg'><node id='Foot'/>"
      "</node></node></node>"
      "<node id='Left'><instance_controller url='#skin'><skeleton>#LeftLeg</skeleton>"
      "</instance_controller></node>"
      "<node id='Right'><instance_controller url='#skin'><skeleton>#Foot</skeleton>"
      "</instance_controller></node>"));
  ASSERT_EQ(Models(read).size(), 1u);
  TSkinnedModel& model = *Models(read)[0];
  ASSERT_NE(model.GetSkeleton(), nullptr);
  EXPECT_EQ(model.GetSkeleton()->GetBones()[0].GetId(), str("Hips"));
  // Hips, LeftLeg, RightLeg and Foot. Top lies above the root and is no bone.
  EXPECT_EQ(model.GetSkeleton()->GetBones().size(), 4u);
  // Both nodes take parts of the one skinned mesh of each group: the controller is read once.
  const std::vector<TModel::TModelMeshData> parts = Parts(model);
  ASSERT_EQ(parts.size(), 4u);
  // The parts are ordered by node and then by group, so 0 and 2 are the first group of Left and of
  // Right, and 1 and 3 the second.
  EXPECT_EQ(parts[0].mesh, parts[2].mesh);
  EXPECT_EQ(parts[1].mesh, parts[3].mesh);
  EXPECT_EQ(parts[0].text, str("Left"));
  EXPECT_EQ(parts[2].text, str("Right"));
  EXPECT_EQ(Meshes().size(), 4u);  // two groups and their two skins
}

TEST_F(DaeTest, SkeletonRootsWithoutBones) {
  // Skeletons in different top-level trees keep the first; one whose common parent has no id
  // gives no root, and the controller then adds nothing.
  TDaeImporter& apart =
      Import(Scene("<node id='One'/><node id='Two'/>"
                   "<node id='A'><instance_controller url='#skin'><skeleton>#One</skeleton>"
                   "<skeleton>#Two</skeleton></instance_controller></node>"));
  // One and Two are separate top-level trees, so no node lies above both and the first root stays
  // in force.
  ASSERT_EQ(Models(apart).size(), 1u);
  EXPECT_EQ(Models(apart)[0]->GetSkeleton()->GetBones()[0].GetId(), str("One"));

  TDaeImporter& unnamed =
      Import(Scene("<node><node id='L'/><node id='R'/></node>"
                   "<node id='A'><instance_controller url='#skin'><skeleton>#L</skeleton>"
                   "<skeleton>#R</skeleton></instance_controller></node>"));
  // The common parent has no id, so the root turns empty. The controller's url is then sought
  // among the geometries, where "skin" is not found, and without parts there is no model.
  EXPECT_TRUE(Models(unnamed).empty());
  EXPECT_TRUE(unnamed.GetSuccess());
  // That node, asked for as a root, has no id and so gives no bones and no skeleton.
  std::shared_ptr<TSkeleton> rootless;
  // The empty id does match that unnamed node, but reading bones stops at a node without an id.
  // The call still succeeds and leaves the pointer null.
  EXPECT_TRUE(unnamed.FindSkeleton("", rootless));
  EXPECT_EQ(rootless, nullptr);

  // A root that names no node: a model without a skeleton, and a successful import.
  TDaeImporter& lost =
      Import(Scene("<node id='A'><instance_controller url='#skin'><skeleton>#Nowhere</skeleton>"
                   "</instance_controller></node>"));
  // The root "Nowhere" is not empty, so the controller's parts are added as usual; only the later
  // search for its node comes back with nothing.
  ASSERT_EQ(Models(lost).size(), 1u);
  EXPECT_EQ(Models(lost)[0]->GetSkeleton(), nullptr);
  EXPECT_EQ(Parts(*Models(lost)[0]).size(), 2u);
  EXPECT_TRUE(lost.GetSuccess());
  std::shared_ptr<TSkeleton> none;
  // Asking again gives the same answer: the id is remembered as one without bones, which is a
  // success and not a failure.
  EXPECT_TRUE(lost.FindSkeleton("Nowhere", none));
  EXPECT_EQ(none, nullptr);
}

TEST_F(DaeTest, PartsOfASecondSkeletonAreLeftOut) {
  // Two visual scenes of one id collect into one list, each with its own skeleton root.
  TDaeImporter& read = Import(
      Document(Libraries() +
               "<library_visual_scenes><visual_scene id='Scene'><node id='R1'/><node id='R2'/>"
               "<node id='A'><instance_controller url='#skin'><skeleton>#R1</skeleton>"
               "</instance_controller></node></visual_scene>"
               "<visual_scene id='Scene'><node id='B'><instance_controller url='#skin'>"
               "<skeleton>#R2</skeleton></instance_controller></node></visual_scene>"
               "<visual_scene id='Other'><node id='C'><instance_controller url='#skin'>"
               "<skeleton>#R2</skeleton></instance_controller></node></visual_scene>"
               "</library_visual_scenes><scene><instance_visual_scene url='#Scene'/></scene>"
               "<scene><instance_visual_scene url='#Other'/></scene>"
               "<scene><instance_visual_scene url='#Scene'/></scene>"));
  EXPECT_TRUE(read.GetSuccess());
  const std::vector<TSkinnedModel*> models = Models(read);
  // There is one model per "scene" element, not per visual scene, and they follow the order of
  // those elements.
  ASSERT_EQ(models.size(), 3u);
  EXPECT_EQ(models[0]->GetName(), str("Scene"));
  EXPECT_EQ(models[0]->GetSkeleton()->GetBones()[0].GetId(), str("R1"));
  // The shared list holds four parts, two from node A under R1 and two from node B under R2. The
  // first part sets the skeleton to R1, so both parts of B are left out.
  EXPECT_EQ(Parts(*models[0]).size(), 2u);
  EXPECT_EQ(Parts(*models[0])[0].text, str("A"));
  EXPECT_EQ(models[1]->GetName(), str("Other"));
  // The node R2 stands in the first visual scene, yet the scene "Other" can use it: a skeleton
  // root is searched for in all visual scenes of the document.
  EXPECT_EQ(models[1]->GetSkeleton()->GetBones()[0].GetId(), str("R2"));
  // A second scene of the same visual scene: a second model of the same name and skeleton.
  EXPECT_EQ(models[2]->GetName(), str("Scene"));
  EXPECT_NE(models[0], models[2]);
  EXPECT_EQ(Parts(*models[2]).size(), 2u);
  std::shared_ptr<TSkeleton> cached;
  // Reads the skeleton that the importer keeps for R1, to compare it with the ones the models
  // hold.
  EXPECT_TRUE(read.FindSkeleton("R1", cached));
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(models[2]->GetSkeleton()->GetBones().size(), cached->GetBones().size());
  // Each model poses its own copy.
  EXPECT_NE(models[0]->GetSkeleton(), cached);
  EXPECT_NE(models[0]->GetSkeleton(), models[2]->GetSkeleton());
}

}  // namespace
}  // namespace FW51
