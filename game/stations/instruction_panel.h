#pragma once
// The how-to of an ingredient: a looping animation and an outlined text, each placed per screen
// edge of the cooking gesture window.
#include <memory>

#include "core/color.h"
#include "core/rect.h"
#include "game/stations/dock_layout.h"

namespace FW51 {
class TAnimatedSprite;
class TLuaTable;
class TTextGraphic;
}  // namespace FW51

class TCookingGestureWindow;

class TInstructionPanel {
 public:
  static constexpr const char* kFont = "assets/fonts/komika_hand.mvec";
  // The text box is this many pixels square and centred on its point.
  static constexpr int kTextBox = 180;
  static constexpr int kEnglishTextSize = 30;
  static constexpr int kOtherTextSize = 15;
  static constexpr FW51::TColor kTextColor{1.0f, 0.8509804f, 0.0f, 1.0f};

  TInstructionPanel();
  ~TInstructionPanel();
  TInstructionPanel(const TInstructionPanel&) = delete;
  TInstructionPanel& operator=(const TInstructionPanel&) = delete;

  // From an ingredient's "instructions" table: "anim" with "animOffsets", "text" (a string-table
  // label) with "textOffsets"; the window is the current cooking gesture window.
  void Load(const FW51::TLuaTable& instructions);
  // Starts the animation's "main" sequence again whenever it has ended.
  void Update();
  // At the point of the window, offset for the window's current edge (the top edge without a
  // window or once the window is gone).
  void Draw(const FW51::TPoint& point);

  // The edge whose layout entries are used now.
  int GetDock() const;
  bool HasAnimation() const { return hasAnimation; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetAnimation() const { return animation; }
  FW51::TTextGraphic* GetText() const { return text.get(); }
  TCookingGestureWindow* GetWindow() const { return window; }
  const TDockLayout& GetAnimationLayout() const { return animationLayout; }
  const TDockLayout& GetTextLayout() const { return textLayout; }

 private:
  std::shared_ptr<FW51::TAnimatedSprite> animation;
  bool hasAnimation = false;
  TDockLayout animationLayout;
  std::unique_ptr<FW51::TTextGraphic> text;
  TCookingGestureWindow* window = nullptr;
  TDockLayout textLayout;
};
