/*
 * Turns the pending unlocks into the text of a window, once, when its children have been created.
 * PostChildrenInit takes unlocks from the manager until none is left, looks up their display names
 * in the string table, and puts on each outfit it meets. Taking an unlock marks it announced, so a
 * second window starts with empty text.
 */
#include "game/session/unlock_window.h"

#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/unlock_manager.h"
#include "windows/text.h"

using FW51::str;

namespace {

constexpr const char kBodyWindow[] = "body";
constexpr const char kDisplayNameSuffix[] = "_name";
constexpr const char kNewLevelLabel[] = "newlevel";
constexpr const char kNewOutfitLabel[] = "newoutfit";
constexpr const char kLineBreak[] = "\n";

}  // namespace

FW51::TWindow* TUnlockWindow::Create() { return new TUnlockWindow(); }

const void* TUnlockWindow::ClassId() {
  return reinterpret_cast<const void*>(&TUnlockWindow::Create);
}

const char* TUnlockWindow::ClassName() const { return "TUnlockWindow"; }

bool TUnlockWindow::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TUnlockWindow::IsA(const void* classId) const { return IsKindOf(classId); }

void TUnlockWindow::PostChildrenInit(const FW51::TWindowStyle&) {
  // This replaces the base step (no fitting, no second placement).
  SetFlags(flags & ~kFlagBeforePostChildrenInit);
  auto* body = FW51::window_cast<FW51::TText>(FindChild(kBodyWindow, -1));
  // Leaving before the loop matters: an unlock taken without a place to show it would be lost to
  // the player.
  if (!body) return;
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  auto text_of = [&](const str& label, const str& argument = str()) {
    return strings ? strings->GetString(label, argument) : str(FW51::TStringTable::kMissingText);
  };
  str text;
  int kind = 0;
  str name;
  while (TUnlockManager::GetInstance()->GetNextNewUnlock(&kind, &name)) {
    // The string id is the entry's name plus the suffix, so "hat" is looked up as "hat_name".
    const str displayName = text_of(name + kDisplayNameSuffix);
    if (kind == eUnlockOutfit) {
      text += text_of(kNewOutfitLabel, displayName);
      // Worn from now on.
      if (TGameSession* session = TGameSession::GetInstance()) session->SetOutfit(name);
    } else if (kind == eUnlockLevel) {
      text += text_of(kNewLevelLabel, displayName);
    }
    // Added for other kinds too, which gives such an unlock an empty line.
    text += kLineBreak;
  }
  body->SetLabel(text);
}
