#include "models/container_file.h"

#include "core/asset_manager.h"
#include "core/format.h"
#include "core/system.h"

namespace FW51 {
namespace {

constexpr const char* kCannotRead =
    "TContainerFileImpl: cannot read %s: no model file reader is available";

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
      return Load(fileName, false);
    });
  }
}

std::shared_ptr<TContainerFile> TContainerFile::Load(const str& name, bool doLoad) {
  TAssetManager* manager = TAssetManager::GetInstance();
  if (manager) {
    if (std::shared_ptr<TAsset> cached = manager->GetAsset(name)) {
      // Another kind of asset under this name is no container.
      std::shared_ptr<TContainerFile> container = AsContainer(cached);
      if (container && doLoad && container->GetState() == kNotLoaded) container->Load();
      return container;
    }
  }

  std::shared_ptr<TContainerFile> container;
  const bool modelFile =
      name.Find(".f3d", str::kBackward) >= 0 || name.Find(".dae", str::kBackward) >= 0;
  if (modelFile) {
    container = std::make_shared<TContainerFileImpl>(name);
  } else if (manager) {
    container = AsContainer(manager->LoadAsset(name, doLoad, false));
  }
  if (!container) return nullptr;

  if (manager) manager->AddAsset(name, container, false);
  if (!doLoad) {
    container->Reload(false);
  } else if (container->GetState() == kNotLoaded) {
    container->Load();
  }
  return container;
}

const void* TContainerFileImpl::ClassId() {
  return reinterpret_cast<const void*>(&TContainerFileImpl::ClassId);
}

TContainerFileImpl::TContainerFileImpl(const str& fileName) : fileName(fileName) {}

const char* TContainerFileImpl::GetClassName() const { return "TContainerFileImpl"; }

bool TContainerFileImpl::IsKindOf(const void* classId) const {
  return classId == ClassId() || TContainerFile::IsKindOf(classId);
}

bool TContainerFileImpl::IsA(const void* classId) const { return IsKindOf(classId); }

bool TContainerFileImpl::DoLoad() {
  TSystem::DebugOut(Format(kCannotRead, fileName));
  return false;
}

std::shared_ptr<TAsset> TContainerFileImpl::GetSubAsset(const str& subObject) {
  str name = subObject.GetChar(0) == '<' ? subObject.Mid(1) : subObject;
  if (!name.IsEmpty() && name.GetChar(-1) == '>') name = name.Mid(0, name.Length() - 1);
  return FindObject(name);
}

std::shared_ptr<TAsset> TContainerFileImpl::FindObject(const str& /*name*/) {
  if (GetState() == kNotLoaded) Load();
  // The object lists fill when a reader reads the file; none is available, so none exists.
  return nullptr;
}

}  // namespace FW51
