/*
 * Poses a skeleton from weighted animations and draws a model's parts with it. Draw runs in a
 * fixed order: BlendPose sets the bones' poses, UpdatePose refreshes their matrices, and only then
 * does the base drawing lead to DrawPart, which reads those matrices. The skeleton is the model's
 * own copy, so models built from one rig can hold different poses. CreateFromMessage and ToMessage
 * carry the skeleton beside the data the base class handles.
 */
#include "models/skinned_model.h"

#include <vector>

#include "models/container_file.h"
#include "core/f3d/model.pb.h"
#include "render/f3d_conversions.h"
#include "models/list_walk.h"
#include "models/mesh.h"
#include "models/skeleton.h"
#include "models/skin_mesh.h"
#include "render/renderer.h"
#include "sprites/3d_animation.h"
#include "sprites/animation_instance.h"

namespace FW51 {

TSkinnedModel::TSkinnedModel(const str& name, const std::shared_ptr<TSkeleton>& skeleton,
                             TParts& parts, const TMat4& transform)
    : TModelImpl(name, parts, transform),
      mSkeleton(skeleton ? std::make_shared<TSkeleton>(*skeleton) : nullptr) {
  SetState(kLoaded);
}

TSkinnedModel::~TSkinnedModel() = default;

const void* TSkinnedModel::ClassId() {
  return reinterpret_cast<const void*>(&TSkinnedModel::ClassId);
}

const char* TSkinnedModel::GetClassName() const { return "TSkinnedModel"; }

bool TSkinnedModel::IsKindOf(const void* classId) const {
  return classId == ClassId() || TModelImpl::IsKindOf(classId);
}

bool TSkinnedModel::IsA(const void* classId) const { return IsKindOf(classId); }

std::shared_ptr<TModel> TSkinnedModel::CreateFromMessage(const str& containerName,
                                                         const FwProtoBuf::Model& message) {
  // Returns before any part is read or anything is registered, so a message without a skeleton
  // leaves no trace.
  if (!message.has_skeleton()) return nullptr;
  std::shared_ptr<TSkeleton> skeleton =
      TSkeleton::CreateFromMessage(containerName, message.skeleton());
  TParts parts;
  ReadMeshData(parts, containerName, message);
  const str name = TextFromMessage(message.name());
  auto model =
      std::make_shared<TSkinnedModel>(name, skeleton, parts, Mat4ToTMat4(message.transform()));
  RegisterModelObject(containerName, name, model);
  return model;
}

TMat4 TSkinnedModel::GetIdentityMatrix() {
  LoadIfNeeded();
  return TMat4::Identity;
}

void TSkinnedModel::ToMessage(FwProtoBuf::Model* message) {
  if (mSkeleton) mSkeleton->ToMessage(message->mutable_skeleton());
  TModelImpl::ToMessage(message);
}

void TSkinnedModel::BlendPose(TSkeleton& skeleton, TPoseSource& pose) {
  // Updating ahead of the bone loop advances an instance once per entry; inside the loop a rig of
  // 30 bones would update it 30 times.
  ForEachItem(pose, [](TBlendedInstance& entry) {
    if (entry.instance && entry.instance->GetAnimation() && entry.weight != 0.0f) {
      entry.instance->Update();
    }
  });

  for (TBone& bone : skeleton.GetBones()) {
    TQuat rotation;
    TVec3 translation;
    TVec3 scale;
    float total = 0.0f;
    bool first = true;
    TQuat hemisphere;
    ForEachItem(pose, [&](TBlendedInstance& entry) {
      const float w = entry.weight;
      if (w == 0.0f || !entry.instance) return;
      std::shared_ptr<T3dAnimation> animation = T3dAnimation::Find(entry.instance->GetAnimation());
      if (!animation) return;
      TQuat r;
      TVec3 t;
      TVec3 s;
      if (!animation->Sample(bone.GetId(), entry.instance->GetPosition(), r, t, s)) return;
      // q and -q are one rotation: add them on the same side.
      if (first) {
        hemisphere = r;
        first = false;
      } else if (TQuat::Dot(hemisphere, r) < 0.0f) {
        r = -1.0f * r;
      }
      rotation += w * r;
      translation += w * t;
      scale += w * s;
      total += w;
    });
    // A zero total means no animation answered for this bone. Leaving here avoids a division by
    // zero and clears the pose of an earlier blend.
    if (total == 0.0f) {
      bone.ResetPose();
      continue;
    }
    // Weights need not add up to 1: translations (4, 0, 0) at weight 1 and (0, 8, 0) at weight 3
    // sum to (4, 24, 0), and dividing by 4 gives (1, 6, 0). The rotation needs no division because
    // normalizing removes the factor.
    bone.SetPose(rotation.Normalize(), translation / total, scale / total);
  }
}

void TSkinnedModel::Draw(TParts& parts, TPoseSource& pose, const TMat4& world) {
  LoadIfNeeded();
  if (mSkeleton) {
    BlendPose(*mSkeleton, pose);
    mSkeleton->UpdatePose();
  }
  TModelImpl::Draw(parts, pose, world);
}

void TSkinnedModel::DrawPart(TModelMeshData& part) {
  if (!part.mesh || !mSkeleton) {
    TModelImpl::DrawPart(part);
    return;
  }
  TRenderer* renderer = TRenderer::FindInstance();
  // Both an empty text and an id the skeleton lacks end up negative, and the part is then drawn
  // with the model's world alone.
  const int bone = part.text.IsEmpty() ? -1 : mSkeleton->FindBoneById(part.text);
  const TMat4 world = renderer->GetWorldMatrix();
  if (bone >= 0) {
    // The bone's matrix in the renderer's row-vector convention, then the model's world.
    renderer->SetWorldMatrix(mSkeleton->GetBones()[bone].GetGlobalMatrix().Transpose() * world);
  }
  if (part.mesh->IsKindOf(TSkinMesh::ClassId())) {
    static_cast<TSkinMesh&>(*part.mesh).Skin(*mSkeleton);
  }
  part.mesh->Draw();
  // Puts the model's world back, or the next part would inherit this bone's matrix.
  if (bone >= 0) renderer->SetWorldMatrix(world);
}

}  // namespace FW51
