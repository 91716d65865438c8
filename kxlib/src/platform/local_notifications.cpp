/*
 * Shows alerts and keeps timed notifications on disk. An alert's answer passes through gPending:
 * ShowAlert fills it and DeliverAlertAnswer empties it, from a task at the next update pass or at
 * once when there is no platform. Notifications are not held in memory between calls; a public
 * call finds the path, loads the whole list and, if it changes anything, writes the whole list
 * back. Trouble with the folder or the file shows up as a trace line or an empty list, not as an
 * error to the caller.
 */
#include "platform/local_notifications.h"

#include <SDL.h>
#include <tinyxml.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/file.h"
#include "core/platform.h"
#include "core/private_file.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "platform/gl_view.h"
#include "script/task.h"

namespace FW51 {
namespace {

constexpr const char kAutoAnswerSetting[] = "alert.autoanswer";
constexpr const char kAlertLine[] = "ALERT: %s: %s";
constexpr const char kNoMessageBox[] = "ShowAlert: no message box (%s); answered with cancel";

constexpr const char kFileName[] = "notifications.xml";
constexpr const char kRootElement[] = "notifications";
constexpr const char kNotificationElement[] = "notification";
constexpr const char kInfoElement[] = "info";
constexpr const char kFireAttribute[] = "fire";
constexpr const char kBodyAttribute[] = "body";
constexpr const char kKeyAttribute[] = "key";
constexpr const char kValueAttribute[] = "value";
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr const char kFileDamaged[] =
    "TLocalNotifications: %s is damaged; its notifications are dropped";
constexpr const char kEntryDamaged[] =
    "TLocalNotifications: a notification in %s has no fire time; dropped";
constexpr const char kNotStored[] = "TLocalNotifications: could not write %s";
constexpr const char kNoUserFolder[] = "TLocalNotifications: no user data folder; nothing kept";

// The one pending alert answer.
struct TPendingAlert {
  // Not owned. The callback's destructor clears this pointer, so an answer may be pending with no
  // one to tell.
  TLocalNotifications::TNotificationAlertCallback* callback = nullptr;
  int answer = TLocalNotifications::kCancelButton;
  bool answered = false;
};

TPendingAlert gPending;

// Copies the answer out and resets the slot before the call, so a callback may show another alert
// without its new answer being wiped. Two alerts shown in one frame leave two tasks: the first to
// run delivers the later alert's answer, and the other finds answered false and does nothing.
void DeliverAlertAnswer() {
  if (!gPending.answered) return;
  TLocalNotifications::TNotificationAlertCallback* callback = gPending.callback;
  const int answer = gPending.answer;
  gPending = TPendingAlert();
  if (callback) callback->OnAlertButton(answer);
}

// Delivers the answer on the next frame, as the phone's alert delegate did.
class TAlertAnswerTask : public TTask {
 public:
  bool IsDue(int pass) override { return pass == kUpdatePass; }
  bool DoTask() override {
    DeliverAlertAnswer();
    return false;
  }
};

// The button pressed in a message box, or none when no box could be shown.
std::optional<int> AskWithMessageBox(const str& title, const str& message, const str& cancelText,
                                     const str& otherText) {
  SDL_MessageBoxButtonData buttons[2] = {};
  int count = 0;
  buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, TLocalNotifications::kCancelButton,
                      cancelText.c_str()};
  if (!otherText.IsEmpty()) {
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, TLocalNotifications::kOtherButton,
                        otherText.c_str()};
  }
  const TGLView* view = TGLView::getInstance();
  // Holds bare pointers to the buttons and the texts, which must live until SDL_ShowMessageBox
  // returns. Without a view the box has no parent window.
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION,
                                  view ? view->GetWindow() : nullptr,
                                  title.c_str(),
                                  message.c_str(),
                                  count,
                                  buttons,
                                  nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return std::nullopt;
  // Closing the box counts as cancel.
  return pressed == TLocalNotifications::kOtherButton ? TLocalNotifications::kOtherButton
                                                      : TLocalNotifications::kCancelButton;
}

std::string FilePath() {
  const str folder = GetDefaultFolderRoots().user;
  if (folder.IsEmpty()) return std::string();
  return std::string(folder.c_str()) + "/" + kFileName;
}

// A missing or empty file is an ordinary empty list and is not traced. A document that does not
// parse or has another root is traced and yields nothing, while a bad entry costs only itself.
std::vector<TLocalNotifications::TNotification> Load(const std::string& path) {
  std::vector<TLocalNotifications::TNotification> list;
  const std::string text = ReadFileText(path, kMaxFileBytes);
  if (text.empty()) return list;
  TiXmlDocument document;
  document.Parse(text.c_str());
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || !root || root->ValueStr() != kRootElement) {
    TSystem::DebugOut(str::Format(kFileDamaged, path.c_str()));
    return list;
  }
  for (const TiXmlElement* entry = root->FirstChildElement(kNotificationElement); entry;
       entry = entry->NextSiblingElement(kNotificationElement)) {
    const char* fire = entry->Attribute(kFireAttribute);
    char* end = nullptr;
    const long long fireTime = fire ? std::strtoll(fire, &end, 10) : 0;
    // The order of the tests matters, since end is set only when fire is there. end == fire
    // catches text without a number, and a leftover character catches the likes of "12x".
    if (!fire || end == fire || *end != '\0') {
      TSystem::DebugOut(str::Format(kEntryDamaged, path.c_str()));
      continue;
    }
    TLocalNotifications::TNotification notification;
    notification.fireTime = fireTime;
    const char* body = entry->Attribute(kBodyAttribute);
    notification.body = str(body ? body : "");
    for (const TiXmlElement* info = entry->FirstChildElement(kInfoElement); info;
         info = info->NextSiblingElement(kInfoElement)) {
      const char* key = info->Attribute(kKeyAttribute);
      const char* value = info->Attribute(kValueAttribute);
      // An info without a key is skipped, one without a value counts as empty, and a repeated key
      // keeps its last value.
      if (key) notification.userInfo[str(key)] = str(value ? value : "");
    }
    list.push_back(std::move(notification));
  }
  return list;
}

