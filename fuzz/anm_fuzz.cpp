// ".anm" animation files (the older form, read with "animreadoldscript"): read, then played.
#include "core/platform.h"
#include "fuzz/animation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static const bool on =
      (FW51::TPlatform::SetSetting(FW51::TAnimatedTexture::kOldScriptSetting, "1"), true);
  (void)on;
  return animation_fuzz::ReadAndPlay(data, size, "fuzz/input.anm", FW51::TAnimatedTexture::ReadAnm);
}
