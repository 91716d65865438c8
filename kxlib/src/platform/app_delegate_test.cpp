#include "platform/app_delegate.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/key_names.h"
#include "core/platform.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "platform/engine_platform.h"
#include "platform/gl_view.h"
#include "platform/gl_view_controller.h"
#include "platform/iphone_display.h"
#include "platform/local_notifications.h"
#include "platform/platform_data.h"
#include "platform/platform_test_support.h"
#include "render/raw_memory_cache.h"
#include "script/clock.h"
#include "testing/engine_platform.h"
#include "testing/gl_context.h"
#include "testing/shell_input.h"
#include "windows/button.h"
#include "windows/screen.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_manager.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using Touch = TEvent::TTouchInfo;

// Loads Mesa's driver for good before a view is made outside the test context.
void PinGLDriver() { kxtest::TScopedGLContext pin(8, 8); }

TEST(AppDelegate, TwoMemoryWarningsASecondApartPurgeOnceAndRaiseTwoEvents) {
  shell_testing::TEventRecorder recorder;
  TEnginePlatform platform(new TPlatformData(nullptr, nullptr, nullptr));
  TAppDelegate delegate;
  TClock::TPlatformTimeHook time(10000);

  std::shared_ptr<TRawMemoryCache> before = TRawMemoryCache::GetInstance();
  before->Get(4096);
  before->Release();
  delegate.applicationDidReceiveMemoryWarning();
  std::shared_ptr<TRawMemoryCache> afterFirst = TRawMemoryCache::GetInstance();
  EXPECT_NE(afterFirst, before) << "the first warning purges";
  afterFirst->Get(4096);
  afterFirst->Release();

  time.Set(11000);
  delegate.applicationDidReceiveMemoryWarning();
  EXPECT_EQ(TRawMemoryCache::GetInstance(), afterFirst) << "a second within 2 s does not";
  EXPECT_EQ(recorder.Types(), (std::vector<int>{TEvent::kMemoryWarning, TEvent::kMemoryWarning}));

  time.Set(12001);
  delegate.applicationDidReceiveMemoryWarning();
  EXPECT_NE(TRawMemoryCache::GetInstance(), afterFirst);
  TPlatform::ClearSettings();
}

TEST(AppDelegate, WarningsAndResignationBeforeThePlatformRaiseNothing) {
  shell_testing::TEventRecorder recorder;
  TAppDelegate delegate;
  delegate.applicationDidReceiveMemoryWarning();
  delegate.applicationWillResignActive();
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(delegate.IsApplicationActive());
}

// A launched delegate driven stage by stage, without the application loop.
class LaunchedDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PinGLDriver();
    TPlatform::ClearSettings();
    TGLViewController::GetTouchClock() = TTouchClock();
    delegate = std::make_unique<TAppDelegate>();
    EXPECT_FALSE(delegate->didFinishLaunching({}));
    ASSERT_NE(TGLView::getInstance(), nullptr);
    ASSERT_NE(TIPhoneDisplay::GetInstance(), nullptr);
  }
  void TearDown() override {
    delegate->applicationWillTerminate(0);
    delegate.reset();
    SDL_Quit();
  }

  void Start() {
    EXPECT_FALSE(delegate->continueInitialization());
    EXPECT_NE(TPlatform::GetInstance(), nullptr);
    EXPECT_TRUE(delegate->continueInitialization());
    EXPECT_TRUE(delegate->IsEngineInitialized());
  }

  shell_testing::TEventRecorder recorder;
  std::unique_ptr<TAppDelegate> delegate;
};

TEST_F(LaunchedDelegateTest, ActivationBeforeStartUpComesAfterInitialisation) {
  delegate->applicationDidBecomeActive();
  EXPECT_TRUE(recorder.events.empty());
  Start();
  ASSERT_EQ(recorder.Types(), (std::vector<int>{TEvent::kInitDone, TEvent::kActivation}));
  EXPECT_EQ(recorder.events[0].code, 1);
  EXPECT_EQ(recorder.events[1].code, 1);
  EXPECT_TRUE(delegate->GetAppController()->IsActive());
  // The window reporting focus again changes nothing.
  delegate->applicationDidBecomeActive();
  EXPECT_EQ(recorder.events.size(), 2u);
}

