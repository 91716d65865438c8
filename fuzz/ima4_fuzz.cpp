// Opens the input as an IMA4 sound file (CAF or AIFF-C) and decodes it, in whole chunks and in
// odd pieces.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "sound/ima4_data_source.h"

namespace {

constexpr const char* kName = "fuzz/input.caf";
constexpr unsigned kMaxDecoded = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FW51::AddMemoryFile(kName, data, static_cast<unsigned>(size));
  {
    FW51::TIma4DataSource source;
    if (source.Open(kName, true)) {
      std::vector<uint8_t> buffer(131072);
      for (unsigned step : {131072u, 333u}) {
        unsigned offset = step == 333u ? 1 : 0;
        while (offset < kMaxDecoded) {
          const unsigned got = source.Read(buffer.data(), offset, step);
          if (got < step) break;
          offset += got;
        }
      }
      source.Read(buffer.data(), UINT32_MAX - 10, 100);
      source.GetLength();
      source.GetDuration();
    }
  }
  FW51::AddMemoryFile(kName, nullptr, 0);
  return 0;
}
