/*
 * Small helpers shared by the screen classes, which reach the window manager and its script
 * through null checks, so they can be called before either exists.
 */
#include "game/screens/screen_identity.h"

#include "platform/platform_services.h"
#include "render/display.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

bool WriteDesignRect(FW51::TRect* out, const FW51::TRect& rect) {
  if (!out) return false;
  *out = rect;
  return true;
}

int GetDisplayOrientation() {
  // The mode's initial orientation is the answer when there is no display to fill it in.
  TScaledDisplayMode mode;
  FW51::TPlatformServices::GetDisplayMode(mode);
  return mode.orientation;
}

lua_State* GetWindowScriptState() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  return script ? script->GetLuaState() : nullptr;
}

void InvalidateScreens() {
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Invalidate();
}
