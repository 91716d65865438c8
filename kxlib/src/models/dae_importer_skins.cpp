// COLLADA skin controllers: each mesh the skin's geometry made becomes a skinned mesh with the
// four strongest influences of every vertex and one bind matrix per joint.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/format.h"
#include "models/dae_importer.h"
#include "models/dae_text.h"
#include "models/skin_mesh.h"

namespace FW51 {

using namespace dae;

namespace {

// %1% takes the controller id and %2% one of the reasons below, which has had its own numbers
// filled in first.
constexpr const char* kSkinNotBuilt = "the skin of controller %1% is not built: %2%";
constexpr const char* kUnsoundSource = "a source holds fewer values than its accessor reads";
constexpr const char* kNoMatrices = "its inverse bind matrices cannot be read";
constexpr const char* kTooFewMatrices = "%1% inverse bind matrices for %2% joints";
constexpr const char* kBadCount = "vertex %1% has %2% influences";
constexpr const char* kListEnds = "the influence list ends within the influences of vertex %1%";
constexpr const char* kWeightOutside = "weight %1% lies outside a source of %2% weights";
constexpr const char* kJointOutside = "joint %1% lies outside the %2% joints";

// One influence of the vertex at hand, joint and weight kept together so that sorting by weight
// cannot part them.
struct TPair {
  uint16_t bone;
  float weight;
};

}  // namespace

// What ReadSkin gathers from the document and BuildSkinMesh then checks and uses. The accessors
// are borrowed, and each stays null until an input supplies it.
struct TDaeImporter::TSkinData {
  TMat4 bindShape = TMat4::Identity;
  const TDaeNameAccessor* joints = nullptr;
  const TDaeFloatAccessor* inverseBinds = nullptr;
  const TDaeFloatAccessor* weights = nullptr;
  // Per document vertex, its number of influences; then each influence's indices.
  std::vector<int> counts;
  // Flat list: each influence takes perInfluence indices in a row. With JOINT and then WEIGHT as
  // inputs, "2 0 0 1" is joint 2 with weight 0, then joint 0 with weight 1.
  std::vector<int> influences;
  int perInfluence = 0;
  int jointOffset = 0;
  int weightOffset = 0;
};

// Appends a copy of the controller's parts for one instance, reading the controller on first
// demand. The answer can be true with nothing appended, when the skin lacks an element it needs.
bool TDaeImporter::GetControllerParts(const str& controllerId, const str& skeletonRoot,
                                      TParts& target) {
  auto parts = mControllerParts.find(controllerId);
  if (parts == mControllerParts.end()) {
    // A controller is read once; one that gave no parts answers as it did then.
    if (auto read = mControllersRead.find(controllerId); read != mControllersRead.end()) {
      return read->second;
    }
    const TiXmlElement* found = nullptr;
    for (const TiXmlElement* library : TChildren(mRoot, "library_controllers")) {
      for (const TiXmlElement* controller : TChildren(library, "controller")) {
        if (str(Attribute(controller, "id")) == controllerId) {
          found = controller;
          break;
        }
      }
      // The break above leaves only the inner loop; this one ends the search at the first
      // controller with the id.
      if (found) break;
    }
    const bool ok = found && ReadController(found);
    // A missing controller is remembered too, as false, so later instances of it do not search the
    // document again.
    mControllersRead[controllerId] = ok;
    parts = mControllerParts.find(controllerId);
    if (parts == mControllerParts.end()) return ok;
  }
  // Each instance is charged, also when the parts were built earlier, and the charge comes before
  // anything is appended, so a refusal leaves the target untouched.
  if (!ChargeObjects(static_cast<int64_t>(parts->second.size()),
                     "an instance of controller " + controllerId)) {
    return false;
  }
  // The loop variable is a copy: the stored parts must stay free of a skeleton, since another
  // instance may name a different one.
  for (TDaeMeshPart part : parts->second) {
    part.skeleton = skeletonRoot;
    target.push_back(part);
  }
  return true;
}

bool TDaeImporter::ReadController(const TiXmlElement* controller) {
  const TiXmlElement* skin = Child(controller, "skin");
  if (!skin) return false;
  auto geometry = mGeometryParts.find(Reference(skin->Attribute("source")));
  if (geometry == mGeometryParts.end()) return false;
  const TParts parts = geometry->second;
  const str id = Attribute(controller, "id");
  bool ok = true;
  // ReadSkin stands left of the && so that it runs for every part, even after one has failed.
  for (const TDaeMeshPart& part : parts) ok = ReadSkin(id, skin, part) && ok;
  return ok;
}

// False means that a source or an index list could not be read. A skin lacking an element is
// passed over without a mesh, and a refusal by BuildSkinMesh shows in mSuccess, not here.
bool TDaeImporter::ReadSkin(const str& controllerId, const TiXmlElement* skin,
                            const TDaeMeshPart& part) {
  bool ok = true;
  // The sources come first because the inputs below look up accessors that reading a source sets
  // up.
  for (const TiXmlElement* source : TChildren(skin, "source")) ok = ReadSource(source) && ok;

  TSkinData data;
  if (const TiXmlElement* shape = Child(skin, "bind_shape_matrix")) {
    data.bindShape = ReadMatrixText(Text(shape), mUnit);
  }
  // Without influences, or without joints to name, there is no skin.
  const TiXmlElement* weights = Child(skin, "vertex_weights");
  if (!weights) return ok;
  bool hasJoint = false;
  for (const TiXmlElement* input : TChildren(weights, "input")) {
    const std::string_view semantic = Attribute(input, "semantic");
    if (semantic == "JOINT") {
      hasJoint = true;
      data.jointOffset = data.perInfluence;
    } else if (semantic == "WEIGHT") {
      data.weights = GetFloatAccessor(input);
      data.weightOffset = data.perInfluence;
    }
    ++data.perInfluence;
  }
  const TiXmlElement* counts = Child(weights, "vcount");
  const TiXmlElement* influences = Child(weights, "v");
  if (!counts || !influences) return ok;
  const int64_t words = CountWords(Text(influences), kMaxValues + 1);
  if (words > 0 && !ReadIntList(influences, words, data.influences)) return false;
  // A negative count is taken as 0. With 0 the vcount text is not read and every vertex of the
  // mesh keeps its starting record.
  const int vertexCount = std::max(ParseIntText(weights->Attribute("count"), 0), 0);
  if (vertexCount > 0 && !ReadIntList(counts, vertexCount, data.counts)) return false;
  for (const TiXmlElement* input : TChildren(Child(skin, "joints"), "input")) {
    const std::string_view semantic = Attribute(input, "semantic");
    if (semantic == "JOINT") {
      data.joints = GetNameAccessor(input);
    } else if (semantic == "INV_BIND_MATRIX") {
      data.inverseBinds = GetFloatAccessor(input);
    }
  }
  if (!data.inverseBinds || !data.weights || !data.joints || !hasJoint) return ok;
  BuildSkinMesh(controllerId, data, part);
  return ok;
}

// Checks and computes everything before it registers the mesh, so a refusal at any point leaves no
// half-built skin behind.
bool TDaeImporter::BuildSkinMesh(const str& controllerId, const TSkinData& data,
                                 const TDaeMeshPart& part) {
  auto refuse = [&](const str& why) {
    Trace(Format(kSkinNotBuilt, controllerId, why));
    mSuccess = false;
    return false;
  };
  const TDaeNameAccessor& joints = *data.joints;
  const TDaeFloatAccessor& weights = *data.weights;
  if (!joints.IsSound() || !weights.IsSound()) return refuse(kUnsoundSource);
  std::vector<TMat4> binds;
  // Read with a scale of 1, because the unit must be applied to the inverted matrix further down.
  if (!ReadAccessorMatrices(*data.inverseBinds, 1.0f, binds)) return refuse(kNoMatrices);
  if (binds.size() < static_cast<size_t>(joints.count)) {
    return refuse(Format(kTooFewMatrices, static_cast<int>(binds.size()), joints.count));
  }
  for (TMat4& bind : binds) {
    // The unit moves the joint's bind position, not its inverse.
    if (mUnit != 1.0f) {
      // With a unit of 0.01, an inverse bind of -100 along x becomes a joint at 100, scaled to 1,
      // and inverts back to -1.
      TMat4 joint;
      joint.Inverse(bind);
      for (int r = 0; r < 3; ++r) joint[r].w *= mUnit;
      bind.Inverse(joint);
    }
    // The bind shape acts on a vertex first, so it stands on the right. Its translation already
    // carries the unit from ReadMatrixText.
    bind = bind * data.bindShape;
  }

  std::vector<TSkinMesh::TInfluence> records(static_cast<size_t>(part.mesh->GetVertexCount()));
  static const std::map<int, std::vector<int>> kNoOrigins;
  // Leads from a document vertex to the mesh vertices made from it, which can be several when
  // normals or other inputs differ.
  auto originsOf = mVertexOrigins.find(part.mesh);
  const std::map<int, std::vector<int>>& origins =
      originsOf == mVertexOrigins.end() ? kNoOrigins : originsOf->second;
  const int64_t n = data.perInfluence;
  const std::vector<int>& list = data.influences;
  std::vector<TPair> pairs;
  int64_t base = 0;
  for (size_t i = 0; i < data.counts.size(); ++i) {
    const int k = data.counts[i];
    if (k < 0) return refuse(Format(kBadCount, static_cast<int>(i), k));
    // Computed in 64 bits so that a huge count cannot wrap round and pass the check. A count of 9
    // with two inputs, from base 2, ends at 20 and is refused for a list of 6.
    const int64_t end = base + int64_t{k} * n;
    if (end > static_cast<int64_t>(list.size()))
      return refuse(Format(kListEnds, static_cast<int>(i)));
    pairs.clear();
    for (int64_t j = 0; j < k; ++j) {
      const size_t at = static_cast<size_t>(base + j * n);
      const int weight = list[at + static_cast<size_t>(data.weightOffset)];
      const int joint = list[at + static_cast<size_t>(data.jointOffset)];
      if (weight < 0 || weight >= weights.count) {
        return refuse(Format(kWeightOutside, weight, weights.count));
      }
      if (joint < -1 || joint >= joints.count) {
        return refuse(Format(kJointOutside, joint, joints.count));
      }
      float value = weights.Get(weight, 0);
      // NaN compares false with everything, which would break the ordering std::sort relies on and
      // spoil the sum.
      if (std::isnan(value)) value = 0.0f;
      pairs.push_back({joint < 0 ? TSkinMesh::kNoBone : static_cast<uint16_t>(joint), value});
    }
    // Moved on before the skip below, since a vertex the mesh does not use still takes up its
    // place in the list.
    base = end;
    auto vertices = origins.find(static_cast<int>(i));
    if (vertices == origins.end()) continue;
    // Strongest first; of equal weights, the later joint first.
    std::sort(pairs.begin(), pairs.end(), [](const TPair& a, const TPair& b) {
      return a.weight != b.weight ? a.weight > b.weight : a.bone > b.bone;
    });
    const size_t kept = std::min(pairs.size(), static_cast<size_t>(TSkinMesh::kMaxInfluences));
    float sum = 0.0f;
    // Only the kept weights are summed, so dropping the weaker ones still leaves a total of 1:
    // 0.25, 0.25, 0.2 and 0.1 sum to 0.8, and 0.25 becomes 0.3125.
    for (size_t j = 0; j < kept; ++j) sum += pairs[j].weight;
    for (int e : vertices->second) {
      TSkinMesh::TInfluence& record = records[static_cast<size_t>(e)];
      for (size_t j = 0; j < kept; ++j) {
        record.bones[j] = pairs[j].bone;
        // Weights that sum to nothing are left as they are.
        record.weights[j] =
            std::isfinite(sum) && sum != 0.0f ? pairs[j].weight / sum : pairs[j].weight;
      }
    }
  }

  std::vector<str> names;
  names.reserve(static_cast<size_t>(joints.count));
  for (int j = 0; j < joints.count; ++j) names.push_back(joints.Get(j, 0));
  auto skin = std::make_shared<TSkinMesh>(controllerId, part.mesh, std::move(records), binds,
                                          std::move(names));
  RegisterUnique(controllerId, skin);
  // Adds to the list, as a geometry with several parts gives one skinned mesh for each.
  // GetControllerParts fills in the skeleton per instance.
  mControllerParts[controllerId].push_back({skin, part.material, str(), str()});
  mMeshes.PushBack(skin);
  return true;
}

}  // namespace FW51