TEST_F(LaunchedDelegateTest, ResigningSendsOneCancelTouchThenDeactivates) {
  delegate->applicationDidBecomeActive();
  Start();
  recorder.events.clear();
  delegate->applicationWillResignActive();
  ASSERT_EQ(recorder.Types(), (std::vector<int>{TEvent::kTouches, TEvent::kActivation}));
  ASSERT_EQ(recorder.events[0].touches.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(recorder.events[0].touches[0].id), 0xdadababau);
  EXPECT_EQ(recorder.events[0].touches[0].phase, Touch::kCancelled);
  EXPECT_EQ(recorder.events[1].code, 0);
  EXPECT_FALSE(delegate->GetAppController()->IsActive());
  // Resigning twice raises nothing more.
  delegate->applicationWillResignActive();
  EXPECT_EQ(recorder.events.size(), 2u);
}

TEST_F(LaunchedDelegateTest, InputIsIgnoredUntilTheSplashGoes) {
  // No launch image in the test's asset folder: no splash, input flows at once.
  EXPECT_FALSE(delegate->IsIgnoringInteractionEvents());
  delegate->beginIgnoringInteractionEvents();
  EXPECT_TRUE(delegate->IsIgnoringInteractionEvents());
  delegate->endIgnoringInteractionEvents();
  EXPECT_FALSE(delegate->IsIgnoringInteractionEvents());
}

// The left mouse button pressed (down) or released at a window point, as SDL delivers it.
SDL_Event LeftButton(bool down, int x = 0, int y = 0) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// One road per device: the mouse raises pointer events only (a move with the button held drags,
// one without asks), a finger touches only, and the mouse events SDL makes from fingers none.
TEST_F(LaunchedDelegateTest, TheMouseTakesThePointerRoadAndFingersTheTouchRoad) {
  delegate->applicationDidBecomeActive();
  Start();
  recorder.events.clear();
  const SDL_Event down = LeftButton(true, 100, 200);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 110;
  move.motion.y = 210;
  const SDL_Event up = LeftButton(false, 100, 200);
  SDL_Event right = down;
  right.button.button = SDL_BUTTON_RIGHT;
  SDL_Event fromFinger = down;
  fromFinger.button.which = SDL_TOUCH_MOUSEID;
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.5f;
  SDL_Event lift = finger;
  lift.type = SDL_FINGERUP;
  for (const SDL_Event& e : {move, right, fromFinger, down, move, up, up, finger, lift})
    delegate->HandleSystemEvent(e);
  ASSERT_EQ(recorder.Types(),
            (std::vector<int>{TEvent::kPointerQuery, TEvent::kPointerDown, TEvent::kPointerMove,
                              TEvent::kPointerUp, TEvent::kTouches, TEvent::kTouches}));
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(recorder.events[i].touches.empty()) << i;
  EXPECT_EQ(recorder.events[2].x - recorder.events[1].x, 10);
  EXPECT_EQ(recorder.events[2].y - recorder.events[1].y, 10);
  EXPECT_EQ(recorder.events[0].x, recorder.events[2].x);
  const int phases[] = {Touch::kBegan, Touch::kEnded};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(recorder.events[4 + i].touches.size(), 1u);
    EXPECT_EQ(recorder.events[4 + i].touches[0].id, 7);
    EXPECT_EQ(recorder.events[4 + i].touches[0].phase, phases[i]);
  }
}

