#pragma once
// The asset manager: a process-wide cache of assets by name (weak references), the resolution of
// a name without extension to a file, and the choice of loader by the file's extension.
#include <cstddef>
#include <map>
#include <memory>

#include "core/asset.h"
#include "core/str.h"

namespace FW51 {

class TAssetManagerBase {
 public:
  TAssetManagerBase() = default;
  TAssetManagerBase(const TAssetManagerBase&) = delete;
  TAssetManagerBase& operator=(const TAssetManagerBase&) = delete;

  // Restore on every live asset, in name order.
  virtual void RestoreAll() = 0;
  // Release on every live asset, in name order; entries of dead assets are erased.
  virtual void ReleaseAll() = 0;
  // With doLoad: state := 1 when DoLoad succeeds, else 2. Without: nothing (the asset stays
  // marked as not loaded and loads at its next Load).
  virtual void LoadHook(const std::shared_ptr<TAsset>& asset, bool doLoad);
  virtual ~TAssetManagerBase();
  // As ReleaseAll, with Unload.
  virtual void UnloadAll() = 0;
};

class TAssetManager : public TAssetManagerBase {
 public:
  // Makes the asset of a resolved file name (options appended after "?"); null when it cannot.
  using TLoader = std::shared_ptr<TAsset> (*)(const str& fileName);

  TAssetManager();
  ~TAssetManager() override;

  // The process's asset manager (the one the platform registered), or null.
  static TAssetManager* GetInstance();
  // Registers the process's asset manager; null clears it.
  static void SetInstance(TAssetManager* manager);

  // The loader for files with this extension (without the dot, compared exactly); a later
  // registration replaces an earlier one, a null loader removes the row. Subsystems whose
  // classes load by name (textures, compiled scripts, tile atlases) register theirs.
  static void RegisterLoader(const str& extension, TLoader loader);
  // The loader registered for the extension, or null.
  static TLoader FindLoader(const str& extension);
  // The file a base name stands for: the name itself when such a file exists, else the name
  // with the first standard extension that exists; "" when none does.
  static str ResolveAssetFile(const str& baseName);

  // The asset of a request "base<sub-object>?options": from the cache, else made by the loader
  // of the resolved file's extension and cached under the request and its aliases; loaded now
  // when doLoad and not yet loaded. Null when no file or no loader fits (traced unless quiet).
  std::shared_ptr<TAsset> LoadAsset(const str& name, bool doLoad, bool quiet);
  // The cached asset of exactly that name while it is alive, else null.
  std::shared_ptr<TAsset> GetAsset(const str& name) const;
  // Caches the asset under the name; withAliases also under the name before "?" and, unless
  // that ends in "]", that text cut before its last ".".
  void AddAsset(const str& name, const std::shared_ptr<TAsset>& asset, bool withAliases);
  void RemoveAsset(const str& name);
  void Idle();

  void RestoreAll() override;
  void ReleaseAll() override;
  void UnloadAll() override;

  // Cache entries, dead ones included (they go at the next ReleaseAll or UnloadAll).
  size_t GetCacheEntryCount() const;

 private:
  std::map<str, std::weak_ptr<TAsset>> mCache;
};

}  // namespace FW51
