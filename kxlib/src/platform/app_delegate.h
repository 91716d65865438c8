#pragma once
// The application delegate and its frame timer: the application loop on SDL, the staged
// start-up across frame ticks, and the life-cycle changes (activation, memory warnings, opened
// URLs, notifications, termination) as engine events. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/str.h"
#include "platform/bootstrapper.h"
#include "platform/frame_pacer.h"

union SDL_Event;
struct SDL_WindowEvent;
class TGLView;
class TGLViewController;

class TAppDelegate;

// The frame timer: each tick asks the delegate to go on with start-up, then, once started and
// while active, runs one engine frame; the next follows at once where presenting waits for the
// display, else a refresh period after this one began.
class TAppController {
 public:
  // Arms the first tick after 1/15 s.
  explicit TAppController(TAppDelegate& delegate);
  ~TAppController();
  TAppController(const TAppController&) = delete;
  TAppController& operator=(const TAppController&) = delete;

  void frameTimerFired();
  // YES starts the tick chain (first tick after 1 ms) unless a tick is already due.
  void setActive(bool active);
  bool IsActive() const { return mActive; }
  bool IsTickScheduled() const { return mTickScheduled; }
  const TFramePacer& GetPacer() const { return mPacer; }
  uint32_t GetTimeOfLastEventInMs() const { return mTimeOfLastEventInMs; }

 private:
  void Schedule(uint32_t delayMs);

  TAppDelegate& mDelegate;
  TFramePacer mPacer;
  uint32_t mTimeOfLastEventInMs;
  bool mActive = false;
  bool mTickScheduled = false;
};

class TAppDelegate {
 public:
  static constexpr const char kClassName[] = "TAppDelegate";

  // What the application was launched for.
  struct TLaunchOptions {
    bool notification = false;
    FW51::str url;
  };

  // Starts SDL, makes the delegate named (only "TAppDelegate" is known), launches it and runs
  // the application loop until the application terminates. The exit status: 0 after a quit or
  // a requested exit, 1 when the application cannot start.
  static int ApplicationMain(const FW51::str& delegateClassName);

  TAppDelegate();
  ~TAppDelegate();
  TAppDelegate(const TAppDelegate&) = delete;
  TAppDelegate& operator=(const TAppDelegate&) = delete;

  static TAppDelegate* getInstance();

  // Launch: ignores input, makes the display, the views, the frame timer; false when the
  // application should not wait for its launch-time message pump (a URL launch) and true
  // otherwise; a view that cannot be made terminates the application with status 1.
  bool didFinishLaunching(const TLaunchOptions& options);
  // One start-up step per frame tick; true once start-up is complete.
  bool continueInitialization();
  void processAppMessageQueue();
  void setShouldProcessAppMessageQueue(bool process) { mShouldProcessAppMessageQueue = process; }

  void applicationDidBecomeActive();
  void applicationWillResignActive();
  // Purges caches at most every 2000 ms of engine time; raises event 15 every time.
  void applicationDidReceiveMemoryWarning();
  // Event 21 (handle) or 22 (open) with the URL, retried every 0.15 s until the platform exists.
  void sendHandleOpenURLEventToApp(const FW51::str& url);
  void sendOpenURLEventToApp(const FW51::str& url);
  // Event 18 with the notification's text and its user data readable during the event.
  void sendLaunchedFromLocalNotificationEventToApp(const std::map<FW51::str, FW51::str>& userInfo,
                                                   const FW51::str& body = FW51::str());
  const std::map<FW51::str, FW51::str>* launchedFromNotificationUserData() const;
  // Runs the engine's termination (notify callback, bootstrapper, display) once and ends the
  // application loop with the status.
  void applicationWillTerminate(int exitStatus = 0);

  // Input is dropped while interaction is ignored (at launch until the splash goes, and when
  // "userinteractionenabled" is "0"); ending with a delay resumes it after that many ms.
  void beginIgnoringInteractionEvents();
  void endIgnoringInteractionEvents(uint32_t delayMs = 0);
  bool IsIgnoringInteractionEvents() const;

  // One SDL event: window and life-cycle changes, the mouse as pointer events, fingers as
  // touches, keys.
  void HandleSystemEvent(const SDL_Event& event);
  // Handles the SDL events waiting, until none is left; then, when the system lost the window's
  // picture (exposed, resized, restored, shown), draws one at once, frames running or not (two
  // after a resize: the first may still have the old size).
  void PumpEvents();
  // Pumps SDL events and fires due timers until the application terminates; the exit status.
  int Run();
  // Runs the function after delayMs on the application loop.
  void Schedule(uint32_t delayMs, std::function<void()> function);
  // Fires the timers that are due (the loop does it; tests step with it).
  void FireDueTimers();

  bool IsEngineInitialized() const { return mEngineInitialized; }
  bool IsApplicationActive() const { return mApplicationActive; }
  int GetInitializationStage() const { return mInitializationStage; }
  bool IsTerminated() const { return mTerminated; }
  TAppController* GetAppController() const { return mAppController.get(); }
  TGLView* mView = nullptr;

 private:
  void setupViews();
  void awakeFromNib();
  void ShowLaunchImage();
  // The activation of a started engine: event 12 (code 1), then event 18 for the latest kept
  // notification that came due while it was away, or for a launch by a notification.
  void BecomeActive();
  void SendUrlEvent(int type, const FW51::str& url);
  // One system touch at a window position, SDL's timestamp in ms.
  void SendTouch(int id, int phase, float windowX, float windowY, uint32_t timestamp);
  // One pointer event of the mouse at a window position.
  void SendPointer(int type, int windowX, int windowY, int code = 0);
  void HandleWindowEvent(const SDL_WindowEvent& window);
  // Every press in progress ends: the touches are cancelled, the mouse's press is gone.
  void EndPresses();
  void RepaintLostPicture();

  bool mShouldProcessAppMessageQueue = true;
  std::unique_ptr<FW51::TBootstrapper> mBootstrapper;
  bool mApplicationActive = false;
  bool mLaunchedFromNotification = false;
  int mInitializationStage = 0;
  std::unique_ptr<TAppController> mAppController;
  bool mLaunchedFromURLScheme = false;
  std::unique_ptr<std::map<FW51::str, FW51::str>> mLaunchedFromNotificationUserData;
  bool mEngineInitialized = false;
  bool mHasSplash = false;
  uint32_t mLastPurgeTime = 0;
  int mIgnoreInteraction = 0;
  bool mUserInteractionDisabled = false;
  bool mMouseDown = false;
  bool mPictureLost = false;
  bool mResized = false;
  bool mTerminated = false;
  int mExitStatus = 0;
  std::unique_ptr<TGLViewController> mViewController;
  std::unique_ptr<TGLView> mOwnedView;
  std::multimap<uint32_t, std::function<void()>> mTimers;
};
