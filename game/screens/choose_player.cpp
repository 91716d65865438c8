/*
 * Keeps the slot windows of the player choice in step with the profiles module, which holds the
 * profiles; the window itself keeps just the state of the name entry. SetPlayerChoices is the full
 * layout pass, run on opening and again when the name entry starts, ends or is cancelled. The
 * entry uses the slot after the last profile: StartEnterName and CancelEnterName switch its
 * windows around that pass, and DoCreateUser turns the typed label into a profile. While the text
 * changes, OnMessage decides whether the slot's OK shows.
 */
#include "game/screens/choose_player.h"

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/screens/mouse_cursor.h"
#include "game/session/lua_helpers.h"
#include "game/session/profiles_module.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/text_edit.h"
#include "windows/window_manager.h"

namespace {

constexpr const char kButtonSelected[] = "buttonselected%d";
constexpr const char kButtonOn[] = "buttonon%d";
constexpr const char kButtonText[] = "buttontext%d";
constexpr const char kNewPlayer[] = "newplayer%d";
constexpr const char kNameEdit[] = "nameedit%d";
constexpr const char kNameEditBox[] = "nameeditbox%d";
constexpr const char kOk[] = "ok%d";
constexpr const char kCancel[] = "cancel%d";
constexpr const char kDelete[] = "delete";
constexpr const char kResume[] = "resume";
constexpr const char kClose[] = "close";

FW51::str SlotName(const char* format, int slot) { return FW51::str::Format(format, slot); }

// Shows (on) or hides the slot's window of the format.
void ShowSlot(const char* format, int slot, bool on) {
  EnableNamedWindow(SlotName(format, slot), on ? 1 : 0);
}

int ProfileCount() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  return profiles ? profiles->GetNumUsers() : 0;
}

}  // namespace

TChoosePlayer::TChoosePlayer() {
  if (lua_State* state = GetWindowScriptState()) RegisterLuaFunctions(state);
}

// The base class goes first; the children exist by now, so the slot windows can be found by name.
void TChoosePlayer::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  SetPlayerChoices(true);
}

void TChoosePlayer::SetPlayerChoices(bool showDelete) {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  const int count = ProfileCount();
  const int current = profiles ? profiles->GetCurrentUser() : -1;
  // The second bound leaves out profiles past the last slot: with ten of them, slots 0 to 7 are
  // filled.
  for (int i = 0; i < count && i < kSlotCount; ++i) {
    for (const char* format : {kNewPlayer, kNameEdit, kOk, kCancel}) ShowSlot(format, i, false);
    // While a name is entered no profile counts as selected, so the current one gets the same
    // button as the others.
    const bool selected = i == current && !entering;
    ShowSlot(kButtonSelected, i, selected);
    ShowSlot(kButtonOn, i, !selected);
    ShowSlot(kButtonText, i, true);
    auto* text = FW51::window_cast<FW51::TText>(FindChild(SlotName(kButtonText, i), -1));
    // Plain, in the window file's font and colour, as every other text of the screen.
    if (text && profiles) text->SetLabel(FW51::TText::EscapeMarkup(profiles->GetUserName(i)));
  }
  // The entry group takes the place of the name text. This pass shows that text again once a
  // profile fills the slot.
  if (entering) ShowSlot(kButtonText, count, false);
  // With eight profiles there is no free slot, so no new-player button either.
  if (count < kSlotCount) {
    ShowSlot(kButtonSelected, count, false);
    ShowSlot(kButtonOn, count, false);
    ShowSlot(kNewPlayer, count, true);
    for (const char* format : {kNameEdit, kOk, kCancel}) ShowSlot(format, count, false);
  }
  // With three profiles, slot 3 is the new-player slot and slots 4 to 7 go blank.
  for (int j = count + 1; j < kSlotCount; ++j) {
    for (const char* format :
         {kButtonSelected, kButtonOn, kButtonText, kNewPlayer, kNameEdit, kOk, kCancel}) {
      ShowSlot(format, j, false);
    }
  }
  const int showExtras = count > 0 && showDelete ? 1 : 0;
  EnableNamedWindow(kDelete, showExtras);
  EnableNamedWindow(kResume, showExtras);
  // Nobody to go back with: the panel stays until a player is made.
  EnableNamedWindow(kClose, count > 0 ? 1 : 0);
  InvalidateScreens();
}

int TChoosePlayer::GetCurrentSelectedUser() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  return profiles ? profiles->GetCurrentUser() : -1;
}

FW51::str TChoosePlayer::GetSelectedPlayerName() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  return profiles ? profiles->GetUserName(profiles->GetCurrentUser()) : FW51::str();
}

void TChoosePlayer::StartEnterName() {
  // Set before the layout pass, which reads it to unmark the current profile and to hide the free
  // slot's name text.
  entering = true;
  SetPlayerChoices(false);
  const int slot = ProfileCount();
  // The pass above has just hidden this slot's entry windows and shown its new-player button, so
  // these calls must come after it. OK stays hidden until OnMessage sees a usable name.
  ShowSlot(kCancel, slot, true);
  ShowSlot(kNewPlayer, slot, false);
  ShowSlot(kNameEdit, slot, true);
  if (FW51::TWindow* box = FindChild(SlotName(kNameEditBox, slot), -1)) {
    // The cast gives null for a window of another class; the prompt is then left out, but the
    // focus still moves.
    nameEditBox = FW51::window_cast<FW51::TTextEdit>(box);
    FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
    if (nameEditBox && strings) nameEditBox->SetLabel(strings->GetString(kPromptLabel));
    MoveFocus(box);
  }
  TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kArrow);
  InvalidateScreens();
}

void TChoosePlayer::DoCreateUser() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  if (nameEditBox && profiles) profiles->CreateNewUser(nameEditBox->GetLabel());
  // Counted after the creation, so the metric includes the new profile. The count less one is its
  // slot: with two profiles, slot 1.
  const int count = ProfileCount();
  StartMetric(kMetricStatus);
  SetMetricInt(count);
  EndMetric(kMetricStatus);
  SetChecked(SlotName(kButtonOn, count - 1), true);
  SetPlayerChoices(true);
  FocusDialog();
  // The pass above still ran as during an entry, with no profile marked; the second one marks the
  // current profile.
  entering = false;
  SetPlayerChoices(true);
}

void TChoosePlayer::CancelEnterName() {
  // No profile was made, so the count still names the slot that StartEnterName opened.
  const int slot = ProfileCount();
  ShowSlot(kCancel, slot, false);
  ShowSlot(kOk, slot, false);
  ShowSlot(kNewPlayer, slot, true);
  ShowSlot(kNameEdit, slot, false);
  FocusDialog();
  entering = false;
  SetPlayerChoices(true);
}

void TChoosePlayer::FocusDialog() {
  // The name's text edit hears that it lost the focus: the next name begun clears its prompt
  // again.
  MoveFocus(GetModalParent());
}

bool TChoosePlayer::OnMessage(FW51::TMessage* message) {
  if (!message || message->type != FW51::TMessage::kTextEditChanged || !nameEditBox) return false;
  const FW51::str name = nameEditBox->GetLabel();
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  // An empty name is refused first; without a profiles module any other name is usable.
  const bool usable = !name.IsEmpty() && !(profiles && profiles->IsNameInUse(name));
  ShowSlot(kOk, ProfileCount(), usable);
  InvalidateScreens();
  return false;
}
