/*
 * Stands in for the GL driver: the constructor fills a function table with the functions below and
 * installs it, and the destructor puts the previous table back. Each function records its name and
 * arguments in the active recorder, and some also keep state there, such as capabilities and
 * matrices, so that later queries get matching answers. Nothing is drawn. A test reads the calls
 * back as text, for instance through CallsTo. The active recorder, matrix mode and matrix stacks
 * are file-wide, because GL's plain function signatures carry no object pointer.
 */
#include "testing/gl_recorder.h"

#include <cstring>

namespace kxtest {
namespace {

// The recorder that receives the calls, set by the constructor; while it is null the functions
// record nothing.
TGLRecorder* gActive = nullptr;

// Turns one call into text and appends it to the active recorder. The name passed is the GL name,
// whatever the function here is called, since CallsTo searches by it.
template <class... Args>
void Rec(const char* name, const Args&... args) {
  if (gActive) gActive->Record(TGLRecorder::Call(name, args...));
}

// Matrix mode and one matrix stack per mode, so pushes, pops and loads are answered coherently.
GLenum gMatrixMode = GL_MODELVIEW;
// Index 1 holds the projection stack and index 0 that of every other mode, picked by the
// comparison gMatrixMode == GL_PROJECTION used as a number.
std::vector<std::vector<GLfloat>> gStacks[2];

// The matrix that loads, pushes and pops act on. Every mode but GL_PROJECTION selects the
// model-view matrix.
GLfloat* Current(TGLRecorder& r) {
  return gMatrixMode == GL_PROJECTION ? r.projection : r.modelView;
}

void GL_APIENTRY AlphaFunc(GLenum f, GLclampf ref) { Rec("glAlphaFunc", f, ref); }
void GL_APIENTRY BindBuffer(GLenum t, GLuint b) {
  Rec("glBindBuffer", t, b);
  if (gActive) gActive->arrayBuffer = static_cast<GLint>(b);
}
void GL_APIENTRY BindTexture(GLenum t, GLuint n) { Rec("glBindTexture", t, n); }
// Only recorded: blendSrc and blendDst, which GetIntegerv answers from, stay as they are. The same
// holds for the colour, colour mask, viewport and scissor calls and their fields.
void GL_APIENTRY BlendFunc(GLenum s, GLenum d) { Rec("glBlendFunc", s, d); }
void GL_APIENTRY BufferData(GLenum t, GLsizeiptr size, const void* data, GLenum usage) {
  // The data pointer is passed on, not a copy of the bytes, so a test cannot count on finding the
  // buffer's contents in the record.
  Rec("glBufferData", t, static_cast<long>(size), data, usage);
}
void GL_APIENTRY BufferSubData(GLenum t, GLintptr offset, GLsizeiptr size, const void* data) {
  Rec("glBufferSubData", t, static_cast<long>(offset), static_cast<long>(size), data);
}
void GL_APIENTRY ClearBuffers(GLbitfield mask) { Rec("glClear", mask); }
void GL_APIENTRY ClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
  Rec("glClearColor", r, g, b, a);
}
void GL_APIENTRY ClearDepthf(GLclampf d) { Rec("glClearDepthf", d); }
void GL_APIENTRY Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
  Rec("glColor4ub", r, g, b, a);
}
void GL_APIENTRY ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
  Rec("glColorMask", r, g, b, a);
}
void GL_APIENTRY ColorPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  Rec("glColorPointer", size, type, stride, p);
}
void GL_APIENTRY CompressedTexImage2D(GLenum t, GLint level, GLenum format, GLsizei w, GLsizei h,
                                      GLint border, GLsizei size, const void* data) {
  Rec("glCompressedTexImage2D", t, level, format, w, h, border, size, data);
}
void GL_APIENTRY CopyTexSubImage2D(GLenum t, GLint level, GLint xo, GLint yo, GLint x, GLint y,
                                   GLsizei w, GLsizei h) {
  Rec("glCopyTexSubImage2D", t, level, xo, yo, x, y, w, h);
}
void GL_APIENTRY CullFace(GLenum m) { Rec("glCullFace", m); }
void GL_APIENTRY DeleteBuffers(GLsizei n, const GLuint* names) {
  // Records the count and the first name only: deleting 5 and 6 gives 2 and 5. With a count of 0
  // the array is not read and 0 stands for the name.
  Rec("glDeleteBuffers", n, n > 0 ? names[0] : 0u);
}
void GL_APIENTRY DeleteTextures(GLsizei n, const GLuint* names) {
  Rec("glDeleteTextures", n, n > 0 ? names[0] : 0u);
}
void GL_APIENTRY DepthFunc(GLenum f) { Rec("glDepthFunc", f); }
void GL_APIENTRY DepthMask(GLboolean on) {
  Rec("glDepthMask", on);
  if (gActive) gActive->depthMask = on;
}
void GL_APIENTRY Disable(GLenum cap) {
  Rec("glDisable", cap);
  // Capabilities and client arrays share this map; their GL enum values differ, so glEnable and
  // glEnableClientState don't disturb each other's entries.
  if (gActive) gActive->enabled[cap] = false;
}
void GL_APIENTRY DisableClientState(GLenum cap) {
  Rec("glDisableClientState", cap);
  if (gActive) gActive->enabled[cap] = false;
}
void GL_APIENTRY DrawArrays(GLenum mode, GLint first, GLsizei count) {
  Rec("glDrawArrays", mode, first, count);
}
void GL_APIENTRY DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  Rec("glDrawElements", mode, count, type, indices);
}
void GL_APIENTRY Enable(GLenum cap) {
  Rec("glEnable", cap);
  if (gActive) gActive->enabled[cap] = true;
}
void GL_APIENTRY EnableClientState(GLenum cap) {
  Rec("glEnableClientState", cap);
  if (gActive) gActive->enabled[cap] = true;
}
void GL_APIENTRY Finish() { Rec("glFinish"); }
void GL_APIENTRY Flush() { Rec("glFlush"); }
void GL_APIENTRY FrontFace(GLenum m) { Rec("glFrontFace", m); }
// Hands out consecutive names from one counter shared by buffers, textures, framebuffers and
// renderbuffers, so a name is not repeated across kinds. With nextName 1 and n 3 the names are 1,
// 2 and 3, and nextName becomes 4. A nextName of 0 stays 0 and gives 0 for each name, as if none
// could be made.
void GenNames(const char* name, GLsizei n, GLuint* out) {
  Rec(name, n);
  for (GLsizei i = 0; i < n; ++i) {
    out[i] = gActive ? gActive->nextName : 0;
    if (gActive && gActive->nextName) ++gActive->nextName;
  }
}
void GL_APIENTRY GenBuffers(GLsizei n, GLuint* out) { GenNames("glGenBuffers", n, out); }
void GL_APIENTRY GenTextures(GLsizei n, GLuint* out) { GenNames("glGenTextures", n, out); }
void GL_APIENTRY GetBooleanv(GLenum name, GLboolean* out) {
  Rec("glGetBooleanv", name);
  // Without a recorder the caller's memory is left untouched, so it keeps whatever it held before.
  if (!gActive) return;
  TGLRecorder& r = *gActive;
  if (name == GL_COLOR_WRITEMASK) {
    // The colour mask fills the whole array; the other answers write a single value.
    std::memcpy(out, r.colorMask, sizeof r.colorMask);
  } else if (name == GL_DEPTH_WRITEMASK) {
    *out = r.depthMask;
  } else {
    *out = r.enabled[name] ? GL_TRUE : GL_FALSE;
  }
}
GLenum GL_APIENTRY GetError() {
  Rec("glGetError");
  // A loop that reads errors until there are none ends after one call.
  return GL_NO_ERROR;
}
void GL_APIENTRY GetFloatv(GLenum name, GLfloat* out) {
  Rec("glGetFloatv", name);
  if (!gActive) return;
  TGLRecorder& r = *gActive;
  // Names other than these three leave out unwritten. Each answer copies a whole array, so out
  // needs room for a colour or a full matrix.
  if (name == GL_CURRENT_COLOR) std::memcpy(out, r.color, sizeof r.color);
  if (name == GL_PROJECTION_MATRIX) std::memcpy(out, r.projection, sizeof r.projection);
  if (name == GL_MODELVIEW_MATRIX) std::memcpy(out, r.modelView, sizeof r.modelView);
}
void GL_APIENTRY GetTexEnviv(GLenum target, GLenum name, GLint* out) {
  Rec("glGetTexEnviv", target, name);
  // A fixed answer, which is also GL's initial mode; a glTexEnvi call does not change it.
  if (name == GL_TEXTURE_ENV_MODE) *out = GL_MODULATE;
}
void GL_APIENTRY GetIntegerv(GLenum name, GLint* out) {
  Rec("glGetIntegerv", name);
  if (!gActive) return;
  TGLRecorder& r = *gActive;
  switch (name) {
    case GL_VIEWPORT:
      // The viewport and the scissor box fill four integers, the cases below just one, and an
      // unlisted name answers 0.
      std::memcpy(out, r.viewport, sizeof r.viewport);
      break;
    case GL_SCISSOR_BOX:
      std::memcpy(out, r.scissor, sizeof r.scissor);
      break;
    case GL_BLEND_SRC:
      *out = r.blendSrc;
      break;
    case GL_BLEND_DST:
      *out = r.blendDst;
      break;
    case GL_ARRAY_BUFFER_BINDING:
      *out = r.arrayBuffer;
      break;
    case GL_MAX_TEXTURE_SIZE:
      *out = r.maxTextureSize;
      break;
    default:
      *out = 0;
  }
}
const GLubyte* GL_APIENTRY GetString(GLenum name) {
  Rec("glGetString", name);
  // The same text for every name, GL_EXTENSIONS included, so a search for an extension's name
  // finds none. Being a literal, it stays valid after the recorder is gone.
  return reinterpret_cast<const GLubyte*>("recorder");
}
GLboolean GL_APIENTRY IsEnabled(GLenum cap) {
  Rec("glIsEnabled", cap);
  // A capability not seen before is added to the map as false, so it reads as disabled.
  return gActive && gActive->enabled[cap] ? GL_TRUE : GL_FALSE;
}
void GL_APIENTRY Lightf(GLenum light, GLenum name, GLfloat v) { Rec("glLightf", light, name, v); }
void GL_APIENTRY Lightfv(GLenum light, GLenum name, const GLfloat* v) {
  // Directions of spots have three values, everything else four.
  if (name == GL_SPOT_DIRECTION) {
    Rec("glLightfv", light, name, v[0], v[1], v[2]);
  } else {
    // The values themselves are read here, so v must point to four floats for every name but
    // GL_SPOT_DIRECTION.
    Rec("glLightfv", light, name, v[0], v[1], v[2], v[3]);
  }
}
void GL_APIENTRY LightModelfv(GLenum name, const GLfloat* v) {
  Rec("glLightModelfv", name, v[0], v[1], v[2], v[3]);
}
void GL_APIENTRY LoadIdentity() {
  Rec("glLoadIdentity");
  if (!gActive) return;
  const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Replaces the current matrix only; the saved ones on the stack are unaffected.
  std::memcpy(Current(*gActive), identity, sizeof identity);
}
void GL_APIENTRY LoadMatrixf(const GLfloat* m) {
  // Records the diagonal and the translation, which GL's column order keeps at 12 to 14. A quarter
  // turn about z therefore shows 0, 0, 1 for the diagonal, and its other terms are found only in
  // the full copy made below.
  Rec("glLoadMatrixf", m[0], m[5], m[10], m[12], m[13], m[14]);
  if (gActive) std::memcpy(Current(*gActive), m, 16 * sizeof(GLfloat));
}
void GL_APIENTRY Materialf(GLenum face, GLenum name, GLfloat v) {
  Rec("glMaterialf", face, name, v);
}
void GL_APIENTRY Materialfv(GLenum face, GLenum name, const GLfloat* v) {
  // Four floats are read whatever the name, so v must point to that many.
  Rec("glMaterialfv", face, name, v[0], v[1], v[2], v[3]);
}
void GL_APIENTRY MatrixMode(GLenum mode) {
  Rec("glMatrixMode", mode);
  // Decides which matrix and which stack the later calls use; the constructor sets it back to
  // GL_MODELVIEW for each new recorder.
  gMatrixMode = mode;
}
void GL_APIENTRY NormalPointer(GLenum type, GLsizei stride, const void* p) {
  Rec("glNormalPointer", type, stride, p);
}
void GL_APIENTRY Orthof(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f) {
  // Not multiplied into the current matrix: a glGetFloatv after it still answers the matrix last
  // loaded or popped.
  Rec("glOrthof", l, r, b, t, n, f);
}
void GL_APIENTRY PixelStorei(GLenum name, GLint v) { Rec("glPixelStorei", name, v); }
void GL_APIENTRY PopMatrix() {
  Rec("glPopMatrix");
  auto& stack = gStacks[gMatrixMode == GL_PROJECTION];
  // A pop without a matching push is recorded but leaves the matrix as it was.
  if (!gActive || stack.empty()) return;
  std::memcpy(Current(*gActive), stack.back().data(), 16 * sizeof(GLfloat));
  stack.pop_back();
}
void GL_APIENTRY PushMatrix() {
  Rec("glPushMatrix");
  if (!gActive) return;
  const GLfloat* m = Current(*gActive);
  // Saves a copy of all 16 values and leaves the current matrix in place, so a load followed by a
  // pop brings this one back. There is no depth limit.
  gStacks[gMatrixMode == GL_PROJECTION].emplace_back(m, m + 16);
}
void GL_APIENTRY ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                            void* out) {
  Rec("glReadPixels", x, y, w, h, format, type);
  if (!gActive) return;
  auto* bytes = static_cast<GLubyte*>(out);
  // Fills the rectangle with one colour, readPixel, at 4 bytes a pixel without row padding,
  // whatever the format and type. A 2 by 2 read writes 16 bytes.
  for (GLsizei i = 0; i < w * h; ++i) std::memcpy(bytes + i * 4, gActive->readPixel, 4);
}
void GL_APIENTRY Scissor(GLint x, GLint y, GLsizei w, GLsizei h) { Rec("glScissor", x, y, w, h); }
void GL_APIENTRY ShadeModel(GLenum m) { Rec("glShadeModel", m); }
void GL_APIENTRY TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  Rec("glTexCoordPointer", size, type, stride, p);
}
void GL_APIENTRY TexEnvi(GLenum t, GLenum name, GLint v) { Rec("glTexEnvi", t, name, v); }
void GL_APIENTRY TexImage2D(GLenum t, GLint level, GLint internal, GLsizei w, GLsizei h,
                            GLint border, GLenum format, GLenum type, const void* data) {
  Rec("glTexImage2D", t, level, internal, w, h, border, format, type, data);
}
void GL_APIENTRY TexParameteri(GLenum t, GLenum name, GLint v) {
  Rec("glTexParameteri", t, name, v);
}
void GL_APIENTRY TexSubImage2D(GLenum t, GLint level, GLint x, GLint y, GLsizei w, GLsizei h,
                               GLenum format, GLenum type, const void* data) {
  Rec("glTexSubImage2D", t, level, x, y, w, h, format, type, data);
}
void GL_APIENTRY VertexPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  Rec("glVertexPointer", size, type, stride, p);
}
void GL_APIENTRY Viewport(GLint x, GLint y, GLsizei w, GLsizei h) { Rec("glViewport", x, y, w, h); }