bool Store(const std::string& path, const std::vector<TLocalNotifications::TNotification>& list) {
  TiXmlDocument document;
  // LinkEndChild hands an element to its parent, so the document frees the whole tree.
  auto* root = new TiXmlElement(kRootElement);
  document.LinkEndChild(root);
  for (const TLocalNotifications::TNotification& notification : list) {
    auto* entry = new TiXmlElement(kNotificationElement);
    // Written as text because TinyXML's integer overload takes an int, too narrow for 64-bit
    // seconds.
    entry->SetAttribute(kFireAttribute, std::to_string(notification.fireTime));
    entry->SetAttribute(kBodyAttribute, notification.body.c_str());
    for (const auto& [key, value] : notification.userInfo) {
      auto* info = new TiXmlElement(kInfoElement);
      info->SetAttribute(kKeyAttribute, key.c_str());
      info->SetAttribute(kValueAttribute, value.c_str());
      entry->LinkEndChild(info);
    }
    root->LinkEndChild(entry);
  }
  TiXmlPrinter printer;
  document.Accept(&printer);
  const size_t slash = path.rfind('/');
  if (MakePrivateFolders(path.substr(0, slash)) && StorePrivateFile(path, printer.Str())) {
    return true;
  }
  TSystem::DebugOut(str::Format(kNotStored, path.c_str()));
  return false;
}

}  // namespace

TLocalNotifications::TNotificationAlertCallback::~TNotificationAlertCallback() {
  // The answer stays pending and its task still runs, but it finds no callback and only clears the
  // slot.
  if (gPending.callback == this) gPending.callback = nullptr;
}

void TLocalNotifications::ShowAlert(TNotificationAlertCallback* callback, const str& title,
                                    const str& message, const str& cancelText,
                                    const str& otherText) {
  gPending.callback = callback;
  // Read as text first, since an unset value must be told from one that means no: unset shows the
  // box, while "0" answers with cancel.
  const str autoAnswer = TPlatform::GetSetting(kAutoAnswerSetting, str());
  std::optional<int> answer;
  if (autoAnswer.IsEmpty()) {
    answer = AskWithMessageBox(title, message, cancelText, otherText);
    if (!answer) TSystem::DebugOut(str::Format(kNoMessageBox, SDL_GetError()));
  } else {
    answer = TPlatform::GetSettingBool(kAutoAnswerSetting) ? kOtherButton : kCancelButton;
  }
  // Traces only an alert that was not shown; one answered in a real box leaves no line.
  if (!answer || !autoAnswer.IsEmpty()) {
    TSystem::DebugOut(str::Format(kAlertLine, title.c_str(), message.c_str()));
  }
  gPending.answer = answer.value_or(kCancelButton);
  gPending.answered = true;
  if (TPlatform* platform = TPlatform::GetInstance()) {
    platform->AddTask(new TAlertAnswerTask);
  } else {
    DeliverAlertAnswer();
  }
}

void TLocalNotifications::ScheduleLocalNotification(const str& body, int seconds,
                                                    const TUserInfo& userInfo) {
  const std::string path = FilePath();
  if (path.empty()) {
    TSystem::DebugOut(kNoUserFolder);
    return;
  }
  std::vector<TNotification> list = Load(path);
  // Widened before the addition so that the sum is 64-bit: 1700000000 + 86400 gives 1700086400.
  // Negative seconds give a time already past, which the next take finds due.
  list.push_back({static_cast<int64_t>(TWallClock::GetTime()) + seconds, body, userInfo});
  Store(path, list);
}

void TLocalNotifications::CancelAllLocalNotifications() {
  const std::string path = FilePath();
  // Writes only when something is kept, so cancelling with no file does not create one. After a
  // cancel the file remains, with an empty root.
  if (!path.empty() && !Load(path).empty()) Store(path, {});
}

std::vector<TLocalNotifications::TNotification> TLocalNotifications::GetScheduledNotifications() {
  const std::string path = FilePath();
  return path.empty() ? std::vector<TNotification>() : Load(path);
}

std::vector<TLocalNotifications::TNotification> TLocalNotifications::TakeDueNotifications() {
  const std::string path = FilePath();
  if (path.empty()) return {};
  std::vector<TNotification> list = Load(path);
  // Read once, so the whole list is split against the same moment. An entry that fires exactly now
  // is due.
  const int64_t now = TWallClock::GetTime();
  std::vector<TNotification> due;
  std::vector<TNotification> later;
  for (TNotification& notification : list) {
    (notification.fireTime <= now ? due : later).push_back(std::move(notification));
  }
  // Taken out before they are raised, so that a crash in a handler does not raise them again.
  if (!due.empty()) Store(path, later);
  // Stable, so notifications with the same fire time stay in the order they were scheduled.
  std::stable_sort(due.begin(), due.end(), [](const TNotification& a, const TNotification& b) {
    return a.fireTime < b.fireTime;
  });
  return due;
}

}  // namespace FW51
