// The process entry, the callback table and the engine entry points of the platform data.
#include "platform/platform_main.h"

#include "core/system.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/platform.h"
#include "platform/app_delegate.h"
#include "platform/iphone_display.h"
#include "platform/metrics_manager.h"
#include "platform/platform_data.h"
#include "platform/url_connection.h"
#include "platform/url_opener.h"
#include "sound/sound_manager.h"
#include "windows/event.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace FW51 {
namespace {

constexpr const char kNoJit[] = "nojit";
constexpr const char kCheatCode[] = "cheatcode";
constexpr std::string_view kCheatSwitch = "--cheat";
// The switch and one separator ("--cheat=abc").
constexpr size_t kCheatCodeOffset = kCheatSwitch.size() + 1;
constexpr const char kApplicationDelegate[] = "applicationdelegate";
constexpr const char kNoWindow[] = "nowindow";
constexpr const char kInitFailed[] = "kxInit reported failure and requested termination.";

TPlatformCallbacks gCallbacks;
str gCommandLine;

// Holds the GL guard for one engine entry.
class TGLGuard {
 public:
  TGLGuard() { TIPhoneDisplay::AcquireGLContext(); }
  ~TGLGuard() { TIPhoneDisplay::ReleaseGLContext(); }
  TGLGuard(const TGLGuard&) = delete;
  TGLGuard& operator=(const TGLGuard&) = delete;
};

}  // namespace

void SetUpPlatformMain(int argc, char** argv, const TPlatformCallbacks& callbacks) {
  gCallbacks = callbacks;
  std::string line;
  // The program's own path is no argument of the game's.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] ? argv[i] : "";
    if (i > 1) line.push_back(' ');
    line.append(argument);
    const size_t at = argument.find(kCheatSwitch);
    if (at == std::string_view::npos) continue;
    // A bare switch has no code behind it: the empty text, never what lies past the argument.
    const std::string_view code = argument.substr(std::min(at + kCheatCodeOffset, argument.size()));
    TPlatform::SetSetting(kCheatCode, str(code.data(), static_cast<int>(code.size())));
  }
  gCommandLine = str(line.data(), static_cast<int>(line.size()));
}

int PlatformMain(int argc, char** argv, TInitCallback init, TEventCallback event,
                 TDrawCallback draw, TUpdateCallback update, TNotifyCallback notify, int flag) {
  TPlatform::SetSetting(kNoJit, "1");
  SetUpPlatformMain(argc, argv, {init, event, draw, update, notify, flag});
  const str delegateName = TPlatform::GetSetting(kApplicationDelegate, TAppDelegate::kClassName);
  return TAppDelegate::ApplicationMain(delegateName);
}

const TPlatformCallbacks& GetPlatformCallbacks() { return gCallbacks; }

const str& GetPlatformCommandLine() { return gCommandLine; }

void ResetPlatformMain() {
  gCallbacks = TPlatformCallbacks();
  gCommandLine = str();
}

// The entry points of the platform data.

int TPlatformData::SendEvent(const TEvent& event) {
  TGLGuard guard;
  // Whatever a touch, a key or the system tells may change what the windows show; whoever sent
  // it looks at the answer, with a display or without. The mouse moving with no button held, or
  // leaving the window, only tells where it is: a window whose picture that changes marks the
  // screen itself.
  if (event.type != TEvent::kPointerQuery && event.type != TEvent::kPointerGone) {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->Invalidate();
    if (TIPhoneDisplay* display = TIPhoneDisplay::GetInstance()) display->RequestRedraw();
  }
  return gCallbacks.event ? gCallbacks.event(&event) : 0;
}

void TPlatformData::Tick(float seconds) {
  // The sound manager's frame work needs no GL.
  if (TSoundManager* sound = TSoundManager::GetInstance()) sound->FrameHook();
  TGLGuard guard;
  // HTTP moves once a frame, before the tasks and scripts that poll it.
  TUrlConnection::Pump();
  // A page's opener that ended answers now, as a transfer does.
  PollUrlOpeners();
  if (TPlatform* platform = TPlatform::GetInstance()) {
    if (TTaskList* tasks = platform->GetTaskList()) tasks->Update(0);
  }
  if (TMetricsManager* metrics = TMetricsManager::GetInstance()) metrics->Idle();
  if (gCallbacks.update) gCallbacks.update(seconds);
  if (TIPhoneDisplay* display = TIPhoneDisplay::GetInstance()) display->Present();
}

void TPlatformData::PresentNow() {
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  if (!display) return;
  TGLGuard guard;
  display->RequestRedraw();
  display->Present();
}

void TPlatformData::Draw() {
  TGLGuard guard;
  if (gCallbacks.draw) gCallbacks.draw();
}

void TPlatformData::Init() {
  {
    TGLGuard guard;
    if (gCallbacks.init && !gCallbacks.init(gCommandLine.c_str())) {
      TSystem::DebugOut(kInitFailed);
      exit(-1);
    }
  }
  if (TPlatform::GetSetting(kNoWindow, "") == str("1")) {
    if (TPlatform* platform = TPlatform::GetInstance()) platform->RequestExit();
  }
}

void TPlatformData::Shutdown() {
  TGLGuard guard;
  if (TWindowManager* manager = TWindowManager::GetInstance(); manager && manager->GetScript()) {
    manager->GetScript()->StopMovieIfOpen();
  }
  if (gCallbacks.notify) gCallbacks.notify(0, 5);
}

}  // namespace FW51
