#include "game/screens/screen_identity.h"

#include "platform/platform_services.h"
#include "render/display.h"

bool WriteDesignRect(FW51::TRect* out, const FW51::TRect& rect) {
  if (!out) return false;
  *out = rect;
  return true;
}

int GetDisplayOrientation() {
  TScaledDisplayMode mode;
  FW51::TPlatformServices::GetDisplayMode(mode);
  return mode.orientation;
}
