#pragma once
// A button whose child "label" drops by its offsets while it is pressed and which sets the
// mouse cursor by its state: the arrow when normal, the click picture on hover and the second
// click picture while pressed. With "flash" 1 it vanishes for the last 200 ms of every second
// of the platform clock while its dialog is the top one. Window files make it as
// "TextDropButton" (the game screen's flashing Upgrade button); game buttons derive from it. Its
// kind tests accept its own class id, then the engine button's chain.
#include "game/screens/screen_identity.h"
#include "windows/button.h"

class TTextDropButton : public TScreenIdentity<TTextDropButton, FW51::TButton> {
 public:
  static constexpr const char* kClassName = "TTextDropButton";
  static constexpr const char* kTypeName = "TextDropButton";

  TTextDropButton() = default;
  // Puts the arrow back when the button changed the cursor.
  ~TTextDropButton() override;

  bool IsKindOf(const void* classId) const override;
  // The button's keys, then "xoffset", "yoffset" and "flash"; a button with an offset grows by
  // it so that the dropped label stays inside; a flashing one looks at the clock every 20 ms.
  void Init(const FW51::TWindowStyle& style) override;
  // A flashing button under the top dialog shows or hides its pictures and label by the clock.
  void Draw() override;
  // Marks the screen for redrawing when the flash of a shown button shows or hides; true.
  bool Animate() override;
  bool OnMouseMove(const FW51::TPoint& point) override { return FW51::TButton::OnMouseMove(point); }
  // While the button and every ancestor are enabled: the cursor and the label follow the state.
  // Then the button's own state change (sound, the state's layer).
  void OnStateChanged(int newState, int oldState) override;

  // Moves "label" by the offsets (dropped) or back; nothing when it is already so.
  void DropLabel(bool dropped);
  // Hidden: hides and disables "image0" to "image3" and "label"; shown: shows and enables the
  // picture of the visual state and "label".
  void ShowFlashPhase(bool hidden);
  bool IsFlashing() const { return flash; }
  void SetOffsets(int x, int y) {
    xOffset = x;
    yOffset = y;
  }
  bool IsLabelDropped() const { return labelDropped; }

 private:
  // The button and all its ancestors have the enabled flag.
  bool IsEnabledUpToRoot() const;
  // A flashing button under the top dialog: its pictures follow the flash.
  bool IsFlashShown() const;

  int xOffset = 0;
  int yOffset = 0;
  bool labelDropped = false;
  bool cursorChanged = false;
  bool flash = false;
  // The flash's phase in the last picture asked for.
  bool flashHidden = false;
};
