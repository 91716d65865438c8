/*
 * Keeps what was typed in text and cursor and derives from them the string the graphic shows.
 * Characters arrive through OnChar, arrows, Delete and paste through OnKeyDown; the virtual
 * OnEditInput can refuse an insertion or a cursor move before it happens. UpdateDisplay then
 * rebuilds the shown string with stars, escapes and the cursor markup, and the timed Animate
 * repeats that step to make the cursor blink. Fields under one modal window share a list of raw
 * pointers, which they join as soon as they have such a parent and leave in the destructor;
 * FocusNextField walks it.
 */
#include "windows/text_edit.h"

#include <algorithm>

#include "core/key_names.h"
#include "core/platform.h"
#include "script/clock.h"
#include "script/lua_call_dispatcher.h"
#include "script/window_style.h"
#include "sprites/text_graphic.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"
#include "windows/window_shell.h"

namespace FW51 {
namespace {

constexpr const char* kKeyPassword = "password";
constexpr const char* kKeyLength = "length";
constexpr const char* kKeyIgnore = "ignore";
constexpr const char* kKeyUtf8 = "utf8";
constexpr const char* kKeyKeyboard = "keyboard";
constexpr const char* kKeyCapitalization = "capitalization";

struct TNamedValue {
  const char* name;
  int value;
};
constexpr TNamedValue kKeyboardTypes[] = {{"email", 3}, {"url", 2}, {"number", 1}};
constexpr TNamedValue kCapitalizations[] = {{"word", 2}, {"all", 3}, {"none", 1}};

// The value named by the text, 0 for any other text.
template <size_t N>
int ValueOf(const TNamedValue (&table)[N], const str& name) {
  // The comparison is exact, so "Word" is not "word" and gives 0, as a missing key does.
  for (const TNamedValue& entry : table) {
    if (name == entry.name) return entry.value;
  }
  return 0;
}

// The keyboard every field opens when it gains the focus.
int gKeyboardType = 0;
int gCapitalization = 0;

constexpr int kFirstPrintable = 32;
constexpr int kFirstNonAscii = 128;
constexpr int kHighestKeyHandled = 90;  // 'Z'
constexpr int kPasteLetter = 'V';
constexpr int kModifierControl = 2;
// Bit 1, shift, is left out: a shifted letter is still the field's own key, while one with any of
// these three modifiers is not.
constexpr int kModifiersNotShift = 2 | 4 | 8;

}  // namespace

TTextEdit::TTextEdit() {
  flags |= kFlagFocusOnClick;
  // The clock runs from here on and is not restarted by focus, so the point in the blink at which
  // a newly focused field starts depends on its age.
  blinkClock = TClock::Create();
  blinkClock->Reset();
  blinkClock->Start();
}

TTextEdit::~TTextEdit() {
  // Only the field being edited may hide the keyboard; deleting another one must not close it
  // under the user.
  if (editing) {
    if (TWindowShell* shell = TWindowShell::Get()) shell->HideKeyboard();
  }
  // The shared list holds raw pointers, so a field that did not leave it would be a dangling entry
  // for the next FocusNextField.
  LeaveEditList();
}

TWindow* TTextEdit::Create() { return new TTextEdit(); }

const void* TTextEdit::ClassId() { return reinterpret_cast<const void*>(&TTextEdit::Create); }

const char* TTextEdit::ClassName() const { return "TTextEdit"; }

bool TTextEdit::IsKindOf(const void* classId) const {
  return classId == ClassId() || TText::IsKindOf(classId);
}

bool TTextEdit::IsA(const void* classId) const { return IsKindOf(classId); }

int TTextEdit::GetKeyboardType() { return gKeyboardType; }

int TTextEdit::GetCapitalization() { return gCapitalization; }

// Life and display

bool TTextEdit::Activate() {
  JoinEditList();
  return true;
}

void TTextEdit::Init(const TWindowStyle& style) {
  JoinEditList();
  const bool isPassword = style.GetBool(kKeyPassword, false);
  const int length = LPCD::ToInteger<int>(style.GetNumber(kKeyLength, kDefaultMaxLength));
  const str ignored = style.GetString(kKeyIgnore, "");
  utf8 = style.GetBool(kKeyUtf8, true);
  // A field without these keys writes 0 and so overrides what an earlier field chose.
  gKeyboardType = ValueOf(kKeyboardTypes, style.GetString(kKeyKeyboard, ""));
  gCapitalization = ValueOf(kCapitalizations, style.GetString(kKeyCapitalization, ""));

  // The label of a field is its initial text, never a string-table label.
  TWindowManager* manager = TWindowManager::GetInstance();
  // SetTranslateLabels returns the former setting, which is put back after the base Init. Without
  // a manager labels are not translated anyway.
  const bool translate = manager && manager->SetTranslateLabels(false);
  // The password setting precedes the base Init so that the label is masked from its first
  // display. No graphic exists yet, so the update made here shows nothing.
  SetPassword(isPassword);
  TText::Init(style);
  if (manager) manager->SetTranslateLabels(translate);
  maxLength = length;
  ignore = ignored;
}

void TTextEdit::Draw() {
  JoinEditList();
  TText::Draw();
}

bool TTextEdit::Animate() {
  UpdateDisplay();
  return true;
}

void TTextEdit::SetPassword(bool value) {
  password = value;
  if (password) UpdateDisplay();
}

void TTextEdit::SetLabel(const str& value) {
  // Neither the maximum length nor the ignore list applies to a value set by code: a field of
  // length 4 keeps "HELLO" whole, with the cursor at 5.
  text = value;
  cursor = text.Length();
  UpdateDisplay();
}

str TTextEdit::GetLabel() const { return text; }

// Writes through TText::SetLabel by name. The virtual SetLabel would store the masked or marked
// string as the value and call this method again without end.
void TTextEdit::UpdateDisplay() {
  str shown = text;
  if (password) {
    shown = str();
    // One star per character keeps the cursor index valid for the masked string as well.
    for (int i = 0; i < text.Length(); ++i) shown.AppendChar(kPasswordChar);
  }
  const TWindowManager* manager = TWindowManager::GetInstance();
  if (!manager || manager->GetFocus() != this) {
    TText::SetLabel(EscapeMarkup(shown));
    return;
  }

  if (TWindowShell* shell = TWindowShell::Get()) shell->SetKeyboardText(shown);
  // The remainder runs from 0 to 799 and shows the cursor from 401 on: 1250 ms leave 450, shown;
  // 1600 ms leave 0, hidden.
  const bool visible = blinkClock->GetTime() % kBlinkPeriod > kBlinkHiddenEnd;
  if (visible != blinkShown) {
    blinkShown = visible;
    InvalidateScreen();
  }
  if (!visible) {
    TText::SetLabel(EscapeMarkup(shown));
    return;
  }
  // What was typed shows as typed; only the cursor is markup.
  str marked = EscapeMarkup(shown.Mid(0, cursor));
  if (editable) marked.Append(kCursorMarkup);
  marked.Append(EscapeMarkup(shown.Mid(cursor)));
  TText::SetLabel(marked);
}

// Focus

void TTextEdit::OnGainFocus(TWindow*) {
  editing = true;
  if (TWindowShell* shell = TWindowShell::Get())
    shell->ShowKeyboard(gKeyboardType, gCapitalization);
}

void TTextEdit::OnLoseFocus(TWindow*) {
  editing = false;
  if (TWindowShell* shell = TWindowShell::Get()) shell->HideKeyboard();
}

// Steps through the list from this field's place, modulo its length. With three fields and this
// one at index 2, the candidates are 0 and then 1; the loop ends before it comes back to the
// start. Without a list the field keeps the focus.
void TTextEdit::FocusNextField() {
  TWindowManager* manager = TWindowManager::GetInstance();
  if (!manager) return;
  TTextEdit* next = this;
  if (editList) {
    const TEditList& list = *editList;
    const auto at = std::find(list.begin(), list.end(), this);
    const size_t count = list.size();
    const size_t start = at == list.end() ? 0 : static_cast<size_t>(at - list.begin());
    for (size_t step = 1; step < count; ++step) {
      TTextEdit* candidate = list[(start + step) % count];
      if (candidate != this && candidate->IsActive()) {
        next = candidate;
        break;
      }
    }
  }
  // The manager leaves telling the old focus to its caller; before the new one gains it, so
  // that the keyboard ends shown.
  if (next != this && editing) OnLoseFocus(next);
  manager->SetFocus(next);
}

// Input

bool TTextEdit::OnEditInput(int kind, int character) {
  switch (kind) {
    case kInputEdit:
    case kInputPaste:
      return true;
    case kInputInsert:
      // A field without a graphic takes no characters, since no glyph can be confirmed.
      if (text.Length() < maxLength && graphic && graphic->HasGlyph(character, true)) return true;
      // The call is virtual, so an override hears of the refusal too. It ends in the default case
      // here and goes no deeper.
      OnEditInput(kInputRefused, character);
      return false;
    default:
      return false;
  }
}

void TTextEdit::PostChanged() {
  if (TWindowManager* manager = TWindowManager::GetInstance()) {
    manager->PostMessage(new TMessage(TMessage::kTextEditChanged, name, nullptr));
  }
}

// The special characters come first and the order counts: Backspace is 127, which would pass the
// printable test further down. The answer is true on just the paths that post the change message.
bool TTextEdit::OnChar(const str& oneCharacter) {
  if (!editable) return false;
  const int c = oneCharacter.GetChar(0);
  if (c == kKeyEscape) return false;
  if (c == kKeyEnter) {
    // The base hook declines Enter; a subclass that accepts it gets the message posted.
    if (!OnEditInput(kInputEnter, c)) return false;
    PostChanged();
    return true;
  }
  if (c == kKeyTab) {
    if (OnEditInput(kInputTab, c)) {
      PostChanged();
      return true;
    }
    // The focus has moved, but this field's text has not, so the answer is false and nothing is
    // posted.
    FocusNextField();
    return false;
  }
  if (c == kKeyBackspace) {
    if (cursor == 0) {
      if (!OnEditInput(kInputRefused, c)) return false;
      PostChanged();
      return true;
    }
    if (!OnEditInput(kInputEdit, c)) return false;
    text.Erase(cursor - 1, 1);
    --cursor;
    UpdateDisplay();
    PostChanged();
    return true;
  }
  // Ignored and control characters count as handled: they insert nothing and still post the
  // message.
  if (c < kFirstPrintable || ignore.FindChar(c) >= 0) {
    PostChanged();
    return true;
  }
  // Refused before the hook hears of it. Password fields are exempt and leave the decision to the
  // hook.
  if (c >= kFirstNonAscii && !utf8 && !password) return false;
  if (!OnEditInput(kInputInsert, c)) return false;
  const str inserted(c);
  text.Insert(cursor, inserted);
  cursor += inserted.Length();
  UpdateDisplay();
  PostChanged();
  return true;
}

bool TTextEdit::OnKeyDown(int8_t key, int modifiers) {
  JoinEditList();
  const int code = key;
  if (code == kKeyLeft || code == kKeyRight) {
    const bool left = code == kKeyLeft;
    // At either end there is nowhere to go, so the hook is told of a refusal, but the key still
    // counts as handled.
    if (left ? cursor == 0 : cursor >= text.Length()) {
      OnEditInput(kInputRefused, code);
      return true;
    }
    // An arrow the hook declines falls through to the general rules at the end.
    if (OnEditInput(kInputEdit, code)) {
      cursor += left ? -1 : 1;
      UpdateDisplay();
      return true;
    }
  } else if (code == kKeyDelete) {
    if (cursor < text.Length()) {
      text.Erase(cursor, 1);
      UpdateDisplay();
    } else {
      OnEditInput(kInputRefused, code);
    }
    return true;
  }
  if (code > kHighestKeyHandled) return false;
  const bool paste =
      code == kKeyPaste || (code == kPasteLetter && (modifiers & kModifierControl) != 0);
  if (paste && OnEditInput(kInputPaste, 0)) {
    Paste();
    return true;
  }
  // Plain and shifted keys up to 'Z' are claimed although nothing is inserted here; their
  // characters come in through OnChar.
  return (modifiers & kModifiersNotShift) == 0;
}

str TTextEdit::CleanPastedText(const str& pasted, int maxLength, const str& ignore) {
  // Cutting precedes filtering, so dropped characters use up room: two line feeds and "abc" cut to
  // 3 leave just "a". A negative length counts as 0.
  const str cut = pasted.Mid(0, std::max(maxLength, 0));
  str clean;
  for (int i = 0; i < cut.Length(); ++i) {
    const int c = cut.GetChar(i);
    if (c >= kFirstPrintable && ignore.FindChar(c) < 0) clean.AppendChar(c);
  }
  return clean;
}

void TTextEdit::Paste() {
  const TPlatform* platform = TPlatform::GetInstance();
  const str clipboard = platform ? platform->GetClipboardText() : str();
  // Without utf8 a clipboard holding any non-ASCII character is refused as a whole, not filtered.
  if (clipboard.IsEmpty() || (!utf8 && !clipboard.IsAscii())) return;
  // The text goes in at the cursor, as a desktop's fields take it, as far as the field has
  // room; what was typed stays.
  const str clean = CleanPastedText(clipboard, maxLength - text.Length(), ignore);
  // Nothing usable to paste leaves the field as it is.
  if (clean.IsEmpty()) return;
  OnEditInput(kInputInsert, ' ');
  text.Insert(cursor, clean);
  cursor += clean.Length();
  UpdateDisplay();
}

// Edit lists

bool TextSpider::Visit(TWindow* window) {
  // True lets the walk go on and false ends it. The searching field is passed over, as it has no
  // list to offer.
  if (window == edit) return true;
  if (auto* other = window_cast<TTextEdit>(window)) {
    // A field that has not joined yet is passed over.
    if (!other->editList) return true;
    TEditList& list = *other->editList;
    if (std::find(list.begin(), list.end(), edit) != list.end()) return true;
    // Copying the shared_ptr makes both fields owners of one list, and appending keeps the joining
    // order.
    edit->editList = other->editList;
    list.push_back(edit);
    joined = true;
    return false;
  }
  // Other windows are searched through their children, and the answer carries a successful join up
  // through the outer levels so that they stop too.
  window->ForEachChild(*this, false);
  return !joined;
}

// Called from Activate, Init, Draw and OnKeyDown, since a field may get its modal parent late. It
// does nothing once joined and simply tries again later while there is no such parent.
void TTextEdit::JoinEditList() {
  if (editList) return;
  TModalWindow* modal = GetModalParent();
  if (!modal) return;
  // The blink timer starts with the joining, so a field outside a modal window does not animate.
  ScheduleAnimation(kAnimationDelay, TAnimTask::kAfterRun);
  TextSpider spider(this);
  modal->ForEachChild(spider, false);
  // The arguments mean one element with the value this: a new list holding just this field.
  if (!spider.joined) editList = std::make_shared<TEditList>(1, this);
}

void TTextEdit::LeaveEditList() {
  if (editList) {
    // The entry goes before the reference does. The remaining fields keep the list alive, and the
    // last to leave frees it.
    std::erase(*editList, this);
    editList.reset();
  }
  StopAnimation();
}

}  // namespace FW51
