// The input is loaded as a COLLADA model container (parsed, imported, its objects registered),
// then every object it holds is used (model_fuzz_support.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/system.h"
#include "fuzz/model_fuzz_support.h"
#include "models/dae_file.h"
#include "script/clock.h"

using namespace FW51;

namespace {

constexpr const char* kContainer = "fuzz/model.dae";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const TSystem::TDebugOutHook quiet([](std::string_view) {});
  static TAssetManager manager;
  TAssetManager::SetInstance(&manager);
  TClock::TPlatformTimeHook time(1000);

  AddMemoryFile(kContainer, data, static_cast<unsigned>(size));
  {
    auto container = std::make_shared<TDaeFile>(kContainer);
    container->Load();
    model_fuzz::UseObjects(*container, time);
  }
  AddMemoryFile(kContainer, nullptr, 0);
  // Entries of the objects just freed.
  manager.ReleaseAll();
  return 0;
}
