#pragma once
// The busy spinner. The engine draws it itself, over the frame, while it spins.
#include <cstdint>

#include "core/rect.h"

namespace FW51 {

class ActivityIndicator {
 public:
  // Centred on the display's render surface, 2 x trunc(content scale x 18) on a side; half of
  // that and at half the place on display kind 2. Not spinning.
  ActivityIndicator();

  // Spins, centred on (x, y) unless both are -1 (then where it was). The style is not applied:
  // the spinner keeps the look it was made with.
  void startAnimating(int style, int x, int y);
  void stopAnimating();
  bool IsAnimating() const { return mAnimating; }
  // Left, top, right and bottom of the square it covers.
  const TRect& GetBounds() const { return mBounds; }

  // Draws the spinner through the renderer while it spins: eight dots round the square, the
  // brightest one moving on every 100 ms of the platform clock. Call it inside a frame of the
  // renderer; nothing without a renderer.
  void Draw() const;
  // Spinning, and the brightest dot has moved on since the spinner was last drawn.
  bool HasMoved() const;

 private:
  TRect mBounds;
  bool mAnimating = false;
  mutable int mDrawnLead = -1;
};

}  // namespace FW51