// A press the game saw always gets its release, even when input is ignored meanwhile; a press
// while input is ignored is no press, and its release none either.
TEST_F(LaunchedDelegateTest, APressThatWasSeenIsReleasedEvenWhileInputIsIgnored) {
  delegate->applicationDidBecomeActive();
  Start();
  recorder.events.clear();
  const SDL_Event down = LeftButton(true);
  const SDL_Event up = LeftButton(false);
  delegate->HandleSystemEvent(down);
  delegate->beginIgnoringInteractionEvents();
  delegate->HandleSystemEvent(up);
  delegate->HandleSystemEvent(down);
  delegate->HandleSystemEvent(up);
  delegate->endIgnoringInteractionEvents();
  EXPECT_EQ(recorder.Types(), (std::vector<int>{TEvent::kPointerDown, TEvent::kPointerUp}));
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(id);
  return event;
}

// The mouse's press ends with the focus, whether the game pauses then ("focuspause" 1) or plays
// on in the background (0): windows that track it hear the pointer go, and its release, if the
// desktop sends one, is no release.
TEST_F(LaunchedDelegateTest, APressEndsWithTheFocusWhetherOrNotTheGamePausesForIt) {
  delegate->applicationDidBecomeActive();
  Start();
  const struct {
    const char* focusPause;
    std::vector<int> events;
  } kCases[] = {
      {"0", {TEvent::kPointerDown, TEvent::kPointerGone}},
      {"1", {TEvent::kPointerDown, TEvent::kPointerGone, TEvent::kTouches, TEvent::kActivation}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.focusPause);
    TPlatform::SetSetting("focuspause", c.focusPause);
    recorder.events.clear();
    delegate->HandleSystemEvent(LeftButton(true, 100, 200));
    delegate->HandleSystemEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    delegate->HandleSystemEvent(LeftButton(false, 100, 200));
    EXPECT_EQ(recorder.Types(), c.events);
  }
}

// A held button keeps the mouse when the pointer leaves the window: its moves and its release,
// wherever they are, still come. With the button up, the pointer leaving is the pointer gone.
TEST_F(LaunchedDelegateTest, ThePointerLeavingWithTheButtonUpIsGoneAndWithItHeldPressesOn) {
  delegate->applicationDidBecomeActive();
  Start();
  recorder.events.clear();
  SDL_Event outside{};
  outside.type = SDL_MOUSEMOTION;
  outside.motion.state = SDL_BUTTON_LMASK;
  outside.motion.x = -30;
  outside.motion.y = 900;
  for (const SDL_Event& e :
       {LeftButton(true, 100, 200), WindowEvent(SDL_WINDOWEVENT_LEAVE), outside,
        LeftButton(false, -30, 900), WindowEvent(SDL_WINDOWEVENT_LEAVE)})
    delegate->HandleSystemEvent(e);
  ASSERT_EQ(recorder.Types(), (std::vector<int>{TEvent::kPointerDown, TEvent::kPointerMove,
                                                TEvent::kPointerUp, TEvent::kPointerGone}));
  EXPECT_EQ(recorder.events[2].x - recorder.events[0].x, -130) << "released outside";
  EXPECT_EQ(recorder.events[2].y - recorder.events[0].y, 700);
}

// The mouse's wheel, as SDL delivers it with the pointer at a window point.
SDL_Event Wheel(int notches, int x, int y, bool flipped = false, bool fromFinger = false) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = notches;
  event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  event.wheel.which = fromFinger ? SDL_TOUCH_MOUSEID : 0;
  event.wheel.mouseX = x;
  event.wheel.mouseY = y;
  return event;
}

// Each notch of the wheel is the other pointer button at the pointer, its code saying the way
// (away from the player: up, even on a flipped wheel); a sideways turn and SDL's wheel made from
// fingers are none.
TEST_F(LaunchedDelegateTest, EachNotchOfTheWheelIsAPointerButtonEventAtThePointer) {
  delegate->applicationDidBecomeActive();
  Start();
  recorder.events.clear();
  SDL_Event sideways = Wheel(0, 100, 200);
  sideways.wheel.x = 2;
  for (const SDL_Event& e :
       {LeftButton(true, 100, 200), LeftButton(false, 100, 200), Wheel(1, 100, 200),
        Wheel(-2, 100, 200), Wheel(-1, 100, 200, true), sideways, Wheel(3, 100, 200, false, true)})
    delegate->HandleSystemEvent(e);
  const std::vector<int> codes = {TEvent::kWheelUp, TEvent::kWheelDown, TEvent::kWheelDown,
                                  TEvent::kWheelUp};
  ASSERT_EQ(recorder.events.size(), 2 + codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& notch = recorder.events[2 + i];
    EXPECT_EQ(notch.type, TEvent::kPointerButton);
    EXPECT_EQ(notch.code, codes[i]);
    EXPECT_EQ(notch.x, recorder.events[0].x) << "where the button was pressed";
    EXPECT_EQ(notch.y, recorder.events[0].y);
  }
}

