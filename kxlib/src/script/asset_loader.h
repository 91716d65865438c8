#pragma once
// The asset loader: creates every asset an asset list names. A list is a Lua script holding
// nested tables of file masks ("textures/*" everything under textures/, "-textures/ui/*" leave
// those out, functions and nested tables), run in a Lua state of the loader's own with the
// built-in library assetloadersupport.lua. The loader keeps the assets it created alive.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/asset.h"
#include "core/str.h"

namespace FW51 {

class TAssetLoader {
 public:
  TAssetLoader();
  // Releases the loaded assets.
  virtual ~TAssetLoader();
  TAssetLoader(const TAssetLoader&) = delete;
  TAssetLoader& operator=(const TAssetLoader&) = delete;

  // The next name of the file map under the folder after previous ("" to begin; a folder that
  // is itself a file comes first), recursing into sub-folders when asked; "" when there is
  // none.
  virtual str GetNextFile(const str& folder, const str& previous, bool recurse);

  // Runs the list script and, unless tableName is empty, hands the global of that name to the
  // list library's Load, which queues the files its masks name. False when the script fails,
  // the global is no table, or an error stops the list (the error is traced first).
  bool LoadList(const str& path, const str& tableName);
  // Creates the queued assets (an animation file "x.xml" stands for the queued files named
  // "x..." as well), keeps them, and empties the queue. Names that cannot be loaded are traced.
  void Start();

  // The Lua functions of the list library. AddFiles queues (or, with exclude, unqueues) every
  // file whose name begins with name, in its folder or, with recurse, below it; answers 0.
  int AddFiles(const str& name, bool exclude, bool recurse);
  // Files queued later whose names begin with the prefix get the options (after "?").
  void SetFlags(const str& prefix, const str& options);

  // The queue, in order, names with their options.
  std::vector<str> GetQueue() const;
  size_t GetLoadedCount() const;

 private:
  // The name with the options of every flag prefix that begins it, most specific first.
  str AttachFlags(const str& fileName) const;

  struct TData {
    std::map<str, str> flags;
    std::set<str> queue;
    std::vector<std::shared_ptr<TAsset>> loaded;
  };
  std::unique_ptr<TData> data;
};

}  // namespace FW51
