#include "game/screens/text_drop_button.h"

#include "game/screens/mouse_cursor.h"
#include "script/window_style.h"

namespace {

constexpr const char kLabel[] = "label";
constexpr const char kXOffset[] = "xoffset";
constexpr const char kYOffset[] = "yoffset";

}  // namespace

TTextDropButton::~TTextDropButton() {
  if (cursorChanged) TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kArrow);
}

bool TTextDropButton::IsKindOf(const void* classId) const {
  return classId == ClassId() || FW51::TButton::IsKindOf(classId);
}

void TTextDropButton::Init(const FW51::TWindowStyle& style) {
  FW51::TButton::Init(style);
  xOffset = static_cast<int>(style.GetNumber(kXOffset, 0));
  yOffset = static_cast<int>(style.GetNumber(kYOffset, 0));
  if (xOffset != 0 || yOffset != 0) {
    const FW51::TRect global = GetGlobalRect();
    SetSize(global.right - global.left + xOffset, global.bottom - global.top + yOffset);
  }
}

void TTextDropButton::OnStateChanged(int newState, int oldState) {
  if (IsEnabledUpToRoot()) {
    switch (newState) {
      case kNormal:
        TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kArrow);
        cursorChanged = false;
        DropLabel(false);
        break;
      case kHover:
        TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kClick);
        DropLabel(false);
        cursorChanged = true;
        break;
      case kPressed:
        TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kClick2);
        DropLabel(true);
        cursorChanged = true;
        break;
      default:
        break;
    }
  }
  FW51::TButton::OnStateChanged(newState, oldState);
}

void TTextDropButton::DropLabel(bool dropped) {
  if (dropped == labelDropped) return;
  if (FW51::TWindow* label = FindChild(kLabel, -1)) {
    const FW51::TRect rect = label->GetRect();
    const int sign = dropped ? 1 : -1;
    label->SetPosition(rect.left + sign * xOffset, rect.top + sign * yOffset);
  }
  labelDropped = dropped;
}

bool TTextDropButton::IsEnabledUpToRoot() const {
  for (const FW51::TWindow* window = this; window; window = window->GetParent()) {
    if (!window->HasFlags(kFlagEnabled)) return false;
  }
  return true;
}
