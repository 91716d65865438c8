// The input is read as an F3D model file: the limited parse, then every part's effect is made
// from its message and written back, the container's objects are built, every skinned model is
// posed from every animation of the file and skins its skin meshes, animations are sampled and
// every object writes itself back into its message.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/asset_manager.h"
#include "core/system.h"
#include "core/f3d/effect.pb.h"
#include "render/effect.h"
#include "core/f3d/f3dfile.pb.h"
#include "models/f3d_file.h"
#include "models/list_walk.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeletal_animation.h"
#include "models/skeleton.h"
#include "models/skin_mesh.h"
#include "models/skinned_model.h"
#include "script/clock.h"
#include "sprites/animation_instance.h"

using namespace FW51;

namespace {

constexpr const char* kContainer = "fuzz/model.f3d";
constexpr float kSampleTimes[] = {-1.0f, 0.0f, 0.37f, 1.0f, 1e30f};

void PoseAndSkin(TSkinnedModel& model, TContainerFileImpl& container) {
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
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TSystem::TDebugOutHook quiet([](std::string_view) {});
  static TAssetManager manager;
  TAssetManager::SetInstance(&manager);
  TClock::TPlatformTimeHook time(1000);

  FwProtoBuf::F3dFile file;
  if (!TF3dFile::Parse(data, size, file)) return 0;
  for (const FwProtoBuf::Model& model : file.models()) {
    for (const FwProtoBuf::Model_MeshData& part : model.parts()) {
      if (!part.has_effect()) continue;
      if (std::shared_ptr<TEffect> effect = TEffect::CreateFromMessage("fuzz/model", part.effect())) {
        FwProtoBuf::Effect written;
        effect->ToMessage(&written);
      }
    }
  }

  {
    auto container = std::make_shared<TF3dFile>(kContainer);
    // Built from the parsed message, not read from a file.
    container->SetState(TAsset::kLoaded);
    container->BuildObjects(file);
    time.Advance(400);
    ForEachItem(container->GetModels(), [&](std::shared_ptr<TModel>& model) {
      if (model->IsKindOf(TSkinnedModel::ClassId())) {
        PoseAndSkin(static_cast<TSkinnedModel&>(*model), *container);
      }
      FwProtoBuf::Model written;
      model->ToMessage(&written);
    });
    ForEachItem(container->GetMeshes(), [](std::shared_ptr<TMesh>& mesh) {
      if (mesh->IsKindOf(TSkinMesh::ClassId())) {
        FwProtoBuf::Skin written;
        static_cast<TSkinMesh&>(*mesh).ToMessage(&written);
      } else {
        FwProtoBuf::Mesh written;
        mesh->ToMessage(&written);
      }
    });
    ForEachItem(container->GetAnimations(), [](std::shared_ptr<TAnimation>& animation) {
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
  // Entries of the objects just freed.
  manager.ReleaseAll();
  return 0;
}
