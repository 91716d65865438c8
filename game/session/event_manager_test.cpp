/*
 * Exercises the event bus with handlers that log their name and the event type, so that one list
 * of strings shows who was called and in what order. The fixture makes a new bus for each test and
 * destroys it afterwards; a test that destroys the bus itself makes another and points bus at it
 * again. The last test reaches the bus through touches and the swipe gesture instead of calling
 * Post, and resets the shared touch dispatcher before and after.
 */
#include "game/session/event_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform.h"
#include "windows/event.h"
#include "script/lua_table.h"
#include "windows/screen.h"
#include "script/script.h"
#include "windows/swipe_gesture.h"
#include "windows/swipe_window.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_manager.h"
#include "script/window_style.h"
#include "testing/engine_platform.h"

namespace {

using FW51::TEvent;

// Logs "<name>:<event type>" and then runs its action. The action runs from a copy, so that it
// may replace or clear itself while it runs.
class TRecorder : public TEventHandler {
 public:
  TRecorder(const char* name, std::vector<std::string>* log) : name(name), log(log) {}
  void OnEvent(const TEvent& event) override {
    log->push_back(name + ":" + std::to_string(event.type));
    if (const std::function<void()> run = action) run();
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> action;
};

// The dispatcher outlives the tests: leave it without touches.
void ResetDispatcher() {
  FW51::TTouchDispatcher* d = FW51::TTouchDispatcher::GetInstance();
  d->CancelAllTouches();
  FW51::TKxVectorList<FW51::TEvent::TTouchInfo> none;
  d->Dispatch(none);
  d->ApplyPendingChanges();
}

TEvent Event(int type) {
  TEvent event;
  event.type = type;
  return event;
}

class EventManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TEventManager::Create();
    bus = TEventManager::GetInstance();
  }
  void TearDown() override { TEventManager::Destroy(); }

  TEventManager* bus = nullptr;
  std::vector<std::string> log;
};

TEST_F(EventManagerTest, HandlersAreCalledInSubscriptionOrderForTheirIdsOnly) {
  TRecorder a("A", &log), b("B", &log), c("C", &log);
  bus->Subscribe(&a, 7);
  bus->Subscribe(&b, 7);
  bus->Subscribe(&c, 7);
  // B now stands in two lists. The id is a plain signed key, so a negative one works like the
  // others.
  bus->Subscribe(&b, -3);
  bus->Post(Event(7));
  bus->Post(Event(-3));
  // Nobody subscribed to 8, so this adds nothing to the log.
  bus->Post(Event(8));
  EXPECT_EQ(log, (std::vector<std::string>{"A:7", "B:7", "C:7", "B:-3"}));

  // Emptied ids stay without calling anybody.
  bus->UnsubscribeAll(&b);
  log.clear();
  bus->Post(Event(-3));
  bus->Post(Event(7));
  EXPECT_EQ(log, (std::vector<std::string>{"A:7", "C:7"}));
}

TEST_F(EventManagerTest, TwiceSubscribedIsCalledTwiceAndUnsubscribeAllTakesOneEntry) {
  TRecorder a("A", &log), b("B", &log);
  bus->Subscribe(&a, 5);
  bus->Subscribe(&b, 5);
  bus->Subscribe(&a, 5);
  bus->Post(Event(5));
  EXPECT_EQ(log, (std::vector<std::string>{"A:5", "B:5", "A:5"}));
  // The list goes from A, B, A to B, A: the entry at the front is taken, and the one that is left
  // comes after B.
  bus->UnsubscribeAll(&a);
  log.clear();
  bus->Post(Event(5));
  EXPECT_EQ(log, (std::vector<std::string>{"B:5", "A:5"}));
}

TEST_F(EventManagerTest, ADestroyedHandlerIsNeverCalledAgain) {
  auto gone = std::make_unique<TRecorder>("G", &log);
  TRecorder stays("S", &log);
  bus->Subscribe(gone.get(), 5);
  bus->Subscribe(gone.get(), 9);
  // With two entries under 9, UnsubscribeAll would leave one behind; the destructor has to take
  // both.
  bus->Subscribe(gone.get(), 9);
  bus->Subscribe(&stays, 9);
  gone.reset();
  bus->Post(Event(5));
  bus->Post(Event(9));
  EXPECT_EQ(log, std::vector<std::string>{"S:9"});
  // One destroyed after the bus leaves quietly.
  auto late = std::make_unique<TRecorder>("L", &log);
  bus->Subscribe(late.get(), 1);
  TEventManager::Destroy();
  EXPECT_EQ(TEventManager::GetInstance(), nullptr);
  // The destructor asks for the bus, gets null and has no list to leave.
  late.reset();
  TEventManager::Create();
  bus = TEventManager::GetInstance();
}

