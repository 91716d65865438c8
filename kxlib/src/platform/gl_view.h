#pragma once
// The GL view: the window and its OpenGL ES 1.1 context, drawn into through framebuffer 0.
#include <cstdint>
#include <memory>

struct SDL_Window;

class TGLView {
 public:
  // Opens a window of the size with an OpenGL ES 1.1 context (RGBA8, a 16-bit depth buffer
  // unless "DepthBufferDisable"), makes it current, installs the GL functions and becomes the
  // view. Null, with a trace line, when SDL cannot; null while another view exists.
  static std::unique_ptr<TGLView> Create(int width, int height);
  ~TGLView();
  TGLView(const TGLView&) = delete;
  TGLView& operator=(const TGLView&) = delete;

  // The one view, null before it exists.
  static TGLView* getInstance();
  // The GL name of the view's framebuffer: 0, the window's own.
  uint32_t getViewFramebuffer() const { return 0; }

  SDL_Window* GetWindow() const { return mWindow; }
  // The SDL GL context (SDL_GLContext).
  void* GetContext() const { return mContext; }

 private:
  TGLView(SDL_Window* window, void* context) : mWindow(window), mContext(context) {}

  SDL_Window* mWindow;
  void* mContext;
};
