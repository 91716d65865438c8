#include "platform/gl_view.h"

#include <SDL.h>

#include "core/platform.h"
#include "platform/platform_data.h"
#include "render/gl_state.h"
#include "render/gles_render_device.h"

using FW51::TPlatformData;

namespace {

constexpr const char* kViewExists = "ERROR: A GL view exists already.";
constexpr const char* kNoVideo = "ERROR: Unable to start SDL video: %s";
constexpr const char* kNoWindow = "ERROR: Unable to open the GL window: %s";
constexpr const char* kNoContext = "ERROR: Unable to create an OpenGL ES 1.1 context: %s";
constexpr const char* kNoFramebufferObjects =
    "WARNING: The GL driver has no framebuffer objects; render targets will not work.";

TGLView* gView = nullptr;

}  // namespace

std::unique_ptr<TGLView> TGLView::Create(int width, int height) {
  if (gView) {
    TPlatformData::DebugOut(kViewExists);
    return nullptr;
  }
  // A record left from an earlier context would describe that context.
  FW51::TGLState::Discard();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    TPlatformData::DebugOut(FW51::str::Format(kNoVideo, SDL_GetError()));
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE,
                      FW51::TPlatform::GetSettingBool("DepthBufferDisable") ? 0 : 16);
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                        height, SDL_WINDOW_OPENGL);
  if (!window) {
    TPlatformData::DebugOut(FW51::str::Format(kNoWindow, SDL_GetError()));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    TPlatformData::DebugOut(FW51::str::Format(kNoContext, SDL_GetError()));
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context);
  if (!FW51::TGLESRenderDevice::InstallGLFunctions(&SDL_GL_GetProcAddress)) {
    TPlatformData::DebugOut(kNoFramebufferObjects);
  }
  std::unique_ptr<TGLView> view(new TGLView(window, context));
  gView = view.get();
  return view;
}

TGLView::~TGLView() {
  // The thread's GL state describes this context; it goes with it.
  SDL_GL_MakeCurrent(mWindow, mContext);
  FW51::TGLState::Discard();
  SDL_GL_MakeCurrent(mWindow, nullptr);
  FW51::TGLESRenderDevice::InstallGLFunctions(nullptr);
  SDL_GL_DeleteContext(mContext);
  SDL_DestroyWindow(mWindow);
  if (gView == this) gView = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TGLView* TGLView::getInstance() { return gView; }
