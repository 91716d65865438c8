#include "render/gl_functions.h"

#include <atomic>

namespace FW51 {
namespace {

// Stand-ins for extension entries the driver lacks: they do nothing, and the framebuffer
// status is never complete, so callers take their failure paths.
void GL_APIENTRY NoGenNames(GLsizei n, GLuint* names) {
  // Zero is GL's name for no object. TFrameBuffer's destructor takes it as a sign that there is
  // nothing to delete.
  for (GLsizei i = 0; i < n; ++i) names[i] = 0;
}
void GL_APIENTRY NoDeleteNames(GLsizei, const GLuint*) {}
void GL_APIENTRY NoBind(GLenum, GLuint) {}
void GL_APIENTRY NoFramebufferTexture(GLenum, GLenum, GLenum, GLuint, GLint) {}
// Differs from GL_FRAMEBUFFER_COMPLETE_OES, so TFrameBuffer::SetTarget traces the failure and does
// not set its attached flag.
GLenum GL_APIENTRY NoStatus(GLenum) { return 0; }
void GL_APIENTRY NoStorage(GLenum, GLenum, GLsizei, GLsizei) {}
void GL_APIENTRY NoFramebufferRenderbuffer(GLenum, GLenum, GLenum, GLuint) {}

template <class F>
bool Resolve(TGLProcLookup lookup, const char* name, F& entry, F standIn) {
  void* p = lookup ? lookup(name) : nullptr;
  entry = p ? reinterpret_cast<F>(p) : standIn;
  return p != nullptr;
}

// Built on first use; C++ makes the initialisation of a local static run once even when several
// threads arrive together.
const TGLFunctions& DefaultTable() {
  static const TGLFunctions table = LoadGLFunctions(nullptr);
  return table;
}

// Null means that the default table is in use. The pointer does not own its table.
std::atomic<const TGLFunctions*> gInstalled{nullptr};

}  // namespace

TGLFunctions LoadGLFunctions(TGLProcLookup lookup) {
  TGLFunctions f{};
// Relies on each member having the same name as its GL function. A core entry added to the struct
// needs a line here too, or the value initialisation above leaves it null.
#define KX_CORE(name) f.name = &::name
  KX_CORE(glAlphaFunc);
  KX_CORE(glBindBuffer);
  KX_CORE(glBindTexture);
  KX_CORE(glBlendFunc);
  KX_CORE(glBufferData);
  KX_CORE(glBufferSubData);
  KX_CORE(glClear);
  KX_CORE(glClearColor);
  KX_CORE(glClearDepthf);
  KX_CORE(glColor4ub);
  KX_CORE(glColorMask);
  KX_CORE(glColorPointer);
  KX_CORE(glCompressedTexImage2D);
  KX_CORE(glCopyTexSubImage2D);
  KX_CORE(glCullFace);
  KX_CORE(glDeleteBuffers);
  KX_CORE(glDeleteTextures);
  KX_CORE(glDepthFunc);
  KX_CORE(glDepthMask);
  KX_CORE(glDisable);
  KX_CORE(glDisableClientState);
  KX_CORE(glDrawArrays);
  KX_CORE(glDrawElements);
  KX_CORE(glEnable);
  KX_CORE(glEnableClientState);
  KX_CORE(glFinish);
  KX_CORE(glFlush);
  KX_CORE(glFrontFace);
  KX_CORE(glGenBuffers);
  KX_CORE(glGenTextures);
  KX_CORE(glGetBooleanv);
  KX_CORE(glGetError);
  KX_CORE(glGetFloatv);
  KX_CORE(glGetIntegerv);
  KX_CORE(glGetTexEnviv);
  KX_CORE(glGetString);
  KX_CORE(glIsEnabled);
  KX_CORE(glLightf);
  KX_CORE(glLightfv);
  KX_CORE(glLightModelfv);
  KX_CORE(glLoadIdentity);
  KX_CORE(glLoadMatrixf);
  KX_CORE(glMaterialf);
  KX_CORE(glMaterialfv);
  KX_CORE(glMatrixMode);
  KX_CORE(glNormalPointer);
  KX_CORE(glOrthof);
  KX_CORE(glPixelStorei);
  KX_CORE(glPopMatrix);
  KX_CORE(glPushMatrix);
  KX_CORE(glReadPixels);
  KX_CORE(glScissor);
  KX_CORE(glShadeModel);
  KX_CORE(glTexCoordPointer);
  KX_CORE(glTexEnvi);
  KX_CORE(glTexImage2D);
  KX_CORE(glTexParameteri);
  KX_CORE(glTexSubImage2D);
  KX_CORE(glVertexPointer);
  KX_CORE(glViewport);
#undef KX_CORE

  // Gathered with &= and not &&, which would stop at the first miss and leave the later entries
  // null.
  bool all = true;
  all &= Resolve(lookup, "glGenFramebuffersOES", f.glGenFramebuffersOES, &NoGenNames);
  all &= Resolve(lookup, "glDeleteFramebuffersOES", f.glDeleteFramebuffersOES, &NoDeleteNames);
  all &= Resolve(lookup, "glBindFramebufferOES", f.glBindFramebufferOES, &NoBind);
  all &= Resolve(lookup, "glFramebufferTexture2DOES", f.glFramebufferTexture2DOES,
                 &NoFramebufferTexture);
  all &= Resolve(lookup, "glCheckFramebufferStatusOES", f.glCheckFramebufferStatusOES, &NoStatus);
  all &= Resolve(lookup, "glGenRenderbuffersOES", f.glGenRenderbuffersOES, &NoGenNames);
  all &= Resolve(lookup, "glDeleteRenderbuffersOES", f.glDeleteRenderbuffersOES, &NoDeleteNames);
  all &= Resolve(lookup, "glBindRenderbufferOES", f.glBindRenderbufferOES, &NoBind);
  all &= Resolve(lookup, "glRenderbufferStorageOES", f.glRenderbufferStorageOES, &NoStorage);
  all &= Resolve(lookup, "glFramebufferRenderbufferOES", f.glFramebufferRenderbufferOES,
                 &NoFramebufferRenderbuffer);
  // One miss among the ten makes this false, though the entries that were found still point into
  // the driver.
  f.hasFramebufferObjects = all;
  return f;
}

const TGLFunctions& GL() {
  // Acquire pairs with the release in SetGLFunctions, so a thread that sees the new pointer also
  // sees the filled table behind it.
  const TGLFunctions* t = gInstalled.load(std::memory_order_acquire);
  return t ? *t : DefaultTable();
}

const TGLFunctions* SetGLFunctions(const TGLFunctions* table) {
  // The old pointer comes back so that a caller can restore it. References already taken from GL()
  // keep pointing at the old table.
  return gInstalled.exchange(table, std::memory_order_acq_rel);
}

}  // namespace FW51
