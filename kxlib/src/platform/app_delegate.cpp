#include "platform/app_delegate.h"

#include <SDL.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform.h"
#include "core/quit_request.h"
#include "core/system.h"
#include "platform/gl_view.h"
#include "platform/gl_view_controller.h"
#include "platform/iphone_display.h"
#include "platform/keyboard_controller.h"
#include "platform/local_notifications.h"
#include "platform/platform_data.h"
#include "platform/platform_main.h"
#include "platform/quit_signals.h"
#include "render/raw_memory_cache.h"
#include "script/clock.h"
#include "sound/sound_manager.h"
#include "sprites/cached_text_graphic.h"
#include "windows/event.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;
using FW51::TEvent;
using FW51::TPlatform;
using FW51::TPlatformData;
using FW51::TSystem;

namespace {

// The logical screen the window opens at.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

constexpr uint32_t kInitTickMs = 1000 / 15;
constexpr uint32_t kActiveTickMs = 1;
constexpr uint32_t kMessagePumpMs = 50;
constexpr uint32_t kPlatformWaitMs = 150;
constexpr uint32_t kPurgeIntervalMs = 2000;
// When nothing is due, the loop still wakes now and then.
constexpr uint32_t kIdleWaitMs = 100;
// A wheel spun hard gives many notches in one event; more than these change nothing more.
constexpr int kMaxWheelNotches = 10;

constexpr const char kUnknownDelegate[] = "ERROR: Unknown application delegate class %s.";
constexpr const char kNoSdl[] = "ERROR: Unable to start SDL: %s";
constexpr const char kNoView[] = "ERROR: The GL view could not be made; the application ends.";
constexpr const char kMissingLaunchImage[] =
    "### ERROR ### Default.png (or Default@2x.png) is missing and is expected.";
constexpr const char kExitRequested[] =
    "The application (or the Fernwick engine itself) has requested termination.";

// Settings.
constexpr const char kUserInteractionEnabled[] = "userinteractionenabled";
constexpr const char kLaunchImageTablet[] = "UILaunchImageFile~ipad";
constexpr const char kLaunchImagePhone[] = "UILaunchImageFile~iphone";
constexpr const char kLaunchImage[] = "UILaunchImageFile";
constexpr const char kDefaultLaunchImage[] = "Default.png";
// "0" keeps the game running while its window is in the background but not minimised.
constexpr const char kFocusPause[] = "focuspause";
constexpr std::string_view kUrlOption = "-url=";

TAppDelegate* gDelegate = nullptr;

uint32_t RealNow() { return TSystem::GetMilliseconds(); }

void RaiseEvent(int type, int code = 0) {
  TEvent event;
  event.type = type;
  event.code = code;
  TPlatformData::SendEvent(event);
}

bool PlatformExists() {
  const TPlatform* platform = TPlatform::GetInstance();
  return platform && platform->GetData();
}

// The next frame is drawn even when nothing in the game changed.
void RedrawScreen() {
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Invalidate();
  if (TIPhoneDisplay* display = TIPhoneDisplay::GetInstance()) display->RequestRedraw();
}

// The URL of a "-url=" option of the command line, up to the next blank.
str LaunchUrl() {
  const std::string line = FW51::GetPlatformCommandLine().c_str();
  const size_t at = line.find(kUrlOption);
  if (at == std::string::npos) return str();
  const std::string url =
      line.substr(at + kUrlOption.size(), line.find(' ', at) - at - kUrlOption.size());
  return str(url.c_str());
}

// Waits up to waitMs for the next SDL event; true with one taken.
bool WaitForEvent(SDL_Event& event, uint32_t waitMs) {
  const TGLView* view = TGLView::getInstance();
  if (!view || view->HasDisplay()) {
    return SDL_WaitEventTimeout(&event, static_cast<int>(waitMs)) != 0;
  }
  // Without a display (SDL's offscreen or dummy driver) SDL cannot block on events: its wait
  // wakes every millisecond to poll. Nothing outside the program sends events there, so the
  // loop sleeps until its next timer instead.
  if (SDL_PollEvent(&event)) return true;
  TSystem::Sleep(static_cast<int>(waitMs));
  return SDL_PollEvent(&event) != 0;
}

}  // namespace

// TAppController

TAppController::TAppController(TAppDelegate& delegate)
    : mDelegate(delegate), mTimeOfLastEventInMs(FW51::TClock::GetPlatformTime()) {
  Schedule(kInitTickMs);
}

TAppController::~TAppController() = default;

