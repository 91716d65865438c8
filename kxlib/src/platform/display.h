#pragma once
// The engine's display interface: the screen mode, the window's title and cursor, the stack of
// views frames are drawn into, and presenting a frame. TIPhoneDisplay is this platform's.
#include <memory>

#include "core/kx_vector_list.h"
#include "core/platform.h"
#include "core/str.h"

class TGLView;
struct TScaledDisplayMode;

namespace FW51 {
class TTexture;
}

class TDisplay {
 public:
  virtual ~TDisplay() = default;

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
};
