#pragma once
// A push button: pressing it sends its command, a kButtonPress message named with the button's
// name. Dialogs press their default and cancel buttons on Enter and Escape, and hot keys click
// buttons by name.
#include "windows/window.h"

namespace FW51 {

class TButton : public TWindow {
 public:
  TButton() = default;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // The creation function (the window type "Button"); its address is the class id.
  static TWindow* Create();
  static const void* ClassId();

  // Presses the button; true when the press came from the top modal window.
  virtual bool Click();
  // Sends the command: with the close flag a kCloseWindow message names the dialog's id text;
  // then kButtonPress is posted to the parent (with sendToParent, to the parent of the top
  // modal window). True when the button left the window tree.
  bool Press();
};

}  // namespace FW51