void TAppController::Schedule(uint32_t delayMs) {
  // One chain at a time.
  if (mTickScheduled) return;
  mTickScheduled = true;
  mDelegate.Schedule(delayMs, [this] {
    mTickScheduled = false;
    frameTimerFired();
  });
}

void TAppController::frameTimerFired() {
  if (!mDelegate.continueInitialization()) {
    mDelegate.PumpEvents();
    Schedule(kInitTickMs);
    return;
  }
  if (!mActive || mDelegate.IsTerminated()) return;
  const uint32_t now = FW51::TClock::GetPlatformTime();
  if (PlatformExists()) {
    if (TPlatform::GetInstance()->GetData()->exitRequested) {
      TSystem::DebugOut(kExitRequested);
      mDelegate.applicationWillTerminate(0);
      return;
    }
    TPlatformData::Tick(static_cast<float>(now - mTimeOfLastEventInMs) / 1000.0f);
  }
  mTimeOfLastEventInMs = now;
  if (const TGLView* view = mDelegate.mView) {
    mPacer.SetDisplay(view->GetRefreshRate(), view->PresentWaitsForDisplay());
  }
  const TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  const bool presented = !display || display->DrewLastFrame();
  Schedule(mPacer.NextDelay(now, FW51::TClock::GetPlatformTime(), presented));
}

void TAppController::setActive(bool active) {
  mActive = active;
  if (active) Schedule(kActiveTickMs);
}

// TAppDelegate

int TAppDelegate::ApplicationMain(const str& delegateClassName) {
  if (delegateClassName != str(kClassName)) {
    TSystem::DebugOut(str::Format(kUnknownDelegate, delegateClassName.c_str()));
    return 1;
  }
  // The mouse takes the pointer road and fingers the touch road; neither is reported as the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Every click reaches the game, the one that gives its window the focus too: the desktop
  // driver would drop a press it reads within 10 ms of the focus, so whether a click counted
  // would hang on how busy the program was when both came.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Ctrl+C and SIGTERM are the shell's own: a second one ends even a quit that hangs.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  FW51::TQuitRequest::Reset();
  FW51::TQuitSignals signals;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    TSystem::DebugOut(str::Format(kNoSdl, SDL_GetError()));
    return 1;
  }
  int status = 0;
  {
    TAppDelegate delegate;
    TLaunchOptions options;
    options.url = LaunchUrl();
    delegate.didFinishLaunching(options);
    // A launched application is made active by the system.
    if (!delegate.IsTerminated()) delegate.applicationDidBecomeActive();
    status = delegate.Run();
  }
  SDL_Quit();
  return status;
}

TAppDelegate::TAppDelegate() { gDelegate = this; }

TAppDelegate::~TAppDelegate() {
  mTimers.clear();
  mAppController.reset();
  mLaunchedFromNotificationUserData.reset();
  mView = nullptr;
  mOwnedView.reset();
  mViewController.reset();
  if (gDelegate == this) gDelegate = nullptr;
}

TAppDelegate* TAppDelegate::getInstance() { return gDelegate; }

void TAppDelegate::awakeFromNib() {
  mBootstrapper = std::make_unique<FW51::TBootstrapper>();
  mApplicationActive = false;
  mEngineInitialized = false;
  mLaunchedFromNotification = false;
  mInitializationStage = 0;
  mAppController.reset();
}

bool TAppDelegate::didFinishLaunching(const TLaunchOptions& options) {
  beginIgnoringInteractionEvents();
  TIPhoneDisplay::Create();
  setupViews();
  if (!mOwnedView) {
    TSystem::DebugOut(kNoView);
    applicationWillTerminate(1);
    return true;
  }
  mView = TGLView::getInstance();
  ShowLaunchImage();
  mAppController = std::make_unique<TAppController>(*this);
  if (options.notification) mLaunchedFromNotification = true;
  if (!options.url.IsEmpty()) {
    mLaunchedFromURLScheme = true;
    sendHandleOpenURLEventToApp(options.url);
    return true;
  }
  Schedule(kMessagePumpMs, [this] { processAppMessageQueue(); });
  return false;
}

void TAppDelegate::setupViews() {
  mViewController = std::make_unique<TGLViewController>();
  mOwnedView = TGLView::Create(kScreenWidth, kScreenHeight);
  if (!mOwnedView) return;
  awakeFromNib();
  mUserInteractionDisabled = TPlatform::GetSetting(kUserInteractionEnabled, "1") == str("0");
  SDL_ShowWindow(mOwnedView->GetWindow());
  SDL_RaiseWindow(mOwnedView->GetWindow());
}

