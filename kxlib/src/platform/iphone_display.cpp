/*
 * Drives the engine's display through the one GL view and SDL. Present decides on each call
 * whether a frame is worth drawing and leaves the drawing itself to the view. Setting a mode works
 * out the render size and has the view follow it, and the screen facts (kind, scale, sizes) are
 * computed on demand from the device class, the settings and the current scaling. The GL context
 * guard counts its nesting per thread, so each acquire needs a release on the same thread.
 */
#include "platform/iphone_display.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/kx_tls.h"
#include "core/system.h"
#include "platform/activity_indicator.h"
#include "platform/gl_view.h"
#include "platform/gl_view_controller.h"
#include "platform/platform_data.h"
#include "render/texture.h"
#include "script/clock.h"
#include "sprites/2d_animation_instance.h"
#include "windows/window_manager.h"

using FW51::TPlatform;
using FW51::TPlatformData;
using FW51::TSystem;

namespace {

constexpr const char kDualResolutionSetting[] = "dualresolution";
constexpr const char kPushOtherView[] =
    "PushRenderView called with view other than GL view.  This is not yet supported on iPhone.";
constexpr const char kPopOtherView[] =
    "PopRenderView somehow found view other than GL view.  This is not yet supported on iPhone.";
constexpr const char kNoCursor[] = "TIPhoneDisplay: the cursor texture cannot be used: %s";

// Each thread's nesting count of the GL context guard.
FW51::TKxTLS gGuardDepth;

// The count is kept in the slot's pointer value itself, so there is nothing to allocate or free,
// and a null slot reads as 0.
intptr_t GuardDepth() { return reinterpret_cast<intptr_t>(gGuardDepth.Get()); }
void SetGuardDepth(intptr_t depth) { gGuardDepth.Set(reinterpret_cast<void*>(depth)); }

// The render size is left out: SetScaledDisplayMode derives it from these fields, and comparing it
// could make a repeated request look new.
bool SameRequest(const TScaledDisplayMode& a, const TScaledDisplayMode& b) {
  return a.mode.width == b.mode.width && a.mode.height == b.mode.height &&
         a.mode.depth == b.mode.depth && a.mode.flag1 == b.mode.flag1 &&
         a.mode.flag2 == b.mode.flag2 && a.scaling == b.scaling && a.orientation == b.orientation;
}

// The first desktop display's size, and the GL view's pixels per window point (HiDPI).
std::optional<TIPhoneDisplay::TScreenInfo> SdlScreen() {
  SDL_Rect bounds;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(0, &bounds) != 0) {
    return std::nullopt;
  }
  TIPhoneDisplay::TScreenInfo info;
  info.pointWidth = bounds.w;
  info.pointHeight = bounds.h;
  if (const TGLView* view = TGLView::getInstance()) {
    int windowWidth = 0;
    int windowHeight = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GetWindowSize(view->GetWindow(), &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(view->GetWindow(), &drawableWidth, &drawableHeight);
    // A window without a size would divide by zero; the scale then keeps its default.
    if (windowWidth > 0 && drawableWidth > 0) {
      info.scale = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
    }
  }
  return info;
}

// The screen the facts are read from: the display's, else the desktop's.
std::optional<TIPhoneDisplay::TScreenInfo> Screen();

bool IsTablet() { return TSystem::GetDeviceClass() == TSystem::kDeviceClassTablet; }

int CurrentScaling() {
  const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  return display ? display->GetScaledDisplayMode()->scaling : TScaledDisplayMode::kScaleFixed;
}

}  // namespace

void TIPhoneDisplay::Create() {
  if (!GetInstance()) SetInstance(new TIPhoneDisplay);
}

TIPhoneDisplay* TIPhoneDisplay::GetInstance() {
  return dynamic_cast<TIPhoneDisplay*>(TDisplay::GetInstance());
}

