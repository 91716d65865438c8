/*
 * A button whose label shifts while it is pressed, which sets the mouse cursor by its state and
 * can flash. State changes drive the cursor and the label. The flash follows the platform clock
 * instead: the animation step notices a change of phase and asks for a redraw, and drawing
 * switches the child windows on or off by the same clock. It flashes only while its modal parent
 * is the top one.
 */
#include "game/screens/text_drop_button.h"

#include "game/screens/mouse_cursor.h"
#include "game/session/lua_helpers.h"
#include "script/clock.h"
#include "script/window_style.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

namespace {

constexpr const char kLabel[] = "label";
constexpr const char kXOffset[] = "xoffset";
constexpr const char kYOffset[] = "yoffset";
constexpr const char kFlash[] = "flash";
constexpr const char kPictureFormat[] = "image%d";
constexpr int kPictureCount = 4;
constexpr int kFlashStepMs = 20;
// The last 200 ms of every second are the hidden phase.
constexpr uint32_t kFlashPeriodMs = 1000;
// The remainder runs from 0 to 999, so 1799 ms is still shown and 1800 ms is hidden.
constexpr uint32_t kFlashShownMs = 799;

}  // namespace

TTextDropButton::~TTextDropButton() {
  // A button destroyed while hovered or pressed gets no change back to normal, so the arrow is
  // restored here.
  if (cursorChanged) TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kArrow);
}

bool TTextDropButton::IsKindOf(const void* classId) const {
  return classId == ClassId() || FW51::TButton::IsKindOf(classId);
}

void TTextDropButton::Init(const FW51::TWindowStyle& style) {
  FW51::TButton::Init(style);
  xOffset = static_cast<int>(style.GetNumber(kXOffset, 0));
  yOffset = static_cast<int>(style.GetNumber(kYOffset, 0));
  // Only the number 1 turns the flash on, and without it no animation is scheduled.
  flash = style.GetNumber(kFlash, 0) == 1.0;
  if (flash) ScheduleAnimation(kFlashStepMs, FW51::TAnimTask::kAfterRun);
  if (xOffset != 0 || yOffset != 0) {
    const FW51::TRect global = GetGlobalRect();
    // The extra size gives the shifted label room: 100 x 40 with offsets 2 and 3 becomes 102 x 43.
    SetSize(global.right - global.left + xOffset, global.bottom - global.top + yOffset);
  }
}

void TTextDropButton::OnStateChanged(int newState, int oldState) {
  // With this button or an ancestor disabled, the cursor and the label stay as they are, but the
  // base class still hears of the change.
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
  // Keeps the shifts from adding up. With offsets (2, 3) a label at (5, 5) goes to (7, 8) once and
  // returns to (5, 5), however often a state repeats.
  if (dropped == labelDropped) return;
  if (FW51::TWindow* label = FindChild(kLabel, -1)) {
    const FW51::TRect rect = label->GetRect();
    const int sign = dropped ? 1 : -1;
    label->SetPosition(rect.left + sign * xOffset, rect.top + sign * yOffset);
  }
  labelDropped = dropped;
}

namespace {

bool IsFlashHidden() { return FW51::TClock::GetPlatformTime() % kFlashPeriodMs > kFlashShownMs; }

}  // namespace

bool TTextDropButton::IsFlashShown() const {
  const FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  return flash && manager && GetModalParent() == manager->GetTopModal();
}

void TTextDropButton::Draw() {
  if (IsFlashShown()) {
    ShowFlashPhase(IsFlashHidden());
    // The base class's drawing is skipped here; the enabled child windows make up the picture.
    return;
  }
  FW51::TButton::Draw();
}

bool TTextDropButton::Animate() {
  const bool hidden = IsFlashHidden();
  if (hidden == flashHidden) return true;
  // Recorded before the visibility test, so the phase is kept up to date while the button is put
  // away.
  flashHidden = hidden;
  // A button put away (the game's Upgrade button between goals) changes nothing on the screen.
  if (!HasFlags(kFlagVisible)) return true;
  // Shown or hidden now, so that drawing finds nothing more to change.
  if (IsFlashShown()) ShowFlashPhase(hidden);
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Invalidate();
  return true;
}

void TTextDropButton::ShowFlashPhase(bool hidden) {
  if (hidden) {
    // Hiding switches off all four state pictures, because the state may have changed since one
    // was enabled.
    for (int i = 0; i < kPictureCount; ++i) {
      EnableChildWindow(this, FW51::str::Format(kPictureFormat, i), 0);
    }
  } else {
    // The picture's number is the button state, so state 2 enables "image2".
    EnableChildWindow(this, FW51::str::Format(kPictureFormat, GetButtonState()), 1);
  }
  EnableChildWindow(this, kLabel, hidden ? 0 : 1);
}

// One disabled ancestor is enough to answer false, even when the button's own flag is set.
bool TTextDropButton::IsEnabledUpToRoot() const {
  for (const FW51::TWindow* window = this; window; window = window->GetParent()) {
    if (!window->HasFlags(kFlagEnabled)) return false;
  }
  return true;
}
