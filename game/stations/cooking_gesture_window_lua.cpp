// The cooking gesture window's Lua globals, bound to the newest window for as long as it lives:
// once it is gone a call only leaves a trace line.
#include "game/stations/cooking_gesture_window.h"

#include "windows/window_manager.h"
#include "windows/window_script.h"

void TCookingGestureWindow::RegisterLuaFunctions() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  lua_State* state = script ? script->GetLuaState() : nullptr;
  if (!state) return;
  FW51::LPCD::RegisterOwnedMember(state, kToggleFunction, luaOwner, this,
                                  &TCookingGestureWindow::Toggle);
  FW51::LPCD::RegisterOwnedMember(state, kPauseSfxFunction, luaOwner, this,
                                  &TCookingGestureWindow::PauseSfx);
}
