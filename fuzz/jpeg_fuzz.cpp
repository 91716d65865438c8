// Decodes the input as a JPEG file.
#include <cstddef>
#include <cstdint>

#include "core/file.h"
#include "core/system.h"
#include "render/jpeg_image.h"

// Registers the input under a memory file name, loads it from there and, on success, reads width *
// height pixels through a volatile sum that the compiler cannot drop.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FW51::TSystem::TDebugOutHook quiet([](std::string_view) {});
  FW51::AddMemoryFile("fuzz/input.jpg", data, static_cast<unsigned>(size));
  FW51::TColor32* pixels = nullptr;
  int width = 0;
  int height = 0;
  if (FW51::LoadJpeg("fuzz/input.jpg", &pixels, &width, &height)) {
    volatile uint32_t sum = 0;
    for (int i = 0; i < width * height; ++i) sum = sum + pixels[i];
  }
  // Also runs after a failed load, when pixels may still be null.
  FW51::FreeJpegPixels(pixels);
  FW51::AddMemoryFile("fuzz/input.jpg", nullptr, 0);
  return 0;
}
