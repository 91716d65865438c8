#pragma once
// A compiled Lua script file, cached as an asset so that each file is compiled once while the
// asset lives.
#include <memory>
#include <vector>

#include "core/asset.h"
#include "core/str.h"

namespace FW51 {

class TScriptCode : public TAsset {
 public:
  // Copies the compiled chunk; the asset is loaded from the start.
  TScriptCode(const char* bytes, int length);

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  ~TScriptCode() override;
  // The code is in memory from construction on.
  bool DoLoad() override;

  static const void* ClassId();

  // The compiled script of a file path: the cached asset of that path, else the file (the path
  // cut at its first "?") compiled through the engine's Lua file loading and registered with
  // the asset manager under the cut path. Null on an empty path or an open or compile error,
  // whose Lua message goes to *errorText when given.
  static std::shared_ptr<TScriptCode> Get(const str& path, str* errorText = nullptr);
  // Registers the asset manager's loader of ".lua" files (done once at start-up).
  static void RegisterAssetLoader();

  const char* GetCode() const { return code.data(); }
  int GetLength() const { return static_cast<int>(code.size()); }

 private:
  // Raw bytes: a compiled chunk holds NULs, which the engine string cannot.
  std::vector<char> code;
};

}  // namespace FW51
