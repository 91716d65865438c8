// Decodes the input as a JPEG 2000 file or codestream.
#include <cstddef>
#include <cstdint>

#include "core/file.h"
#include "core/system.h"
#include "render/jp2_image.h"

// Serves the input as a memory file for the loader, reads back the pixels of a successful decode,
// then frees them and withdraws the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FW51::TSystem::TDebugOutHook quiet([](std::string_view) {});
  FW51::AddMemoryFile("fuzz/input.jp2", data, static_cast<unsigned>(size));
  FW51::TColor32* pixels = nullptr;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  if (FW51::LoadJp2("fuzz/input.jp2", &pixels, &width, &height, &hasAlpha)) {
    // Being volatile, the sum keeps the compiler from dropping the pixel reads.
    volatile uint32_t sum = 0;
    for (int i = 0; i < width * height; ++i) sum = sum + pixels[i];
  }
  FW51::FreeJp2Pixels(pixels);
  FW51::AddMemoryFile("fuzz/input.jp2", nullptr, 0);
  return 0;
}
