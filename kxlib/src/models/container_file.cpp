/*
 * Finds, loads and searches model containers. TContainerFile::Load takes a container from the
 * asset manager or makes one according to the name's extension and registers it.
 * TContainerFileImpl keeps lists of cameras, meshes, models and animations; its getters load on
 * first use and the Find methods go through them, so a mere lookup can start a load.
 * RegisterObjects enters the listed objects in the asset manager under the container's name.
 */
#include "models/container_file.h"

#include "core/asset_manager.h"
#include "core/format.h"
#include "core/system.h"
#include "models/camera.h"
#include "models/dae_file.h"
#include "models/f3d_file.h"
#include "models/list_walk.h"
#include "models/mesh.h"
#include "models/model.h"
#include "sprites/animation.h"

namespace FW51 {
namespace {

constexpr const char* kCannotRead =
    "TContainerFileImpl: cannot read %s: no model file reader is available";

// The kind check is what makes the static cast valid; null and other kinds of asset give null.
std::shared_ptr<TContainerFile> AsContainer(const std::shared_ptr<TAsset>& asset) {
  if (!asset || !asset->IsKindOf(TContainerFile::ClassId())) return nullptr;
  return std::static_pointer_cast<TContainerFile>(asset);
}

}  // namespace

const void* TContainerFile::ClassId() {
  return reinterpret_cast<const void*>(&TContainerFile::ClassId);
}

const char* TContainerFile::GetClassName() const { return "TContainerFile"; }

bool TContainerFile::IsKindOf(const void* classId) const {
  return classId == ClassId() || TAsset::IsKindOf(classId);
}

bool TContainerFile::IsA(const void* classId) const { return IsKindOf(classId); }

void TContainerFile::RegisterAssetLoaders() {
  for (const char* extension : {"f3d", "dae"}) {
    TAssetManager::RegisterLoader(extension, [](const str& fileName) -> std::shared_ptr<TAsset> {
      // Passing false leaves the decision to load to the manager or to the first getter that needs
      // the contents.
      return Load(fileName, false);
    });
  }
}

// Without an asset manager nothing is cached: each call makes a new container, and a name with
// neither extension gives null.
std::shared_ptr<TContainerFile> TContainerFile::Load(const str& name, bool doLoad) {
  TAssetManager* manager = TAssetManager::GetInstance();
  if (manager) {
    if (std::shared_ptr<TAsset> cached = manager->GetAsset(name)) {
      // Another kind of asset under this name is no container.
      std::shared_ptr<TContainerFile> container = AsContainer(cached);
      // A container may have been registered without being loaded, so a later caller that wants
      // its contents loads it here.
      if (container && doLoad && container->GetState() == kNotLoaded) container->Load();
      return container;
    }
  }

  std::shared_ptr<TContainerFile> container;
  // The extension may stand anywhere in the name, so "models/chef.f3d<Body>" is taken for an f3d
  // file as well.
  if (name.Find(".f3d", str::kBackward) >= 0) {
    container = std::make_shared<TF3dFile>(name);
  } else if (name.Find(".dae", str::kBackward) >= 0) {
    container = std::make_shared<TDaeFile>(name);
  } else if (manager) {
    // Other names are left to the manager's loaders, and the result counts only if it is a
    // container.
    container = AsContainer(manager->LoadAsset(name, doLoad, false));
  }
  if (!container) return nullptr;

  // Registered before loading, so that a request for the same name made during the load finds this
  // object instead of making a second one.
  if (manager) manager->AddAsset(name, container, false);
  if (!doLoad) {
    container->Reload(false);
  } else if (container->GetState() == kNotLoaded) {
    // The result is not passed on: the caller gets the container even if loading fails and has to
    // look at its state.
    container->Load();
  }
  return container;
}

// Object "Body" of container "models/chef" is registered as "models/chef<Body>". Without a manager
// the call does nothing.
void RegisterModelObject(const str& containerName, const str& name,
                         const std::shared_ptr<TAsset>& object) {
  if (TAssetManager* manager = TAssetManager::GetInstance()) {
    manager->AddAsset(containerName + "<" + name + ">", object, false);
  }
}

const void* TContainerFileImpl::ClassId() {
  return reinterpret_cast<const void*>(&TContainerFileImpl::ClassId);
}

TContainerFileImpl::TContainerFileImpl(const str& fileName) : fileName(fileName) {}

TContainerFileImpl::~TContainerFileImpl() = default;

const char* TContainerFileImpl::GetClassName() const { return "TContainerFileImpl"; }

bool TContainerFileImpl::IsKindOf(const void* classId) const {
  return classId == ClassId() || TContainerFile::IsKindOf(classId);
}

bool TContainerFileImpl::IsA(const void* classId) const { return IsKindOf(classId); }

// Reached only when a derived class brings no reader of its own; it reports the file name and
// fails.
bool TContainerFileImpl::DoLoad() {
  TSystem::DebugOut(Format(kCannotRead, fileName));
  return false;
}

// Takes the name with or without its brackets, so "<Body>" and "Body" find the same object.
std::shared_ptr<TAsset> TContainerFileImpl::GetSubAsset(const str& subObject) {
  str name = subObject.GetChar(0) == '<' ? subObject.Mid(1) : subObject;
  // The test for an empty name follows the first cut because "<" alone leaves no last character to
  // look at.
  if (!name.IsEmpty() && name.GetChar(-1) == '>') name = name.Mid(0, name.Length() - 1);
  return FindObject(name);
}

// Cuts the suffixes before the extension, which is recognised only at the end:
// "models/chef.f3d<Body>" becomes "models/chef.f3d" and then "models/chef".
str TContainerFileImpl::GetBaseName() const {
  str base = fileName;
  for (char cut : {'?', '<'}) {
    const int at = base.FindChar(cut);
    if (at >= 0) base = base.Mid(0, at);
  }
  // Each extension is tried once, in this order: "a.f3d.dae" loses both, "a.dae.f3d" only the
  // last.
  for (const char* extension : {".dae", ".f3d"}) {
    if (base.Length() >= 4 && base.Mid(base.Length() - 4) == extension) {
      base = base.Mid(0, base.Length() - 4);
    }
  }
  return base;
}

void TContainerFileImpl::RegisterObjects() {
  const str base = GetBaseName();
  auto registerAll = [&base](auto& list) {
    ForEachItem(list, [&base](auto& object) {
      if (object) RegisterModelObject(base, object->GetName(), object);
    });
  };
  // Uses the lists themselves and not the getters, so registering does not start a load.
  registerAll(cameras);
  registerAll(meshes);
  registerAll(models);
  registerAll(animations);
}

void TContainerFileImpl::LoadIfNeeded() {
  if (GetState() == kNotLoaded) Load();
}

// Empties the lists but leaves the load state alone, so the getters do not load again on account
// of this call.
void TContainerFileImpl::ClearObjects() {
  cameras.Clear();
  meshes.Clear();
  models.Clear();
  animations.Clear();
}

TContainerFileImpl::TCameras& TContainerFileImpl::GetCameras() {
  LoadIfNeeded();
  return cameras;
}

TContainerFileImpl::TMeshes& TContainerFileImpl::GetMeshes() {
  LoadIfNeeded();
  return meshes;
}

TContainerFileImpl::TModels& TContainerFileImpl::GetModels() {
  LoadIfNeeded();
  return models;
}

TContainerFileImpl::TAnimations& TContainerFileImpl::GetAnimations() {
  LoadIfNeeded();
  return animations;
}

namespace {

// The first object of the list whose name is exactly the given one.
template <class T>
std::shared_ptr<T> FindNamed(TKxLinkList<std::shared_ptr<T>>& list, const str& name) {
  std::shared_ptr<T> found;
  ForEachItem(list, [&](std::shared_ptr<T>& object) {
    if (object && object->GetName() == name) found = object;
    // Returning false at the match ends the walk; going on would let a later object of the same
    // name replace the first.
    return !found;
  });
  return found;
}

}  // namespace

std::shared_ptr<TCamera> TContainerFileImpl::FindCamera(const str& name) {
  return FindNamed(GetCameras(), name);
}

std::shared_ptr<TMesh> TContainerFileImpl::FindMesh(const str& name) {
  return FindNamed(GetMeshes(), name);
}

std::shared_ptr<TModel> TContainerFileImpl::FindModel(const str& name) {
  return FindNamed(GetModels(), name);
}

std::shared_ptr<TAnimation> TContainerFileImpl::FindAnimation(const str& name) {
  return FindNamed(GetAnimations(), name);
}

// The order settles names used twice: if a camera and a mesh share one, the camera is returned.
// The first search also loads the container if needed.
std::shared_ptr<TAsset> TContainerFileImpl::FindObject(const str& name) {
  if (std::shared_ptr<TAsset> camera = FindCamera(name)) return camera;
  if (std::shared_ptr<TAsset> mesh = FindMesh(name)) return mesh;
  if (std::shared_ptr<TAsset> model = FindModel(name)) return model;
  return FindAnimation(name);
}

}  // namespace FW51
