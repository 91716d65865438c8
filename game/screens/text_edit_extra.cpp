#include "game/screens/text_edit_extra.h"

#include <utility>

#include "game/session/lua_helpers.h"
#include "script/window_style.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

namespace {

// The backspace of other keyboards, and the engine's delete key code.
constexpr int kBackspace = 8;
constexpr int kDelete = 127;

}  // namespace

void TTextEditExtra::Init(const FW51::TWindowStyle& style) {
  FW51::TTextEdit::Init(style);
  cleared = !style.GetBool(kClearInitialKey, false);
  resetClearInitial = style.GetBool(kResetClearInitialKey, true);
  enableWindowName = style.GetString(kEnableWindowKey, "");
}

void TTextEditExtra::ClearWhenDue() {
  if (cleared) return;
  cleared = true;
  SetLabel("");
}

bool TTextEditExtra::OnMouseDown(const FW51::TPoint& point) {
  pressed = true;
  return FW51::TTextEdit::OnMouseDown(point);
}

bool TTextEditExtra::OnMouseUp(const FW51::TPoint& point) {
  const bool tapped = std::exchange(pressed, false);
  if (!cleared && tapped) {
    ClearWhenDue();
    return true;
  }
  return FW51::TWindow::OnMouseUp(point);
}

void TTextEditExtra::OnLoseFocus(FW51::TWindow* next) {
  cleared = !resetClearInitial;
  FW51::TTextEdit::OnLoseFocus(next);
}

bool TTextEditExtra::OnEditInput(int kind, int character) {
  // An edit key that cleared the prompt has nothing left to act on: the text edit would move
  // its cursor or erase before the start of the emptied text.
  const bool armed = !cleared;
  ClearWhenDue();
  if (armed && kind != kInputInsert) return false;
  const bool accepted = FW51::TTextEdit::OnEditInput(kind, character);
  if (kind == kInputInsert) {
    if (accepted) UpdateEnableWindow(+1);
    return accepted;
  }
  if (accepted && kind == kInputEdit && (character == kBackspace || character == kDelete)) {
    UpdateEnableWindow(-1);
  }
  return accepted;
}

void TTextEditExtra::UpdateEnableWindow(int change) {
  if (enableWindowName.IsEmpty()) return;
  FW51::TModalWindow* modal = GetModalParent();
  if (!modal) return;
  if (FW51::TWindow* window = modal->FindChild(enableWindowName, -1)) {
    EnableWindow(window, GetLabel().Length() + change >= 1 ? 1 : 0);
    if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) {
      manager->Invalidate();
    }
  }
}
