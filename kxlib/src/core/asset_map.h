#pragma once
// A holder that keeps a set of assets alive by name (preloading).
#include <cstddef>
#include <map>
#include <memory>

#include "core/asset.h"
#include "core/str.h"

namespace FW51 {

class TAssetMap {
 public:
  TAssetMap() = default;
  virtual ~TAssetMap();
  TAssetMap(const TAssetMap&) = delete;
  TAssetMap& operator=(const TAssetMap&) = delete;

  // Holds the asset under the name ("\" turned into "/"). Without an asset the asset manager
  // loads the name (not now); a failure is traced unless quiet and nothing is held.
  void AddAsset(const str& name, const std::shared_ptr<TAsset>& asset = nullptr,
                bool quiet = false);
  // Drops every held asset.
  void Clear();

  // The asset held under the name (after "\" is turned into "/"), or null.
  std::shared_ptr<TAsset> Find(const str& name) const;
  size_t GetCount() const { return mAssets.size(); }

 private:
  std::map<str, std::shared_ptr<TAsset>> mAssets;
};

}  // namespace FW51
