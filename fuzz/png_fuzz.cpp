// Decodes the input as a PNG file.
#include <cstddef>
#include <cstdint>

#include "core/file.h"
#include "core/system.h"
#include "render/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FW51::TSystem::TDebugOutHook quiet([](std::string_view) {});
  FW51::AddMemoryFile("fuzz/input.png", data, static_cast<unsigned>(size));
  FW51::TColor32* pixels = nullptr;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  if (FW51::LoadPng("fuzz/input.png", &pixels, &width, &height, &hasAlpha)) {
    // Every pixel is there to be read.
    volatile uint32_t sum = 0;
    for (int i = 0; i < width * height; ++i) sum = sum + pixels[i];
  }
  FW51::FreePngPixels(pixels);
  FW51::AddMemoryFile("fuzz/input.png", nullptr, 0);
  return 0;
}
