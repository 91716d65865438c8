/*
 * Sends hand-made engine events through HandleAppEvent in a started game and checks what comes
 * out: posted messages, status blocks, scheduled reminders, Lua calls, the cursor and the
 * comic-screen clock. Platform time is hooked and moved by hand, so an absence of twenty minutes
 * takes no real time. Posted messages wait in the window manager until Delivered dispatches them,
 * which lets a test look at both the waiting count and the delivered types.
 */
#include "game/app/app_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/platform.h"
#include "game/screens/main_menu.h"
#include "game/screens/mouse_cursor.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/profiles_module.h"
#include "game/testing/app_test_support.h"
#include "platform/local_notifications.h"
#include "script/clock.h"
#include "windows/event.h"
#include "windows/message.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_test_support.h"

namespace {

using app_test::GameTest;
using FW51::TEvent;
using FW51::TLocalNotifications;

// Keeps the type of every message the window manager delivers to its listeners.
class TMessageTypes : public FW51::TMessageListener {
 public:
  // Keeps a plain pointer, so the vector must outlive the listener's last message; the fixture's
  // own member serves for that.
  explicit TMessageTypes(std::vector<int>* types) : types(types) {}
  bool OnMessage(FW51::TMessage* message) override {
    types->push_back(message->type);
    return false;
  }
  std::vector<int>* types;
};

// Notes how many messages were waiting when the heartbeat began.
class THeartbeatWatch : public TGameStateHandler {
 public:
  // The count is shared because the handler stays registered after the test body ends, when a
  // plain local would be gone.
  THeartbeatWatch(FW51::TWindowManager* windows, std::shared_ptr<int> waiting)
      : windows(windows), waiting(std::move(waiting)) {}
  bool OnState(const FW51::str& name, const FW51::str& value) override {
    // A block starts with the pair "begin-status" and its name, so the count is taken before any
    // heartbeat value is written.
    if (name == FW51::str("begin-status") && value == FW51::str("Heartbeat_Device")) {
      *waiting = static_cast<int>(windows->GetPostedMessageCount());
    }
    return false;
  }
  FW51::TWindowManager* windows;
  std::shared_ptr<int> waiting;
};

// Claims every touch.
class TClaimingHandler : public FW51::TTouchHandler {
 public:
  bool OnTouchBegan(FW51::TTrackedTouch*) override { return true; }
  bool OnTouchChanged(FW51::TTrackedTouch*) override { return true; }
};

class AppEventsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartGame();
    windows->AddMessageListener(new TMessageTypes(&messages));
    states->clear();
  }
  void TearDown() override {
    // Gives up the hooked time before the game is shut down; left to the member's destructor, that
    // would happen after the shutdown.
    now.reset();
    GameTest::TearDown();
  }

  int Send(int type, int code = 0) {
    TEvent event;
    event.type = type;
    event.code = code;
    return HandleAppEvent(platform.get(), event);
  }
  int Background() { return Send(TEvent::kActivation, 0); }
  int Foreground() { return Send(TEvent::kActivation, 1); }
  // The types of the messages delivered at the next update.
  std::vector<int> Delivered() {
    // Swapping empties the fixture's list, so the next call returns just what was delivered since
    // this one.
    windows->DispatchMessages();
    std::vector<int> delivered;
    delivered.swap(messages);
    return delivered;
  }

  std::vector<int> messages;
  // What the test's windows saw; they live as long as the platform.
  std::vector<std::string> log;
  // Must not start at 0, since a background time of 0 means there was none. It is made before
  // SetUp, so the game starts under it too.
  std::unique_ptr<FW51::TClock::TPlatformTimeHook> now =
      std::make_unique<FW51::TClock::TPlatformTimeHook>(100000);
};

