#pragma once
// The handle with which the player drags the cooking gesture window to another screen edge:
// a two-frame sprite (released, pressed) placed per edge from the Lua table
// "CookingGestureMoveButtonConfig".
#include <memory>

#include "core/rect.h"
#include "game/stations/dock_layout.h"

namespace FW51 {
class TAnimatedSprite;
}  // namespace FW51

class TCookingGestureWindow;

class TCookingGestureMoveButton {
 public:
  static constexpr const char* kConfigTable = "CookingGestureMoveButtonConfig";

  TCookingGestureMoveButton();
  ~TCookingGestureMoveButton();
  TCookingGestureMoveButton(const TCookingGestureMoveButton&) = delete;
  TCookingGestureMoveButton& operator=(const TCookingGestureMoveButton&) = delete;

  // Keeps the window and reads the layout and "anim" of the config table, when there is one.
  void Init(TCookingGestureWindow* window);
  // At the layout point of the window's edge, in its own 2D pass.
  void Draw();
  // The union of the sprite's frames at the layout point of the window's edge; empty without
  // a sprite.
  FW51::TRect GetBounds() const;
  void Press();
  void Release();
  bool IsPressed() const { return pressed; }

  const std::shared_ptr<FW51::TAnimatedSprite>& GetSprite() const { return sprite; }
  const TDockLayout& GetLayout() const { return layout; }

 private:
  int GetDock() const;

  TCookingGestureWindow* window = nullptr;
  TDockLayout layout;
  std::shared_ptr<FW51::TAnimatedSprite> sprite;
  bool pressed = false;
};