TEST_F(EventManagerTest, ChangesDuringADeliveryTakeEffectAtOnce) {
  TRecorder a("A", &log), c("C", &log), d("D", &log);
  auto b = std::make_unique<TRecorder>("B", &log);
  bus->Subscribe(&a, 1);
  bus->Subscribe(b.get(), 1);
  bus->Subscribe(&c, 1);
  // A destroys B before B's turn, removes itself, subscribes D and posts a nested event.
  a.action = [&] {
    // B is still in the copied list of the running delivery, but its serial is gone from the
    // current one, so its turn is skipped.
    b.reset();
    bus->UnsubscribeAll(&a);
    // D is not in the copy that is being delivered, so its first call comes with the second event
    // 1.
    bus->Subscribe(&d, 1);
    a.action = nullptr;
    // The nested delivery finishes within A's turn, which is why "C:2" is logged before "C:1".
    bus->Post(Event(2));
  };
  bus->Subscribe(&c, 2);
  bus->Post(Event(1));
  EXPECT_EQ(log, (std::vector<std::string>{"A:1", "C:2", "C:1"}));
  log.clear();
  bus->Post(Event(1));
  EXPECT_EQ(log, (std::vector<std::string>{"C:1", "D:1"}));

  // A handler that ends the bus ends the delivery.
  c.action = [] { TEventManager::Destroy(); };
  log.clear();
  // D stands after C in the list but gets no call, because Post returns once C has deleted the
  // bus.
  bus->Post(Event(1));
  EXPECT_EQ(log, std::vector<std::string>{"C:1"});
  TEventManager::Create();
  bus = TEventManager::GetInstance();
}

// The bus is the swipe gestures' poster: a swipe window coming to rest reaches its subscribers.
TEST_F(EventManagerTest, ASwipeWindowComingToRestDelivers1000027) {
  ResetDispatcher();
  const auto platform = kxtest::MakePlatform();
  FW51::TWindowManager manager;
  auto* root = new FW51::TScreen();
  manager.SetRootWindow(root);
  root->SetSize(1024, 768);
  auto* viewport = new FW51::TWindow();
  root->AddChild(viewport, true);
  viewport->SetSize(400, 300);
  FW51::TScript script;
  script.DoLuaString("return { decay = 0.5 }", -1, 1);
  FW51::TLuaTable spec(script.GetLuaState());
  FW51::TWindowStyle style(&spec);
  auto* window = static_cast<FW51::TSwipeWindow*>(FW51::TSwipeWindow::Create());
  window->SetFlags(window->GetFlags() | FW51::TWindow::kFlagBeforeInit |
                   FW51::TWindow::kFlagBeforePostChildrenInit);
  viewport->AddChild(window, true);
  window->Init(style);
  window->SetSize(800, 300);
  window->PostChildrenInit(style);

  TRecorder listener("L", &log);
  // Only the end event is subscribed, so the log shows nothing else the touches may cause.
  bus->Subscribe(&listener, FW51::TSwipeGesture::kSwipeEndEvent);
  auto touch = [](int phase, int x, unsigned time) {
    FW51::TEvent::TTouchInfo info;
    info.id = 1;
    info.phase = phase;
    info.x = x;
    info.y = 100;
    info.time = time;
    FW51::TKxVectorList<FW51::TEvent::TTouchInfo> list;
    list.Add(info);
    FW51::TTouchDispatcher::GetInstance()->Dispatch(list);
  };
  using TInfo = FW51::TEvent::TTouchInfo;
  touch(TInfo::kBegan, 300, 0);
  // The last move is at 20 and the lift at 300, so the finger rests for 280 ms.
  touch(TInfo::kMoved, 200, 20);
  // Still for more than 100 ms before the lift: at rest at once.
  touch(TInfo::kEnded, 200, 300);
  EXPECT_EQ(log, std::vector<std::string>{"L:1000027"});
  // The finger went from 300 to 200, which drags the window to the left. At 800 wide in a viewport
  // of 400 it has room to follow.
  EXPECT_LT(window->GetRect().left, 0);

  // Without the bus the gestures post nowhere.
  TEventManager::Destroy();
  touch(TInfo::kBegan, 300, 400);
  touch(TInfo::kEnded, 300, 600);
  EXPECT_EQ(log.size(), 1u);
  // The new bus starts without subscriptions; the listener is still alive but no longer on any
  // list.
  TEventManager::Create();
  bus = TEventManager::GetInstance();
  ResetDispatcher();
}

}  // namespace
