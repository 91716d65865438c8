#include "core/asset_manager.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "core/mutex.h"
#include "core/system.h"

namespace FW51 {
namespace {

constexpr const char* kFailedToFind =
    "TAssetManager::LoadAsset: Failed to find assetName %s with any standard extension "
    "(jpg/jp2/png/wbp/anm/ani/xml/ogg/mod/f3d/dae)";
constexpr const char* kNoSubObjects =
    "TAssetManager::LoadAsset: %s is no model container and has no sub-object %s";

// Tried in this order after the bare name.
constexpr const char* kStandardExtensions[] = {
    ".xml",  ".ani", ".anm", ".wbp", ".jpg", ".jp2", ".png", ".spx", ".ogg",
    ".mesh", ".lua", ".f3d", ".dae", ".pvr", ".pv7", ".pvz", ".caf", ".tal",
};

std::atomic<TAssetManager*> gInstance{nullptr};

// Created with the first asset manager and kept for the life of the process.
TMutex& AssetMutex() {
  static TMutex* mutex = new TMutex();
  return *mutex;
}

class TAssetLock {
 public:
  TAssetLock() { AssetMutex().Lock(-1); }
  ~TAssetLock() { AssetMutex().Unlock(); }
  TAssetLock(const TAssetLock&) = delete;
  TAssetLock& operator=(const TAssetLock&) = delete;
};

// Extension -> loader. Each subsystem adds the rows of its kinds when the engine starts.
struct TLoaderTable {
  std::mutex mutex;
  std::map<str, TAssetManager::TLoader> loaders;
};

TLoaderTable& Loaders() {
  static TLoaderTable* table = new TLoaderTable();
  return *table;
}

// Text after the last "." ("" when there is none).
str ExtensionOf(const str& fileName) {
  const int dot = fileName.FindChar('.', str::kBackward);
  return dot < 0 ? str() : fileName.Mid(dot + 1);
}

// The live assets of the cache in name order; entries of dead assets are erased.
std::vector<std::shared_ptr<TAsset>> TakeLiveAssets(std::map<str, std::weak_ptr<TAsset>>& cache) {
  std::vector<std::shared_ptr<TAsset>> live;
  for (auto it = cache.begin(); it != cache.end();) {
    if (std::shared_ptr<TAsset> asset = it->second.lock()) {
      live.push_back(std::move(asset));
      ++it;
    } else {
      it = cache.erase(it);
    }
  }
  return live;
}

}  // namespace

TAssetManagerBase::~TAssetManagerBase() = default;

void TAssetManagerBase::LoadHook(const std::shared_ptr<TAsset>& asset, bool doLoad) {
  if (!doLoad || !asset) return;
  asset->SetState(asset->DoLoad() ? TAsset::kLoaded : TAsset::kLoadFailed);
}

TAssetManager::TAssetManager() { AssetMutex(); }

TAssetManager::~TAssetManager() {
  ReleaseAll();
  TAssetManager* self = this;
  gInstance.compare_exchange_strong(self, nullptr);
}

TAssetManager* TAssetManager::GetInstance() { return gInstance.load(); }

void TAssetManager::SetInstance(TAssetManager* manager) { gInstance.store(manager); }

void TAssetManager::RegisterLoader(const str& extension, TLoader loader) {
  TLoaderTable& table = Loaders();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (loader) {
    table.loaders[extension] = loader;
  } else {
    table.loaders.erase(extension);
  }
}

TAssetManager::TLoader TAssetManager::FindLoader(const str& extension) {
  TLoaderTable& table = Loaders();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.loaders.find(extension);
  return it == table.loaders.end() ? nullptr : it->second;
}

str TAssetManager::ResolveAssetFile(const str& baseName) {
  if (baseName.IsEmpty()) return str();
  if (FileExists(baseName)) return baseName;
  for (const char* extension : kStandardExtensions) {
    str candidate = baseName + str(extension);
    if (FileExists(candidate)) return candidate;
  }
  return str();
}

std::shared_ptr<TAsset> TAssetManager::LoadAsset(const str& name, bool doLoad, bool quiet) {
  if (std::shared_ptr<TAsset> cached = GetAsset(name)) {
    if (doLoad && cached->GetState() == TAsset::kNotLoaded) cached->Load();
    return cached;
  }

  // name = base <sub-object> ?options; a "<" after the first "?" belongs to the options.
  const int question = name.FindChar('?');
  const str options = question < 0 ? str() : name.Mid(question);
  const str beforeOptions = question < 0 ? name : name.Mid(0, question);
  const int angle = beforeOptions.FindChar('<');
  const str subObject = angle < 0 ? str() : beforeOptions.Mid(angle);
  const str baseName = angle < 0 ? beforeOptions : beforeOptions.Mid(0, angle);

  const str fileName = ResolveAssetFile(baseName);
  if (fileName.IsEmpty()) {
    if (!quiet) TSystem::DebugOut(Format(kFailedToFind, name));
    return nullptr;
  }
  TLoader loader = FindLoader(ExtensionOf(fileName));
  if (!loader) return nullptr;
  std::shared_ptr<TAsset> asset = loader(fileName + options);
  if (!asset) return nullptr;

  if (doLoad && asset->GetState() == TAsset::kNotLoaded) asset->Load();
  if (subObject.IsEmpty()) {
    AddAsset(name, asset, true);
    return asset;
  }
  // The container goes under the request without its sub-object part: the full request is
  // the name of the object itself, which the container registers when it reads its file.
  AddAsset(baseName + options, asset, true);
  if (!asset->HasSubAssets()) {
    if (!quiet) TSystem::DebugOut(Format(kNoSubObjects, fileName, subObject));
    return nullptr;
  }
  return asset->GetSubAsset(subObject);
}

std::shared_ptr<TAsset> TAssetManager::GetAsset(const str& name) const {
  TAssetLock lock;
  auto it = mCache.find(name);
  return it == mCache.end() ? nullptr : it->second.lock();
}

void TAssetManager::AddAsset(const str& name, const std::shared_ptr<TAsset>& asset,
                             bool withAliases) {
  if (!asset) return;
  TAssetLock lock;
  mCache[name] = asset;
  if (!withAliases) return;
  const str stripped = StripAssetParams(name);
  mCache[stripped] = asset;
  if (stripped.IsEmpty() || stripped.GetChar(-1) == ']') return;
  // Only a dot of the last path segment starts an extension ("dir.v2/hero" keeps its name).
  const int dot = stripped.FindChar('.', str::kBackward);
  const int slash = stripped.FindChar('/', str::kBackward);
  if (dot > slash) mCache[stripped.Mid(0, dot)] = asset;
}

void TAssetManager::RemoveAsset(const str& name) {
  TAssetLock lock;
  mCache.erase(name);
}

void TAssetManager::Idle() {}

void TAssetManager::RestoreAll() {
  std::map<str, std::weak_ptr<TAsset>> copy;
  {
    TAssetLock lock;
    copy = mCache;
  }
  for (auto& [name, weak] : copy) {
    if (std::shared_ptr<TAsset> asset = weak.lock()) asset->Restore();
  }
}

void TAssetManager::ReleaseAll() {
  // The hooks run on a snapshot: a hook that adds or removes cache entries does not disturb
  // the walk (the mutex is recursive).
  TAssetLock lock;
  for (const std::shared_ptr<TAsset>& asset : TakeLiveAssets(mCache)) asset->Release();
}

void TAssetManager::UnloadAll() {
  TAssetLock lock;
  for (const std::shared_ptr<TAsset>& asset : TakeLiveAssets(mCache)) asset->Unload();
}

size_t TAssetManager::GetCacheEntryCount() const {
  TAssetLock lock;
  return mCache.size();
}

}  // namespace FW51