TEST_F(LaunchedDelegateTest, TheWindowIsDrawnAgainWhenTheSystemShowsItAnew) {
  delegate->applicationDidBecomeActive();
  Start();
  TWindowManager* manager = TWindowManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  // A screen to draw, in the view's context.
  if (!manager->GetTopModal()) manager->SetRootWindow(new TScreen());
  TIPhoneDisplay::AcquireGLContext();
  const struct {
    SDL_WindowEventID event;
    bool redraw;
  } cases[] = {{SDL_WINDOWEVENT_EXPOSED, true},  {SDL_WINDOWEVENT_SIZE_CHANGED, true},
               {SDL_WINDOWEVENT_RESTORED, true}, {SDL_WINDOWEVENT_SHOWN, true},
               {SDL_WINDOWEVENT_MOVED, false},   {SDL_WINDOWEVENT_ENTER, false}};
  for (const auto& c : cases) {
    manager->Draw();
    ASSERT_FALSE(manager->IsDirty());
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = c.event;
    delegate->HandleSystemEvent(e);
    EXPECT_EQ(manager->IsDirty(), c.redraw) << static_cast<int>(c.event);
  }
  TIPhoneDisplay::ReleaseGLContext();
}

// Unfocused, the frames stop; a window the system shows anew (uncovered, resized, restored,
// shown) gets its picture at once all the same, once for a burst of such events, and the game's
// clock stays where it stopped.
TEST_F(LaunchedDelegateTest, ALostPictureIsDrawnAtOnceWhileTheFramesStand) {
  delegate->applicationDidBecomeActive();
  Start();
  TWindowManager* manager = TWindowManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  if (!manager->GetTopModal()) manager->SetRootWindow(new TScreen());
  TIPhoneDisplay* display = TIPhoneDisplay::GetInstance();
  TAppController* controller = delegate->GetAppController();
  const auto push = [](SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.windowID = SDL_GetWindowID(TGLView::getInstance()->GetWindow());
    SDL_PushEvent(&e);
  };
  delegate->PumpEvents();
  SDL_Event focusLost{};
  focusLost.type = SDL_WINDOWEVENT;
  focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  delegate->HandleSystemEvent(focusLost);
  ASSERT_FALSE(controller->IsActive());
  const uint32_t lastTick = controller->GetTimeOfLastEventInMs();
  const struct {
    const char* what;
    std::vector<SDL_WindowEventID> events;
    uint64_t frames;
  } cases[] = {
      {"nothing", {}, 0},
      {"moved", {SDL_WINDOWEVENT_MOVED}, 0},
      {"uncovered", {SDL_WINDOWEVENT_EXPOSED}, 1},
      {"uncovered bit by bit",
       {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_EXPOSED},
       1},
      // The first frame may have the old size (Mesa's software driver): a second follows.
      {"resized", {SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_EXPOSED}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = display->GetFramesPresented();
    for (SDL_WindowEventID id : c.events) push(id);
    delegate->PumpEvents();
    EXPECT_EQ(display->GetFramesPresented() - before, c.frames);
    EXPECT_FALSE(controller->IsActive()) << "the frames still stand";
    EXPECT_EQ(controller->GetTimeOfLastEventInMs(), lastTick);
  }
  // Restored or shown, the window is drawn at once and the frames start again.
  for (SDL_WindowEventID id : {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN}) {
    delegate->HandleSystemEvent(focusLost);
    const uint64_t before = display->GetFramesPresented();
    push(id);
    delegate->PumpEvents();
    EXPECT_EQ(display->GetFramesPresented() - before, 1u) << static_cast<int>(id);
    EXPECT_TRUE(controller->IsActive());
  }
}

TEST_F(LaunchedDelegateTest, NamedKeysReachTheEngineWithTheKeyboardHidden) {
  delegate->applicationDidBecomeActive();
  Start();
  ASSERT_FALSE(TGLView::getInstance()->IsKeyboardExposed());
  recorder.events.clear();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_TAB;
  delegate->HandleSystemEvent(key);
  key.key.keysym.sym = SDLK_DELETE;
  delegate->HandleSystemEvent(key);
  ASSERT_EQ(recorder.Types(), (std::vector<int>{TEvent::kKeyDown, TEvent::kChar, TEvent::kKeyUp,
                                                TEvent::kKeyDown, TEvent::kKeyUp}));
  EXPECT_EQ(recorder.events[1].code, kKeyTab);
  EXPECT_EQ(recorder.events[3].code, kKeyDelete);
}

TEST_F(LaunchedDelegateTest, UrlsWaitForThePlatform) {
  delegate->sendHandleOpenURLEventToApp("nelotable://a");
  EXPECT_TRUE(recorder.events.empty());
  Start();
  auto urls = [&] {
    std::vector<shell_testing::TSeenEvent> found;
    for (const auto& e : recorder.events) {
      if (e.type == TEvent::kHandleOpenUrl) found.push_back(e);
    }
    return found;
  };
  // Retried every 0.15 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (urls().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    delegate->FireDueTimers();
  }
  ASSERT_EQ(urls().size(), 1u);
  EXPECT_STREQ(urls()[0].text.c_str(), "nelotable://a");
  delegate->sendOpenURLEventToApp("nelotable://b");
  EXPECT_EQ(recorder.events.back().type, TEvent::kOpenUrl);
}