TEST_F(AppEventsTest, MovingToTheBackgroundPostsTwoMessagesAndKeepsTheReminders) {
  // Drops reminders left from before, so the count of three below belongs to this move.
  TLocalNotifications::CancelAllLocalNotifications();
  EXPECT_EQ(Background(), 1);
  EXPECT_EQ(Delivered(), (std::vector<int>{kAppBackgroundMessage, kAppBackgroundMessage}));
  EXPECT_EQ(GetBackgroundTime(), 100000u);
  const std::vector<TLocalNotifications::TNotification> kept =
      TLocalNotifications::GetScheduledNotifications();
  // They are kept with the longest wait first. Measured against the one-day reminder, the week
  // fires 518400 seconds later and the three days 172800 seconds later.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].body, FW51::str("A week"));
  EXPECT_EQ(kept[1].body, FW51::str("Three days"));
  EXPECT_EQ(kept[2].body, FW51::str("One day"));
  // Each is scheduled from the clock's second as it is written, which may tick in between.
  EXPECT_NEAR(kept[0].fireTime - kept[2].fireTime, 604800 - 86400, 1);
  EXPECT_NEAR(kept[1].fireTime - kept[2].fireTime, 259200 - 86400, 1);
  // The heartbeat belongs to the return, not to the move away.
  EXPECT_TRUE(Blocks("Heartbeat_Device").empty());
}

TEST_F(AppEventsTest, ComingBackPostsOneMessageBeforeTheHeartbeatAndCancelsTheReminders) {
  // Starts at -1, a count the queue cannot have, so a heartbeat that never came would show.
  auto waiting = std::make_shared<int>(-1);
  FW51::TGameState::AddHandler(new THeartbeatWatch(windows, waiting));
  FW51::TPlatform::SetSetting("device.model", "Test Phone");
  FW51::TPlatform::SetSetting("device.systemVersion", "6.1");
  Background();
  // Delivers the two background messages first; otherwise three would be waiting at the heartbeat
  // instead of one.
  Delivered();
  ASSERT_EQ(TLocalNotifications::GetScheduledNotifications().size(), 3u);
  EXPECT_EQ(Foreground(), 1);
  EXPECT_EQ(*waiting, 1);
  EXPECT_EQ(Delivered(), std::vector<int>{kAppForegroundMessage});
  EXPECT_TRUE(TLocalNotifications::GetScheduledNotifications().empty());
  const std::vector<std::vector<std::string>> beats = Blocks("Heartbeat_Device");
  ASSERT_EQ(beats.size(), 1u);
  const std::vector<std::string> expected = {
      "begin-status=Heartbeat_Device", "add-value=none",          "add-value=Test Phone",
      "add-value=6.1",                 "add-value=0",             "add-value=Not Supported",
      "end-status=Heartbeat_Device"};
  EXPECT_EQ(beats[0], expected);
  // The memory report comes once per store.
  Foreground();
  EXPECT_EQ(Blocks("NelosInsanityLevel").size(), 1u);
  // The second return had no move to the background before it and still sends a heartbeat.
  EXPECT_EQ(Blocks("Heartbeat_Device").size(), 2u);
}

TEST_F(AppEventsTest, OnlyALongStayAwayEndsTheFirstLaunch) {
  ASSERT_TRUE(IsFirstLaunch());
  Background();
  // 1199999 ms away, one short of the limit.
  now->Advance(kLongAbsenceMs - 1);
  Foreground();
  EXPECT_TRUE(IsFirstLaunch());
  // Stamps the time anew, so the second absence is measured by itself and not added to the first.
  // It lasts exactly the limit, which is enough.
  Background();
  now->Advance(kLongAbsenceMs);
  Foreground();
  EXPECT_FALSE(IsFirstLaunch());
}

TEST_F(AppEventsTest, ABackgroundTimeOfZeroNeverCounts) {
  // The move to the background is now stamped 0, which reads as no stamp at all, so even 2400000
  // ms away must not end the first launch.
  now->Set(0);
  ASSERT_TRUE(IsFirstLaunch());
  Background();
  now->Advance(2 * kLongAbsenceMs);
  Foreground();
  EXPECT_TRUE(IsFirstLaunch());
  // A return without a move to the background first counts nothing either.
  ResetBackgroundTime();
  // The clock stands at 2400000 here, so subtracting a stamp of 0 would look like a long absence
  // if zero were not ruled out first.
  Foreground();
  EXPECT_TRUE(IsFirstLaunch());
}

