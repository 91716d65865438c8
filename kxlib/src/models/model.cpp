/*
 * Holds a model as a list of parts, each pairing a mesh with the effect it is drawn under.
 * ReadMeshData fills such a list by looking up meshes already registered for the same container,
 * so the meshes have to be created before it runs. The accessors, Draw and ToMessage first pass
 * through LoadIfNeeded, which loads a model still in the kNotLoaded state.
 */
#include "models/model.h"

#include "core/asset_manager.h"
#include "core/f3d/effect.pb.h"
#include "core/f3d/model.pb.h"
#include "render/f3d_conversions.h"
#include "models/list_walk.h"
#include "models/mesh.h"
#include "render/effect.h"
#include "render/renderer.h"

namespace FW51 {

// TModel

TModel::TModel(const str& name) : name(name) {}

TModel::~TModel() = default;

const void* TModel::ClassId() { return reinterpret_cast<const void*>(&TModel::ClassId); }

const char* TModel::GetClassName() const { return "TModel"; }

bool TModel::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TModel::IsA(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

// TModelImpl

TModelImpl::TModelImpl(const str& name, TParts& parts, const TMat4& transform)
    : TModel(name), mTransform(transform) {
  mParts.AddAll(parts);
}

TModelImpl::~TModelImpl() = default;

const void* TModelImpl::ClassId() { return reinterpret_cast<const void*>(&TModelImpl::ClassId); }

const char* TModelImpl::GetClassName() const { return "TModelImpl"; }

bool TModelImpl::IsKindOf(const void* classId) const {
  return classId == ClassId() || TModel::IsKindOf(classId);
}

bool TModelImpl::IsA(const void* classId) const { return IsKindOf(classId); }

bool TModelImpl::DoLoad() { return GetState() == kLoaded; }

void TModelImpl::LoadIfNeeded() {
  // Any other state is left alone, so a model is not loaded again on each access.
  if (GetState() == kNotLoaded) Load();
}

std::shared_ptr<TModel> TModelImpl::CreateFromMessage(const str& /*containerName*/,
                                                      const FwProtoBuf::Model& /*message*/) {
  return nullptr;
}

void TModelImpl::ReadMeshData(TParts& parts, const str& containerName,
                              const FwProtoBuf::Model& message) {
  const TAssetManager* manager = TAssetManager::GetInstance();
  if (!manager) return;
  for (const FwProtoBuf::Model_MeshData& source : message.parts()) {
    const str key = containerName + "<" + TextFromMessage(source.mesh_name()) + ">";
    std::shared_ptr<TMesh> mesh = AsMesh(manager->GetAsset(key));
    // A key that finds nothing and an asset of another kind both end up null here, and the entry
    // is skipped.
    if (!mesh) continue;
    TModelMeshData part;
    part.mesh = mesh;
    part.text = TextFromMessage(source.text());
    part.flag = source.flag();
    // Without an effect in the message the part's effect stays null.
    if (source.has_effect()) part.effect = TEffect::CreateFromMessage(containerName, source.effect());
    parts.PushBack(part);
  }
}

const TMat4& TModelImpl::GetTransform() {
  LoadIfNeeded();
  return mTransform;
}

// Draws the list it is given, which need not be mParts; the pose plays no part at this level.
void TModelImpl::Draw(TParts& parts, TPoseSource& /*pose*/, const TMat4& world) {
  LoadIfNeeded();
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer) return;
  // Held by value, so installing the new matrix cannot change the saved one.
  const TMat4 saved = renderer->GetWorldMatrix();
  renderer->SetWorldMatrix(world);
  ForEachItem(parts, [&](TModelMeshData& part) {
    // Set before DrawPart because the mesh draws with whatever effect is current.
    renderer->SetEffect(part.effect);
    DrawPart(part);
  });
  renderer->SetWorldMatrix(saved);
}

void TModelImpl::DrawPart(TModelMeshData& part) {
  if (part.mesh) part.mesh->Draw();
}

TModel::TParts& TModelImpl::GetMeshData() {
  LoadIfNeeded();
  return mParts;
}

TModel::TModelMeshData* TModelImpl::FindMeshData(const str& name) {
  LoadIfNeeded();
  TModelMeshData* found = nullptr;
  ForEachItem(mParts, [&](TModelMeshData& part) {
    if (part.mesh && part.mesh->GetName() == name) found = &part;
    // Answering false ends the walk, so the first of several parts with the same mesh name wins.
    return found == nullptr;
  });
  // Points into mParts, so it is only good while that element stays in the list.
  return found;
}

void TModelImpl::ToMessage(FwProtoBuf::Model* message) {
  message->set_name(GetName().c_str());
  // GetTransform also loads the model if needed, so it has to come before the walk over mParts.
  TMat4ToMat4(GetTransform(), message->mutable_transform());
  ForEachItem(mParts, [&](TModelMeshData& part) {
    FwProtoBuf::Model_MeshData* out = message->add_parts();
    // A part without a mesh still gets its entry, with an empty name.
    out->set_mesh_name(part.mesh ? part.mesh->GetName().c_str() : "");
    out->set_flag(part.flag);
    out->set_text(part.text.c_str());
    if (part.effect) part.effect->ToMessage(out->mutable_effect());
  });
}

}  // namespace FW51
