// Merges a palette mask into an image. The first two input bytes give the image's width and
// height (1 to 64 each); the rest is the ".pal" file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/system.h"
#include "render/pal_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FW51::TSystem::TDebugOutHook quiet([](std::string_view) {});
  if (size < 2) return 0;
  const int width = data[0] % 64 + 1;
  const int height = data[1] % 64 + 1;
  FW51::AddMemoryFile("fuzz/input.pal", data + 2, static_cast<unsigned>(size - 2));
  std::vector<FW51::TColor32> pixels(static_cast<size_t>(width) * height, 0x00123456u);
  if (!FW51::MergePalMask("fuzz/input.pal", pixels.data(), width, height)) {
    // A refused mask leaves the image alone.
    for (FW51::TColor32 p : pixels) {
      if (p != 0x00123456u) __builtin_trap();
    }
  }
  FW51::AddMemoryFile("fuzz/input.pal", nullptr, 0);
  return 0;
}
