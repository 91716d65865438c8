/*
 * Opens an SDL window with an OpenGL ES 1.1 context and draws frames straight into it, or into an
 * offscreen surface that is scaled onto it. drawView runs a frame: it renews the layout if sizes
 * changed, draws the scene, copies the surface to the window, waits for the previous frame's fence
 * and swaps. LaidOutMode supplies the render size that layout and point conversion share. The view
 * pointer and the fence functions are globals of the one live view, so Create refuses a second
 * view and the destructor resets both.
 */
#include "platform/gl_view.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/platform.h"
#include "core/system.h"
#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "render/gl_state.h"
#include "render/gles_render_device.h"
#include "render/view_surface.h"

using FW51::TPlatformData;
using FW51::TRect;
using FW51::TSystem;

namespace {

constexpr const char* kViewExists = "ERROR: A GL view exists already.";
constexpr const char* kNoVideo = "ERROR: Unable to start SDL video: %s";
constexpr const char* kNoWindow = "ERROR: Unable to open the GL window: %s";
constexpr const char* kNoContext = "ERROR: Unable to create an OpenGL ES 1.1 context: %s";
constexpr const char* kNoFramebufferObjects =
    "WARNING: The GL driver has no framebuffer objects; render targets will not work.";
constexpr const char* kDepthBufferDisable = "DepthBufferDisable";
constexpr const char* kNotPinned = "WARNING: Cannot pin %s: %s";
// Mesa's EGL and software driver (on Debian, the software driver is the one file of every
// Gallium driver, so pinning it pins the driver in use).
constexpr const char* kPinnedLibraries[] = {"libEGL_mesa.so.0",
                                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};

// Does not own the view: Create hands ownership to its caller, and the destructor clears this
// pointer.
TGLView* gView = nullptr;

// Longest wait for the previous frame; a driver that never signals costs this once a frame.
constexpr EGLTimeKHR kFrameWaitNs = 1000000000;

// EGL fences, when the context is EGL's and the driver has them.
struct TFenceFunctions {
  PFNEGLCREATESYNCKHRPROC create = nullptr;
  PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
  PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
};

TFenceFunctions LookUpFences() {
  TFenceFunctions fences;
  const EGLDisplay display = eglGetCurrentDisplay();
  // No current EGL display means that SDL made the context through another interface, such as GLX,
  // and frames then go without fences.
  if (display == EGL_NO_DISPLAY) return fences;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  if (!extensions || !strstr(extensions, "EGL_KHR_fence_sync")) return fences;
  fences.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
  fences.wait =
      reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
  fences.destroy =
      reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
  // The display is filled in last and only with all three functions found, so a display other than
  // EGL_NO_DISPLAY is proof enough that fences can be used.
  if (fences.create && fences.wait && fences.destroy) fences.display = display;
  return fences;
}

// The view's context's fences (one view at a time).
TFenceFunctions gFences;

// The display's mode when the view is to follow it: set and not "any" orientation.
const TScaledDisplayMode* LaidOutMode() {
  const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  if (!display) return nullptr;
  const TScaledDisplayMode* mode = display->GetScaledDisplayMode();
  if (mode->mode.width == -1 || mode->orientation == 2) return nullptr;
  // PlaceFrame divides by the render size, so a mode without a positive size is turned away here.
  if (mode->mode.renderWidth <= 0 || mode->mode.renderHeight <= 0) return nullptr;
  return mode;
}

// The render size placed in an area: stretched, or scaled uniformly and centred.
TRect PlaceFrame(int renderWidth, int renderHeight, int areaWidth, int areaHeight, bool stretch) {
  if (stretch) return {0, 0, areaWidth, areaHeight};
  // The smaller ratio keeps the whole picture visible. A 480x320 frame in a 1024x768 area is
  // scaled by 2.133 to 1024x683 and placed at {0, 42, 1024, 725}.
  const double scale = std::min(static_cast<double>(areaWidth) / renderWidth,
                                static_cast<double>(areaHeight) / renderHeight);
  const int width = static_cast<int>(std::lround(renderWidth * scale));
  const int height = static_cast<int>(std::lround(renderHeight * scale));
  const int left = (areaWidth - width) / 2;
  const int top = (areaHeight - height) / 2;
  return {left, top, left + width, top + height};
}

// A build with LeakSanitizer: its check at exit needs the GL driver pinned.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KX_LEAK_CHECKED_BUILD 1
#endif
#endif
#if !defined(KX_LEAK_CHECKED_BUILD) && defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, where other compilers answer __has_feature.
#define KX_LEAK_CHECKED_BUILD 1
#endif

// False for SDL's video drivers that show nothing.
bool DriverHasDisplay() {
  // SDL gives null while no video driver is running, which counts as no display.
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Asks presenting to wait for the display, adaptively where the driver offers it. False where
// presenting cannot wait: vsync refused, or a driver with no display, whose acceptance means
// nothing.
bool AskForVsync() {
  // An interval of -1 lets a late frame swap at once instead of waiting for another refresh; 1 is
  // plain vsync. Both apply to the current context, so one must be current.
  const bool accepted = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  return accepted && DriverHasDisplay();
}

}  // namespace

void TGLView::PinDriver() {
  // The static initializer runs the loop once per process, however many views are created.
  static const bool pinned = [] {
    for (const char* library : kPinnedLibraries) {
      // RTLD_NODELETE keeps the library mapped after SDL lets go of it, so what its globals point
      // to can still be found by the leak check at exit. A library that cannot be opened costs a
      // trace line and nothing more.
      if (!dlopen(library, RTLD_NOW | RTLD_NODELETE)) {
        TSystem::DebugOut(FW51::str::Format(kNotPinned, library, dlerror()));
      }
    }
    return true;
  }();
  (void)pinned;
}

// Each step relies on the one before, and a failure undoes the steps already taken before
// returning null. The context must be current before the GL functions, the fences and the swap
// interval are dealt with.
std::unique_ptr<TGLView> TGLView::Create(int width, int height) {
  if (gView) {
    TSystem::DebugOut(kViewExists);
    return nullptr;
  }
#ifdef KX_LEAK_CHECKED_BUILD
  PinDriver();
#endif
  // A record left from an earlier context would describe that context.
  FW51::TGLState::Discard();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    TSystem::DebugOut(FW51::str::Format(kNoVideo, SDL_GetError()));
    return nullptr;
  }
  // SDL picks the window's pixel format from these attributes, so they are set before the window
  // is created.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE,
                      FW51::TPlatform::GetSettingBool(kDepthBufferDisable) ? 0 : 16);
  const FW51::str title = FW51::TPlatform::GetSetting(TPlatformData::kWindowTitleSetting, "");
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    TSystem::DebugOut(FW51::str::Format(kNoWindow, SDL_GetError()));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    TSystem::DebugOut(FW51::str::Format(kNoContext, SDL_GetError()));
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context);
  // Not fatal: the view is still created, with a warning.
  if (!FW51::TGLESRenderDevice::InstallGLFunctions(&SDL_GL_GetProcAddress)) {
    TSystem::DebugOut(kNoFramebufferObjects);
  }
  // The keyboard starts hidden; SDL delivers text only while it is exposed.
  SDL_StopTextInput();
  gFences = LookUpFences();
  std::unique_ptr<TGLView> view(new TGLView(window, context));
  view->mPresentWaits = AskForVsync();
  view->mHasDisplay = DriverHasDisplay();
  int depthBits = 0;
  // The depth size asked for above is a wish, so the size obtained is read back. layoutSubviews
  // needs it to decide whether the scene can go straight into the window.
  view->mWindowHasDepth = SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits > 0;
  gView = view.get();
  return view;
}