bool gSawUserData = false;

TEST_F(LaunchedDelegateTest, NotificationUserDataLastsForTheEvent) {
  Start();
  TPlatformCallbacks callbacks;
  callbacks.event = [](const TEvent* e) {
    if (e->type != TEvent::kNotificationLaunch) return 0;
    const auto* data = TAppDelegate::getInstance()->launchedFromNotificationUserData();
    gSawUserData = data && data->at("kind") == str("reminder");
    return 0;
  };
  SetUpPlatformMain(0, nullptr, callbacks);
  delegate->sendLaunchedFromLocalNotificationEventToApp({{"kind", "reminder"}});
  EXPECT_TRUE(gSawUserData);
  EXPECT_EQ(delegate->launchedFromNotificationUserData(), nullptr);
}

// A button as the player presses it through the shell: the mouse and a touch screen's finger as
// the desktop delivers them, handed on as the game's event entry hands them.
class ShellButtonTest : public testing::WindowManagerTest {
 protected:
  void SetUp() override {
    WindowManagerTest::SetUp();
    platform = kxtest::MakePlatform();
    dialog = PushDialog("dialog");
    auto* panel = new testing::TLogWindow(&log, "panel", 0, 0, 500, 500);
    panel->consumeMessages = true;
    dialog->AddChild(panel, true);
    button = static_cast<TButton*>(TButton::Create());
    button->SetName("go");
    panel->AddChild(button, true);
    button->SetPosition(100, 100);
    button->SetSize(80, 40);
    shell.emplace();
    ASSERT_TRUE(shell->IsValid());
  }
  void TearDown() override {
    shell.reset();
    TTouchDispatcher::GetInstance()->CancelAllTouches();
    TKxVectorList<Touch> none;
    TTouchDispatcher::GetInstance()->Dispatch(none);
    platform.reset();
  }

  // The button's presses that reached its panel since the last look.
  size_t Clicks() {
    manager.DispatchMessages();
    const std::string click = "panel:message " + std::to_string(TMessage::kButtonPress) + " go";
    const auto clicks = static_cast<size_t>(std::count(log.begin(), log.end(), click));
    log.clear();
    return clicks;
  }