void TAppDelegate::ShowLaunchImage() {
  const bool tablet = TPlatform::GetDeviceKind() == TSystem::kDeviceClassTablet;
  str name = TPlatform::GetSetting(tablet ? kLaunchImageTablet : kLaunchImagePhone, "");
  if (name.IsEmpty()) name = TPlatform::GetSetting(kLaunchImage, kDefaultLaunchImage);
  const std::filesystem::path image =
      std::filesystem::path(TSystem::GetAssetsFolder().c_str()) / name.c_str();
  std::error_code error;
  if (!name.IsEmpty() && std::filesystem::is_regular_file(image, error)) {
    // The splash holds input back until start-up has finished.
    mHasSplash = true;
    return;
  }
  TSystem::DebugOut(kMissingLaunchImage);
  endIgnoringInteractionEvents();
}

void TAppDelegate::PumpEvents() {
  SDL_Event event;
  while (!mTerminated && SDL_PollEvent(&event)) HandleSystemEvent(event);
  RepaintLostPicture();
}

void TAppDelegate::RepaintLostPicture() {
  if (!mPictureLost || mTerminated) return;
  mPictureLost = false;
  const bool resized = std::exchange(mResized, false);
  if (!mEngineInitialized || !PlatformExists()) return;
  // The frames may be stopped (the window lost the focus) or a refresh period away: the window
  // gets its picture back at once, and the game's clock stays where it is.
  TPlatformData::PresentNow();
  // Mesa's software driver takes a window's new size only after a swap, so the first frame
  // after a resize is drawn at the old size; the next one fills the window.
  if (resized) TPlatformData::PresentNow();
}

void TAppDelegate::processAppMessageQueue() {
  PumpEvents();
  if (mShouldProcessAppMessageQueue && !mTerminated) {
    Schedule(kMessagePumpMs, [this] { processAppMessageQueue(); });
  }
}

bool TAppDelegate::continueInitialization() {
  switch (mInitializationStage) {
    case 0:
      FW51::TBootstrapper::Init(*mBootstrapper);
      mInitializationStage = 1;
      return false;
    case 1:
      if (TIPhoneDisplay* display = TIPhoneDisplay::GetInstance(); display && mView) {
        display->PushRenderView(mView);
      }
      TPlatformData::Init();
      mEngineInitialized = true;
      RaiseEvent(TEvent::kInitDone, 1);
      if (mApplicationActive) BecomeActive();
      if (mHasSplash) {
        mHasSplash = false;
        endIgnoringInteractionEvents();
        mShouldProcessAppMessageQueue = false;
      }
      if (mView) mView->layoutSubviews();
      mInitializationStage = 2;
      return true;
    default:
      return true;
  }
}

void TAppDelegate::applicationDidBecomeActive() {
  // Desktop windows report focus more than once; an active, running application stays as it is.
  if (mApplicationActive && mEngineInitialized && mAppController && mAppController->IsActive()) {
    return;
  }
  mApplicationActive = true;
  if (mEngineInitialized) BecomeActive();
}

void TAppDelegate::BecomeActive() {
  if (TIPhoneDisplay* display = TIPhoneDisplay::GetInstance()) {
    display->SetScreenMode(*display->GetScreenMode());
  }
  // Taken before the activation, whose handler cancels every kept notification.
  const std::vector<FW51::TLocalNotifications::TNotification> due =
      FW51::TLocalNotifications::TakeDueNotifications();
  RaiseEvent(TEvent::kActivation, 1);
  FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance();
  if (sound && !sound->IsPaused()) sound->PauseSounds(false, -1);
  if (!due.empty()) {
    // The latest is the one a person would find on top; it stands for the older ones.
    sendLaunchedFromLocalNotificationEventToApp(due.back().userInfo, due.back().body);
    mLaunchedFromNotification = false;
  } else if (mLaunchedFromNotification) {
    RaiseEvent(TEvent::kNotificationLaunch);
    mLaunchedFromNotification = false;
  }
  if (mAppController) mAppController->setActive(true);
}

void TAppDelegate::EndPresses() {
  FW51::TTouchDispatcher::GetInstance()->CancelAllTouches();
  // Windows that track the mouse's press hear it leave; its release, if it comes, is dropped.
  if (!mMouseDown) return;
  mMouseDown = false;
  TGLViewController::SendPointerGone();
}

void TAppDelegate::applicationWillResignActive() {
  EndPresses();
  if (!mEngineInitialized) {
    mApplicationActive = false;
    return;
  }
  if (!mApplicationActive) return;
  mApplicationActive = false;
  TGLViewController::SendCancelTouch();
  FW51::TSoundManager* sound = FW51::TSoundManager::GetInstance();
  if (sound && !sound->IsPaused()) sound->PauseSounds(true, -1);
  if (mAppController) mAppController->setActive(false);
  RaiseEvent(TEvent::kActivation, 0);
}

