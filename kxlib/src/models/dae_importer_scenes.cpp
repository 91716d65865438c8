// COLLADA visual scenes: the parts each scene's nodes instance (geometries and skin controllers,
// with their bound materials), the skeletons built from node trees, and one skinned model per
// visual scene that the document's "scene" instances.
#include <map>
#include <string_view>
#include <vector>

#include "models/3d_effect.h"
#include "models/dae_importer.h"
#include "models/dae_text.h"
#include "models/mesh.h"
#include "models/skeleton.h"
#include "models/skinned_model.h"

namespace FW51 {

using namespace dae;

namespace {

// Stands in as the name of a bone whose node has no sid; such a bone can still be told apart by
// its id.
constexpr const char* kNoSid = "NOT_A_BONE";

// The path from node down to the first node (depth first, node included) whose id is id.
bool PathTo(const TiXmlElement* node, const str& id, std::vector<const TiXmlElement*>& path) {
  // The node is pushed before it is tested and popped again when its subtree fails, so a false
  // result leaves path as it was passed in, and a true one leaves the nodes from the start down to
  // the match.
  path.push_back(node);
  if (str(Attribute(node, "id")) == id) return true;
  for (const TiXmlElement* child : TChildren(node, "node")) {
    if (PathTo(child, id, path)) return true;
  }
  path.pop_back();
  return false;
}

// The deepest node of the scene whose subtree holds both ids; null when no top-level tree
// holds both.
const TiXmlElement* CommonAncestor(const TiXmlElement* scene, const str& a, const str& b) {
  for (const TiXmlElement* top : TChildren(scene, "node")) {
    std::vector<const TiXmlElement*> toA;
    std::vector<const TiXmlElement*> toB;
    if (!PathTo(top, a, toA) || !PathTo(top, b, toB)) continue;
    // Both paths start at top, so at least one node is shared and the index below cannot go under
    // zero. For Top, Hips, LeftLeg and Top, Hips, RightLeg, Foot two are shared, which gives Hips.
    // If one node lies above the other, the result is the upper one.
    size_t shared = 0;
    while (shared < toA.size() && shared < toB.size() && toA[shared] == toB[shared]) ++shared;
    return toA[shared - 1];
  }
  return nullptr;
}

// Calls fn for the node and every node below it, parents first.
template <class F>
void ForEachNode(const TiXmlElement* node, F& fn) {
  // The function is taken by reference so that what it gathers carries over through the recursion;
  // callers therefore pass a named object, not a temporary.
  fn(node);
  for (const TiXmlElement* child : TChildren(node, "node")) ForEachNode(child, fn);
}

// Returns the first match, parents before children. An empty id matches a node without an id.
const TiXmlElement* FindNodeBelow(const TiXmlElement* node, const str& id) {
  if (str(Attribute(node, "id")) == id) return node;
  for (const TiXmlElement* child : TChildren(node, "node")) {
    if (const TiXmlElement* found = FindNodeBelow(child, id)) return found;
  }
  return nullptr;
}

}  // namespace

// Parts of every visual scene are collected before a model is made, so a "scene" element can refer
// to any of them.
bool TDaeImporter::ImportVisualScenes() {
  bool ok = true;
  for (const TiXmlElement* library : TChildren(mRoot, "library_visual_scenes")) {
    for (const TiXmlElement* scene : TChildren(library, "visual_scene")) {
      // The call stands before the && so that it runs even after an earlier scene has failed.
      ok = CollectVisualScene(scene) && ok;
    }
  }
  for (const TiXmlElement* scene : TChildren(mRoot, "scene")) {
    const TiXmlElement* instance = Child(scene, "instance_visual_scene");
    if (!instance) continue;
    const str sceneId = Reference(instance->Attribute("url"));
    // Looked up with find, so an unknown id adds no entry and is no failure. Repeated "scene"
    // elements each make a model of their own.
    auto it = mSceneParts.find(sceneId);
    if (it != mSceneParts.end() && !it->second.empty()) ok = MakeModel(sceneId) && ok;
  }
  return ok;
}

str TDaeImporter::FindSkeletonRoot(const TiXmlElement* scene) const {
  // One root serves every controller of the scene: the deepest node above all their skeletons.
  str root;
  // The first skeleton found becomes the root and later ones can only move it upwards: LeftLeg
  // followed by Foot gives Hips. If no tree holds both, the earlier root stays.
  auto visit = [&](const TiXmlElement* node) {
    for (const TiXmlElement* instance : TChildren(node, "instance_controller")) {
      for (const TiXmlElement* skeleton : TChildren(instance, "skeleton")) {
        const str id = Reference(Text(skeleton));
        if (root.IsEmpty()) {
          root = id;
        } else if (!(id == root)) {
          if (const TiXmlElement* common = CommonAncestor(scene, root, id)) {
            // A common node without an id makes the root empty, and the controllers are then
            // treated as having no skeleton.
            root = Attribute(common, "id");
          }
        }
      }
    }
  };
  for (const TiXmlElement* top : TChildren(scene, "node")) ForEachNode(top, visit);
  return root;
}

bool TDaeImporter::CollectVisualScene(const TiXmlElement* scene) {
  const str skeletonRoot = FindSkeletonRoot(scene);
  // Visual scenes with the same id share one list, each appending its parts with its own skeleton
  // root.
  TParts& target = mSceneParts[Attribute(scene, "id")];
  bool ok = true;
  for (const TiXmlElement* node : TChildren(scene, "node")) {
    ok = CollectNode(node, skeletonRoot, target) && ok;
  }
  return ok;
}

bool TDaeImporter::CollectNode(const TiXmlElement* node, const str& skeletonRoot, TParts& target) {
  const str nodeId = Attribute(node, "id");
  // Controllers come first, then geometries, then child nodes. This fixes the order of the parts
  // in the model.
  for (const TiXmlElement* instance : TChildren(node, "instance_controller")) {
    AddInstanceParts(instance, nodeId, skeletonRoot, target);
  }
  for (const TiXmlElement* instance : TChildren(node, "instance_geometry")) {
    AddInstanceParts(instance, nodeId, str(), target);
  }
  bool ok = true;
  for (const TiXmlElement* child : TChildren(node, "node")) {
    ok = CollectNode(child, skeletonRoot, target) && ok;
  }
  return ok;
}

void TDaeImporter::AddInstanceParts(const TiXmlElement* instance, const str& nodeId,
                                    const str& skeleton, TParts& target) {
  const str url = Reference(instance->Attribute("url"));
  // Marks where this instance's parts begin, so the loops below leave those of earlier instances
  // alone. An index stays valid when the vector grows.
  const size_t first = target.size();
  if (skeleton.IsEmpty()) {
    // An empty skeleton means a plain geometry, or a controller without a root, whose url is
    // normally not found here. The charge is made before the copy, and when it is refused nothing
    // is added.
    auto it = mGeometryParts.find(url);
    if (it == mGeometryParts.end() ||
        !ChargeObjects(static_cast<int64_t>(it->second.size()), "an instance of " + url)) {
      return;
    }
    target.insert(target.end(), it->second.begin(), it->second.end());
  } else {
    GetControllerParts(url, skeleton, target);
  }
  // Every part knows its node, whether or not the instance binds materials.
  for (size_t i = first; i < target.size(); ++i) target[i].node = nodeId;

  const TiXmlElement* bound = Child(Child(instance, "bind_material"), "technique_common");
  if (!bound) return;
  std::map<str, str> targets;
  for (const TiXmlElement* material : TChildren(bound, "instance_material")) {
    // The first binding of a symbol wins, since try_emplace leaves an existing entry alone.
    targets.try_emplace(Attribute(material, "symbol"), Reference(material->Attribute("target")));
  }
  for (size_t i = first; i < target.size(); ++i) {
    // Until here the material field holds the symbol from the geometry; a bound one is replaced by
    // the material's id, an unbound one stays as it is.
    auto it = targets.find(target[i].material);
    if (it != targets.end()) target[i].material = it->second;
  }
}

bool TDaeImporter::MakeModel(const str& sceneId) {
  TModel::TParts parts;
  str skeletonRoot;
  for (const TDaeMeshPart& part : mSceneParts[sceneId]) {
    if (!part.mesh) continue;
    // One skeleton a model: parts of another are left out.
    if (!skeletonRoot.IsEmpty() && !part.skeleton.IsEmpty() && !(skeletonRoot == part.skeleton)) {
      continue;
    }
    // The first part with a skeleton decides for the whole model. Of parts with R1, none and R2,
    // the first two are kept.
    if (!part.skeleton.IsEmpty()) skeletonRoot = part.skeleton;
    parts.PushBack({part.mesh, part.node, GetMaterialEffect(part.material), true});
  }
  bool ok = true;
  std::shared_ptr<TSkeleton> skeleton;
  // A failed lookup makes the result false, but the model is still built, without a skeleton.
  if (!skeletonRoot.IsEmpty()) ok = FindSkeleton(skeletonRoot, skeleton);
  const int64_t bones = skeleton ? static_cast<int64_t>(skeleton->GetBones().size()) : 0;
  // Parts and bones are charged together before the model exists, so a refusal leaves no model
  // behind.
  if (!ChargeObjects(parts.Count() + bones, "model " + sceneId)) return false;
  mModels.PushBack(std::make_shared<TSkinnedModel>(sceneId, skeleton, parts, TMat4::Identity));
  return ok;
}

const TiXmlElement* TDaeImporter::FindNode(const str& id) const {
  for (const TiXmlElement* library : TChildren(mRoot, "library_visual_scenes")) {
    for (const TiXmlElement* scene : TChildren(library, "visual_scene")) {
      for (const TiXmlElement* top : TChildren(scene, "node")) {
        if (const TiXmlElement* found = FindNodeBelow(top, id)) return found;
      }
    }
  }
  return nullptr;
}

bool TDaeImporter::FindSkeleton(const str& rootId, std::shared_ptr<TSkeleton>& skeleton) {
  // Skeletons are cached by root id. A null entry here means failure, whereas an id in mNoSkeleton
  // means success without bones and spares another search of the node trees.
  if (auto it = mSkeletons.find(rootId); it != mSkeletons.end()) {
    skeleton = it->second;
    return skeleton != nullptr;
  }
  skeleton = nullptr;
  if (mNoSkeleton.count(rootId)) return true;
  std::vector<TBone> bones;
  if (const TiXmlElement* node = FindNode(rootId)) ReadBoneTree(bones, node, -1);
  // No node of that id, or a root without an id: no bones, so no skeleton.
  if (bones.empty()) {
    mNoSkeleton.insert(rootId);
    return true;
  }
  // Copied out before the bones are moved away.
  const str name = bones.front().GetName();
  skeleton = std::make_shared<TSkeleton>(name, std::move(bones));
  mSkeletons[rootId] = skeleton;
  return true;
}

void TDaeImporter::ReadBoneTree(std::vector<TBone>& bones, const TiXmlElement* node,
                                int parentIndex) {
  const TiXmlElement* matrix = Child(node, "matrix");
  const TMat4 rest = matrix ? ReadMatrixText(Text(matrix), mUnit) : TMat4::Identity;
  const str id = Attribute(node, "id");
  // Leaving here drops the whole subtree, because its bones would have no parent to refer to.
  if (id.IsEmpty()) return;
  const char* sid = Attribute(node, "sid");
  bones.emplace_back(*sid != '\0' ? str(sid) : str(kNoSid), id, parentIndex, rest);
  // A parent is appended before its children, so its index is always lower than theirs: Root is 0
  // with parent -1, Arm 1 with parent 0, Hand 2 with parent 1. An index is kept because the vector
  // may reallocate as it grows.
  const int index = static_cast<int>(bones.size()) - 1;
  for (const TiXmlElement* child : TChildren(node, "node")) ReadBoneTree(bones, child, index);
}

}  // namespace FW51
