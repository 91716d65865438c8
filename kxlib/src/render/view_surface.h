#pragma once
// The GL view's drawing surface: a framebuffer of the logical screen's render size that the
// engine draws into, shown on the window's own framebuffer scaled into a rectangle (the rest
// black). Showing it goes around the state cache and puts back every GL state it touches.
#include <cstdint>
#include <memory>

#include "core/rect.h"

namespace FW51 {

class TViewSurface {
 public:
  // A surface of the size (a colour texture and, when asked, a 16-bit depth buffer), bound on
  // return. Null, with a trace line, when the driver cannot draw textures to the window
  // (OES_draw_texture) or the framebuffer is incomplete; the window's framebuffer is bound then.
  // The lookup answers GL entry points by name (SDL_GL_GetProcAddress has this form).
  static std::unique_ptr<TViewSurface> Create(int width, int height, bool depth,
                                              void* (*lookup)(const char* name));
  ~TViewSurface();
  TViewSurface(const TViewSurface&) = delete;
  TViewSurface& operator=(const TViewSurface&) = delete;

  uint32_t GetFramebuffer() const { return mFramebuffer; }
  uint32_t GetColorTexture() const { return mColor; }
  uint32_t GetDepthRenderbuffer() const { return mDepth; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }

  void Bind() const;
  // Binds the window's own framebuffer.
  static void BindWindow();
  // Draws the frame into the window's framebuffer over black, at the rectangle (drawable
  // pixels, left, bottom, right, top with GL's rows counted from the bottom), then binds the
  // surface again.
  void Present(const TRect& frame) const;

  // Clears the bound framebuffer's colour to black, and its depth when asked; the scissor,
  // masks and clear colour are put back.
  static void ClearBound(bool depth);

 private:
  using TDrawTex = void (*)(int x, int y, int z, int width, int height);
  TViewSurface() = default;

  uint32_t mFramebuffer = 0;
  uint32_t mColor = 0;
  uint32_t mDepth = 0;
  int mWidth = 0;
  int mHeight = 0;
  TDrawTex mDrawTex = nullptr;
};

}  // namespace FW51
