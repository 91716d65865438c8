/*
 * Turns the drawing of one thread to a texture or back to the display through one GL framebuffer
 * object. SetTarget attaches a texture and checks completeness. With null it goes through
 * ReturnToDisplay, which detaches first and then binds the display's framebuffer. The attached
 * flag decides whether a null target causes any GL work, and it changes after the GL steps have
 * succeeded.
 */
#include "render/frame_buffer.h"

#include "core/system.h"
#include "core/thread.h"
#include "render/display.h"
#include "render/gl_functions.h"
#include "render/gl_texture.h"

namespace FW51 {
namespace {

constexpr const char* kSlowTarget =
    "ERROR: Attempt to set slow texture (%s) as render target.  Only HW textures can be render "
    "targets.  Ignoring request.";
constexpr const char* kTextureIncomplete = "Failed to connect texture (%s) to frame buffer";
constexpr const char* kDisplayIncomplete = "Failed to connect display framebuffer: 0x%08x";
constexpr const char* kUnnamed = "<unnamed>";

}  // namespace

// Needs a current GL context on this thread. The name stays 0 when the driver lacks framebuffer
// objects.
TFrameBuffer::TFrameBuffer() : mThreadIndex(TThread::GetCurrentThreadIndex()) {
  GL().glGenFramebuffersOES(1, &mName);
}

TFrameBuffer::~TFrameBuffer() {
  if (mName == 0) return;
  TDisplay::AcquireGLContext();
  GL().glDeleteFramebuffersOES(1, &mName);
  TDisplay::ReleaseGLContext();
}

void TFrameBuffer::SetTarget(TGLTexture* target) {
  // Recorded before the checks, so GetTarget names even a refused texture; TGLState::ForgetTexture
  // compares against it to drop the pointer.
  mTarget = target;
  const TGLFunctions& gl = GL();
  if (target) {
    if (target->IsSlow()) {
      TSystem::DebugOut(str::Format(kSlowTarget, target->GetName().c_str()));
      return;
    }
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, mName);
    gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                 target->GetGLName(), 0);
    if (gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
      const str name = target->GetName();
      TSystem::DebugOut(str::Format(kTextureIncomplete, name.IsEmpty() ? kUnnamed : name.c_str()));
      return;
    }
    mAttached = true;
    return;
  }
  // Without an attached texture nothing was bound here, so there is nothing to undo.
  if (mAttached) ReturnToDisplay();
}

void TFrameBuffer::ReturnToDisplay() {
  const TGLFunctions& gl = GL();
  // The window's view binds its own framebuffer at each frame, so by now another one may be
  // bound: the detach must reach ours, never strip the display's picture.
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, mName);
  gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
  // The display's framebuffer belongs to the main thread's view; other threads use 0.
  const TDisplay* screen = mThreadIndex == 0 ? TDisplay::GetInstance() : nullptr;
  const uint32_t display = screen ? screen->GetViewFramebuffer() : 0;
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, display);
  if (display != 0) {
    const GLenum status = gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
      TSystem::DebugOut(str::Format(kDisplayIncomplete, static_cast<unsigned>(status)));
      // The flag stays true here, so the next SetTarget(nullptr) runs the whole return again.
      return;
    }
  }
  mAttached = false;
}

}  // namespace FW51
