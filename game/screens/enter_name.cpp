#include "game/screens/enter_name.h"

#include "game/session/lua_helpers.h"
#include "windows/button.h"
#include "windows/message.h"
#include "windows/text_edit.h"
#include "windows/window_manager.h"

namespace {

// The text of the window when it is a text edit; empty otherwise.
FW51::str EditText(FW51::TWindow* window) {
  const auto* edit = FW51::window_cast<FW51::TTextEdit>(window);
  return edit ? edit->GetLabel() : FW51::str();
}

void Invalidate() {
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Invalidate();
}

}  // namespace

void TEnterName::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  FW51::TWindow* ok = FindChild(kOkButton, -1);
  if (!ok) return;
  if (EditText(FindChild(kNameEdit, -1)).IsEmpty()) EnableWindow(ok, 0);
}

bool TEnterName::OnMessage(FW51::TMessage* message) {
  if (!message || message->type != FW51::TMessage::kTextEditChanged) return false;
  FW51::TWindow* edit = FindChild(kNameEdit, -1);
  FW51::TWindow* ok = FindChild(kOkButton, -1);
  // Without a name field there is no name to offer: the message goes on.
  if (!FW51::window_cast<FW51::TTextEdit>(edit)) return false;
  if (!EditText(edit).IsEmpty()) {
    EnableWindow(ok, 1);
    Invalidate();
    return true;
  }
  EnableWindow(ok, 0);
  Invalidate();
  if (auto* button = FW51::window_cast<FW51::TButton>(ok)) button->OnMouseLeave();
  return true;
}