void GL_APIENTRY GenFramebuffers(GLsizei n, GLuint* out) {
  // This and the framebuffer and renderbuffer functions below are recorded with their OES suffix,
  // so CallsTo needs the suffixed name.
  GenNames("glGenFramebuffersOES", n, out);
}
void GL_APIENTRY DeleteFramebuffers(GLsizei n, const GLuint* names) {
  Rec("glDeleteFramebuffersOES", n, n > 0 ? names[0] : 0u);
}
void GL_APIENTRY BindFramebuffer(GLenum t, GLuint n) { Rec("glBindFramebufferOES", t, n); }
void GL_APIENTRY FramebufferTexture2D(GLenum t, GLenum attachment, GLenum textarget, GLuint texture,
                                      GLint level) {
  Rec("glFramebufferTexture2DOES", t, attachment, textarget, texture, level);
}
GLenum GL_APIENTRY CheckFramebufferStatus(GLenum t) {
  Rec("glCheckFramebufferStatusOES", t);
  // The answer comes from the recorder's framebufferStatus, not from what was attached; it is 0
  // without a recorder.
  return gActive ? gActive->framebufferStatus : 0;
}
void GL_APIENTRY GenRenderbuffers(GLsizei n, GLuint* out) {
  GenNames("glGenRenderbuffersOES", n, out);
}
void GL_APIENTRY DeleteRenderbuffers(GLsizei n, const GLuint* names) {
  Rec("glDeleteRenderbuffersOES", n, n > 0 ? names[0] : 0u);
}
void GL_APIENTRY BindRenderbuffer(GLenum t, GLuint n) { Rec("glBindRenderbufferOES", t, n); }
void GL_APIENTRY RenderbufferStorage(GLenum t, GLenum format, GLsizei w, GLsizei h) {
  Rec("glRenderbufferStorageOES", t, format, w, h);
}
void GL_APIENTRY FramebufferRenderbuffer(GLenum t, GLenum attachment, GLenum rt, GLuint rb) {
  Rec("glFramebufferRenderbufferOES", t, attachment, rt, rb);
}

}  // namespace

