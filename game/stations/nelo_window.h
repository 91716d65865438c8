#pragma once
// A window that shows the heroine in menu screens (window type "NeloWindow"), posed by its
// style: "flip" (true: she faces left, drawn mirrored), "frame" (her body holds that frame) and
// "animation" (her body plays that timeline of her art on the clock of the window's modal
// window, asking for its frames as it goes). The window takes the place and size of her art, so
// the art fills it from its top-left corner. Her figure never walks.
#include <memory>

#include "core/vec.h"
#include "game/session/window_identity.h"

class TNelo;

class TNeloWindow : public TWindowIdentity<TNeloWindow> {
 public:
  static constexpr const char* kClassName = "TNeloWindow";
  static constexpr const char* kTypeName = "NeloWindow";
  static constexpr const char* kFlipKey = "flip";
  static constexpr const char* kFrameKey = "frame";
  static constexpr const char* kAnimationKey = "animation";

  // A figure of player 0 built without a globals document, at (0, 0).
  TNeloWindow();
  ~TNeloWindow() override;

  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  void Draw() override;

  TNelo* GetFigure() const { return figure.get(); }
  const FW51::TVec2& GetDrawOffset() const { return drawOffset; }

 private:
  FW51::TVec2 drawOffset;
  std::unique_ptr<TNelo> figure;
};
