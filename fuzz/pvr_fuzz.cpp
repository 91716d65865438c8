// A plain ".pvr" file: header checks and every level's decode.
#include <cstddef>
#include <cstdint>

#include "core/file.h"
#include "core/system.h"
#include "fuzz/pvr_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FW51::TSystem::TDebugOutHook quiet([](std::string_view) {});
  FW51::AddMemoryFile("fuzz/input.pvr", data, static_cast<unsigned>(size));
  FuzzPVRBytes(FW51::ReadPVRFile("fuzz/input.pvr"));
  FW51::AddMemoryFile("fuzz/input.pvr", nullptr, 0);
  return 0;
}
