#pragma once
// Model containers: one asset per model file (.f3d, .dae) holding the file's cameras, meshes,
// models and animations. Each object is registered with the asset manager as the file name
// without its extension, "<", the object's name and ">" (models/chef<Body>), the sub-object
// syntax of asset names.
#include <memory>

#include "core/asset.h"
#include "core/kx_link_list.h"
#include "core/str.h"

namespace FW51 {

class TAnimation;
class TCamera;
class TMesh;
class TModel;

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
  using TCameras = TKxLinkList<std::shared_ptr<TCamera>>;
  using TMeshes = TKxLinkList<std::shared_ptr<TMesh>>;
  using TModels = TKxLinkList<std::shared_ptr<TModel>>;
  using TAnimations = TKxLinkList<std::shared_ptr<TAnimation>>;

  explicit TContainerFileImpl(const str& fileName);
  ~TContainerFileImpl() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // Containers of files no reader knows (a reader's container reads its file).
  bool DoLoad() override;
  std::shared_ptr<TAsset> GetSubAsset(const str& subObject) override;

  static const void* ClassId();

  const str& GetFileName() const { return fileName; }
  // The prefix of the container's objects: the file name before any "?" or "<", without a
  // ".dae" and then a ".f3d" ending (models/chef.f3d gives models/chef).
  str GetBaseName() const;
  // Registers every object of the four lists (cameras, meshes, models, animations) as
  // GetBaseName() + "<" + name + ">"; a later object of the same name replaces the entry.
  void RegisterObjects();

  // The lists, in the order the reader appended; each loads the file first when it is not
  // loaded yet.
  TCameras& GetCameras();
  TMeshes& GetMeshes();
  TModels& GetModels();
  TAnimations& GetAnimations();

  // The first object of that exact name in its list (loading the file first), or null.
  std::shared_ptr<TCamera> FindCamera(const str& name);
  std::shared_ptr<TMesh> FindMesh(const str& name);
  std::shared_ptr<TModel> FindModel(const str& name);
  std::shared_ptr<TAnimation> FindAnimation(const str& name);
  // A camera, else a mesh, else a model, else an animation of that name; null when none.
  std::shared_ptr<TAsset> FindObject(const str& name);

 protected:
  void LoadIfNeeded();
  // Empties the four lists (before a file is read again).
  void ClearObjects();

  TCameras cameras;
  TMeshes meshes;
  TModels models;
  TAnimations animations;

 private:
  str fileName;
};

// Registers an object a container's reader made with the asset manager as
// "containerName<name>" (exact name only; the entry is weak).
void RegisterModelObject(const str& containerName, const str& name,
                         const std::shared_ptr<TAsset>& object);

}  // namespace FW51
