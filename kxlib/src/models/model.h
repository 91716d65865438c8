#pragma once
// Models: a named list of parts, each a mesh drawn with its own effect (and, in skinned models,
// possibly attached to a bone), plus the transform kept from the file. Drawing installs the
// given world matrix, draws each part under its effect and restores the world matrix.
#include <memory>

#include "core/asset.h"
#include "core/kx_link_list.h"
#include "core/matrix.h"
#include "core/str.h"

namespace FwProtoBuf {
class Model;
}

namespace FW51 {

class TAnimationInstance;
class TEffect;
class TMesh;

// An animation instance and the weight its pose has in a blend; it takes part when it has an
// animation and a weight other than 0.
struct TBlendedInstance {
  std::shared_ptr<TAnimationInstance> instance;
  float weight = 1.0f;
};
// The animation instances a skinned model blends its pose from.
using TPoseSource = TKxLinkList<TBlendedInstance>;

class TModel : public TAsset {
 public:
  // One part of a model.
  struct TModelMeshData {
    std::shared_ptr<TMesh> mesh;
    // The id of the skeleton bone the part is drawn attached to; empty for none.
    str text;
    std::shared_ptr<TEffect> effect;
    // Kept from the file and written back; drawing does not read it.
    bool flag = false;
  };
  using TParts = TKxLinkList<TModelMeshData>;

  explicit TModel(const str& name);
  ~TModel() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  virtual const TMat4& GetTransform() = 0;
  // Draws the parts (usually GetMeshData) under the world matrix; skinned models pose their
  // skeleton from the pose source first.
  virtual void Draw(TParts& parts, TPoseSource& pose, const TMat4& world) = 0;
  virtual TMat4 GetIdentityMatrix() { return TMat4::Identity; }
  virtual TParts& GetMeshData() = 0;
  // The first part whose mesh has that name; null when none.
  virtual TModelMeshData* FindMeshData(const str& name) = 0;
  virtual void ToMessage(FwProtoBuf::Model* message) = 0;

  const str& GetName() const { return name; }

 private:
  str name;
};

class TModelImpl : public TModel {
 public:
  // Appends every part of the list; the load state is left to the derived class.
  TModelImpl(const str& name, TParts& parts, const TMat4& transform);
  ~TModelImpl() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();
  bool DoLoad() override;

  // Plain models are not made from model files (only models with a skeleton are): null.
  static std::shared_ptr<TModel> CreateFromMessage(const str& containerName,
                                                   const FwProtoBuf::Model& message);
  // Appends a part for each MeshData of the message whose mesh is registered as
  // "containerName<mesh_name>"; entries naming no registered mesh are left out.
  static void ReadMeshData(TParts& parts, const str& containerName,
                           const FwProtoBuf::Model& message);

  const TMat4& GetTransform() override;
  void Draw(TParts& parts, TPoseSource& pose, const TMat4& world) override;
  TParts& GetMeshData() override;
  TModelMeshData* FindMeshData(const str& name) override;
  void ToMessage(FwProtoBuf::Model* message) override;

 protected:
  void LoadIfNeeded();
  // Draws one part under the world matrix and effect Draw has set.
  virtual void DrawPart(TModelMeshData& part);

 private:
  TParts mParts;
  TMat4 mTransform;
};

}  // namespace FW51
