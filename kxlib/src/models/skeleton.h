#pragma once
// Skeletons: the bone hierarchy of a skinned model. Each bone has a rest transform relative to
// its parent and, while posed, a rotation, translation and scale; the pose update computes each
// bone's matrix in model space from its parent's, in array order. Bone matrices use the
// column-vector convention (translation in the fourth column, TransformPointColumn).
#include <map>
#include <memory>
#include <vector>

#include "core/matrix.h"
#include "core/quat.h"
#include "core/str.h"
#include "core/vec.h"

namespace FwProtoBuf {
class Skeleton;
}

namespace FW51 {

class TBone {
 public:
  // No pose; the global matrix the identity until the first update.
  TBone(const str& name, const str& id, int parentIndex, const TMat4& rest);
  virtual ~TBone();
  TBone(const TBone&) = default;
  TBone& operator=(const TBone&) = default;

  // Back to no pose: the rest matrix applies.
  void ResetPose();
  void SetPose(const TQuat& rotation, const TVec3& translation, const TVec3& scale);
  bool HasPose() const;
  // Global = parent's global x local (rest, or the pose; a posed bone's scale only applies
  // below a parent); without a parent, global = local.
  void Update(const TBone* parent);

  const TMat4& GetGlobalMatrix() const { return mGlobal; }
  const TMat4& GetRestMatrix() const { return mRest; }
  const TQuat& GetRotation() const { return mRotation; }
  const TVec3& GetTranslation() const { return mTranslation; }
  const TVec3& GetScale() const { return mScale; }
  const str& GetName() const { return mName; }
  const str& GetId() const { return mId; }
  // -1 for a root.
  int GetParentIndex() const { return mParentIndex; }

 private:
  TMat4 mGlobal;
  TQuat mRotation;
  TVec3 mTranslation;
  TVec3 mScale;
  TMat4 mRest;
  str mName;
  str mId;
  int mParentIndex;
};

class TSkeleton {
 public:
  // Copies the bones, maps their names and ids to positions (a later duplicate wins) and
  // updates the pose.
  TSkeleton(const str& name, std::vector<TBone> bones);
  // Copies name, bones and maps; no pose update.
  TSkeleton(const TSkeleton& other);
  virtual ~TSkeleton();
  TSkeleton& operator=(const TSkeleton&) = delete;

  // The skeleton of a Skeleton message; rest matrices from the bones' rotation and translation.
  // A parent index that names no bone makes that bone a root (with a trace line).
  static std::shared_ptr<TSkeleton> CreateFromMessage(const str& containerName,
                                                      const FwProtoBuf::Skeleton& message);
  void ToMessage(FwProtoBuf::Skeleton* message) const;

  // Updates every bone in array order from its parent (a parent index naming no bone counts
  // as none).
  void UpdatePose();

  // Position of the bone of that name or id; -1 when none has it.
  int FindBoneByName(const str& name) const;
  int FindBoneById(const str& id) const;

  const str& GetName() const { return mName; }
  std::vector<TBone>& GetBones() { return mBones; }
  const std::vector<TBone>& GetBones() const { return mBones; }

 private:
  str mName;
  std::vector<TBone> mBones;
  std::map<str, int> mByName;
  std::map<str, int> mById;
};

// The local matrix of a rotation and translation: the rotation matrix of the quaternion with the
// translation in the fourth column.
TMat4 BoneMatrix(const TQuat& rotation, const TVec3& translation);

}  // namespace FW51
