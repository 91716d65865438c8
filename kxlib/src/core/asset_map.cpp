/*
 * Holds shared pointers to assets under slash-normalised names, so a held asset stays alive at
 * least until its entry is replaced or cleared, or the map dies. Adding and finding both normalise
 * the name first, which makes "ui\a" and "ui/a" one key.
 */
#include "core/asset_map.h"

#include "core/asset_manager.h"
#include "core/format.h"
#include "core/system.h"

namespace FW51 {
namespace {

constexpr const char* kErrorLoading = "TAssetMap::AddAsset: Error loading %s";

str NormalizeName(const str& name) {
  str result = name;
  result.Replace("\\", "/", str::kAll);
  return result;
}

}  // namespace

TAssetMap::~TAssetMap() = default;

void TAssetMap::AddAsset(const str& name, const std::shared_ptr<TAsset>& asset, bool quiet) {
  const str key = NormalizeName(name);
  if (asset) {
    mAssets[key] = asset;
    return;
  }
  TAssetManager* manager = TAssetManager::GetInstance();
  // A missing manager counts as a failed load, so the name is still traced below unless quiet.
  std::shared_ptr<TAsset> loaded = manager ? manager->LoadAsset(key, false, false) : nullptr;
  // On failure an entry already held under the key stays as it was.
  if (loaded) {
    mAssets[key] = std::move(loaded);
  } else if (!quiet) {
    TSystem::DebugOut(Format(kErrorLoading, key));
  }
}

void TAssetMap::Clear() { mAssets.clear(); }

std::shared_ptr<TAsset> TAssetMap::Find(const str& name) const {
  auto it = mAssets.find(NormalizeName(name));
  return it == mAssets.end() ? nullptr : it->second;
}

}  // namespace FW51
