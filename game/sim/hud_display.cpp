/*
 * Reads the platform's current display mode and treats a nonzero orientation as landscape.
 */
#include "game/sim/hud_display.h"

#include "platform/platform_services.h"
#include "render/display.h"

bool IsLandscapeDisplay() {
  TScaledDisplayMode mode;
  FW51::TPlatformServices::GetDisplayMode(mode);
  return mode.orientation != 0;
}
