// The helper library's Lua globals.
#include <lua.hpp>

#include "game/session/lua_helpers.h"
#include "script/lua_call_dispatcher.h"

namespace {

// Turns the Lua boolean into the integer that EnableNamedWindow expects: true becomes 1, the one
// value that shows a window, and false becomes 0. Scripts so get the lookup with fallback as well.
void LuaEnableWindow(FW51::str name, bool on) { EnableNamedWindow(name, on ? 1 : 0); }

}  // namespace

// The text is the name that scripts call and the address is the function behind it. The two need
// not match, so renaming a C++ function leaves scripts alone, while changing a text breaks them.
void RegisterLuaHelpers(lua_State* state) {
  using FW51::LPCD::RegisterFunction;
  RegisterFunction(state, "OpenUrl", &OpenUrl);
  RegisterFunction(state, "GetChecked", &GetChecked);
  RegisterFunction(state, "SetChecked", &SetChecked);
  RegisterFunction(state, "CreateChild", &CreateChild);
  // Bound to the adapter above, because the C++ EnableWindow takes a window pointer and not a
  // name.
  RegisterFunction(state, "EnableWindow", &LuaEnableWindow);
  RegisterFunction(state, "KludgeSetFocus", &KludgeSetFocus);
  RegisterFunction(state, "GetWindowX", &GetWindowX);
  RegisterFunction(state, "GetWindowY", &GetWindowY);
  RegisterFunction(state, "CloseNamedWindow", &CloseNamedWindow);
  RegisterFunction(state, "IsSettingEnabled", &IsSettingEnabled);
  RegisterFunction(state, "GetSetting", &GetSetting);
  RegisterFunction(state, "EnableEmailKeys", &EnableEmailKeys);
  RegisterFunction(state, "RuntimeDebugCheck", &RuntimeDebugCheck);
  RegisterFunction(state, "IsCurrentTimeInRange", &IsCurrentTimeInRange);
  // Three script names share one function, so x and y values are scaled alike.
  RegisterFunction(state, "ScaleX", &ScaleCoordinate);
  RegisterFunction(state, "ScaleY", &ScaleCoordinate);
  RegisterFunction(state, "ScaleCoordinate", &ScaleCoordinate);
  RegisterFunction(state, "StartMetric", &StartMetric);
  RegisterFunction(state, "EndMetric", &EndMetric);
  RegisterFunction(state, "SetMetricInt", &SetMetricInt);
  RegisterFunction(state, "SetMetricStr", &SetMetricStr);
  RegisterFunction(state, "GetCurrentTimeStamp", &GetCurrentTimeStamp);
  RegisterFunction(state, "GetCurrentEpochTime", &GetCurrentEpochTime);
  RegisterFunction(state, "GenerateUuid", &GenerateUuid);
  RegisterFunction(state, "GetMajorSystemVersion", &GetMajorSystemVersion);
  RegisterFunction(state, "GetMinorSystemVersion", &GetMinorSystemVersion);
}
