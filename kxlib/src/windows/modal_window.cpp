/*
 * Runs a screen or dialog: its tasks and clock, the focus hand-over, the pointer trackers, the
 * covering set and the hot keys. A key press becomes a key text, is looked up in the hot-key map
 * and ends as a click on the named button, while Enter and Escape search the window tree for a
 * flagged button. RegisterHotKey and OnKeyDown both use NormalizeHotKey, which is how differently
 * written key texts meet. The window manager and the task list are tested before use, since either
 * can be null.
 */
#include "windows/modal_window.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "core/format.h"
#include "core/key_names.h"
#include "core/system.h"
#include "windows/button.h"
#include "windows/message.h"
#include "windows/window_manager.h"
#include "windows/window_shell.h"

namespace FW51 {
namespace {

constexpr const char* kErrorHotKeyButton = "ERROR: Hot key button not found. Button:'%s'";
constexpr const char* kHttpPrefix = "http=";
constexpr const char* kHotKeyAt = "@";

// Modifier words of key texts, in the order of the canonical prefix.
struct TModifierWord {
  int bit;           // OnKeyDown's modifier bit
  const char* word;  // canonical spelling
  const char* alias;
};
// The order of the rows fixes the order of the prefix. The bits combine, so modifiers 3 gives
// "shift-ctrl-".
constexpr std::array<TModifierWord, 3> kModifierWords = {{
    {1, "shift-", nullptr},
    {2, "ctrl-", "control-"},
    {4, "alt-", nullptr},
}};

bool StartsWith(std::string_view text, const char* prefix) {
  // The substr call stops at the end of the text, so a text shorter than the prefix compares
  // unequal.
  return prefix && text.substr(0, std::string_view(prefix).size()) == prefix;
}

// Finds the default and cancel buttons of a dialog: each window before its children.
class TFindDefault : public TWindowSpider {
 public:
  bool Visit(TWindow* window) override {
    if (TButton* button = window_cast<TButton>(window); button && button->IsActive()) {
      // A later match replaces an earlier one while the other button is still missing: with two
      // default buttons and no cancel button, the last one visited wins.
      if (button->HasFlags(TWindow::kFlagDefault)) defaultButton = button;
      if (button->HasFlags(TWindow::kFlagCancel)) cancelButton = button;
      if (defaultButton && cancelButton) return false;
    }
    window->ForEachChild(*this, false);
    // False ends the walk. The nested walk above may have found the second button, so both are
    // tested again to stop the outer levels too.
    return !(defaultButton && cancelButton);
  }

