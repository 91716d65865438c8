/*
 * Covers the screen with one scaled black texture at a stored alpha, which a Lua global bound in
 * the constructor can change. Without a window manager, script or Lua state the global is not
 * bound, and only C++ callers can set the alpha.
 */
#include "game/screens/screen_fade.h"

#include "render/renderer.h"
#include "render/texture.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

// The 4 x 4 texture centred on (400, 500) and scaled 400 times covers the 1024 x 768 screen
// with room to spare.
constexpr float kCoverX = 400.0f;
constexpr float kCoverY = 500.0f;
// 4 x 400 gives 1600 pixels each way: x from -400 to 1200, y from -300 to 1300.
constexpr float kCoverScale = 400.0f;

}  // namespace

TScreenFade::TScreenFade() : black(FW51::TTexture::Get(kTextureName)) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (lua_State* state = script ? script->GetLuaState() : nullptr) RegisterLuaFunctions(state);
}

void TScreenFade::Draw() {
  if (fadeAlpha <= 0.0f || !black) return;
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  black->DrawAt(kCoverX, kCoverY, fadeAlpha, kCoverScale, 0.0f, 0);
}

bool TScreenFade::GetDesignRect(FW51::TRect* rect) {
  return WriteDesignRect(rect, kScreenDesignRect);
}

void TScreenFade::SetFade(float alpha) {
  // A held fade passes the same alpha again and asks for no redraw.
  if (alpha == fadeAlpha) return;
  fadeAlpha = alpha;
  InvalidateScreen();
}
