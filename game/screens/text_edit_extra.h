#pragma once
// The game's text edit, registered under the engine's own window type "TextEdit", so that every
// text edit a window file asks for is one of these. Its kind tests accept its own class id, then
// the engine text edit's chain. So far the engine's text edit: the prompt text and the window
// it enables come with the name entry's own work.
#include "game/screens/screen_identity.h"
#include "windows/text_edit.h"

class TTextEditExtra : public TScreenIdentity<TTextEditExtra, FW51::TTextEdit> {
 public:
  static constexpr const char* kClassName = "TTextEditExtra";
  static constexpr const char* kTypeName = "TextEdit";

  bool IsKindOf(const void* classId) const override {
    return classId == ClassId() || FW51::TTextEdit::IsKindOf(classId);
  }
};
