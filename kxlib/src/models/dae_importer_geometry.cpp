// COLLADA geometries: every primitive group of a mesh geometry becomes one engine mesh of
// de-duplicated vertices, registered at once and recorded under its geometry id.
#include <array>
#include <map>

#include "core/asset_manager.h"
#include "core/color32.h"
#include "core/format.h"
#include "models/dae_importer.h"
#include "models/dae_text.h"
#include "models/mesh.h"
#include "render/renderer.h"

namespace FW51 {

using namespace dae;

namespace {

// The third value is one of the reasons below, filled in first where it has numbers of its own.
constexpr const char* kGroupNotBuilt = "a %1% group of geometry %2% is not built: %3%";
constexpr const char* kNoPositions = "it has no positions";
constexpr const char* kUnsoundSource = "a source holds fewer values than its accessor reads";
constexpr const char* kBadOffset = "an input's offset lies outside the %1% indices of a vertex";
constexpr const char* kIndexOutside = "index %1% lies outside a source of %2% elements";
constexpr const char* kTooManyVertices = "it has more than %1% vertices";

// The stand-in index of an input the group lacks.
constexpr int kAbsent = -2147483647 - 1;

// Ties an element name to the primitive code of the renderer. The table serves both ways:
// ImportMesh searches by element, KindName goes back from code to name for messages.
struct TGroupKind {
  const char* element;
  int primitive;
};
constexpr TGroupKind kGroupKinds[] = {{"triangles", TRenderer::kTriangles},
                                      {"trifans", TRenderer::kTriangleFan},
                                      {"tristrips", TRenderer::kTriangleStrip},
                                      {"lines", TRenderer::kLines},
                                      {"linestrip", TRenderer::kLineStrip}};

const char* KindName(int primitive) {
  for (const TGroupKind& kind : kGroupKinds) {
    if (kind.primitive == primitive) return kind.element;
  }
  return "primitive";
}

}  // namespace

// What ImportGroup gathers and checks and BuildGroupMesh then relies on. The accessors are plain
// pointers to data held elsewhere, so they must outlive the building of the mesh.
struct TDaeImporter::TGroupInputs {
  struct TInput {
    // Null when the input is absent or its source has no float accessor.
    const TDaeFloatAccessor* accessor = nullptr;
    int offset = 0;
  };
  // Positions come from the "vertices" element of the mesh, while the VERTEX input of the group
  // supplies only the offset; a group needs both.
  const TDaeFloatAccessor* positions = nullptr;
  bool hasVertex = false;
  int vertexOffset = 0;
  TInput normal;
  TInput color;
  TInput texcoord;
  // Indices per vertex: one per input.
  int perVertex = 0;
  str material;
};

// A document without geometries is a success. A failed mesh makes the result false but does not
// stop the others.
bool TDaeImporter::ImportGeometries() {
  const TiXmlElement* library = Child(mRoot, "library_geometries");
  if (!library) return true;
  bool ok = true;
  for (const TiXmlElement* geometry : TChildren(library, "geometry")) {
    const str id = Attribute(geometry, "id");
    for (const TiXmlElement* mesh : TChildren(geometry, "mesh")) {
      // The call stands left of the && so that it runs even after an earlier failure; swapped, the
      // first failure would skip all later meshes.
      ok = ImportMesh(id, mesh) && ok;
    }
  }
  return ok;
}

// Sources are read first because the inputs of vertices and groups are resolved to accessors
// through them. Groups are then imported kind by kind in the order of kGroupKinds, not in document
// order.
bool TDaeImporter::ImportMesh(const str& geometryId, const TiXmlElement* mesh) {
  bool ok = true;
  for (const TiXmlElement* source : TChildren(mesh, "source")) ok = ReadSource(source) && ok;
  const TDaeFloatAccessor* positions = nullptr;
  for (const TiXmlElement* vertices : TChildren(mesh, "vertices")) {
    for (const TiXmlElement* input : TChildren(vertices, "input")) {
      if (std::string_view(Attribute(input, "semantic")) == "POSITION") {
        // With several POSITION inputs the last one counts, even if it has no accessor.
        positions = GetFloatAccessor(input);
      }
    }
  }
  for (const TGroupKind& kind : kGroupKinds) {
    for (const TiXmlElement* group : TChildren(mesh, kind.element)) {
      ok = ImportGroup(geometryId, group, kind.primitive, positions) && ok;
    }
  }
  return ok;
}

bool TDaeImporter::ImportGroup(const str& geometryId, const TiXmlElement* group, int primitive,
                               const TDaeFloatAccessor* positions) {
  TGroupInputs inputs;
  inputs.positions = positions;
  inputs.material = Attribute(group, "material");
  // Texture coordinates by set: the lowest set with a source is used.
  std::map<int, TGroupInputs::TInput> texcoords;
  bool hasNormal = false;
  bool hasColor = false;
  for (const TiXmlElement* input : TChildren(group, "input")) {
    // Inputs that are not used count too, since their indices still take a place in the list.
    // VERTEX, NORMAL and TEXCOORD at offsets 0, 1 and 2 give three indices per vertex.
    ++inputs.perVertex;
    const std::string_view semantic = Attribute(input, "semantic");
    const int offset = ParseIntText(input->Attribute("offset"), 0);
    const int set = ParseIntText(input->Attribute("set"), 0);
    if (semantic == "VERTEX") {
      inputs.hasVertex = true;
      inputs.vertexOffset = offset;
    } else if (semantic == "TEXCOORD") {
      if (set >= 0) texcoords[set] = {GetFloatAccessor(input), offset};
    } else if (semantic == "NORMAL" && set <= 0 && !hasNormal) {
      // The first normal input of set 0 is final, even when it has no float accessor; color works
      // the same way.
      hasNormal = true;
      inputs.normal = {GetFloatAccessor(input), offset};
    } else if (semantic == "COLOR" && set <= 0 && !hasColor) {
      hasColor = true;
      inputs.color = {GetFloatAccessor(input), offset};
    }
  }
  // The map runs in ascending set order, so sets 1 and 2 give set 1, or set 2 if set 1 has no
  // accessor.
  for (const auto& [set, entry] : texcoords) {
    if (entry.accessor) {
      inputs.texcoord = entry;
      break;
    }
  }
  // A lit vertex has no colour.
  if (inputs.normal.accessor) inputs.color = {};

  // The products are formed in 64 bits, because three times a large count would overflow an int.
  const int64_t n = inputs.perVertex;
  const int64_t c = std::max(ParseIntText(group->Attribute("count"), 0), 0);
  int64_t indexCount = 0;
  switch (primitive) {
    case TRenderer::kLines:
      indexCount = 2 * c * n;
      break;
    case TRenderer::kLineStrip:
      indexCount = (c + 1) * n;
      break;
    case TRenderer::kTriangles:
      indexCount = 3 * c * n;
      break;
    default:
      // Fans and strips need two vertices to start and one more per triangle: a count of 4 with
      // three inputs gives (4 + 2) * 3 = 18 indices.
      indexCount = (c + 2) * n;
      break;
  }
  std::vector<int> indices;
  if (!ReadIntList(Child(group, "p"), indexCount, indices)) return false;
  if (indices.empty()) return false;

  auto refuse = [&](const str& why) {
    Trace(Format(kGroupNotBuilt, KindName(primitive), geometryId, why));
    return false;
  };
  // BuildGroupMesh dereferences the positions without asking, so they must be present from here
  // on. A VERTEX input also means that n is at least 1, which its division by n needs.
  if (!inputs.hasVertex || !inputs.positions) return refuse(kNoPositions);
  for (const TDaeFloatAccessor* accessor : {inputs.positions, inputs.normal.accessor,
                                            inputs.color.accessor, inputs.texcoord.accessor}) {
    if (accessor && !accessor->IsSound()) return refuse(kUnsoundSource);
  }
  for (const TGroupInputs::TInput& input :
       {TGroupInputs::TInput{inputs.positions, inputs.vertexOffset}, inputs.normal, inputs.color,
        inputs.texcoord}) {
    // An offset within 0 to n - 1 keeps every lookup inside the index group of its own vertex, and
    // so inside the list.
    if (input.accessor && (input.offset < 0 || input.offset >= n)) {
      return refuse(Format(kBadOffset, n));
    }
  }
  return BuildGroupMesh(geometryId, inputs, indices, primitive);
}

bool TDaeImporter::BuildGroupMesh(const str& geometryId, const TGroupInputs& inputs,
                                  const std::vector<int>& indices, int primitive) {
  const int n = inputs.perVertex;
  // A group with neither normals nor colors also counts as lit; its normals stay zero. Normals and
  // colors never occur together, so one variable, "second", serves for both.
  const bool lit = !inputs.color.accessor;
  const TDaeFloatAccessor* second = lit ? inputs.normal.accessor : inputs.color.accessor;
  const int secondOffset = lit ? inputs.normal.offset : inputs.color.offset;
  const TDaeFloatAccessor* uv = inputs.texcoord.accessor;

  std::vector<TNormalTexturedVertex> litVertices;
  std::vector<TColorTexturedVertex> colorVertices;
  std::vector<uint16_t> meshIndices;
  // Maps a triple of position, normal or color, and texture coordinate indices to the mesh vertex
  // made for it.
  std::map<std::array<int, 3>, int> seen;
  // Lists the mesh vertices made from each source position. A position used with two different
  // normals has two entries.
  std::map<int, std::vector<int>> origins;
  int vertexCount = 0;

  auto refuse = [&](const str& why) {
    Trace(Format(kGroupNotBuilt, KindName(primitive), geometryId, why));
    return false;
  };
  // The index of an input for vertex v, checked against its source.
  auto indexOf = [&](const TDaeFloatAccessor* accessor, int offset, size_t v, int& index) {
    // An absent input gives the same key part for every vertex, so it never splits vertices. The
    // value is negative and cannot be taken for a real index.
    if (!accessor) {
      index = kAbsent;
      return true;
    }
    index = indices[v * static_cast<size_t>(n) + static_cast<size_t>(offset)];
    // The index is set even when the check fails, so that the message can name it.
    return index >= 0 && index < accessor->count;
  };

  const size_t vertices = indices.size() / static_cast<size_t>(n);
  meshIndices.reserve(vertices);
  for (size_t v = 0; v < vertices; ++v) {
    std::array<int, 3> key{};
    if (!indexOf(inputs.positions, inputs.vertexOffset, v, key[0])) {
      return refuse(Format(kIndexOutside, key[0], inputs.positions->count));
    }
    if (!indexOf(second, secondOffset, v, key[1])) {
      return refuse(Format(kIndexOutside, key[1], second->count));
    }
    if (!indexOf(uv, inputs.texcoord.offset, v, key[2])) {
      return refuse(Format(kIndexOutside, key[2], uv->count));
    }
    // Equal triples share a vertex: the keys A, B, A give the mesh indices 0, 1, 0, with two
    // vertices stored. For a new key the current count is its index.
    auto [at, added] = seen.try_emplace(key, vertexCount);
    if (added) {
      // Mesh indices have 16 bits, so the number of vertices must be bounded. Only a new vertex
      // can hit the limit; repeats still pass when it is reached.
      if (vertexCount == kMaxVertices) return refuse(Format(kTooManyVertices, kMaxVertices));
      origins[key[0]].push_back(vertexCount);
      const TDaeFloatAccessor& p = *inputs.positions;
      // The document's unit scales positions only; normals are taken as they are.
      const float x = p.Get(key[0], 0) * mUnit;
      const float y = p.Get(key[0], 1) * mUnit;
      const float z = p.Get(key[0], 2) * mUnit;
      float u = 0.0f;
      float w = 0.0f;
      if (uv) {
        u = uv->Get(key[2], 0);
        // The second coordinate is flipped, so 0.25 becomes 0.75. A source with a single component
        // gives 0.
        w = uv->components.size() >= 2 ? 1.0f - uv->Get(key[2], 1) : 0.0f;
      }
      if (lit) {
        TNormalTexturedVertex vertex{x, y, z, 0.0f, 0.0f, 0.0f, u, w};
        if (second) {
          vertex.nx = second->Get(key[1], 0);
          vertex.ny = second->Get(key[1], 1);
          vertex.nz = second->Get(key[1], 2);
        }
        litVertices.push_back(vertex);
      } else {
        // Colour vertices keep an alpha of 0.
        const TColor color(second->Get(key[1], 0), second->Get(key[1], 1), second->Get(key[1], 2),
                           0.0f);
        colorVertices.push_back({x, y, z, TColor32FromColor(color), u, w});
      }
      ++vertexCount;
    }
    meshIndices.push_back(static_cast<uint16_t>(at->second));
  }

  std::shared_ptr<TMesh> mesh;
  if (lit) {
    mesh = std::make_shared<TMeshImpl>(geometryId, std::move(litVertices), std::move(meshIndices),
                                       primitive);
  } else {
    mesh = std::make_shared<TMeshImpl>(geometryId, std::move(colorVertices), std::move(meshIndices),
                                       primitive);
  }
  // Nothing is recorded before this point, so a refused group leaves no trace in the importer's
  // maps or among the assets.
  mVertexOrigins[mesh] = std::move(origins);
  RegisterUnique(geometryId, mesh);
  // The parts stay under the plain geometry id, even if the asset was registered under a longer
  // name. Several groups of one geometry add up in the same list.
  mGeometryParts[geometryId].push_back({mesh, inputs.material, str(), str()});
  mMeshes.PushBack(mesh);
  return true;
}

// Adds underscores until the name is free: three groups of "hat" become "hat", "hat_" and "hat__"
// if nothing else holds these names. Without an asset manager nothing is registered, yet the
// caller still records the mesh.
void TDaeImporter::RegisterUnique(const str& name, const std::shared_ptr<TMesh>& mesh) {
  TAssetManager* manager = TAssetManager::GetInstance();
  if (!manager) return;
  // The names this import took for the same name before are still held: start past them.
  auto [last, added] = mUniqueNames.try_emplace(name, name);
  str unique = last->second;
  while (manager->GetAsset(unique)) unique += "_";
  manager->AddAsset(unique, mesh, false);
  // Remembering the name just taken spares the next mesh of this name the search from the
  // beginning.
  last->second = unique;
}

}  // namespace FW51
