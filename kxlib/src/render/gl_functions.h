#pragma once
// The one table through which every OpenGL ES 1.1 call of the engine goes, so the state cache
// can run against the driver or against a recording table in tests. Only files of the render
// folder include this header (it brings in the GL headers).
#include <GLES/gl.h>
#include <GLES/glext.h>

namespace FW51 {

// Answers the address of a GL entry point by name, null when there is none
// (SDL_GL_GetProcAddress has this form).
using TGLProcLookup = void* (*)(const char* name);

struct TGLFunctions {
  // Core OpenGL ES 1.1, taken from the linked library.
  decltype(&::glAlphaFunc) glAlphaFunc;
  decltype(&::glBindBuffer) glBindBuffer;
  decltype(&::glBindTexture) glBindTexture;
  decltype(&::glBlendFunc) glBlendFunc;
  decltype(&::glBufferData) glBufferData;
  decltype(&::glBufferSubData) glBufferSubData;
  decltype(&::glClear) glClear;
  decltype(&::glClearColor) glClearColor;
  decltype(&::glClearDepthf) glClearDepthf;
  decltype(&::glColor4ub) glColor4ub;
  decltype(&::glColorMask) glColorMask;
  decltype(&::glColorPointer) glColorPointer;
  decltype(&::glCompressedTexImage2D) glCompressedTexImage2D;
  decltype(&::glCopyTexSubImage2D) glCopyTexSubImage2D;
  decltype(&::glCullFace) glCullFace;
  decltype(&::glDeleteBuffers) glDeleteBuffers;
  decltype(&::glDeleteTextures) glDeleteTextures;
  decltype(&::glDepthFunc) glDepthFunc;
  decltype(&::glDepthMask) glDepthMask;
  decltype(&::glDisable) glDisable;
  decltype(&::glDisableClientState) glDisableClientState;
  decltype(&::glDrawArrays) glDrawArrays;
  decltype(&::glDrawElements) glDrawElements;
  decltype(&::glEnable) glEnable;
  decltype(&::glEnableClientState) glEnableClientState;
  decltype(&::glFinish) glFinish;
  decltype(&::glFlush) glFlush;
  decltype(&::glFrontFace) glFrontFace;
  decltype(&::glGenBuffers) glGenBuffers;
  decltype(&::glGenTextures) glGenTextures;
  decltype(&::glGetBooleanv) glGetBooleanv;
  decltype(&::glGetError) glGetError;
  decltype(&::glGetFloatv) glGetFloatv;
  decltype(&::glGetIntegerv) glGetIntegerv;
  decltype(&::glGetTexEnviv) glGetTexEnviv;
  decltype(&::glGetString) glGetString;
  decltype(&::glIsEnabled) glIsEnabled;
  decltype(&::glLightf) glLightf;
  decltype(&::glLightfv) glLightfv;
  decltype(&::glLightModelfv) glLightModelfv;
  decltype(&::glLoadIdentity) glLoadIdentity;
  decltype(&::glLoadMatrixf) glLoadMatrixf;
  decltype(&::glMaterialf) glMaterialf;
  decltype(&::glMaterialfv) glMaterialfv;
  decltype(&::glMatrixMode) glMatrixMode;
  decltype(&::glNormalPointer) glNormalPointer;
  decltype(&::glOrthof) glOrthof;
  decltype(&::glPixelStorei) glPixelStorei;
  decltype(&::glPopMatrix) glPopMatrix;
  decltype(&::glPushMatrix) glPushMatrix;
  decltype(&::glReadPixels) glReadPixels;
  decltype(&::glScissor) glScissor;
  decltype(&::glShadeModel) glShadeModel;
  decltype(&::glTexCoordPointer) glTexCoordPointer;
  decltype(&::glTexEnvi) glTexEnvi;
  decltype(&::glTexImage2D) glTexImage2D;
  decltype(&::glTexParameteri) glTexParameteri;
  decltype(&::glTexSubImage2D) glTexSubImage2D;
  decltype(&::glVertexPointer) glVertexPointer;
  decltype(&::glViewport) glViewport;

  // OES_framebuffer_object, found through the proc-address lookup. Entries the driver lacks
  // are stand-ins that do nothing (the status check answers 0, never complete).
  PFNGLGENFRAMEBUFFERSOESPROC glGenFramebuffersOES;
  PFNGLDELETEFRAMEBUFFERSOESPROC glDeleteFramebuffersOES;
  PFNGLBINDFRAMEBUFFEROESPROC glBindFramebufferOES;
  PFNGLFRAMEBUFFERTEXTURE2DOESPROC glFramebufferTexture2DOES;
  PFNGLCHECKFRAMEBUFFERSTATUSOESPROC glCheckFramebufferStatusOES;
  PFNGLGENRENDERBUFFERSOESPROC glGenRenderbuffersOES;
  PFNGLDELETERENDERBUFFERSOESPROC glDeleteRenderbuffersOES;
  PFNGLBINDRENDERBUFFEROESPROC glBindRenderbufferOES;
  PFNGLRENDERBUFFERSTORAGEOESPROC glRenderbufferStorageOES;
  PFNGLFRAMEBUFFERRENDERBUFFEROESPROC glFramebufferRenderbufferOES;

  // True when every framebuffer-object entry came from the driver.
  bool hasFramebufferObjects;
};

// The core entries from the linked library and the extension entries through the lookup
// (null lookup: stand-ins for all extension entries).
TGLFunctions LoadGLFunctions(TGLProcLookup lookup);

// The table in use; until one is installed, LoadGLFunctions(nullptr).
const TGLFunctions& GL();
// Installs a table (the caller keeps it alive while installed); null goes back to the
// default. Answers the previously installed table (null when it was the default).
const TGLFunctions* SetGLFunctions(const TGLFunctions* table);

}  // namespace FW51
