#pragma once
// A GL function table that records every call as text, such as "glBlendFunc(0, 769)", and
// answers queries from a small model of GL state (capabilities, matrices, viewport, bindings),
// so the state cache can be tested without a driver. Installing one makes it the engine's table.
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "render/gl_functions.h"

namespace kxtest {

class TGLRecorder {
 public:
  // Installs the recording table; the previous table comes back on destruction.
  TGLRecorder();
  ~TGLRecorder();
  TGLRecorder(const TGLRecorder&) = delete;
  TGLRecorder& operator=(const TGLRecorder&) = delete;

  // Calls since the last Clear.
  const std::vector<std::string>& Calls() const { return mCalls; }
  void Clear() { mCalls.clear(); }
  // Calls whose name is the given one.
  std::vector<std::string> CallsTo(const std::string& name) const;

  // The text one call records: "name(a, b)"; enums and integers in decimal, floats as %g,
  // pointers as "p<hex>" or "null".
  template <class... Args>
  static std::string Call(const char* name, const Args&... args) {
    std::ostringstream out;
    out << name << "(";
    int i = 0;
    ((out << (i++ ? ", " : "") << Arg(args)), ...);
    out << ")";
    return out.str();
  }

  // The model the queries answer from; tests may change it before creating a state cache.
  std::map<GLenum, bool> enabled;  // capabilities and client arrays
  GLint viewport[4] = {0, 0, 64, 64};
  GLint scissor[4] = {0, 0, 64, 64};
  GLfloat color[4] = {1, 1, 1, 1};
  GLint blendSrc = GL_ONE;
  GLint blendDst = GL_ZERO;
  GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLboolean depthMask = GL_TRUE;
  GLint arrayBuffer = 0;
  GLint maxTextureSize = 2048;
  GLfloat projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLfloat modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE_OES;
  // Names handed out by the glGen* calls (0: generation fails).
  GLuint nextName = 1;
  // Value of every pixel glReadPixels returns (BGRA bytes or RGBA, as asked).
  GLubyte readPixel[4] = {1, 2, 3, 4};

  static TGLRecorder* Active();
  void Record(std::string call) { mCalls.push_back(std::move(call)); }

 private:
  static std::string Arg(const void* p);
  static std::string Arg(float f);
  template <class T>
  requires std::is_arithmetic_v<T>
  static std::string Arg(const T& v) { return std::to_string(+v); }

  FW51::TGLFunctions mTable;
  const FW51::TGLFunctions* mPrevious;
  std::vector<std::string> mCalls;
};

inline std::string TGLRecorder::Arg(const void* p) {
  if (!p) return "null";
  std::ostringstream out;
  out << "p" << std::hex << reinterpret_cast<uintptr_t>(p);
  return out.str();
}

inline std::string TGLRecorder::Arg(float f) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(f));
  return text;
}

}  // namespace kxtest
