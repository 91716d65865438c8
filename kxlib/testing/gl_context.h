#pragma once
// A scoped offscreen OpenGL ES 1.1 context on Mesa (SDL's offscreen video driver), made through
// the engine's own GL view and display: while it lives, the display exists with a mode of the
// context's size, the GL context guard is held and the GL function table is installed.
#include <memory>
#include <string>

#include "testing/image_compare.h"

class TGLView;

namespace kxtest {

class TScopedGLContext {
 public:
  explicit TScopedGLContext(int width = 64, int height = 64);
  ~TScopedGLContext();
  TScopedGLContext(const TScopedGLContext&) = delete;
  TScopedGLContext& operator=(const TScopedGLContext&) = delete;

  // False when no context could be made (the reason was traced).
  bool IsValid() const { return mView != nullptr; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  // GL_VERSION and GL_RENDERER of the context.
  std::string GetVersion() const;
  std::string GetRenderer() const;

 private:
  std::unique_ptr<TGLView> mView;
  int mWidth;
  int mHeight;
};

// A context of the size with the engine's renderer drawing onto the whole of it (its text cache
// on), as a screen's drawing tests want it; the renderer goes before the context.
class TScopedRenderer {
 public:
  TScopedRenderer(int width, int height);
  ~TScopedRenderer();
  TScopedRenderer(const TScopedRenderer&) = delete;
  TScopedRenderer& operator=(const TScopedRenderer&) = delete;

  bool IsValid() const { return mContext.IsValid(); }

 private:
  TScopedGLContext mContext;
};

// Reads the rectangle of the bound framebuffer (GL's coordinates, row 0 at the bottom) as RGBA,
// without going through the engine's state cache. With flipRows, row 0 of the image is the
// top row of the rectangle.
TImage ReadPixels(int x, int y, int width, int height, bool flipRows = false);

// The GL entry point of that name, from the context's own lookup (extensions included).
void* GLProcAddress(const char* name);

// Queues a left mouse button press (down) or release at a point of the GL view's window, as the
// desktop would deliver it, stamped with the platform's time (TClock::GetPlatformTime).
void PushMouseButton(bool down, int windowX, int windowY);
// Queues a move of the mouse to a point of the GL view's window, with the left button held or
// (held false) with no button down.
void PushMouseMotion(int windowX, int windowY, bool held = true);
// Queues notches of the mouse's wheel (positive: turned away from the player) with the pointer
// at a point of the GL view's window, as the desktop delivers them.
void PushMouseWheel(int windowX, int windowY, int notches);
// Queues a touch-screen finger's press (0 began), move (1) or lift (2) at a point of the GL
// view's window, as the desktop delivers a touch screen's: normalised to the window's size.
void PushFinger(int phase, int windowX, int windowY, long long fingerId = 1);
// Queues the GL view's window gaining or losing the input focus, as the desktop reports it.
void PushWindowFocus(bool gained);
// Queues the pointer leaving the GL view's window, as the desktop reports it.
void PushWindowLeave();
// Queues text typed on the desktop's keyboard (UTF-8, at most 31 bytes), as SDL delivers it.
void PushTextInput(const char* utf8);
// Queues a press of a key of the desktop's keyboard, named as SDL names keys ("Return",
// "Escape"), as SDL delivers it.
void PushKeyDown(const char* keyName);

}  // namespace kxtest
