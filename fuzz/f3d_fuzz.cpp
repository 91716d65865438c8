// The input is read as an F3D model file: the limited parse, then every part's effect is made
// from its message and written back, the container's objects are built and every object is
// used (model_fuzz_support.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/asset_manager.h"
#include "core/f3d/effect.pb.h"
#include "core/f3d/f3dfile.pb.h"
#include "core/system.h"
#include "fuzz/model_fuzz_support.h"
#include "models/f3d_file.h"
#include "render/effect.h"
#include "script/clock.h"

using namespace FW51;

namespace {

constexpr const char* kContainer = "fuzz/model.f3d";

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
      if (std::shared_ptr<TEffect> effect =
              TEffect::CreateFromMessage("fuzz/model", part.effect())) {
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
    model_fuzz::UseObjects(*container, time);
  }
  // Entries of the objects just freed.
  manager.ReleaseAll();
  return 0;
}
