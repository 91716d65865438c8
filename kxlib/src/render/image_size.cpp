/*
 * Bounds the sides and the pixel count of an image, and traces each refusal.
 */
#include "render/image_size.h"

#include "core/format.h"
#include "core/system.h"

namespace FW51 {

namespace {
constexpr const char* kImageSizeRefused = "ERROR: Image %s has an unsupported size of %d x %d.";
}

bool CheckImageSize(const str& path, int64_t width, int64_t height) {
  // The sides are tested first, so the product stays small: 4096 * 4096 is exactly 1 << 24 and
  // still passes.
  if (width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
      width * height <= kMaxImagePixels) {
    return true;
  }
  TSystem::DebugOut(Format(kImageSizeRefused, path, static_cast<long long>(width),
                           static_cast<long long>(height)));
  return false;
}

}  // namespace FW51
