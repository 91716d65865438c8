#pragma once
// Shared body of the model-file fuzz targets: every object a container holds is used the way
// the engine would. Skinned models are posed from every animation of the container and skin
// their skin meshes, parts' effects and every model, mesh and animation write themselves into
// their messages, and animations are sampled at times inside and outside their length.
#include <memory>

#include "core/f3d/effect.pb.h"
#include "core/f3d/mesh.pb.h"
#include "core/f3d/model.pb.h"
#include "core/f3d/skeletalanimation.pb.h"
#include "core/f3d/skin.pb.h"
#include "models/container_file.h"
#include "models/list_walk.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeletal_animation.h"
#include "models/skeleton.h"
#include "models/skin_mesh.h"
#include "models/skinned_model.h"
#include "render/effect.h"
#include "script/clock.h"
#include "sprites/animation_instance.h"

namespace model_fuzz {

inline constexpr float kSampleTimes[] = {-1.0f, 0.0f, 0.37f, 1.0f, 1e30f};

inline void PoseAndSkin(FW51::TSkinnedModel& model, FW51::TContainerFileImpl& container) {
  using namespace FW51;
  const std::shared_ptr<TSkeleton>& skeleton = model.GetSkeleton();
  if (!skeleton) return;
  TPoseSource pose;
  ForEachItem(container.GetAnimations(), [&](std::shared_ptr<TAnimation>& animation) {
    pose.PushBack({std::make_shared<TAnimationInstance>(animation, nullptr), 1.0f});
  });
  TSkinnedModel::BlendPose(*skeleton, pose);
  skeleton->UpdatePose();
  ForEachItem(model.GetMeshData(), [&](TModel::TModelMeshData& part) {
    if (part.mesh && part.mesh->IsKindOf(TSkinMesh::ClassId())) {
      static_cast<TSkinMesh&>(*part.mesh).Skin(*skeleton);
    }
    if (part.effect) {
      FwProtoBuf::Effect written;
      part.effect->ToMessage(&written);
    }
  });
}

// Uses every object of the container; the clock moves on first so animations have a position.
inline void UseObjects(FW51::TContainerFileImpl& container, FW51::TClock::TPlatformTimeHook& time) {
  using namespace FW51;
  time.Advance(400);
  ForEachItem(container.GetModels(), [&](std::shared_ptr<TModel>& model) {
    if (model->IsKindOf(TSkinnedModel::ClassId())) {
      PoseAndSkin(static_cast<TSkinnedModel&>(*model), container);
    }
    FwProtoBuf::Model written;
    model->ToMessage(&written);
  });
  ForEachItem(container.GetMeshes(), [](std::shared_ptr<TMesh>& mesh) {
    if (mesh->IsKindOf(TSkinMesh::ClassId())) {
      FwProtoBuf::Skin written;
      static_cast<TSkinMesh&>(*mesh).ToMessage(&written);
    } else {
      FwProtoBuf::Mesh written;
      mesh->ToMessage(&written);
    }
  });
  ForEachItem(container.GetAnimations(), [](std::shared_ptr<TAnimation>& animation) {
    auto& skeletal = static_cast<TSkeletalAnimation&>(*animation);
    for (const TSkeletalAnimation::TChannel& channel : skeletal.GetChannels()) {
      for (float t : kSampleTimes) {
        TQuat r;
        TVec3 p;
        TVec3 s;
        skeletal.Sample(channel.boneId, t, r, p, s);
      }
    }
    FwProtoBuf::SkeletalAnimation written;
    skeletal.ToMessage(&written);
  });
}

}  // namespace model_fuzz