TEST_F(AppEventsTest, TouchesGoOnlyToTheTouchDispatcher) {
  TEvent touches;
  touches.type = TEvent::kTouches;
  touches.touches = std::make_shared<FW51::TKxVectorList<TEvent::TTouchInfo>>();
  TEvent::TTouchInfo touch;
  touch.id = 7;
  touches.touches->PushBack(touch);
  // No handler claims the touch, so the dispatcher's answer comes back as 0.
  EXPECT_EQ(HandleAppEvent(platform.get(), touches), 0);
  {
    // Confined to this block, so the claimer is gone before the last check.
    TClaimingHandler claimer;
    // A new id makes this a fresh touch and not more of touch 7, which nobody claimed.
    touch.id = 8;
    touches.touches->Clear();
    touches.touches->PushBack(touch);
    EXPECT_EQ(HandleAppEvent(platform.get(), touches), 1);
  }
  // The list pointer is left null here, unlike the lists above, and the answer is 0.
  TEvent empty;
  empty.type = TEvent::kTouches;
  EXPECT_EQ(HandleAppEvent(platform.get(), empty), 0);
}

TEST_F(AppEventsTest, OtherEventsReachTheWindowsAndAnEventOfTypeZeroNobody) {
  auto* focus = new FW51::testing::TLogWindow(&log, "focus", 0, 0, 10, 10);
  root->AddChild(focus, true);
  // The key is expected in the log of the window with the focus, so one is set up for it.
  windows->SetFocus(focus);
  TEvent key;
  key.type = TEvent::kKeyDown;
  key.code = 'a';
  EXPECT_EQ(HandleAppEvent(platform.get(), key), 1);
  // The character 'a' has code 97, which is the number the window logs.
  EXPECT_NE(std::find(log.begin(), log.end(), "focus:key 97 0"), log.end());
  log.clear();
  // The same event with just its type changed is stopped early: the answer is 0 and the focused
  // window logs nothing.
  key.type = TEvent::kScriptResume;
  EXPECT_EQ(HandleAppEvent(platform.get(), key), 0);
  EXPECT_TRUE(log.empty());
  // A type with no branch of its own still counts as handled.
  EXPECT_EQ(Send(99), 1);
}

// A window over which the mouse shows the click pointer.
class TClickCursorWindow : public FW51::testing::TLogWindow {
 public:
  using TLogWindow::TLogWindow;
  bool OnPointerQuery(const FW51::TPoint&) override {
    TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kClick);
    return true;
  }
};

// The mouse's hover keeps the cursor a window chose for it, and shows the arrow where none did.
TEST_F(AppEventsTest, AHoverThatNoWindowAnswersShowsTheArrow) {
  // The window covers x from 0 to 10, so the hover at 5 meets it and the one at 50 misses it.
  root->AddChild(new TClickCursorWindow(&log, "click", 0, 0, 10, 10), true);
  TMouseCursor* cursor = TMouseCursor::GetInstance();
  const struct {
    int x;
    int cursor;
  } kCases[] = {{5, TMouseCursor::kClick}, {50, TMouseCursor::kArrow}};
  for (const auto& c : kCases) {
    // Starts from a cursor that neither case expects, so one left untouched would fail both.
    cursor->SetCursor(TMouseCursor::kGrab);
    TEvent hover;
    hover.type = TEvent::kPointerQuery;
    hover.x = c.x;
    hover.y = 5;
    HandleAppEvent(platform.get(), hover);
    EXPECT_EQ(cursor->GetCurrent(), c.cursor) << c.x;
  }
}

