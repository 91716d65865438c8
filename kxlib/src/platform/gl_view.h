#pragma once
// The GL view: the window and its OpenGL ES 1.1 context. The engine draws the logical screen
// into the view's framebuffer when the window's size differs from the screen's (before the
// shell has laid the view out, or at the same size, into the window's own framebuffer 0), and
// presenting shows that frame on the window scaled to fit with its aspect ratio kept. The
// hidden keyboard field is SDL's text input.
#include <cstdint>
#include <memory>

#include "core/rect.h"
#include "core/str.h"

struct SDL_Window;

namespace FW51 {
class TViewSurface;
}

class TGLView {
 public:
  // Keyboard types and capitalisation of setKeyboardType / setKeyboardAutoCapitalization.
  static constexpr int kKeyboardPlain = 0;
  static constexpr int kKeyboardNumberPad = 1;
  static constexpr int kKeyboardUrl = 2;
  static constexpr int kKeyboardEmail = 3;

  // Opens a window of the size, titled with the "windowtitle" setting, with an OpenGL ES 1.1
  // context (RGBA8, a 16-bit depth buffer unless "DepthBufferDisable"), makes it current with
  // vsync asked for, installs the GL functions and becomes the view. Null, with a trace line,
  // when SDL cannot; null while another view exists.
  static std::unique_ptr<TGLView> Create(int width, int height);
  ~TGLView();
  TGLView(const TGLView&) = delete;
  TGLView& operator=(const TGLView&) = delete;

  // Loads Mesa's EGL and software driver for good before SDL does, so that tearing a context
  // down does not unload them: LeakSanitizer would report their allocations as leaks of an
  // unloaded module. Once per process; Create does it in a build with LeakSanitizer.
  static void PinDriver();

  // The one view, null before it exists.
  static TGLView* getInstance();
  // The GL name of the framebuffer the engine draws the screen into: 0 (the window's own)
  // until layoutSubviews has made the view's.
  uint32_t getViewFramebuffer() const;
  uint32_t getViewRenderbuffer() const;
  uint32_t getDepthRenderbuffer() const;

  SDL_Window* GetWindow() const { return mWindow; }
  // The SDL GL context (SDL_GLContext).
  void* GetContext() const { return mContext; }

  // The display's present step: lays the view out when needed, binds the view's framebuffer,
  // has the engine draw (TPlatformData::Draw) or, without a platform object, clears; then shows
  // the frame on the window and swaps.
  void drawView();
  // True when presenting waits for the display (vsync accepted by a driver that has one).
  bool PresentWaitsForDisplay() const { return mPresentWaits; }
  // False for SDL's drivers without a display (offscreen, dummy), whose frames nobody sees.
  bool HasDisplay() const { return mHasDisplay; }
  // The refresh rate of the window's display in Hz, 0 when unknown.
  int GetRefreshRate() const;
  // Follows the display mode: sizes the window to the mode's render size (scaled down to fit
  // the desktop) and lays the view out.
  void updateTransform();
  // Keeps the view's framebuffer at the mode's render size (rebuilt when it or the window's
  // size changed) and places the frame in the window; where the window's drawable is the render
  // size, the engine draws into the window's own framebuffer and there is none. Nothing before
  // a display mode is set or while its orientation is "any".
  void layoutSubviews();
  bool createFramebuffer();
  void destroyFramebuffer();
  // True with no platform object; else unless "DepthBufferDisable" is on.
  bool shouldCreateDepthBuffer() const;

  // Where the frame is shown in the window (window coordinates); the whole window before
  // layout. Touches are mapped back through it.
  FW51::TRect GetFrameRect() const { return mFrameRect; }
  // A window position in the view's own coordinates (the logical screen before the
  // display's offset), as the touch builder reads locations.
  void ConvertWindowPoint(float windowX, float windowY, float& viewX, float& viewY) const;

  // The on-screen keyboard: SDL text input while exposed (SDL's state is the one answer,
  // whoever started or stopped it).
  void exposeKeyboard();
  void hideKeyboard();
  bool IsKeyboardExposed() const;
  // The text behind the keyboard (kept only: typed text arrives as key events).
  void setKeyboardText(const FW51::str& text) { mKeyboardText = text; }
  const FW51::str& GetKeyboardText() const { return mKeyboardText; }
  // Hints a desktop keyboard ignores; kept for the caller.
  void setKeyboardType(int type) { mKeyboardType = type; }
  void setKeyboardAutoCapitalization(int capitalization) { mCapitalization = capitalization; }
  int GetKeyboardType() const { return mKeyboardType; }
  int GetKeyboardAutoCapitalization() const { return mCapitalization; }

 private:
  TGLView(SDL_Window* window, void* context);
  void MakeCurrent() const;
  // Waits for the frame before this one: a driver with no display to pace it (a software
  // rasteriser on an offscreen surface) would queue frames without bound, each holding its
  // memory. Nothing where the context has no fences.
  void PaceFrames();
  // True when the window's drawable size or the mode's render size changed since the
  // framebuffer was made.
  bool dimensionsHaveChanged();

  SDL_Window* mWindow;
  void* mContext;
  std::unique_ptr<FW51::TViewSurface> mSurface;
  FW51::TRect mFrameRect;
  // The frame in drawable pixels, GL's rows counted from the bottom.
  FW51::TRect mDrawableFrame;
  // The fence after the last frame (EGLSyncKHR), null before the first.
  void* mPreviousFrame = nullptr;
  bool mLaidOut = false;
  bool mWindowHasDepth = false;
  bool mPresentWaits = false;
  bool mHasDisplay = false;
  int mPrevBackingWidth = 0;
  int mPrevBackingHeight = 0;
  int mPrevRenderWidth = 0;
  int mPrevRenderHeight = 0;
  FW51::str mKeyboardText;
  int mKeyboardType = kKeyboardPlain;
  int mCapitalization = 0;
};
