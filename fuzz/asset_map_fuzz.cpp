// The alias list "asset_map.json" of the asset root: the input is read as that file into the
// file map, which is then listed (nothing is opened: an alias may name any native path).
// Beyond "no crash": every key it adds is non-empty and lower-cased like every key of the map.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/file.h"
#include "core/system.h"

using namespace FW51;

namespace {

// Never created: aliases are read and listed, not opened.
constexpr const char kAssetRoot[] = "/nonexistent/kx-asset-map-fuzz/assets";
constexpr const char kMapName[] = "asset_map.json";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  SetAssetRoot(kAssetRoot);
  ClearFileMap();
  AddMemoryFile(kMapName, data, static_cast<unsigned>(size));
  LoadAssetMap(GetFolderRoots().assets);
  AddMemoryFile(kMapName, nullptr, 0);

  str name;
  int keys = 0;
  while (FindNextFile("", name, 1)) {
    if (++keys > (1 << 16)) __builtin_trap();
    for (const char* c = name.c_str(); *c; ++c) {
      if (*c >= 'A' && *c <= 'Z') __builtin_trap();
    }
    if (name.IsEmpty()) __builtin_trap();
  }
  ClearFileMap();
  return 0;
}
