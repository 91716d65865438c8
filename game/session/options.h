#pragma once
// The options window (window type "Options"): one toggle button per sound option, "musicmute"
// and "effectsmute", shown as the current user's options; opening it stores "soundoff" 0 and
// gives the sound its full master volume. Each constructed window (re)registers the Lua globals
// ToggleMusicMute and ToggleEffectsMute, which flip an option, apply it to the sound, save it
// and report a "Volume" status block.
#include <lua.hpp>

#include "windows/window.h"

class TOptions : public FW51::TWindow {
 public:
  static constexpr const char* kTypeName = "Options";
  static constexpr const char* kSoundOffKey = "soundoff";

  TOptions();

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  void PostChildrenInit(const FW51::TWindowStyle& style) override;

  // The creation function for the window type; its address is the class id.
  static FW51::TWindow* Create();
  static const void* ClassId();

  // Flip the option of the user "curuser" names (the shared section without one).
  static void ToggleMusicMute();
  static void ToggleEffectsMute();
  // Binds the two Lua globals on the state (options_lua.cpp).
  static void RegisterLuaFunctions(lua_State* state);
};