  std::unique_ptr<TPlatform> platform;
  TModalWindow* dialog = nullptr;
  TButton* button = nullptr;
  std::optional<kxtest::TShellInput> shell;
};

// A press ends only with its release on the button to click it: the focus lost, or the pointer
// gone out of the window and released off it, leave the button unpressed and silent.
TEST_F(ShellButtonTest, APressLetGoOtherwiseThanByItsReleaseOnTheButtonNeverClicks) {
  const TPoint on(140, 120);
  const TPoint outside(-20, 900);
  shell->Press(on);
  shell->Release(on);
  EXPECT_EQ(Clicks(), 1u) << "a click through the shell";

  const struct {
    const char* what;
    bool finger;
    std::function<void()> end;
  } kCases[] = {
      {"the focus lost, the release after it", false,
       [&] {
         shell->LoseFocus();
         shell->Release(on);
       }},
      {"the pointer out of the window, the release outside", false,
       [&] {
         shell->Leave();
         shell->Move(outside);
         shell->Release(outside);
       }},
      {"a finger whose touch the focus loss cancels", true,
       [&] {
         shell->LoseFocus();
         shell->Finger(Touch::kEnded, on);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.finger) {
      shell->Finger(Touch::kBegan, on);
    } else {
      shell->Press(on);
    }
    ASSERT_EQ(button->GetButtonState(), TButton::kPressed);
    c.end();
    EXPECT_EQ(button->GetButtonState(), TButton::kNormal);
    EXPECT_FALSE(dialog->IsMouseTracker(button));
    EXPECT_EQ(Clicks(), 0u);
  }
  shell->Press(on);
  shell->Release(on);
  EXPECT_EQ(Clicks(), 1u) << "the next press clicks again";
}

TEST_F(LaunchedDelegateTest, TheLatestNotificationDueAtAnActivationFollowsItAsEvent18WithItsText) {
  TWallClock::THook clock(1700000000);
  TLocalNotifications::ScheduleLocalNotification("A week", 604800, {});
  TLocalNotifications::ScheduleLocalNotification("Three days", 259200, {{"kind", "reminder"}});
  TLocalNotifications::ScheduleLocalNotification("A day", 86400, {});
  // Four days later the program starts.
  clock.Set(1700000000 + 4 * 86400);
  delegate->applicationDidBecomeActive();
  Start();
  ASSERT_EQ(recorder.Types(), (std::vector<int>{TEvent::kInitDone, TEvent::kActivation,
                                                TEvent::kNotificationLaunch}));
  EXPECT_STREQ(recorder.events[2].text.c_str(), "Three days");
  // Both due ones were taken; the week's is left for the game to cancel or keep.
  const auto left = TLocalNotifications::GetScheduledNotifications();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_STREQ(left[0].body.c_str(), "A week");

  // Back from the background with nothing due: no event 18.
  delegate->applicationWillResignActive();
  recorder.events.clear();
  delegate->applicationDidBecomeActive();
  EXPECT_EQ(recorder.Types(), std::vector<int>{TEvent::kActivation});
  // A week on, the last one comes when the application is active again.
  clock.Set(1700000000 + 8 * 86400);
  delegate->applicationWillResignActive();
  recorder.events.clear();
  delegate->applicationDidBecomeActive();
  ASSERT_EQ(recorder.Types(), (std::vector<int>{TEvent::kActivation, TEvent::kNotificationLaunch}));
  EXPECT_STREQ(recorder.events[1].text.c_str(), "A week");
  EXPECT_TRUE(TLocalNotifications::GetScheduledNotifications().empty());
}

// The whole application loop, headless.
struct TLoopRecord {
  int inits = 0;
  int updates = 0;
  int draws = 0;
  std::vector<std::pair<int, int>> notifies;
  std::vector<int> events;
  int exitAfterUpdates = 3;
};
TLoopRecord* gLoop = nullptr;

int RunLoop(TLoopRecord& record) {
  gLoop = &record;
  PinGLDriver();
  std::string program = "prog";
  char* argv[] = {program.data()};
  const int status = PlatformMain(
      1, argv,
      [](const char*) {
        ++gLoop->inits;
        return true;
      },
      [](const TEvent* e) {
        gLoop->events.push_back(e->type);
        return 0;
      },
      [] { ++gLoop->draws; },
      [](float) {
        if (++gLoop->updates == gLoop->exitAfterUpdates) TPlatform::GetInstance()->RequestExit();
      },
      [](int code, int value) { gLoop->notifies.emplace_back(code, value); }, 1);
  gLoop = nullptr;
  ResetPlatformMain();
  return status;
}

TEST(ApplicationLoop, RunsFramesAndExitsWithStatusZeroOnRequest) {
  TLoopRecord record;
  std::vector<std::string> lines;
  {
    TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(RunLoop(record), 0);
  }
  // A plain line of the engine's own.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "The application (or the Fernwick engine itself) has requested "
                      "termination."),
            lines.end());
  for (const std::string& line : lines) EXPECT_EQ(line.find("http"), std::string::npos) << line;
  EXPECT_EQ(record.inits, 1);
  EXPECT_EQ(record.updates, 3);
  // Headless, the frames after the first wait for the refresh period.
  EXPECT_GE(record.draws, 1);
  EXPECT_EQ(record.notifies, (std::vector<std::pair<int, int>>{{0, 5}}));
  ASSERT_GE(record.events.size(), 2u);
  EXPECT_EQ(record.events[0], TEvent::kInitDone);
  EXPECT_EQ(record.events[1], TEvent::kActivation);
  EXPECT_EQ(TPlatform::GetInstance(), nullptr);
  EXPECT_EQ(TIPhoneDisplay::GetInstance(), nullptr);
  EXPECT_EQ(TGLView::getInstance(), nullptr);
}

