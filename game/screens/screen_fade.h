#pragma once
// The full-screen black fade (window type "ScreenFade"): covers the screen with black at the
// alpha scripts and code set, and draws nothing at alpha 0. Each new fade binds the Lua global
// SetFade(alpha) to itself.
#include <lua.hpp>

#include <memory>

#include "game/screens/screen_identity.h"
#include "script/lua_owned_binding.h"

namespace FW51 {
class TTexture;
}

class TScreenFade : public TScreenIdentity<TScreenFade> {
 public:
  static constexpr const char* kClassName = "TScreenFade";
  static constexpr const char* kTypeName = "ScreenFade";
  static constexpr const char* kTextureName = "backgrounds/black";

  // Loads the black texture and binds SetFade.
  TScreenFade();

  // Black over the whole screen at the fade alpha; nothing at alpha 0 or below.
  void Draw() override;
  // (0, 0, 1024, 768).
  virtual bool GetDesignRect(FW51::TRect* rect);

  // A new alpha marks the screen.
  void SetFade(float alpha);
  float GetFade() const { return fadeAlpha; }

 private:
  // screen_fade_lua.cpp
  void RegisterLuaFunctions(lua_State* state);

  float fadeAlpha = 0.0f;
  std::shared_ptr<FW51::TTexture> black;
  FW51::TLuaBindingOwner luaOwner;
};