void TAppDelegate::applicationDidReceiveMemoryWarning() {
  if (!TPlatform::GetInstance()) return;
  const uint32_t now = FW51::TClock::GetPlatformTime();
  if (now - mLastPurgeTime > kPurgeIntervalMs) {
    mLastPurgeTime = now;
    FW51::TRawMemoryCache::Purge();
    FW51::TCachedTextGraphic::ReleaseAllCaches();
    FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
    if (manager && manager->GetScript())
      lua_gc(manager->GetScript()->GetLuaState(), LUA_GCCOLLECT, 0);
  }
  RaiseEvent(TEvent::kMemoryWarning);
}

void TAppDelegate::SendUrlEvent(int type, const str& url) {
  if (!PlatformExists()) {
    Schedule(kPlatformWaitMs, [this, type, url] { SendUrlEvent(type, url); });
    return;
  }
  TEvent event;
  event.type = type;
  event.text = url;
  TPlatformData::SendEvent(event);
}

void TAppDelegate::sendHandleOpenURLEventToApp(const str& url) {
  SendUrlEvent(TEvent::kHandleOpenUrl, url);
}

void TAppDelegate::sendOpenURLEventToApp(const str& url) { SendUrlEvent(TEvent::kOpenUrl, url); }

void TAppDelegate::sendLaunchedFromLocalNotificationEventToApp(const std::map<str, str>& userInfo,
                                                               const str& body) {
  if (!PlatformExists()) {
    Schedule(kPlatformWaitMs, [this, userInfo, body] {
      sendLaunchedFromLocalNotificationEventToApp(userInfo, body);
    });
    return;
  }
  mLaunchedFromNotificationUserData = std::make_unique<std::map<str, str>>(userInfo);
  TEvent event;
  event.type = TEvent::kNotificationLaunch;
  event.text = body;
  TPlatformData::SendEvent(event);
  mLaunchedFromNotificationUserData.reset();
}

const std::map<str, str>* TAppDelegate::launchedFromNotificationUserData() const {
  return mLaunchedFromNotificationUserData.get();
}

void TAppDelegate::applicationWillTerminate(int exitStatus) {
  if (mTerminated) return;
  mTerminated = true;
  mExitStatus = exitStatus;
  FW51::TQuitRequest::SetPending();
  // The game hears of termination only when it could have been started.
  if (PlatformExists()) TPlatformData::Shutdown();
  if (mBootstrapper) FW51::TBootstrapper::Shutdown(*mBootstrapper);
  TIPhoneDisplay::Destroy();
}

void TAppDelegate::beginIgnoringInteractionEvents() { ++mIgnoreInteraction; }

void TAppDelegate::endIgnoringInteractionEvents(uint32_t delayMs) {
  if (delayMs == 0) {
    if (mIgnoreInteraction > 0) --mIgnoreInteraction;
    return;
  }
  Schedule(delayMs, [this] { endIgnoringInteractionEvents(0); });
}

bool TAppDelegate::IsIgnoringInteractionEvents() const {
  return mIgnoreInteraction > 0 || mUserInteractionDisabled;
}

void TAppDelegate::Schedule(uint32_t delayMs, std::function<void()> function) {
  mTimers.emplace(RealNow() + delayMs, std::move(function));
}

void TAppDelegate::FireDueTimers() {
  const uint32_t now = RealNow();
  std::vector<std::function<void()>> due;
  while (!mTimers.empty() && mTimers.begin()->first <= now) {
    due.push_back(std::move(mTimers.begin()->second));
    mTimers.erase(mTimers.begin());
  }
  for (auto& function : due) {
    if (mTerminated) return;
    function();
  }
}

int TAppDelegate::Run() {
  while (!mTerminated) {
    if (FW51::TQuitRequest::TakeSignal()) {
      applicationWillTerminate(0);
      break;
    }
    uint32_t wait = kIdleWaitMs;
    if (!mTimers.empty()) {
      const uint32_t now = RealNow();
      const uint32_t due = mTimers.begin()->first;
      wait = due > now ? std::min(due - now, kIdleWaitMs) : 0;
    }
    SDL_Event event;
    if (WaitForEvent(event, wait)) {
      HandleSystemEvent(event);
      PumpEvents();
    }
    if (!mTerminated) FireDueTimers();
  }
  return mExitStatus;
}

