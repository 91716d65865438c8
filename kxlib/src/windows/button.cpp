#include "windows/button.h"

#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

namespace FW51 {

TWindow* TButton::Create() { return new TButton(); }

const void* TButton::ClassId() { return reinterpret_cast<const void*>(&TButton::Create); }

const char* TButton::ClassName() const { return "TButton"; }

bool TButton::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TButton::IsA(const void* classId) const { return IsKindOf(classId); }

bool TButton::Click() {
  if (!Press()) {
    TWindowManager* manager = TWindowManager::GetInstance();
    TModalWindow* modal = GetModalParent();
    if (manager && modal && manager->GetTopModal() == modal) return true;
  }
  OnMouseLeave();
  return false;
}

bool TButton::Press() {
  TWindowManager* manager = TWindowManager::GetInstance();
  if (!manager) return false;
  TModalWindow* modal = GetModalParent();
  if ((flags & kFlagClose) && modal) {
    manager->PostMessage(new TMessage(TMessage::kCloseWindow, modal->GetIdString(), nullptr));
  }
  TWindow* target = parent;
  if (flags & kFlagSendToParent) {
    TWindow* top = manager->GetTopModal();
    target = top ? top->GetParent() : nullptr;
  }
  manager->PostMessage(new TMessage(TMessage::kButtonPress, name, target));
  return false;
}

}  // namespace FW51
