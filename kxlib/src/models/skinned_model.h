#pragma once
// Skinned models: a model with its own copy of a skeleton. Drawing blends every bone's pose
// from the weighted animation instances of the pose source, updates the skeleton, skins the
// skin meshes and draws parts attached to a bone with that bone's matrix.
#include <memory>

#include "models/model.h"

namespace FW51 {

class TSkeleton;

class TSkinnedModel : public TModelImpl {
 public:
  // Copies the skeleton when one is given; loaded from construction.
  TSkinnedModel(const str& name, const std::shared_ptr<TSkeleton>& skeleton, TParts& parts,
                const TMat4& transform);
  ~TSkinnedModel() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // The model of a Model message with a skeleton, registered as "containerName<name>"; null
  // for a model without one. An absent transform reads as all zeros.
  static std::shared_ptr<TModel> CreateFromMessage(const str& containerName,
                                                   const FwProtoBuf::Model& message);

  // Without a skeleton, as TModelImpl.
  void Draw(TParts& parts, TPoseSource& pose, const TMat4& world) override;
  TMat4 GetIdentityMatrix() override;
  void ToMessage(FwProtoBuf::Model* message) override;

  // Sets each bone's pose to the weighted blend of what the taking-part instances' 3D
  // animations answer for it at their positions (quaternions turned into the first one's
  // hemisphere before adding); a bone nothing answers for goes back to its rest matrix.
  static void BlendPose(TSkeleton& skeleton, TPoseSource& pose);

  const std::shared_ptr<TSkeleton>& GetSkeleton() const { return mSkeleton; }

 protected:
  // A part attached to a bone is drawn with the bone's matrix; skin meshes are skinned first.
  void DrawPart(TModelMeshData& part) override;

 private:
  std::shared_ptr<TSkeleton> mSkeleton;
};

}  // namespace FW51
