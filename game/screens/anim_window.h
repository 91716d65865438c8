#pragma once
// A window that shows a keyframed 2D animation (window type "AnimWindow"), from its window
// spec: "anim" the animation file, "texture" an alternative image set, "script" the animation
// to play (empty: "frame" is held), "tint" the image set of a colour overlay drawn in customer
// colour "color" (0 to 6), "flip" 1 mirrors it. The window places and sizes itself to the
// union of the animation's frames.
#include <memory>

#include "core/vec.h"
#include "game/screens/screen_identity.h"

namespace FW51 {
class TAnimatedSprite;
}

class TAnimWindow : public TScreenIdentity<TAnimWindow> {
 public:
  static constexpr const char* kClassName = "TAnimWindow";
  static constexpr const char* kTypeName = "AnimWindow";
  static constexpr int kStepMs = 16;

  TAnimWindow();
  ~TAnimWindow() override;

  // Reads the spec, sets the animation up and fits the window to its frames.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // The animation at the draw offset, then the overlay in its colour on the same frame.
  void Draw() override;
  // Marks the screen for redrawing; true.
  bool Animate() override;

  const std::shared_ptr<FW51::TAnimatedSprite>& GetSprite() const { return sprite; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetOverlay() const { return overlay; }
  int GetColorIndex() const { return colorIndex; }
  const FW51::TVec2& GetDrawOffset() const { return drawOffset; }
  bool IsFlipped() const { return flip; }

 private:
  std::shared_ptr<FW51::TAnimatedSprite> sprite;
  std::shared_ptr<FW51::TAnimatedSprite> overlay;
  int colorIndex = -1;
  FW51::TVec2 drawOffset;
  bool flip = false;
};