// The instance is cleared before the delete, so nothing that runs during destruction can find a
// half-destroyed display.
void TIPhoneDisplay::Destroy() {
  TIPhoneDisplay* display = GetInstance();
  SetInstance(nullptr);
  delete display;
}

TIPhoneDisplay::~TIPhoneDisplay() {
  if (mCursor) {
    // SDL is moved to its default cursor first, so the one being freed is no longer in use.
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(mCursor);
  }
  ReleaseGLContext();
}

// The count goes up even when there is no view or a context is already current, which keeps
// releases matched. A context that is already current on the thread, whichever it is, is left in
// place.
void TIPhoneDisplay::AcquireGLContext() {
  SetGuardDepth(GuardDepth() + 1);
  const TGLView* view = TGLView::getInstance();
  if (view && !SDL_GL_GetCurrentContext()) {
    SDL_GL_MakeCurrent(view->GetWindow(), view->GetContext());
  }
}

void TIPhoneDisplay::ReleaseGLContext() {
  const intptr_t depth = GuardDepth();
  // Clamped at 0, so a release without an acquire, such as the destructor's, cannot make the count
  // negative and upset later nesting.
  SetGuardDepth(std::max<intptr_t>(depth - 1, 0));
  // Only the outermost release detaches the context: from depth 2 the count drops to 1 and the
  // context stays current, from depth 1 it drops to 0 and the context is let go.
  if (depth > 1) return;
  const TGLView* view = TGLView::getInstance();
  if (view && SDL_GL_GetCurrentContext() == view->GetContext()) {
    SDL_GL_MakeCurrent(view->GetWindow(), nullptr);
  }
}

void TIPhoneDisplay::Present() {
  mDrewLastFrame = false;
  TGLView* view = TGLView::getInstance();
  if (!view) return;
  // Redrawing a still screen would only burn the software rasteriser's time; the window keeps
  // its last picture until something changes or the system asks for it again.
  const FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  const FW51::ActivityIndicator* spinner = TPlatformData::GetActivityIndicator();
  const uint32_t now = FW51::TClock::GetPlatformTime();
  // Keyframed animations step every 60 ms or more, each on its own beat; together they would
  // ask for every tick, so the frames they alone ask for are gathered kAnimationFrameMs apart.
  // Nobody sees a frame without a display: there every frame, marked or animated, waits
  // kHeadlessRefreshMs after the last unless a picture is asked for.
  const bool hasDisplay = ShowsFrames(*view);
  const uint32_t spacing = hasDisplay ? kAnimationFrameMs : kHeadlessRefreshMs;
  // The unsigned difference stays right when the millisecond clock wraps around. Before the first
  // frame there is nothing to measure from, and mDrewAny forces that frame below.
  const bool spaced = mDrewAny && now - mLastDrawMs >= spacing;
  // With no window manager nobody can mark the screen, so it counts as marked.
  const bool marked = !manager || manager->IsDirty();
  // The spacing is tested first, so the animations and the spinner are asked only when a frame for
  // them could be drawn.
  const bool animated =
      spaced && (FW51::T2dAnimationInstance::AnyShownDue() || (spinner && spinner->HasMoved()));
  // An asked-for redraw and the first frame are drawn at once. A marked screen is drawn at once on
  // a real display, but waits for the spacing without one, unless there is no window manager, when
  // each call draws.
  const bool draw =
      mRedrawAsked || !mDrewAny || animated || (marked && (hasDisplay || spaced || !manager));
  if (!draw) return;
  // Cleared before drawing, so a redraw asked for while drawView runs is kept for the next call.
  mRedrawAsked = false;
  mDrewAny = true;
  // This is the time read before drawing, so the spacing runs from the start of one frame to the
  // start of the next.
  mLastDrawMs = now;
  view->drawView();
  mDrewLastFrame = true;
  ++mFramesPresented;
}

bool TIPhoneDisplay::ShowsFrames(const TGLView& view) const { return view.HasDisplay(); }