// Headless, presenting does not wait: the frame tick keeps the display's rate (60 Hz when
// unknown) while updates still see the real time between frames.
struct TPacedRun {
  int updates = 0;
  double seconds = 0;
  uint32_t firstMs = 0;
  uint32_t lastMs = 0;
  bool paced = false;
};
TPacedRun* gPaced = nullptr;

TEST(ApplicationLoop, WithoutAWaitingPresentFramesComeAtTheRefreshRate) {
  TPacedRun run;
  gPaced = &run;
  PinGLDriver();
  std::string program = "prog";
  char* argv[] = {program.data()};
  const int status = PlatformMain(
      1, argv, [](const char*) { return true; }, [](const TEvent*) { return 0; }, [] {},
      [](float seconds) {
        const uint32_t now = TSystem::GetMilliseconds();
        if (gPaced->updates++ == 0) {
          gPaced->firstMs = now;
        } else {
          gPaced->seconds += seconds;
        }
        gPaced->lastMs = now;
        const TAppController* controller = TAppDelegate::getInstance()->GetAppController();
        gPaced->paced = controller && controller->GetPacer().IsPacing();
        // Half a second, or a bound on a machine too busy to keep up.
        if (gPaced->seconds >= 0.5 || gPaced->updates > 200) {
          TPlatform::GetInstance()->RequestExit();
        }
      },
      [](int, int) {}, 1);
  gPaced = nullptr;
  ResetPlatformMain();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(run.paced);
  // 30 frames in half a second at 60 Hz; a busy machine may draw fewer, never many more.
  EXPECT_LE(run.updates, 40);
  EXPECT_GE(run.updates, 8);
  // The updates add up to the time that passed.
  EXPECT_NEAR(run.seconds, (run.lastMs - run.firstMs) / 1000.0, 0.02);
}

TEST(ApplicationLoop, NoWindowRunsInitThenEndsWithStatusZero) {
  TLoopRecord record;
  TPlatform::SetSetting("nowindow", "1");
  EXPECT_EQ(RunLoop(record), 0);
  EXPECT_EQ(record.inits, 1);
  EXPECT_EQ(record.updates, 0);
  EXPECT_EQ(record.notifies.size(), 1u);
}

}  // namespace
}  // namespace FW51