TGLView::TGLView(SDL_Window* window, void* context)
    : mWindow(window), mContext(context), mFrameRect(0, 0, 0, 0) {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // Until the first layout, the picture is taken to fill the window, in window units and not
  // pixels.
  mFrameRect = {0, 0, w, h};
}

TGLView::~TGLView() {
  // The thread's GL state describes this context; it goes with it.
  SDL_GL_MakeCurrent(mWindow, mContext);
  // The fence goes while gFences still holds its display and functions; the next line clears them.
  if (mPreviousFrame) gFences.destroy(gFences.display, mPreviousFrame);
  gFences = TFenceFunctions();
  // The surface is released while its context is still current, ahead of the detaching and
  // deletion below.
  mSurface.reset();
  FW51::TGLState::Discard();
  SDL_GL_MakeCurrent(mWindow, nullptr);
  FW51::TGLESRenderDevice::InstallGLFunctions(nullptr);
  SDL_GL_DeleteContext(mContext);
  SDL_DestroyWindow(mWindow);
  if (gView == this) gView = nullptr;
  // SDL counts the starts of a subsystem; this one balances the start in Create.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TGLView* TGLView::getInstance() { return gView; }

// With no surface the answer is 0, GL's name for the window's own framebuffer.
uint32_t TGLView::getViewFramebuffer() const { return mSurface ? mSurface->GetFramebuffer() : 0; }

// The surface's colour store is a texture, so the number returned names a texture and not a
// renderbuffer.
uint32_t TGLView::getViewRenderbuffer() const { return mSurface ? mSurface->GetColorTexture() : 0; }

uint32_t TGLView::getDepthRenderbuffer() const {
  return mSurface ? mSurface->GetDepthRenderbuffer() : 0;
}

bool TGLView::shouldCreateDepthBuffer() const {
  // Without a platform there is no setting to ask, and a depth buffer is assumed.
  if (!FW51::TPlatform::GetInstance()) return true;
  return !FW51::TPlatform::GetSettingBool(kDepthBufferDisable);
}

void TGLView::MakeCurrent() const {
  if (SDL_GL_GetCurrentContext() != mContext) SDL_GL_MakeCurrent(mWindow, mContext);
}

void TGLView::drawView() {
  MakeCurrent();
  // Comes before binding, because the layout may replace or drop mSurface.
  layoutSubviews();
  if (mSurface) {
    mSurface->Bind();
  } else {
    FW51::TViewSurface::BindWindow();
  }
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  if (platform && platform->GetData()) {
    TPlatformData::Draw();
  } else {
    FW51::TViewSurface::ClearBound(shouldCreateDepthBuffer());
  }
  // Drawing the scene may have left another context current, and the copy, the fence and the swap
  // belong to this one.
  MakeCurrent();
  if (mSurface) mSurface->Present(mDrawableFrame);
  // Placed after the copy to the window, so the frame's fence covers that work too.
  PaceFrames();
  SDL_GL_SwapWindow(mWindow);
}

// Answers 0 when the display or its mode cannot be read, which TFramePacer::SetDisplay treats as
// unknown and replaces with 60 Hz.
int TGLView::GetRefreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(mWindow);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// Sets a fence behind this frame's commands and then waits for the previous frame's fence, which
// keeps the processor from running more than about one frame ahead of the GPU. In frame 3, for
// example, the wait is for frame 2. The first frame has nothing to wait for.
void TGLView::PaceFrames() {
  if (gFences.display == EGL_NO_DISPLAY) return;
  EGLSyncKHR frame = gFences.create(gFences.display, EGL_SYNC_FENCE_KHR, nullptr);
  if (mPreviousFrame) {
    // The flush bit sends pending commands on their way, without which the fence might not signal.
    // A wait that times out is not treated as an error: the old fence is destroyed and drawing
    // goes on.
    gFences.wait(gFences.display, mPreviousFrame, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, kFrameWaitNs);
    gFences.destroy(gFences.display, mPreviousFrame);
  }
  // If no fence could be made, null is kept and the next frame skips its wait.
  mPreviousFrame = frame == EGL_NO_SYNC_KHR ? nullptr : frame;
}

void TGLView::updateTransform() {
  const TScaledDisplayMode* mode = LaidOutMode();
  if (!mode) return;
  // The window opens at the render size, made smaller to fit the desktop when it must.
  int width = mode->mode.renderWidth;
  int height = mode->mode.renderHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(mWindow), &usable) == 0 &&
      usable.w > 0 && usable.h > 0 && (width > usable.w || height > usable.h)) {
    // The proportions are kept: 2048x1536 on a usable area of 1920x1040 becomes 1387x1040.
    const TRect fitted = PlaceFrame(width, height, usable.w, usable.h, false);
    width = fitted.right - fitted.left;
    height = fitted.bottom - fitted.top;
  }
  SDL_SetWindowSize(mWindow, width, height);
  layoutSubviews();
}