void TIPhoneDisplay::IgnoreTouchesPriorToNow() {
  if (TGLViewController* controller = TGLViewController::getInstance()) {
    controller->ignoreTouchesPriorToNow();
  }
}

bool TIPhoneDisplay::SetScreenMode(const TPlatform::TDisplayMode& mode) {
  // Only the mode is replaced; the current scaling and orientation carry over.
  TScaledDisplayMode scaled = mMode;
  scaled.mode = mode;
  return SetScaledDisplayMode(scaled);
}

bool TIPhoneDisplay::SetScaledDisplayMode(const TScaledDisplayMode& request) {
  if (request.mode.width == -1 || request.mode.height == -1) return false;
  // A repeated request succeeds without another layout, even when there is no view.
  if (SameRequest(request, mMode)) return true;
  // Checked before mMode is written, so a failed call leaves the old mode in force.
  if (!TGLView::getInstance()) return false;
  mMode = request;
  if (request.scaling == TScaledDisplayMode::kScaleNative) {
    // Native scaling renders at the screen's own pixel size, with the longer side as the width for
    // orientation 1; other scalings render at the requested size.
    const auto [w, h] = GetScreenPixelSize(request.orientation == 1 ? 1 : 0);
    mMode.mode.renderWidth = w;
    mMode.mode.renderHeight = h;
  } else {
    mMode.mode.renderWidth = request.mode.width;
    mMode.mode.renderHeight = request.mode.height;
  }
  // The render size must be filled in by now, as the view sizes its window from it.
  TGLView::getInstance()->updateTransform();
  return true;
}

std::unique_ptr<FW51::TKxVectorList<TPlatform::TDisplayMode>> TIPhoneDisplay::GetDisplayModes()
    const {
  return std::make_unique<FW51::TKxVectorList<TPlatform::TDisplayMode>>();
}

// Tablet doubling is tested first and wins over the dual resolution setting. With that setting on,
// a scale of 1.5 still counts as low, and 2.0 or more as high.
int TIPhoneDisplay::GetDisplayKind() {
  if (IsTablet() && CurrentScaling() == TScaledDisplayMode::kScaleTabletDouble) {
    return kKindTabletDouble;
  }
  if (!IsDualResolution()) return kKindNormal;
  return GetContentScale() < 2.0f ? kKindDualLow : kKindDualHigh;
}

// On a tablet the scale follows from the scaling mode alone and the screen is not read. Elsewhere
// it is the screen's pixels per point, or 1 when that is unknown or not positive.
float TIPhoneDisplay::GetContentScale() {
  if (IsTablet()) {
    if (!TPlatform::GetInstance()) return 1.0f;
    return CurrentScaling() == TScaledDisplayMode::kScaleTabletDouble ? 2.0f : 1.0f;
  }
  const std::optional<TScreenInfo> screen = Screen();
  return screen && screen->scale > 0.0f ? screen->scale : 1.0f;
}

bool TIPhoneDisplay::IsDualResolution() {
  return TPlatform::GetSettingBool(kDualResolutionSetting);
}

// The sides are sorted by length, so the way the desktop itself is turned does not matter:
// 1920x1080 and 1080x1920 both give 1920x1080 for orientation 1 and 1080x1920 otherwise.
std::pair<int, int> TIPhoneDisplay::GetScreenPointSize(int orientation) {
  const std::optional<TScreenInfo> screen = Screen();
  if (!screen) return {0, 0};
  const int longer = std::max(screen->pointWidth, screen->pointHeight);
  const int shorter = std::min(screen->pointWidth, screen->pointHeight);
  return orientation == 1 ? std::pair{longer, shorter} : std::pair{shorter, longer};
}

std::pair<int, int> TIPhoneDisplay::GetScreenPixelSize(int orientation) {
  const auto [w, h] = GetScreenPointSize(orientation);
  const float scale = GetContentScale();
  // Fractions are cut off: 375 points at a scale of 1.5 are 562 pixels.
  return {static_cast<int>(static_cast<float>(w) * scale),
          static_cast<int>(static_cast<float>(h) * scale)};
}

