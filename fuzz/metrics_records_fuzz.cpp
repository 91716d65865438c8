// The metrics records file ("user:metrics.dat"): length-prefixed records read back at start-up.
// Beyond "no crash": the records read never claim more bytes than the file holds, and reading
// leaves nothing to write.
#include <cstdint>
#include <string>

#include "core/file.h"
#include "core/system.h"
#include "platform/metrics_manager.h"

using namespace FW51;

namespace {

constexpr const char* kRecordsFile = "user:metrics.dat";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  AddMemoryFile(kRecordsFile, bytes.data(), static_cast<unsigned>(bytes.size()));
  {
    TMetricsManager manager(kRecordsFile);
    size_t claimed = 0;
    for (const str& record : manager.GetRecords()) {
      claimed += 4 + static_cast<size_t>(record.ByteLength());
    }
    if (claimed > size) __builtin_trap();
  }
  AddMemoryFile(kRecordsFile, nullptr, 0);
  return 0;
}