// Records the sizes it compares, so a change is reported once and a second call answers false.
// Without a mode the render size counts as 0x0, so gaining or losing one is a change as well.
bool TGLView::dimensionsHaveChanged() {
  const TScaledDisplayMode* mode = LaidOutMode();
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(mWindow, &drawableWidth, &drawableHeight);
  const int renderWidth = mode ? mode->mode.renderWidth : 0;
  const int renderHeight = mode ? mode->mode.renderHeight : 0;
  const bool changed = drawableWidth != mPrevBackingWidth || drawableHeight != mPrevBackingHeight ||
                       renderWidth != mPrevRenderWidth || renderHeight != mPrevRenderHeight;
  mPrevBackingWidth = drawableWidth;
  mPrevBackingHeight = drawableHeight;
  mPrevRenderWidth = renderWidth;
  mPrevRenderHeight = renderHeight;
  return changed;
}

void TGLView::layoutSubviews() {
  const TScaledDisplayMode* mode = LaidOutMode();
  if (!mode) return;
  // The size check stands first so that it runs, and records the sizes, even when mLaidOut is
  // false. In the other order the first layout would be repeated in the next frame.
  if (!dimensionsHaveChanged() && mLaidOut) return;
  MakeCurrent();
  const int renderWidth = mode->mode.renderWidth;
  const int renderHeight = mode->mode.renderHeight;
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(mWindow, &windowWidth, &windowHeight);
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(mWindow, &drawableWidth, &drawableHeight);
  destroyFramebuffer();
  // Set after destroyFramebuffer, which clears it. As it is also set when no surface can be made,
  // a failed attempt is not repeated every frame but waits for a size change.
  mLaidOut = true;
  // A window that shows the screen pixel for pixel is drawn into directly: copying a frame of
  // the same size onto it would cost a second pass over every pixel.
  const bool fillsWindow = drawableWidth == renderWidth && drawableHeight == renderHeight;
  // A window without the depth buffer the scene needs is not drawn into directly, even at the
  // right size; the surface brings its own.
  if (fillsWindow && (mWindowHasDepth || !shouldCreateDepthBuffer())) {
    // mFrameRect is in window units, for pointer positions, and mDrawableFrame in pixels, for GL.
    // The two differ on high-density displays.
    mFrameRect = {0, 0, windowWidth, windowHeight};
    mDrawableFrame = {0, 0, renderWidth, renderHeight};
    return;
  }
  if (!createFramebuffer()) {
    // Unscaled in the window's own framebuffer: GL's rows count from the bottom.
    mFrameRect = {0, windowHeight - renderHeight, renderWidth, windowHeight};
    mDrawableFrame = {0, 0, renderWidth, renderHeight};
    return;
  }
  const bool stretch = mode->scaling == TScaledDisplayMode::kScaleStretch;
  mFrameRect = PlaceFrame(renderWidth, renderHeight, windowWidth, windowHeight, stretch);
  // Placed anew in pixels instead of scaling mFrameRect, which is already rounded. When a drawable
  // 768 high holds a picture from row 42 to 725 counted from the top, the flip below gives rows 43
  // to 726.
  const TRect drawable =
      PlaceFrame(renderWidth, renderHeight, drawableWidth, drawableHeight, stretch);
  // GL's window rows count from the bottom.
  mDrawableFrame = {drawable.left, drawableHeight - drawable.bottom, drawable.right,
                    drawableHeight - drawable.top};
}