std::pair<int, int> TIPhoneDisplay::GetScreenSize() const {
  const TPlatform::TDisplayMode& m = mMode.mode;
  if (m.renderWidth == TPlatform::TDisplayMode::kUnset ||
      m.renderHeight == TPlatform::TDisplayMode::kUnset) {
    return {0, 0};
  }
  return {m.renderWidth, m.renderHeight};
}

uint32_t TIPhoneDisplay::GetViewFramebuffer() const {
  const TGLView* view = TGLView::getInstance();
  // Without a view the answer is 0, which is also the name of the window's own framebuffer.
  return view ? view->getViewFramebuffer() : 0;
}

std::optional<TIPhoneDisplay::TScreenInfo> TIPhoneDisplay::QueryScreen() const {
  return SdlScreen();
}

namespace {

std::optional<TIPhoneDisplay::TScreenInfo> Screen() {
  const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  return display ? display->QueryScreen() : SdlScreen();
}

}  // namespace

void TIPhoneDisplay::SetTitle(const FW51::str& title) {
  if (const TGLView* view = TGLView::getInstance()) {
    SDL_SetWindowTitle(view->GetWindow(), title.c_str());
  }
}

// A null texture brings back SDL's default cursor. When a texture cannot be used, the call returns
// before the cursor is changed, so the previous one stays.
void TIPhoneDisplay::SetCursor(const std::shared_ptr<FW51::TTexture>& texture, int hotX, int hotY) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Cursor* cursor = nullptr;
  if (texture) {
    FW51::TColor32* pixels = nullptr;
    int pitch = 0;
    const int width = static_cast<int>(texture->GetWidth());
    const int height = static_cast<int>(texture->GetHeight());
    if (!texture->Lock(&pixels, &pitch, FW51::TTexture::kLockRead)) {
      TSystem::DebugOut(FW51::str::Format(kNoCursor, "it cannot be locked"));
      return;
    }
    // The packed words hold alpha, red, green and blue from the top byte down.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    // The surface borrows the locked pixels instead of copying them, so the cursor is made and the
    // surface freed before Unlock. The texture's pitch counts pixels and SDL wants bytes, hence
    // the factor of 4 above.
    if (surface) {
      // SDL refuses a hot spot outside the picture, so it is pulled to the nearest edge. The inner
      // max keeps the clamp's upper bound from falling below 0 for an empty texture.
      cursor = SDL_CreateColorCursor(surface, std::clamp(hotX, 0, std::max(width - 1, 0)),
                                     std::clamp(hotY, 0, std::max(height - 1, 0)));
      SDL_FreeSurface(surface);
    }
    texture->Unlock();
    if (!cursor) {
      TSystem::DebugOut(FW51::str::Format(kNoCursor, SDL_GetError()));
      return;
    }
  }
  // The new cursor is in place before the old one is freed, so the cursor in use is never a freed
  // one.
  SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
  if (mCursor) SDL_FreeCursor(mCursor);
  mCursor = cursor;
}

void TIPhoneDisplay::ShowCursor(bool show) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void TIPhoneDisplay::PushRenderView(TGLView* view) {
  // A foreign view is only traced and still pushed, so that pushes and pops stay paired.
  if (view != TGLView::getInstance()) TSystem::DebugOut(kPushOtherView);
  mRenderViews.push_back(view);
}

TGLView* TIPhoneDisplay::PopRenderView() {
  if (mRenderViews.empty()) return nullptr;
  TGLView* view = mRenderViews.back();
  mRenderViews.pop_back();
  // Compared with the view that exists now, so a view replaced since its push is traced here as
  // well; it is returned all the same.
  if (view != TGLView::getInstance()) TSystem::DebugOut(kPopOtherView);
  return view;
}