void TAppDelegate::SendTouch(int id, int phase, float windowX, float windowY, uint32_t timestamp) {
  TGLViewController* controller = TGLViewController::getInstance();
  if (!controller || !mView || IsIgnoringInteractionEvents()) return;
  FW51::TSystemTouch touch;
  touch.id = id;
  touch.phase = phase;
  mView->ConvertWindowPoint(windowX, windowY, touch.x, touch.y);
  touch.timestamp = timestamp / 1000.0;
  controller->HandleTouches({touch});
}

void TAppDelegate::SendPointer(int type, int windowX, int windowY, int code) {
  TGLViewController* controller = TGLViewController::getInstance();
  if (!controller || !mView) return;
  float x = 0;
  float y = 0;
  mView->ConvertWindowPoint(static_cast<float>(windowX), static_cast<float>(windowY), x, y);
  controller->HandlePointer(type, x, y, code);
}

void TAppDelegate::HandleWindowEvent(const SDL_WindowEvent& window) {
  const bool focusPause = TPlatform::GetSetting(kFocusPause, "1") != str("0");
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A press never outlives the focus, even where the game plays on in the background.
      EndPresses();
      if (focusPause) applicationWillResignActive();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      applicationWillResignActive();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      applicationDidBecomeActive();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      RedrawScreen();
      mPictureLost = true;
      applicationDidBecomeActive();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (mView) mView->layoutSubviews();
      RedrawScreen();
      mPictureLost = true;
      mResized = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // The system lost the window's picture: only a new frame brings it back.
      RedrawScreen();
      mPictureLost = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      // A held button keeps the mouse: its moves and release still come.
      if (!mMouseDown) TGLViewController::SendPointerGone();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      applicationWillTerminate(0);
      break;
    default:
      break;
  }
}

void TAppDelegate::HandleSystemEvent(const SDL_Event& event) {
  using Phase = TEvent::TTouchInfo;
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      applicationWillTerminate(0);
      break;
    case SDL_APP_LOWMEMORY:
      applicationDidReceiveMemoryWarning();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      applicationWillResignActive();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      applicationDidBecomeActive();
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Mouse events SDL makes from fingers are left out: the fingers come as touches.
      const SDL_MouseButtonEvent& button = event.button;
      if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // An up without its down (pressed outside the window, or while input was ignored) is no
      // release; a press the game saw always gets its release.
      if (!down && !mMouseDown) break;
      if (down && IsIgnoringInteractionEvents()) break;
      mMouseDown = down;
      SendPointer(down ? TEvent::kPointerDown : TEvent::kPointerUp, button.x, button.y);
      break;
    }
    case SDL_MOUSEMOTION: {
      const SDL_MouseMotionEvent& motion = event.motion;
      if (motion.which == SDL_TOUCH_MOUSEID || IsIgnoringInteractionEvents()) break;
      // A move with the button held drags; without it, it only asks what lies under the pointer.
      SendPointer(mMouseDown ? TEvent::kPointerMove : TEvent::kPointerQuery, motion.x, motion.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      const SDL_MouseWheelEvent& wheel = event.wheel;
      if (wheel.which == SDL_TOUCH_MOUSEID || IsIgnoringInteractionEvents()) break;
      // One event a notch, at the pointer, up being away from the player.
      const int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
      const int code = notches > 0 ? TEvent::kWheelUp : TEvent::kWheelDown;
      for (int i = 0; i < std::min(std::abs(notches), kMaxWheelNotches); ++i) {
        SendPointer(TEvent::kPointerButton, wheel.mouseX, wheel.mouseY, code);
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!mView) break;
      const SDL_TouchFingerEvent& finger = event.tfinger;
      int width = 0;
      int height = 0;
      SDL_GetWindowSize(mView->GetWindow(), &width, &height);
      const int phase = event.type == SDL_FINGERDOWN ? Phase::kBegan
                        : event.type == SDL_FINGERUP ? Phase::kEnded
                                                     : Phase::kMoved;
      // Finger ids are 64-bit; the engine keeps the low 32 bits.
      SendTouch(static_cast<int>(finger.fingerId), phase, finger.x * static_cast<float>(width),
                finger.y * static_cast<float>(height), finger.timestamp);
      break;
    }
    case SDL_TEXTINPUT:
      if (!IsIgnoringInteractionEvents()) TKeyboardController::OnTextInput(event.text.text);
      break;
    case SDL_KEYDOWN:
      // Ctrl+Q ends the program as closing its window does.
      if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL)) {
        applicationWillTerminate(0);
        break;
      }
      if (!IsIgnoringInteractionEvents()) {
        TKeyboardController::OnKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      }
      break;
    default:
      break;
  }
}
