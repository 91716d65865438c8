#include "platform/iphone_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "core/kx_tls.h"
#include "platform/gl_view.h"

using FW51::TPlatform;

namespace {

TIPhoneDisplay* gDisplay = nullptr;
// Each thread's nesting count of the GL context guard.
FW51::TKxTLS gGuardDepth;

intptr_t GuardDepth() { return reinterpret_cast<intptr_t>(gGuardDepth.Get()); }
void SetGuardDepth(intptr_t depth) { gGuardDepth.Set(reinterpret_cast<void*>(depth)); }

bool SameRequest(const TScaledDisplayMode& a, const TScaledDisplayMode& b) {
  return a.mode.width == b.mode.width && a.mode.height == b.mode.height &&
         a.mode.depth == b.mode.depth && a.mode.flag1 == b.mode.flag1 &&
         a.mode.flag2 == b.mode.flag2 && a.scaling == b.scaling && a.orientation == b.orientation;
}

}  // namespace

void TIPhoneDisplay::Create() {
  if (!gDisplay) gDisplay = new TIPhoneDisplay;
}

TIPhoneDisplay* TIPhoneDisplay::GetInstance() { return gDisplay; }

void TIPhoneDisplay::Destroy() {
  delete gDisplay;
  gDisplay = nullptr;
}

TIPhoneDisplay::~TIPhoneDisplay() { ReleaseGLContext(); }

void TIPhoneDisplay::AcquireGLContext() {
  SetGuardDepth(GuardDepth() + 1);
  const TGLView* view = TGLView::getInstance();
  if (view && !SDL_GL_GetCurrentContext()) {
    SDL_GL_MakeCurrent(view->GetWindow(), view->GetContext());
  }
}

void TIPhoneDisplay::ReleaseGLContext() {
  const intptr_t depth = GuardDepth();
  SetGuardDepth(std::max<intptr_t>(depth - 1, 0));
  if (depth > 1) return;
  const TGLView* view = TGLView::getInstance();
  if (view && SDL_GL_GetCurrentContext() == view->GetContext()) {
    SDL_GL_MakeCurrent(view->GetWindow(), nullptr);
  }
}

void TIPhoneDisplay::Present() {
  if (TGLView* view = TGLView::getInstance()) view->drawView();
}

bool TIPhoneDisplay::SetScreenMode(const TPlatform::TDisplayMode& mode) {
  TScaledDisplayMode scaled = mMode;
  scaled.mode = mode;
  return SetScaledDisplayMode(scaled);
}

bool TIPhoneDisplay::SetScaledDisplayMode(const TScaledDisplayMode& request) {
  if (request.mode.width == -1 || request.mode.height == -1) return false;
  if (SameRequest(request, mMode)) return true;
  if (!TGLView::getInstance()) return false;
  mMode = request;
  if (request.scaling == TScaledDisplayMode::kScaleNative) {
    const auto [w, h] = GetScreenPixelSize(request.orientation == 1 ? 1 : 0);
    mMode.mode.renderWidth = w;
    mMode.mode.renderHeight = h;
  } else {
    mMode.mode.renderWidth = request.mode.width;
    mMode.mode.renderHeight = request.mode.height;
  }
  TGLView::getInstance()->updateTransform();
  return true;
}

std::pair<int, int> TIPhoneDisplay::GetScreenPointSize(int orientation) {
  SDL_DisplayMode desktop;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
    return {0, 0};
  }
  const int longer = std::max(desktop.w, desktop.h);
  const int shorter = std::min(desktop.w, desktop.h);
  return orientation == 1 ? std::pair{longer, shorter} : std::pair{shorter, longer};
}

std::pair<int, int> TIPhoneDisplay::GetScreenPixelSize(int orientation) {
  // Desktop modes are already in pixels (content scale 1).
  return GetScreenPointSize(orientation);
}

std::pair<int, int> TIPhoneDisplay::GetScreenSize() const {
  const TPlatform::TDisplayMode& m = mMode.mode;
  if (m.renderWidth == TPlatform::TDisplayMode::kUnset ||
      m.renderHeight == TPlatform::TDisplayMode::kUnset) {
    return {0, 0};
  }
  return {m.renderWidth, m.renderHeight};
}
