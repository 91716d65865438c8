#pragma once
// The engine's display interface: the screen mode and size, the window's title and cursor, the
// stack of views frames are drawn into, presenting a frame, and the GL context guard. The shell
// makes the one display (TIPhoneDisplay on this platform); the engine reaches it through
// GetInstance.
#include <cstdint>
#include <memory>
#include <utility>

#include "core/kx_vector_list.h"
#include "core/platform.h"
#include "core/str.h"

class TGLView;

namespace FW51 {
class TTexture;
}

// A display mode with how it is scaled to the screen and its orientation.
struct TScaledDisplayMode {
  static constexpr int kScaleFixed = 0;   // render size = width x height
  static constexpr int kScaleNative = 1;  // render size = the screen's pixel size
  static constexpr int kScaleStretch = 2;
  static constexpr int kScaleFit = 3;
  static constexpr int kScaleTabletDouble = 4;

  FW51::TPlatform::TDisplayMode mode;
  int scaling = kScaleFixed;
  // 0 portrait, 1 landscape, 2 any.
  int orientation = 2;
};

class TDisplay {
 public:
  virtual ~TDisplay() = default;

  // The display the shell made; null before it and after it goes.
  static TDisplay* GetInstance();
  // The display's GL context guard, counted per thread: the outermost acquire makes the GL
  // view's context current when none is, the outermost release clears it. Nothing without a
  // display.
  static void AcquireGLContext();
  static void ReleaseGLContext();

  // False when the mode cannot be applied; the current mode stays then.
  virtual bool SetScreenMode(const FW51::TPlatform::TDisplayMode& mode) = 0;
  virtual const FW51::TPlatform::TDisplayMode* GetScreenMode() const = 0;
  virtual void SetTitle(const FW51::str& title) = 0;
  // A texture (with its hot spot) in place of the arrow; null keeps the cursor.
  virtual void SetCursor(const std::shared_ptr<FW51::TTexture>& texture, int hotX, int hotY) = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual void PushRenderView(TGLView* view) = 0;
  // The view pushed last, taken off the stack; null when it is empty.
  virtual TGLView* PopRenderView() = 0;
  // Draws the frame and shows it.
  virtual void Present() = 0;
  // A new list owned by the caller.
  virtual std::unique_ptr<FW51::TKxVectorList<FW51::TPlatform::TDisplayMode>> GetDisplayModes()
      const = 0;
  // Touches that began before now are ignored.
  virtual void IgnoreTouchesPriorToNow() = 0;
  virtual const TScaledDisplayMode* GetScaledDisplayMode() const = 0;
  // False when the mode is invalid or there is no view to show it; the old mode stays then.
  virtual bool SetScaledDisplayMode(const TScaledDisplayMode& mode) = 0;
  // The display size in pixels: the current mode's render size, (0, 0) when unset.
  virtual std::pair<int, int> GetScreenSize() const = 0;
  // The framebuffer of the GL view frames are shown from; 0 without one.
  virtual uint32_t GetViewFramebuffer() const = 0;

 protected:
  // The shell's display becomes the instance (null: none).
  static void SetInstance(TDisplay* display);
  // The guard's work on this display.
  virtual void AcquireContext() = 0;
  virtual void ReleaseContext() = 0;
};
