/*
 * Brings up the engine's display and GL view for a test, takes them down in reverse, and feeds
 * input to them. The input functions each fill a zeroed SDL event with the view's window id (0
 * when there is no view) and queue it through PushStamped, so nothing is handled until the event
 * queue is next read. ReadPixels fetches the drawn result straight from GL.
 */
#include "testing/gl_context.h"

#include <SDL.h>

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/gl_view.h"
#include "platform/iphone_display.h"
#include "render/renderer.h"
#include "script/clock.h"

namespace kxtest {
namespace {

std::string GLText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  // glGetString gives null on failure, which std::string must not be built from.
  return text ? text : "";
}

// Queues the event stamped with the platform's time rather than SDL's own tick count: a test
// that moves time by TClock::TPlatformTimeHook sees its touches at the time it set, whatever
// the machine's speed (the touch clock compares their stamps with the platform's time).
void PushStamped(SDL_Event& event) {
  event.common.timestamp = FW51::TClock::GetPlatformTime();
  // SDL_PushEvent would overwrite the timestamp with SDL's own ticks; adding through
  // SDL_PeepEvents keeps the one set above.
  SDL_PeepEvents(&event, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace

TScopedGLContext::TScopedGLContext(int width, int height) : mWidth(width), mHeight(height) {
  TGLView::PinDriver();
  TIPhoneDisplay::Create();
  mView = TGLView::Create(width, height);
  // IsValid is then false, and the destructor skips releasing a guard that was not taken.
  if (!mView) return;
  // Held for the context's life, as the shell holds it around engine calls.
  TIPhoneDisplay::AcquireGLContext();
  FW51::TPlatform::TDisplayMode mode;
  mode.width = width;
  mode.height = height;
  TIPhoneDisplay::GetInstance()->SetScreenMode(mode);
  // A new surface holds whatever memory the driver handed it (often an earlier test's
  // pictures), and a frame's fill may leave its edge rows alone: start from black.
  glClearColor(0, 0, 0, 0);
  glClearDepthf(1.0f);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

TScopedGLContext::~TScopedGLContext() {
  if (mView) TIPhoneDisplay::ReleaseGLContext();
  // Reset by hand because members are destroyed only after this body, which would be after
  // SDL_Quit.
  mView.reset();
  TIPhoneDisplay::Destroy();
  SDL_Quit();
}

TScopedRenderer::TScopedRenderer(int width, int height) : mContext(width, height) {
  // The renderer is not touched without a context; a test has to check IsValid before drawing.
  if (!mContext.IsValid()) return;
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(FW51::TRect(0, 0, width, height));
  renderer->PushClipRect(FW51::TRect(0, 0, width, height));
}

TScopedRenderer::~TScopedRenderer() {
  // This body runs before mContext is destroyed, so the GL context is still there while the
  // renderer is deleted.
  if (mContext.IsValid()) FW51::TRenderer::DeleteInstance();
}

std::string TScopedGLContext::GetVersion() const { return GLText(GL_VERSION); }
std::string TScopedGLContext::GetRenderer() const { return GLText(GL_RENDERER); }

TImage ReadPixels(int x, int y, int width, int height, bool flipRows) {
  TImage image(width, height);
  // Packs rows without gaps: an alignment of 8 would pad a 3-pixel row from 12 to 16 bytes and
  // overrun the image. The setting stays in force afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  if (flipRows) image.FlipRows();
  return image;
}

void* GLProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void PushMouseButton(bool down, int windowX, int windowY) {
  const TGLView* view = TGLView::getInstance();
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = view ? SDL_GetWindowID(view->GetWindow()) : 0;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = windowX;
  event.button.y = windowY;
  PushStamped(event);
}

void PushMouseMotion(int windowX, int windowY, bool held) {
  const TGLView* view = TGLView::getInstance();
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = view ? SDL_GetWindowID(view->GetWindow()) : 0;
  event.motion.state = held ? SDL_BUTTON_LMASK : 0;
  event.motion.x = windowX;
  event.motion.y = windowY;
  PushStamped(event);
}

void PushMouseWheel(int windowX, int windowY, int notches) {
  const TGLView* view = TGLView::getInstance();
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = view ? SDL_GetWindowID(view->GetWindow()) : 0;
  event.wheel.y = notches;
  event.wheel.preciseY = static_cast<float>(notches);
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  event.wheel.mouseX = windowX;
  event.wheel.mouseY = windowY;
  PushStamped(event);
}

void PushFinger(int phase, int windowX, int windowY, long long fingerId) {
  const TGLView* view = TGLView::getInstance();
  // A size of 1 by 1 stands in without a view, so the coordinates then pass through undivided.
  int width = 1;
  int height = 1;
  if (view) SDL_GetWindowSize(view->GetWindow(), &width, &height);
  SDL_Event event{};
  // Any phase other than 0 and 2 counts as a move.
  event.type = phase == 0 ? SDL_FINGERDOWN : phase == 2 ? SDL_FINGERUP : SDL_FINGERMOTION;
  event.tfinger.touchId = 1;
  event.tfinger.fingerId = fingerId;
  // Touch positions are fractions of the window: x 32 in a window 64 wide becomes 0.5. The lower
  // bound of 1 avoids dividing by zero.
  event.tfinger.x = static_cast<float>(windowX) / static_cast<float>(std::max(width, 1));
  event.tfinger.y = static_cast<float>(windowY) / static_cast<float>(std::max(height, 1));
  event.tfinger.pressure = phase == 2 ? 0.0f : 1.0f;
  event.tfinger.windowID = view ? SDL_GetWindowID(view->GetWindow()) : 0;
  PushStamped(event);
}

namespace {

void PushWindowEvent(SDL_WindowEventID id) {
  const TGLView* view = TGLView::getInstance();
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = view ? SDL_GetWindowID(view->GetWindow()) : 0;
  event.window.event = static_cast<Uint8>(id);
  PushStamped(event);
}

}  // namespace

void PushWindowFocus(bool gained) {
  PushWindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void PushWindowLeave() { PushWindowEvent(SDL_WINDOWEVENT_LEAVE); }

void PushTextInput(const char* utf8) {
  const TGLView* view = TGLView::getInstance();
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.windowID = view ? SDL_GetWindowID(view->GetWindow()) : 0;
  // Longer text is cut to fit the event's fixed buffer with its terminator; the cut counts bytes
  // and can split a UTF-8 character.
  SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
  PushStamped(event);
}

void PushKeyDown(const char* keyName) {
  const TGLView* view = TGLView::getInstance();
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = view ? SDL_GetWindowID(view->GetWindow()) : 0;
  event.key.state = SDL_PRESSED;
  // A name SDL doesn't know gives SDLK_UNKNOWN, and the event is queued all the same. No release
  // follows the press.
  event.key.keysym.sym = SDL_GetKeyFromName(keyName);
  PushStamped(event);
}

}  // namespace kxtest
