#pragma once
// Model containers: one asset per model file (.f3d, .dae) holding the file's cameras, meshes,
// models and animations, found by the asset manager's sub-object names "file<object>".
#include <memory>

#include "core/asset.h"
#include "core/str.h"

namespace FW51 {

class TContainerFile : public TAsset {
 public:
  // The container of a model file name (options allowed): the cached asset of that name, else
  // a new one for a name containing ".f3d" or ".dae", else whatever model container the asset
  // manager makes of it; registered under the exact name. Read at once only when doLoad, else
  // at its first use. Null when the name gives no model container.
  static std::shared_ptr<TContainerFile> Load(const str& name, bool doLoad);
  // The asset's own Load, which the static one would hide.
  using TAsset::Load;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;

  static const void* ClassId();

  bool HasSubAssets() const override { return true; }
  // The object named by a sub-object part "<name>" (the closing ">" optional), or null.
  std::shared_ptr<TAsset> GetSubAsset(const str& subObject) override = 0;

  // The asset manager's rows for model files: "f3d" and "dae".
  static void RegisterAssetLoaders();
};

class TContainerFileImpl : public TContainerFile {
 public:
  explicit TContainerFileImpl(const str& fileName);

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  bool DoLoad() override;
  std::shared_ptr<TAsset> GetSubAsset(const str& subObject) override;

  static const void* ClassId();

  const str& GetFileName() const { return fileName; }
  // The camera, mesh, model or animation of that name (exact), loading the file first when it
  // is not loaded; null when none has the name.
  std::shared_ptr<TAsset> FindObject(const str& name);

 private:
  str fileName;
};

}  // namespace FW51
