// Opens the input as an Ogg Vorbis sound, streamed and from memory, and decodes it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "sound/mem_data_source.h"
#include "sound/ogg_data_source.h"

namespace {

constexpr const char* kName = "fuzz/input.ogg";
constexpr unsigned kStep = 4096;
constexpr unsigned kMaxDecoded = 1u << 20;

void Decode(FW51::TSoundDataSource& source) {
  std::vector<uint8_t> buffer(kStep);
  unsigned offset = 0;
  while (offset < kMaxDecoded) {
    const unsigned got = source.Read(buffer.data(), offset, kStep);
    if (got < kStep) break;
    offset += got;
  }
  // Seeks back and into the middle.
  source.Read(buffer.data(), 0, 64);
  source.Read(buffer.data(), offset / 2 + 1, 64);
  source.GetDuration();
}

}  // namespace

// Debian's libvorbisfile (1.3.7) loses the serial-number list of a stream whose headers it
// refuses (a few bytes, inside ov_open_callbacks, which clears everything else itself). That
// leak is the library's; the unit tests check our own opens and clears without suppression.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FW51::AddMemoryFile(kName, data, static_cast<unsigned>(size));
  for (bool stream : {true, false}) {
    FW51::TOggDataSource source;
    if (!source.Open(kName, stream)) continue;
    Decode(source);
    if (!stream && source.GetLength() <= kMaxDecoded) {
      FW51::TMemDataSource memory(source);
      Decode(memory);
    }
  }
  FW51::AddMemoryFile(kName, nullptr, 0);
  return 0;
}
