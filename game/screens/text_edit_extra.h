#pragma once
// The game's text edit, registered under the engine's own window type "TextEdit", so that every
// text edit a window file asks for is one of these. Its kind tests accept its own class id, then
// the engine text edit's chain.
//
// Over the engine's text edit it can show a prompt that goes at the first tap or key
// ("clearinitial"), arm that clearing again whenever it loses the focus ("resetclearinitial",
// on by default), and show and enable a named window of its dialog, such as an OK button, only
// while its text is not empty ("enablewindow").
#include "core/str.h"
#include "game/screens/screen_identity.h"
#include "windows/text_edit.h"

class TTextEditExtra : public TScreenIdentity<TTextEditExtra, FW51::TTextEdit> {
 public:
  static constexpr const char* kClassName = "TTextEditExtra";
  static constexpr const char* kTypeName = "TextEdit";
  static constexpr const char* kClearInitialKey = "clearinitial";
  static constexpr const char* kResetClearInitialKey = "resetclearinitial";
  static constexpr const char* kEnableWindowKey = "enablewindow";

  bool IsKindOf(const void* classId) const override {
    return classId == ClassId() || FW51::TTextEdit::IsKindOf(classId);
  }
  // The text edit's keys, then the three of this class.
  void Init(const FW51::TWindowStyle& style) override;
  // A press on the text edit: its release there is a tap.
  bool OnMouseDown(const FW51::TPoint& point) override;
  // While the clearing is armed, the release of a tap empties the text and is handled here alone
  // (true); otherwise the window's own answer. A release whose press began elsewhere (the click
  // on the button that showed the field) leaves the prompt.
  bool OnMouseUp(const FW51::TPoint& point) override;
  // Arms the clearing again with "resetclearinitial", disarms it without; then editing ends.
  void OnLoseFocus(FW51::TWindow* next) override;
  // The key test: clears first when armed, then the text edit's test; an accepted character
  // enables the window, an accepted backspace or delete may disable it. An edit key (not a
  // character) that cleared the prompt is refused: the emptied text has nothing to edit.
  bool OnEditInput(int kind, int character) override;
  // Shows and enables the enable window when the text's length plus the change (the key test
  // runs before the edit) is at least 1, else hides and disables it. Nothing without a name.
  void UpdateEnableWindow(int change);

  // True when there is nothing (left) to clear.
  bool IsCleared() const { return cleared; }
  const FW51::str& GetEnableWindowName() const { return enableWindowName; }

 private:
  // Empties the text when the clearing is armed, and disarms it.
  void ClearWhenDue();

  bool cleared = true;
  // The pointer was pressed on the text edit and not released yet.
  bool pressed = false;
  FW51::str enableWindowName;
  bool resetClearInitial = true;
};