  TButton* defaultButton = nullptr;
  TButton* cancelButton = nullptr;
};

}  // namespace

TModalWindow::TModalWindow() : taskList(std::make_unique<TTaskList>()), clock(TClock::Create()) {
  flags |= kFlagModal;
}

TModalWindow::~TModalWindow() {
  // Children first: their destructors reach this window's covering set and task list.
  DestroyChildren();
  if (TWindowManager* manager = TWindowManager::GetInstance()) {
    manager->PostMessage(new TMessage(TMessage::kModalClosed, GetIdString(), nullptr));
  }
  taskList.reset();
  trackingList.clear();
  hotKeys.clear();
  clock.reset();
  covering.clear();
}

const void* TModalWindow::ClassId() {
  // The function's own address serves as the id, so it has to be the same function in each
  // comparison.
  return reinterpret_cast<const void*>(&TModalWindow::ClassId);
}

const char* TModalWindow::ClassName() const { return "TModalWindow"; }

bool TModalWindow::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TModalWindow::IsA(const void* classId) const { return IsKindOf(classId); }

bool TModalWindow::Activate() {
  if (clock) clock->Start();
  return true;
}

void TModalWindow::PostChildrenInit(const TWindowStyle& style) {
  // Comes first so that the base works on the fitted size.
  FitToChildren();
  TWindow::PostChildrenInit(style);
}

// Tasks

void TModalWindow::AddTask(TTask* task) {
  // The task is handed over in either case. Without a list it is deleted at once, so the caller
  // cannot count on the pointer after the call.
  if (taskList) {
    taskList->AddTask(task);
  } else {
    delete task;
  }
}

bool TModalWindow::RemoveTask(TTask* task) { return taskList && taskList->RemoveTask(task); }

void TModalWindow::ClearTasks() {
  if (taskList) taskList->Clear();
}

void TModalWindow::UpdateTasks(int pass) {
  if (taskList) taskList->Update(pass);
}

// Focus, covering, tracking

void TModalWindow::SetDefaultFocus(TWindow* window) {
  defaultFocus = window;
  TWindowManager* manager = TWindowManager::GetInstance();
  // Moves the focus only when this window itself holds it; a focus on some other window stays
  // where it is.
  if (manager && manager->GetFocus() == this) manager->SetFocus(window);
}

void TModalWindow::OnGainFocus(TWindow*) {
  TWindowManager* manager = TWindowManager::GetInstance();
  if (!defaultFocus || defaultFocus == this || !manager || passingFocus) return;
  // Two modal windows naming each other as default focus must not pass it on for ever.
  passingFocus = true;
  manager->SetFocus(defaultFocus);
  passingFocus = false;
}

bool TModalWindow::OnMouseDown(const TPoint&) {
  TWindowManager* manager = TWindowManager::GetInstance();
  // False when there is nothing to move, so the press counts as unhandled.
  if (!defaultFocus || !manager || manager->GetFocus() == defaultFocus) return false;
  manager->SetFocus(defaultFocus);
  return true;
}

void TModalWindow::SetCovering(TWindow* window, bool covers) {
  if (covers) {
    covering.insert(window);
  } else {
    covering.erase(window);
  }
  // The opaque flag is worked out anew from the set on each call. With two covering windows it
  // stays until both are gone, and a flag set by hand is lost once a call finds the set empty.
  SetFlags(covering.empty() ? (flags & ~kFlagOpaque) : (flags | kFlagOpaque));
}

void TModalWindow::AddMouseTracker(TWindow* window) {
  // Each window is listed at most once, which is why RemoveMouseTracker erases a single entry.
  if (!IsMouseTracker(window)) trackingList.push_back(window);
}

void TModalWindow::RemoveMouseTracker(TWindow* window) {
  const auto it = std::find(trackingList.begin(), trackingList.end(), window);
  if (it == trackingList.end()) return;
  // Raised only when an entry really goes; it stays up until SetTrackingChanged clears it.
  trackingChanged = true;
  trackingList.erase(it);
}

bool TModalWindow::IsMouseTracker(TWindow* window) const {
  return std::find(trackingList.begin(), trackingList.end(), window) != trackingList.end();
}

// Messages and keys

bool TModalWindow::OnMessage(TMessage* message) {
  if (message->type == TMessage::kCloseWindow) {
    if (message->name.IsEmpty()) return false;
    // The message counts as handled even when no modal window has that name.
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->DoPopModal(message->name);
    return true;
  }
  // "http=" + URL asks for the browser, which opens http and https URLs only; the message is
  // consumed either way.
  const std::string_view name(message->name.c_str());
  if (!StartsWith(name, kHttpPrefix)) return false;
  const std::string_view url = name.substr(std::char_traits<char>::length(kHttpPrefix));
  TWindowShell* shell = TWindowShell::Get();
  if (!url.empty() && shell) shell->OpenWebLink(url);
  return true;
}

bool TModalWindow::OnChar(const str& text) {
  const int c = text.GetChar(0);
  if (c != kKeyEnter && c != kKeyEscape) return false;

  TFindDefault finder;
  ForEachChild(finder, false);
  TButton* button = c == kKeyEnter ? finder.defaultButton : finder.cancelButton;
  // A press that took the button out of the window tree ends the handling.
  if (button && button->Press()) return true;

  // Reached without a button and also after a press that left the button in the tree, so the
  // default action is sent in both cases. It climbs from the focus window at once, ahead of the
  // posted press.
  auto* message = new TMessage(TMessage::kDefaultAction, str(), nullptr);
  TWindowManager* manager = TWindowManager::GetInstance();
  TWindow* focus = manager ? manager->GetFocus() : nullptr;
  (focus ? focus : this)->SendMessage(message);
  return true;
}

str TModalWindow::NormalizeHotKey(const str& text) {
  str lowered = text;
  lowered.ToLower();
  // The views t and key point into lowered, which must stay unchanged until name is built.
  const std::string_view t(lowered.c_str());

  std::string prefix;
  std::string_view key = t;
  // A lone "@" is not a prefix but a one-character key name, hence the size test. After "@" no
  // modifier words are looked for.
  if (t.size() > 1 && StartsWith(t, kHotKeyAt)) {
    prefix = kHotKeyAt;
    key = t.substr(1);
  } else {
    for (const TModifierWord& m : kModifierWords) {
      const bool has = t.find(m.word) != std::string_view::npos ||
                       (m.alias && t.find(m.alias) != std::string_view::npos);
      if (has) prefix += m.word;
    }
    // The key name follows the leading modifier words.
    for (bool stripped = true; stripped;) {
      // Repeats until a round strips nothing, because the words may stand in any order.
      // "ctrl-shift-s" loses "ctrl-" in the first round and "shift-" in the second; the prefix is
      // already "shift-ctrl-", so the result is "shift-ctrl-S".
      stripped = false;
      for (const TModifierWord& m : kModifierWords) {
        for (const char* word : {m.word, m.alias}) {
          if (word && StartsWith(key, word)) {
            key.remove_prefix(std::string_view(word).size());
            stripped = true;
          }
        }
      }
    }
  }
  std::string name(key);
  // Longer names such as "enter" or "f5" stay in lower case.
  if (name.size() == 1)
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return str((prefix + name).c_str());
}

void TModalWindow::RegisterHotKey(const str& key, const str& buttonName) {
  const str k = NormalizeHotKey(key);
  if (buttonName.IsEmpty()) {
    hotKeys.erase(k);
  } else {
    hotKeys[k] = buttonName;
  }
}

bool TModalWindow::OnKeyDown(int8_t key, int modifiers) {
  str text;
  for (const TModifierWord& m : kModifierWords) {
    if (modifiers & m.bit) text += str(m.word);
  }
  const str keyName = GetKeyName(key);
  text += keyName;
  auto it = hotKeys.find(NormalizeHotKey(text));
  // The second lookup leaves the modifiers out, so an "@" binding answers with or without them. An
  // exact binding wins because it is tried first.
  if (it == hotKeys.end()) it = hotKeys.find(str(kHotKeyAt) + keyName);
  if (it == hotKeys.end()) return false;
  DispatchHotKey(it->second);
  // The same key press also produces a character, which would otherwise reach a window as typed
  // text.
  SetSwallowNextChar(true);
  return true;
}

void TModalWindow::DispatchHotKey(const str& buttonName) {
  // The cast gives null both for a missing window and for one that is not a button, so both end in
  // the trace.
  if (TButton* button = window_cast<TButton>(FindChild(buttonName, -1))) {
    button->Click();
    return;
  }
  TSystem::DebugOut(Format(kErrorHotKeyButton, buttonName));
}

}  // namespace FW51
