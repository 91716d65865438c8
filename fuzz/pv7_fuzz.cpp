// A ".pv7" 7z archive: the entry "input.pvr" extracted, then the PVR checks and decode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/system.h"
#include "fuzz/pvr_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FW51::TSystem::TDebugOutHook quiet([](std::string_view) {});
  const std::vector<uint8_t> archive(data, data + size);
  std::vector<uint8_t> entry;
  if (FW51::ExtractArchiveEntryFromMemory(archive, "input.pvr", entry)) FuzzPVRBytes(entry);
  return 0;
}
