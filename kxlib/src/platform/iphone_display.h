#pragma once
// The display: the current mode with its render-surface size, and the GL context guard that
// makes the GL view's context current around engine calls.
#include <utility>

#include "core/platform.h"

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

class TIPhoneDisplay {
 public:
  // Makes the single display (a second call keeps the first); GetInstance answers it, null
  // before Create and after Destroy.
  static void Create();
  static TIPhoneDisplay* GetInstance();
  static void Destroy();

  // The GL context guard, counted per thread: the outermost acquire makes the GL view's context
  // current when none is, the outermost release clears it when it is the view's.
  static void AcquireGLContext();
  static void ReleaseGLContext();

  // Draws and shows a frame through the GL view; nothing without one.
  void Present();

  // Replaces the current mode's size, depth and flags, keeping scaling and orientation.
  bool SetScreenMode(const FW51::TPlatform::TDisplayMode& mode);
  // The current mode; its render size is the size of the display target.
  const FW51::TPlatform::TDisplayMode* GetScreenMode() const { return &mMode.mode; }
  // False for a mode without a size or without a GL view; true (no change) for the current one.
  bool SetScaledDisplayMode(const TScaledDisplayMode& mode);
  const TScaledDisplayMode* GetScaledDisplayMode() const { return &mMode; }

  // The screen's size in points and in pixels, the longer side first for orientation 1;
  // (0, 0) without a screen.
  static std::pair<int, int> GetScreenPointSize(int orientation);
  static std::pair<int, int> GetScreenPixelSize(int orientation);
  // The display size in pixels: the current mode's render size, (0, 0) when unset.
  std::pair<int, int> GetScreenSize() const;

 private:
  TIPhoneDisplay() = default;
  ~TIPhoneDisplay();

  TScaledDisplayMode mMode;
};
