/*
 * Numbers pixel changes from one counter shared by all stores, and gives the base answers to PVR
 * and WebP loads: a debug message and false.
 */
#include "render/texture_data.h"

#include <atomic>

#include "core/format.h"
#include "core/system.h"

namespace FW51 {

namespace {
constexpr const char* kNoPVR =
    "PVR textures can not be loaded on devices other than iPhone. Color = %s\tAlpha = %s";
// Written as it stands: the name is not filled in.
constexpr const char* kNoWebP =
    "Webp textures can not be loaded on devices other than iPhone. Image Name = %s\t";
}  // namespace

uint64_t TTextureData::NewPixelsStamp() {
  // Incremented before use, so stamps start at 1 and differ even between threads.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

void TTextureData::PixelsChanged() { pixelsStamp.store(NewPixelsStamp()); }

bool TTextureData::LoadPVR(const str& file, const str& mask) {
  TSystem::DebugOut(Format(kNoPVR, file, mask));
  return false;
}

bool TTextureData::LoadWebP(const str&, bool) {
  TSystem::DebugOut(kNoWebP);
  return false;
}

}  // namespace FW51