TGLRecorder::TGLRecorder() {
  FW51::TGLFunctions& t = mTable;
  t.glAlphaFunc = AlphaFunc;
  t.glBindBuffer = BindBuffer;
  t.glBindTexture = BindTexture;
  t.glBlendFunc = BlendFunc;
  t.glBufferData = BufferData;
  t.glBufferSubData = BufferSubData;
  t.glClear = ClearBuffers;
  t.glClearColor = ClearColor;
  t.glClearDepthf = ClearDepthf;
  t.glColor4ub = Color4ub;
  t.glColorMask = ColorMask;
  t.glColorPointer = ColorPointer;
  t.glCompressedTexImage2D = CompressedTexImage2D;
  t.glCopyTexSubImage2D = CopyTexSubImage2D;
  t.glCullFace = CullFace;
  t.glDeleteBuffers = DeleteBuffers;
  t.glDeleteTextures = DeleteTextures;
  t.glDepthFunc = DepthFunc;
  t.glDepthMask = DepthMask;
  t.glDisable = Disable;
  t.glDisableClientState = DisableClientState;
  t.glDrawArrays = DrawArrays;
  t.glDrawElements = DrawElements;
  t.glEnable = Enable;
  t.glEnableClientState = EnableClientState;
  t.glFinish = Finish;
  t.glFlush = Flush;
  t.glFrontFace = FrontFace;
  t.glGenBuffers = GenBuffers;
  t.glGenTextures = GenTextures;
  t.glGetBooleanv = GetBooleanv;
  t.glGetError = GetError;
  t.glGetFloatv = GetFloatv;
  t.glGetTexEnviv = GetTexEnviv;
  t.glGetIntegerv = GetIntegerv;
  t.glGetString = GetString;
  t.glIsEnabled = IsEnabled;
  t.glLightf = Lightf;
  t.glLightfv = Lightfv;
  t.glLightModelfv = LightModelfv;
  t.glLoadIdentity = LoadIdentity;
  t.glLoadMatrixf = LoadMatrixf;
  t.glMaterialf = Materialf;
  t.glMaterialfv = Materialfv;
  t.glMatrixMode = MatrixMode;
  t.glNormalPointer = NormalPointer;
  t.glOrthof = Orthof;
  t.glPixelStorei = PixelStorei;
  t.glPopMatrix = PopMatrix;
  t.glPushMatrix = PushMatrix;
  t.glReadPixels = ReadPixels;
  t.glScissor = Scissor;
  t.glShadeModel = ShadeModel;
  t.glTexCoordPointer = TexCoordPointer;
  t.glTexEnvi = TexEnvi;
  t.glTexImage2D = TexImage2D;
  t.glTexParameteri = TexParameteri;
  t.glTexSubImage2D = TexSubImage2D;
  t.glVertexPointer = VertexPointer;
  t.glViewport = Viewport;
  t.glGenFramebuffersOES = GenFramebuffers;
  t.glDeleteFramebuffersOES = DeleteFramebuffers;
  t.glBindFramebufferOES = BindFramebuffer;
  t.glFramebufferTexture2DOES = FramebufferTexture2D;
  t.glCheckFramebufferStatusOES = CheckFramebufferStatus;
  t.glGenRenderbuffersOES = GenRenderbuffers;
  t.glDeleteRenderbuffersOES = DeleteRenderbuffers;
  t.glBindRenderbufferOES = BindRenderbuffer;
  t.glRenderbufferStorageOES = RenderbufferStorage;
  t.glFramebufferRenderbufferOES = FramebufferRenderbuffer;
  // Goes with the OES entries filled in above, since the text from GetString names no extension.
  t.hasFramebufferObjects = true;
  gActive = this;
  gMatrixMode = GL_MODELVIEW;
  gStacks[0].clear();
  gStacks[1].clear();
  // The installed table is a member of this object, so the object must stay alive and in place
  // until the destructor restores the previous table, kept here.
  mPrevious = FW51::SetGLFunctions(&mTable);
}

TGLRecorder::~TGLRecorder() {
  // Must come before mTable goes away with the object, or the engine would be left calling through
  // a dead table.
  FW51::SetGLFunctions(mPrevious);
  if (gActive == this) gActive = nullptr;
}

TGLRecorder* TGLRecorder::Active() { return gActive; }

std::vector<std::string> TGLRecorder::CallsTo(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& c : mCalls) {
    // Including the parenthesis makes the match exact: "glClear" is compared as "glClear(", which
    // "glClearColor(" does not begin with. Matches are copied out in the order of mCalls, and no
    // match gives an empty list.
    if (c.compare(0, name.size() + 1, name + "(") == 0) out.push_back(c);
  }
  return out;
}

}  // namespace kxtest
