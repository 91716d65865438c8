// The video-ad bridge's Lua globals, in the window manager's script.
#include <lua.hpp>

#include "core/system.h"
#include "mobile/videoad/video_ad_bridge.h"
#include "script/lua_call_dispatcher.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

constexpr const char kStartLoading[] = "StartLoadingVideoAd";
constexpr const char kShowInterstitial[] = "ShowInterstitial";
constexpr const char kShowBanner[] = "ShowBannerAd";
constexpr const char kSwitchZone[] = "SwitchZone";
constexpr const char kDidAdPlay[] = "DidAdPlay";
constexpr const char* kNoScript =
    "Video ads: no window script, the Lua functions are not registered";

// Null when the window manager or its script is absent; both callers then leave the Lua side
// alone.
lua_State* WindowScriptState() {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = windows ? windows->GetScript() : nullptr;
  return script ? script->GetLuaState() : nullptr;
}

}  // namespace

void TVideoAdBridge::RegisterLuaFunctions() {
  lua_State* state = WindowScriptState();
  // The bridge still works from C++ without a script. Registration is tried only in the
  // constructor, so a script made later gets these functions only from a new bridge.
  if (!state) {
    FW51::TSystem::DebugOut(kNoScript);
    return;
  }
  using FW51::LPCD::RegisterMember;
  // Each global is bound to this very object, which is why the destructor has to take all five out
  // again. A function added here needs its name in the list in UnregisterLuaFunctions too.
  RegisterMember(state, kStartLoading, this, &TVideoAdBridge::StartLoadingVideoAd);
  RegisterMember(state, kShowInterstitial, this, &TVideoAdBridge::ShowInterstitial);
  RegisterMember(state, kShowBanner, this, &TVideoAdBridge::ShowBannerAd);
  RegisterMember(state, kSwitchZone, this, &TVideoAdBridge::SwitchZone);
  RegisterMember(state, kDidAdPlay, this, &TVideoAdBridge::DidAdPlay);
}

void TVideoAdBridge::UnregisterLuaFunctions() {
  lua_State* state = WindowScriptState();
  if (!state) return;
  // The bound members would reach a deleted bridge.
  for (const char* name :
       {kStartLoading, kShowInterstitial, kShowBanner, kSwitchZone, kDidAdPlay}) {
    // Assigning nil removes a global. lua_setfield pops the nil, so the stack stays level.
    lua_pushnil(state);
    lua_setfield(state, LUA_GLOBALSINDEX, name);
  }
}