TEST_F(AppEventsTest, AURLThatFailedToOpenShowsTheConnectionNotice) {
  Eval("calls = ''\n"
       "function PopModal(name) calls = calls .. 'pop ' .. name .. ';' end\n"
       "function DoModal(file) calls = calls .. 'open ' .. file .. ';' end\n");
  EXPECT_EQ(Send(TEvent::kUrlFailed), 1);
  // The waiting notice must be closed before the failure notice opens.
  EXPECT_EQ(Eval("return calls"), "pop connecting;open scripts/connection_failed.lua;");
}

TEST_F(AppEventsTest, AURLThatOpenedClosesTheConnectionNotice) {
  Eval("calls = ''\n"
       "function PopModal(name) calls = calls .. 'pop ' .. name .. ';' end\n"
       "function DoModal(file) calls = calls .. 'open ' .. file .. ';' end\n");
  EXPECT_EQ(Send(TEvent::kUrlOpened), 1);
  // One pop and no open: success closes the wait without showing anything new.
  EXPECT_EQ(Eval("return calls"), "pop connecting;");
}

TEST_F(AppEventsTest, ALaunchFromANotificationIsReportedWithTheTime) {
  // Holds the clock still, so the stamp worked out for the comparison equals the one in the block.
  TCurrentTimeHook time(1700000000);
  EXPECT_EQ(Send(TEvent::kNotificationLaunch), 1);
  const std::vector<std::vector<std::string>> blocks = Blocks("Launched Via Notification");
  ASSERT_EQ(blocks.size(), 1u);
  const std::vector<std::string> expected = {
      "begin-status=Launched Via Notification",
      std::string("add-value=") + GetCurrentTimeStamp().c_str(),
      "end-status=Launched Via Notification"};
  EXPECT_EQ(blocks[0], expected);
}

// Each of the last three cases breaks one condition, asked, switched on or a text, and that alone
// must keep the reminder from waiting.
TEST_F(AppEventsTest, AReminderThatCameDueWaitsForTheMenuOnlyForAPlayerWhoWantsReminders) {
  struct Case {
    const char* what;
    bool asked;
    bool on;
    const char* text;
    const char* waiting;
  };
  const Case cases[] = {
      {"asked and answered yes", true, true, "One day", "One day"},
      {"switched off since", true, false, "One day", ""},
      {"never asked", false, true, "One day", ""},
      {"a launch without a text", true, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The waiting reminder is static and outlasts a case, so "One day" from the first would
    // otherwise show up in the next.
    TMainMenu::ResetFirstMenuForTests();
    FW51::TPrefsBase* prefs = TProfilesModule::GetInstance()->GetPrefs();
    // Writes the stored answer directly, in the section shared by the profiles, in place of
    // showing the alert.
    prefs->SetInt(TGameSession::kNotificationAlertKey, c.asked ? 1 : 0,
                  TProfilesModule::kSharedSection, true);
    TGameSession::GetInstance()->SetNotificationsEnabled(c.on);
    TEvent event;
    event.type = TEvent::kNotificationLaunch;
    event.text = c.text;
    // The event counts as handled whether or not its reminder is kept.
    EXPECT_EQ(HandleAppEvent(platform.get(), event), 1);
    EXPECT_EQ(TMainMenu::GetWaitingReminder(), FW51::str(c.waiting));
  }
  // Leaves no reminder behind for tests that run later in the same process.
  TMainMenu::ResetFirstMenuForTests();
}

TEST_F(AppEventsTest, TheComicScreenTimerRunsWhileTheScriptsSaySo) {
  // An event of no interest to the tracker is enough to have it made and its Lua globals bound.
  Send(TEvent::kMemoryWarning);
  TPlayTimeTracker* tracker = TPlayTimeTracker::GetInstance();
  EXPECT_TRUE(tracker->GetComicScreenClock()->IsPaused());
  Call("StartComicScreenTimer");
  EXPECT_FALSE(tracker->GetComicScreenClock()->IsPaused());
  now->Advance(250);
  Call("PauseComicScreenTimer");
  now->Advance(1000);
  // The 250 ms between start and pause count; the 1000 ms after the pause do not.
  EXPECT_EQ(tracker->GetComicScreenClock()->GetTime(), 250u);
}

}  // namespace