bool TGLView::createFramebuffer() {
  const TScaledDisplayMode* mode = LaidOutMode();
  if (!mode) return false;
  mSurface = FW51::TViewSurface::Create(mode->mode.renderWidth, mode->mode.renderHeight,
                                        shouldCreateDepthBuffer(), &SDL_GL_GetProcAddress);
  return mSurface != nullptr;
}

// Clearing mLaidOut makes the next layoutSubviews build afresh even if no size has changed.
void TGLView::destroyFramebuffer() {
  mSurface.reset();
  mLaidOut = false;
}

// Takes off the frame's corner and scales to the render size. With 480x320 shown at {0, 42, 1024,
// 725}, the window point (512, 383.5) becomes (240, 160). Points on the bars beside the picture
// are not clamped: a windowY of 0 gives about -19.7. With no mode or an empty frame, the point
// passes through unchanged.
void TGLView::ConvertWindowPoint(float windowX, float windowY, float& viewX, float& viewY) const {
  const int frameWidth = mFrameRect.right - mFrameRect.left;
  const int frameHeight = mFrameRect.bottom - mFrameRect.top;
  const TScaledDisplayMode* mode = LaidOutMode();
  if (!mode || frameWidth <= 0 || frameHeight <= 0) {
    viewX = windowX;
    viewY = windowY;
    return;
  }
  viewX = (windowX - static_cast<float>(mFrameRect.left)) * mode->mode.renderWidth / frameWidth;
  viewY = (windowY - static_cast<float>(mFrameRect.top)) * mode->mode.renderHeight / frameHeight;
}

void TGLView::exposeKeyboard() { SDL_StartTextInput(); }

void TGLView::hideKeyboard() { SDL_StopTextInput(); }

bool TGLView::IsKeyboardExposed() const { return SDL_IsTextInputActive() == SDL_TRUE; }
