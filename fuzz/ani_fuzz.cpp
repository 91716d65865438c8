// ".ani" animation files: read, then played.
#include "fuzz/animation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  return animation_fuzz::ReadAndPlay(data, size, "fuzz/input.ani", FW51::TAnimatedTexture::ReadAni);
}
