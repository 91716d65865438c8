// Decodes the input as a WebP image, at 32 and at 16 bits per pixel.
#include <cstddef>
#include <cstdint>

#include "core/file.h"
#include "core/system.h"
#include "render/webp_image.h"

// Each pass decodes afresh from the same in-memory file. On success it reads every byte implied by
// the allocated size, so a buffer shorter than its reported dimensions shows up under a memory
// checker.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FW51::TSystem::TDebugOutHook quiet([](std::string_view) {});
  FW51::AddMemoryFile("fuzz/input.wbp", data, static_cast<unsigned>(size));
  for (bool sixteenBit : {false, true}) {
    FW51::TWebPImage image;
    if (FW51::ReadWebPImage("fuzz/input.wbp", sixteenBit, true, image)) {
      const int bytesPerPixel = sixteenBit ? 2 : image.hasAlpha ? 4 : 3;
      // Volatile keeps the compiler from dropping reads whose sum nobody uses.
      volatile uint8_t sum = 0;
      for (int i = 0; i < image.allocatedWidth * image.allocatedHeight * bytesPerPixel; ++i) {
        sum = sum + image.pixels[i];
      }
    }
    FW51::FreeWebPPixels(image.pixels);
  }
  FW51::AddMemoryFile("fuzz/input.wbp", nullptr, 0);
  return 0;
}
