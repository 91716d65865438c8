/*
 * Lets the game draw into a texture of fixed size and then shows that texture scaled on the
 * window. Create checks what the driver offers, builds the framebuffer and leaves it bound and
 * cleared; Present draws its texture to the window and binds it again for the next frame.
 * TSavedState surrounds the surface's own GL calls that change drawing state, so that the
 * renderer's state cache stays in step with GL.
 */
#include "render/view_surface.h"

#include <array>
#include <string_view>

#include "core/str.h"
#include "core/system.h"
#include "render/gl_functions.h"

namespace FW51 {
namespace {

constexpr const char* kNoDrawTexture =
    "WARNING: The GL driver cannot draw textures to the window (OES_draw_texture); the screen "
    "is drawn unscaled.";
constexpr const char* kIncomplete = "failed to make complete framebuffer object %x";

using TTexParameteriv = void (*)(GLenum target, GLenum name, const GLint* values);

// Capabilities that change how the frame lands on the window; off while it is shown.
constexpr std::array<GLenum, 8> kFragmentCaps = {GL_BLEND,          GL_ALPHA_TEST,   GL_DEPTH_TEST,
                                                 GL_SCISSOR_TEST,   GL_STENCIL_TEST, GL_FOG,
                                                 GL_COLOR_LOGIC_OP, GL_TEXTURE_2D};

// The smallest power of two not below n: 480 gives 512, 512 stays 512, and 1 or less gives 1.
int PowerOfTwo(int n) {
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

// The GL state the surface's own drawing changes, read before and put back after.
struct TSavedState {
  std::array<GLboolean, kFragmentCaps.size()> caps{};
  GLint texture = 0;
  GLfloat color[4] = {1, 1, 1, 1};
  GLfloat clearColor[4] = {0, 0, 0, 0};
  GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLboolean depthMask = GL_TRUE;
  GLint textureEnvMode = GL_MODULATE;

  // Reads the state when constructed and the destructor writes it back, so the scope of the object
  // bounds the changes. The framebuffer binding is not part of it; callers handle that themselves.
  TSavedState() {
    const TGLFunctions& gl = GL();
    for (size_t i = 0; i < kFragmentCaps.size(); ++i) caps[i] = gl.glIsEnabled(kFragmentCaps[i]);
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    gl.glGetFloatv(GL_CURRENT_COLOR, color);
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    gl.glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    gl.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &textureEnvMode);
  }

  ~TSavedState() {
    const TGLFunctions& gl = GL();
    for (size_t i = 0; i < kFragmentCaps.size(); ++i) {
      (caps[i] ? gl.glEnable : gl.glDisable)(kFragmentCaps[i]);
    }
    gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    // The state cache sets the colour as bytes, so this gives the same bytes back.
    auto byte = [](GLfloat f) { return static_cast<GLubyte>(f * 255.0f + 0.5f); };
    // Rounds to the nearest byte: 0.5 becomes 128.
    gl.glColor4ub(byte(color[0]), byte(color[1]), byte(color[2]), byte(color[3]));
    gl.glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    gl.glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    gl.glDepthMask(depthMask);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureEnvMode);
  }
};

// glClear obeys the scissor box and the write masks, so these are opened first or parts of the
// target would keep old pixels. Nothing is put back here: callers hold a TSavedState.
void ClearToBlack(bool depth) {
  const TGLFunctions& gl = GL();
  gl.glDisable(GL_SCISSOR_TEST);
  gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.glDepthMask(GL_TRUE);
  gl.glClearColor(0, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
}

}  // namespace

// Returns null with the window's framebuffer bound when a needed feature is absent or the size is
// not positive, so the caller can draw straight to the window.
std::unique_ptr<TViewSurface> TViewSurface::Create(int width, int height, bool depth,
                                                   void* (*lookup)(const char*)) {
  const TGLFunctions& gl = GL();
  auto drawTex = lookup ? reinterpret_cast<TDrawTex>(lookup("glDrawTexiOES")) : nullptr;
  auto texParameteriv =
      lookup ? reinterpret_cast<TTexParameteriv>(lookup("glTexParameteriv")) : nullptr;
  const char* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
  // The extension list is checked as well as the looked-up address, since a lookup may return a
  // pointer for a function the driver does not support.
  const bool hasDrawTex = extensions && std::string_view(extensions).find("GL_OES_draw_texture") !=
                                            std::string_view::npos;
  if (!drawTex || !texParameteriv || !hasDrawTex || !gl.hasFramebufferObjects || width <= 0 ||
      height <= 0) {
    if (!hasDrawTex || !drawTex) TSystem::DebugOut(kNoDrawTexture);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    return nullptr;
  }
  // Owned from here on, so the failure path below frees whatever GL objects were made so far.
  std::unique_ptr<TViewSurface> surface(new TViewSurface);
  surface->mWidth = width;
  surface->mHeight = height;
  surface->mDrawTex = drawTex;
  // Power-of-two storage; the crop rectangle picks the drawn part (bottom left).
  const int textureWidth = PowerOfTwo(width);
  const int textureHeight = PowerOfTwo(height);
  {
    // Ends with this block, which puts the renderer's texture binding back before the framebuffer
    // is built.
    TSavedState saved;
    gl.glGenTextures(1, &surface->mColor);
    gl.glBindTexture(GL_TEXTURE_2D, surface->mColor);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null pixels only reserve storage, whose contents are undefined until the clear at the end.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA,
                    GL_UNSIGNED_BYTE, nullptr);
    // A surface of 800 x 480 lies in a 1024 x 512 texture; the crop keeps the unused rest out of
    // the picture.
    const GLint crop[4] = {0, 0, width, height};
    texParameteriv(GL_TEXTURE_2D, GL_TEXTURE_CROP_RECT_OES, crop);
  }
  gl.glGenFramebuffersOES(1, &surface->mFramebuffer);
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface->mFramebuffer);
  gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                               surface->mColor, 0);
  if (depth) {
    gl.glGenRenderbuffersOES(1, &surface->mDepth);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->mDepth);
    // Sized like the texture, not like the visible part: this framebuffer extension requires all
    // attachments to have equal dimensions.
    gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, textureWidth,
                                textureHeight);
    gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                    GL_RENDERBUFFER_OES, surface->mDepth);
  }
  const GLenum status = gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
  if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
    TSystem::DebugOut(str::Format(kIncomplete, static_cast<unsigned>(status)));
    surface.reset();
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    return nullptr;
  }
  ClearBound(depth);
  return surface;
}

