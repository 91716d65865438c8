// Mounts the input as a pack file and reads every entry it names.
#include <cstddef>
#include <cstdint>

#include "core/file.h"
#include "core/flat_file.h"
#include "core/pack_file.h"

namespace {

// Entries of the mounted map are opened by their native form, read until nothing more comes, then
// read again after seeks near both ends.
constexpr const char* kPackName = "fuzz/input.kxp";
constexpr int kMaxEntriesRead = 64;

void ReadEntry(const FW51::str& form) {
  FW51::TFlatFile entry;
  if (!entry.Open(form, FW51::kFileModeRead)) return;
  char buffer[512];
  while (entry.Read(buffer, sizeof buffer) > 0) {
  }
  // The cast turns -3 into 4294967293, and entries shorter than three bytes get the same seek.
  entry.Seek(static_cast<uint32_t>(-3), FW51::kSeekFromEnd);
  entry.Unget();
  entry.Read(buffer, 2);
  entry.Seek(1, FW51::kSeekFromStart);
  entry.Read(buffer, sizeof buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FW51::AddMemoryFile(kPackName, data, static_cast<unsigned>(size));
  FW51::TFileMap map;
  if (FW51::MountPack(map, kPackName)) {
    int read = 0;
    for (const auto& [key, entry] : map) {
      // Counts before comparing, so 64 entries are read and the 65th ends the loop.
      if (++read > kMaxEntriesRead) break;
      ReadEntry(entry.native);
    }
  }
  FW51::AddMemoryFile(kPackName, nullptr, 0);
  return 0;
}
