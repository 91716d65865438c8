#pragma once
// Test fixtures of COLLADA documents: the documents the importer's tests read (and the fuzz
// target's seeds), and a test base that imports a document text and keeps the trace lines.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "models/dae_importer.h"
#include "models/list_walk.h"
#include "models/mesh.h"

namespace FW51::daetest {

// A COLLADA document around the body; with a unit when meter is not empty.
inline std::string Document(const std::string& body, const std::string& meter = "") {
  std::string text = "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">\n";
  if (!meter.empty()) text += "<asset><unit meter=\"" + meter + "\"/></asset>\n";
  return text + body + "\n</COLLADA>\n";
}

// A source of floats read as elements of the named params (one "float" param per name, or one
// param of the given type when type is not "float").
inline std::string FloatSource(const std::string& id, const std::string& values, int count,
                               const std::vector<std::string>& params,
                               const std::string& type = "float") {
  const int stride = type == "float4x4" ? 16 : static_cast<int>(params.size());
  int valueCount = 0;
  for (std::string_view rest = values;;) {
    const size_t start = rest.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    ++valueCount;
    const size_t end = rest.find_first_of(" \t\r\n");
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  std::string text = "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
                     std::to_string(valueCount) + "\">" + values +
                     "</float_array><technique_common><accessor source=\"#" + id +
                     "-array\" count=\"" + std::to_string(count) + "\" stride=\"" +
                     std::to_string(stride) + "\">";
  for (const std::string& name : params) {
    text += "<param name=\"" + name + "\" type=\"" + type + "\"/>";
  }
  return text + "</accessor></technique_common></source>";
}

// A mesh geometry of one source of positions (its vertices "<id>-vertices") and more sources
// and primitive groups.
inline std::string Geometry(const std::string& id, const std::string& positions, int count,
                            const std::string& rest) {
  return "<geometry id=\"" + id + "\"><mesh>" +
         FloatSource(id + "-positions", positions, count, {"X", "Y", "Z"}) + "<vertices id=\"" +
         id + "-vertices\"><input semantic=\"POSITION\" source=\"#" + id +
         "-positions\"/></vertices>" + rest + "</mesh></geometry>";
}

// A "triangles" group of one triangle over the positions of geometry g, with a material symbol.
inline std::string Triangle(const std::string& material, const std::string& p = "0 1 2") {
  return "<triangles count='1' material='" + material +
         "'><input offset='0' semantic='VERTEX' source='#g-vertices'/><p>" + p + "</p></triangles>";
}

// A cube of 8 corners at +-1 and 6 face normals in 12 triangles whose corners pair each
// position with the normal of its face; bound to material "Blue" in visual scene "Scene".
inline const std::string& CubeDocument() {
  static const std::string text = Document(
      "<library_effects><effect id=\"blue-fx\"><profile_COMMON><technique sid=\"t\"><phong>"
      "<diffuse><color>0.1 0.2 0.9 1</color></diffuse><shininess><float>16</float></shininess>"
      "</phong></technique></profile_COMMON></effect></library_effects>"
      "<library_materials><material id=\"Blue\"><instance_effect url=\"#blue-fx\"/></material>"
      "</library_materials>"
      "<library_geometries>" +
      Geometry(
          "box", "-1 -1 -1  1 -1 -1  1 1 -1  -1 1 -1  -1 -1 1  1 -1 1  1 1 1  -1 1 1", 8,
          FloatSource("box-normals", "0 0 -1 0 0 1 0 -1 0 0 1 0 -1 0 0 1 0 0", 6, {"X", "Y", "Z"}) +
              "<triangles count=\"12\" material=\"blueSG\">"
              "<input offset=\"0\" semantic=\"VERTEX\" source=\"#box-vertices\"/>"
              "<input offset=\"1\" semantic=\"NORMAL\" source=\"#box-normals\"/>"
              "<p>0 0 1 0 2 0 0 0 2 0 3 0\n4 1 6 1 5 1 4 1 7 1 6 1\n"
              "0 2 5 2 1 2 0 2 4 2 5 2\n3 3 2 3 6 3 3 3 6 3 7 3\n"
              "0 4 3 4 7 4 0 4 7 4 4 4\n1 5 5 5 6 5 1 5 6 5 2 5</p></triangles>") +
      "</library_geometries>"
      "<library_visual_scenes><visual_scene id=\"Scene\"><node id=\"Box\" name=\"Box\">"
      "<instance_geometry url=\"#box\"><bind_material><technique_common>"
      "<instance_material symbol=\"blueSG\" target=\"#Blue\"/></technique_common></bind_material>"
      "</instance_geometry></node></visual_scene></library_visual_scenes>"
      "<scene><instance_visual_scene url=\"#Scene\"/></scene>");
  return text;
}

// A character: a body skinned to the two-bone skeleton Root > Arm, a hat on the Arm node, a
// textured skin effect and a felt effect, and an animation library moving Arm in three keys.
inline const std::string& CharacterDocument() {
  static const std::string text = Document(
      "<library_images><image id=\"skin-img\"><init_from>C:\\art\\wood.png</init_from></image>"
      "</library_images>"
      "<library_effects>"
      "<effect id=\"skin-fx\"><profile_COMMON>"
      "<newparam sid=\"skin-surface\"><surface type=\"2D\"><init_from>skin-img</init_from>"
      "</surface></newparam>"
      "<newparam sid=\"skin-sampler\"><sampler2D><source>skin-surface</source>"
      "<magfilter>LINEAR_MIPMAP_LINEAR</magfilter><wrap_s>MIRROR</wrap_s></sampler2D></newparam>"
      "<technique sid=\"t\"><lambert><diffuse><texture texture=\"skin-sampler\" texcoord=\"uv\"/>"
      "</diffuse></lambert></technique></profile_COMMON></effect>"
      "<effect id=\"felt-fx\"><profile_COMMON><technique sid=\"t\"><constant>"
      "<emission><color>0.5 0 0 1</color></emission></constant></technique></profile_COMMON>"
      "</effect></library_effects>"
      "<library_materials><material id=\"Skin\"><instance_effect url=\"#skin-fx\"/></material>"
      "<material id=\"Felt\"><instance_effect url=\"#felt-fx\"/></material></library_materials>"
      "<library_geometries>" +
      Geometry("body-mesh", "0 0 0  1 0 0  0 1 0  1 1 0", 4,
               FloatSource("body-normals", "0 0 1", 1, {"X", "Y", "Z"}) +
                   "<triangles count=\"2\" material=\"skinSG\">"
                   "<input offset=\"0\" semantic=\"VERTEX\" source=\"#body-mesh-vertices\"/>"
                   "<input offset=\"1\" semantic=\"NORMAL\" source=\"#body-normals\"/>"
                   "<p>0 0 1 0 2 0 2 0 1 0 3 0</p></triangles>") +
      Geometry("hat-mesh", "0 0 0  1 0 0  0 1 0", 3,
               "<triangles count=\"1\" material=\"feltSG\">"
               "<input offset=\"0\" semantic=\"VERTEX\" source=\"#hat-mesh-vertices\"/>"
               "<p>0 1 2</p></triangles>") +
      "</library_geometries>"
      "<library_controllers><controller id=\"body-skin\"><skin source=\"#body-mesh\">"
      "<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>"
      "<source id=\"body-joints\"><Name_array id=\"body-joints-array\" count=\"2\">Root Arm"
      "</Name_array><technique_common><accessor source=\"#body-joints-array\" count=\"2\">"
      "<param name=\"JOINT\" type=\"name\"/></accessor></technique_common></source>" +
      FloatSource("body-binds", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1 0 0 0 0 1 0 -1 0 0 1 0 0 0 0 1",
                  2, {"TRANSFORM"}, "float4x4") +
      FloatSource("body-weights", "1 0.5", 2, {"WEIGHT"}) +
      "<joints><input semantic=\"JOINT\" source=\"#body-joints\"/>"
      "<input semantic=\"INV_BIND_MATRIX\" source=\"#body-binds\"/></joints>"
      "<vertex_weights count=\"4\"><input semantic=\"JOINT\" source=\"#body-joints\" offset=\"0\"/>"
      "<input semantic=\"WEIGHT\" source=\"#body-weights\" offset=\"1\"/>"
      "<vcount>1 2 2 1</vcount><v>0 0  0 1 1 1  0 1 1 1  1 0</v></vertex_weights>"
      "</skin></controller></library_controllers>"
      "<library_visual_scenes><visual_scene id=\"Scene\">"
      "<node id=\"Root\" sid=\"Root\" type=\"JOINT\">"
      "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"
      "<node id=\"Arm\" sid=\"Arm\" type=\"JOINT\"><matrix>1 0 0 0 0 1 0 1 0 0 1 0 0 0 0 1</matrix>"
      "<node id=\"Hat\"><instance_geometry url=\"#hat-mesh\"><bind_material><technique_common>"
      "<instance_material symbol=\"feltSG\" target=\"#Felt\"/></technique_common></bind_material>"
      "</instance_geometry></node></node></node>"
      "<node id=\"Body\"><instance_controller url=\"#body-skin\"><skeleton>#Root</skeleton>"
      "<bind_material><technique_common><instance_material symbol=\"skinSG\" target=\"#Skin\"/>"
      "</technique_common></bind_material></instance_controller></node>"
      "</visual_scene></library_visual_scenes>"
      "<library_animations><animation id=\"arm-anim\">" +
      FloatSource("arm-times", "0 0.5 1.25", 3, {"TIME"}) +
      FloatSource("arm-values",
                  "1 0 0 0 0 1 0 1 0 0 1 0 0 0 0 1\n"
                  "1 0 0 0 0 1 0 2 0 0 1 0 0 0 0 1\n"
                  "0 -1 0 0 1 0 0 1 0 0 1 0 0 0 0 1",
                  3, {"TRANSFORM"}, "float4x4") +
      "<sampler id=\"arm-sampler\"><input semantic=\"INPUT\" source=\"#arm-times\"/>"
      "<input semantic=\"OUTPUT\" source=\"#arm-values\"/></sampler>"
      "<channel source=\"#arm-sampler\" target=\"Arm/transform\"/></animation>"
      "</library_animations>"
      "<scene><instance_visual_scene url=\"#Scene\"/></scene>");
  return text;
}

// One geometry of every kind of primitive group the importer reads, of coloured and textured
// vertices, and a polygon list it does not read, instanced by one node without materials.
inline const std::string& ShapesDocument() {
  static const std::string text =
      Document("<library_geometries>" +
               Geometry("shapes", "0 0 0  1 0 0  1 1 0  0 1 0  0.5 0.5 1", 5,
                        FloatSource("colors", "1 0 0  0 1 0  0 0 1", 3, {"R", "G", "B"}) +
                            FloatSource("uv0", "0 0  1 0  1 1  0 1", 4, {"S", "T"}) +
                            FloatSource("uv1", "0.25 0.25  0.75 0.75", 2, {"S", "T"}) +
                            "<polylist count='1'><input offset='0' semantic='VERTEX' "
                            "source='#shapes-vertices'/><vcount>4</vcount><p>0 1 2 3</p></polylist>"
                            "<linestrip count='3'><input offset='0' semantic='VERTEX' "
                            "source='#shapes-vertices'/><p>0 1 2 3</p></linestrip>"
                            "<trifans count='3' material='fan'>"
                            "<input offset='0' semantic='VERTEX' source='#shapes-vertices'/>"
                            "<input offset='1' semantic='COLOR' source='#colors'/>"
                            "<p>4 0  0 1  1 2  2 0  3 1</p></trifans>"
                            "<tristrips count='2'>"
                            "<input offset='0' semantic='VERTEX' source='#shapes-vertices'/>"
                            "<input offset='1' semantic='TEXCOORD' source='#uv1' set='1'/>"
                            "<input offset='2' semantic='TEXCOORD' source='#uv0' set='0'/>"
                            "<p>0 0 0\n1 1 1\n3 0 3\n2 1 2</p></tristrips>"
                            "<lines count='2'><input offset='0' semantic='VERTEX' "
                            "source='#shapes-vertices'/><p>0 4 2 4</p></lines>"
                            "<triangles count='2'><input offset='0' semantic='VERTEX' "
                            "source='#shapes-vertices'/><p>0 1 4 1 2 4</p></triangles>") +
               "</library_geometries>"
               "<library_visual_scenes><visual_scene id='Shapes'><node id='All'>"
               "<instance_geometry url='#shapes'/></node></visual_scene></library_visual_scenes>"
               "<scene><instance_visual_scene url='#Shapes'/></scene>");
  return text;
}

// Imports document texts with a fresh asset manager and keeps every trace line.
class DaeTest : public testing::Test {
 protected:
  void SetUp() override { TAssetManager::SetInstance(&manager); }
  void TearDown() override { TAssetManager::SetInstance(nullptr); }

  // The import of a document text under a container base name; the document stays parsed
  // until the next Import.
  TDaeImporter& Import(const std::string& text, const char* baseName = "models/x") {
    importer.reset();
    document = std::make_unique<TXmlDocument>();
    document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(document->Error()) << document->ErrorDesc();
    importer = std::make_unique<TDaeImporter>(baseName, document->RootElement(), str());
    return *importer;
  }

  // The importer's meshes in order.
  std::vector<std::shared_ptr<TMesh>> Meshes() {
    std::vector<std::shared_ptr<TMesh>> all;
    ForEachItem(importer->GetMeshes(), [&](std::shared_ptr<TMesh>& mesh) { all.push_back(mesh); });
    return all;
  }

  // True when a trace line contains the text.
  bool Traced(std::string_view text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  TAssetManager manager;
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  std::unique_ptr<TXmlDocument> document;
  std::unique_ptr<TDaeImporter> importer;
};

}  // namespace FW51::daetest