TViewSurface::~TViewSurface() {
  const TGLFunctions& gl = GL();
  // Back to the window first, so the framebuffer is not deleted while bound. The zero checks let a
  // partly built surface be destroyed too.
  gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  if (mFramebuffer) gl.glDeleteFramebuffersOES(1, &mFramebuffer);
  if (mDepth) gl.glDeleteRenderbuffersOES(1, &mDepth);
  if (mColor) gl.glDeleteTextures(1, &mColor);
}

void TViewSurface::Bind() const { GL().glBindFramebufferOES(GL_FRAMEBUFFER_OES, mFramebuffer); }

void TViewSurface::BindWindow() { GL().glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0); }

void TViewSurface::Present(const TRect& frame) const {
  const TGLFunctions& gl = GL();
  {
    TSavedState saved;
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    // Blackens the whole window, so the area around the frame shows no remains of earlier
    // pictures.
    ClearToBlack(false);
    for (GLenum cap : kFragmentCaps) gl.glDisable(cap);
    // The loop above switched texturing off with the other capabilities, but the draw below needs
    // it.
    gl.glEnable(GL_TEXTURE_2D);
    gl.glBindTexture(GL_TEXTURE_2D, mColor);
    // The frame is copied as it is, whatever colour the last sprite's vertices left: replace
    // mode takes the texture's colours alone, since Mesa's texture drawing may ignore a colour
    // set just before it.
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Takes a position and a size, not two corners: left 100 and right 700 give a width of 600.
    // The position counts from the window's bottom left, so top is the lower edge here.
    mDrawTex(frame.left, frame.top, 0, frame.right - frame.left, frame.bottom - frame.top);
  }
  // Needed because the saved state does not cover framebuffers; without it the next frame would be
  // drawn straight to the window.
  Bind();
}

// Clears whichever framebuffer is bound, so the caller has to bind the target first.
void TViewSurface::ClearBound(bool depth) {
  TSavedState saved;
  ClearToBlack(depth);
}

}  // namespace FW51
