/*
 * Keeps a tree of bones and works out a global matrix for each from its parent's. A bone uses its
 * pose if it has one and otherwise its rest matrix, so a partly animated skeleton still holds
 * together. Parents are indices into the bone list, and UpdatePose runs through that list once in
 * order, so a parent should stand before its children. After poses are set or reset, UpdatePose
 * must run before the global matrices reflect them.
 */
#include "models/skeleton.h"

#include <limits>
#include <utility>

#include "core/format.h"
#include "core/system.h"
#include "core/f3d/skeleton.pb.h"
#include "render/f3d_conversions.h"

namespace FW51 {
namespace {

// Format fills the placeholders in the order skeleton name, bone name, parent index.
constexpr const char* kParentIsNoBone =
    "TSkeleton %1%: bone %2% names parent %3%, which is no bone of the skeleton; it is a root";

// The "no pose" mark of every component.
constexpr float kNoPose = std::numeric_limits<float>::lowest();

}  // namespace

TMat4 BoneMatrix(const TQuat& rotation, const TVec3& translation) {
  TMat4 m = rotation.ToMatrix();
  // The translation sits in the w of the first three rows, and ToMessage reads it back from there.
  m[0].w = translation.x;
  m[1].w = translation.y;
  m[2].w = translation.z;
  return m;
}

// TBone

TBone::TBone(const str& name, const str& id, int parentIndex, const TMat4& rest)
    : mRest(rest), mName(name), mId(id), mParentIndex(parentIndex) {
  ResetPose();
}

TBone::~TBone() = default;

void TBone::ResetPose() {
  mRotation = TQuat::Lowest;
  mTranslation = TVec3(kNoPose, kNoPose, kNoPose);
  mScale = TVec3(kNoPose, kNoPose, kNoPose);
}

void TBone::SetPose(const TQuat& rotation, const TVec3& translation, const TVec3& scale) {
  mRotation = rotation;
  mTranslation = translation;
  mScale = scale;
}

// Only translation x is tested. The exact comparison works because ResetPose stores this very
// value and nothing is computed from it.
bool TBone::HasPose() const { return mTranslation.x != kNoPose; }

// Reads the parent's global matrix as it stands, so the parent has to be updated first.
void TBone::Update(const TBone* parent) {
  if (!HasPose()) {
    mGlobal = parent ? parent->mGlobal * mRest : mRest;
    return;
  }
  TMat4 local = BoneMatrix(mRotation, mTranslation);
  // A posed root takes rotation and translation alone; scale is applied only to bones with a
  // parent.
  if (!parent) {
    mGlobal = local;
    return;
  }
  const float scale[3] = {mScale.x, mScale.y, mScale.z};
  // Scales the first three columns and leaves w alone, so the bone's own offset is not stretched.
  // A scale of (2, 1, 1) doubles just the x column. Children inherit it through mGlobal.
  for (int row = 0; row < 3; ++row) {
    local[row].x *= scale[0];
    local[row].y *= scale[1];
    local[row].z *= scale[2];
  }
  mGlobal = parent->mGlobal * local;
}

// TSkeleton

TSkeleton::TSkeleton(const str& name, std::vector<TBone> bones)
    : mName(name), mBones(std::move(bones)) {
  for (int i = 0; i < static_cast<int>(mBones.size()); ++i) {
    // Assignment replaces an earlier entry, so among bones with the same name or id the last one
    // is found.
    mByName[mBones[i].GetName()] = i;
    mById[mBones[i].GetId()] = i;
  }
  // Gives every bone a global matrix from the rest pose before any animation is applied.
  UpdatePose();
}

// The maps hold indices, not pointers, so they fit the copied bones unchanged.
TSkeleton::TSkeleton(const TSkeleton& other)
    : mName(other.mName), mBones(other.mBones), mByName(other.mByName), mById(other.mById) {}

TSkeleton::~TSkeleton() = default;

void TSkeleton::UpdatePose() {
  const int count = static_cast<int>(mBones.size());
  for (int i = 0; i < count; ++i) {
    const int parent = mBones[i].GetParentIndex();
    // A parent at or after its child gives the child the parent's previous matrix.
    mBones[i].Update(parent >= 0 && parent < count ? &mBones[parent] : nullptr);
  }
}

int TSkeleton::FindBoneByName(const str& name) const {
  auto it = mByName.find(name);
  return it == mByName.end() ? -1 : it->second;
}

int TSkeleton::FindBoneById(const str& id) const {
  auto it = mById.find(id);
  return it == mById.end() ? -1 : it->second;
}

std::shared_ptr<TSkeleton> TSkeleton::CreateFromMessage(const str& /*containerName*/,
                                                        const FwProtoBuf::Skeleton& message) {
  const str name = TextFromMessage(message.name());
  const int count = message.bones_size();
  std::vector<TBone> bones;
  bones.reserve(static_cast<size_t>(count));
  for (const FwProtoBuf::Skeleton_Bone& bone : message.bones()) {
    const TMat4 rest = BoneMatrix(QuatToTQuat(bone.rotation()), Vec3ToTVec3(bone.translation()));
    const str boneName = TextFromMessage(bone.name());
    int parent = bone.parent_index();
    // With 3 bones, -1 to 2 are accepted and 3 is reported. A parent later in the list also
    // passes.
    if (parent < -1 || parent >= count) {
      TSystem::DebugOut(Format(kParentIsNoBone, name, boneName, parent));
      parent = -1;
    }
    bones.emplace_back(boneName, TextFromMessage(bone.bone_id()), parent, rest);
  }
  return std::make_shared<TSkeleton>(name, std::move(bones));
}

void TSkeleton::ToMessage(FwProtoBuf::Skeleton* message) const {
  message->set_name(mName.c_str());
  for (const TBone& bone : mBones) {
    FwProtoBuf::Skeleton_Bone* out = message->add_bones();
    out->set_name(bone.GetName().c_str());
    out->set_bone_id(bone.GetId().c_str());
    // Index 0 is left unset, so reading it back depends on the field's default being 0. A root's
    // -1 is written out.
    if (bone.GetParentIndex() != 0) out->set_parent_index(bone.GetParentIndex());
    const TMat4& rest = bone.GetRestMatrix();
    TVec3ToVec3(TVec3(rest[0].w, rest[1].w, rest[2].w), out->mutable_translation());
    TQuat rotation;
    // Only the rest matrix is kept, so the rotation is recovered from it; the current pose is not
    // written.
    rotation.SetFromMatrix(rest);
    TQuatToQuat(rotation, out->mutable_rotation());
  }
}

}  // namespace FW51
