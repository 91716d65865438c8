/*
 * Drives the window manager with real windows, made-up input events and posted messages, then
 * compares what logging windows and listeners wrote down, in order, with what is expected. Most
 * cases share a fixture that holds a manager and its root screen; the lifetime cases build their
 * own manager, and the later ones add a platform object and an offscreen GL surface whose pixels
 * are read back. Windows and listeners reach the manager through GetInstance, which answers with
 * the first one still alive, so a case must not leave a manager behind for the next. Several
 * windows count their destruction in an int of the test, which shows when a deferred deletion
 * really happens.
 */
#include "windows/window_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/key_names.h"
#include "core/platform.h"
#include "core/system.h"
#include "render/display.h"
#include "render/renderer.h"
#include "testing/engine_platform.h"
#include "testing/gl_context.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using testing::MakeEvent;
using testing::TLogListener;
using testing::TLogWindow;
using testing::WindowManagerTest;

// Setting the root window also pushes and activates it, so one window is at once the root, the top
// of the stack and the focus, and its clock is running.
TEST_F(WindowManagerTest, TheFirstManagerIsTheInstance) {
  EXPECT_EQ(TWindowManager::GetInstance(), &manager);
  EXPECT_EQ(manager.GetRootWindow(), root);
  EXPECT_EQ(manager.GetTopModal(), root);
  EXPECT_EQ(manager.GetFocus(), root);
  EXPECT_TRUE(root->GetClock()->IsStarted());
}

// The pushed window becomes a child of the old top, here the root. A tracked window of the old top
// hears OnMouseLeave at the push, since from then on pointer events go to the new top.
TEST_F(WindowManagerTest, PushModalNestsTheNewWindowAndPausesTheOldClock) {
  auto* tracked = new TLogWindow(&log, "tracked", 0, 0, 10, 10);
  root->AddChild(tracked, true);
  tracked->SetMouseTracking(true);

  auto* dialog = new TModalWindow();
  manager.PushModal(dialog);
  EXPECT_EQ(manager.GetTopModal(), dialog);
  EXPECT_EQ(dialog->GetParent(), root);
  EXPECT_EQ(manager.GetFocus(), dialog);
  // A window without a width takes its parent's size.
  EXPECT_EQ(dialog->GetRect(), TRect(0, 0, 1024, 768));
  // Only the clock of the new top runs on: the screen underneath is paused, not stopped, so that
  // it can go on once the dialog is gone.
  EXPECT_TRUE(root->GetClock()->IsPaused());
  EXPECT_FALSE(dialog->GetClock()->IsPaused());
  EXPECT_EQ(log, std::vector<std::string>{"tracked:leave"});
}

// A pop unlinks the window, empties its task list, gives the focus back to the window below and
// queues the popped one. The notice travels from the innermost child outwards: inner is told
// before outer.
TEST_F(WindowManagerTest, PopModalTellsTheWindowsBelowAndDefersTheDeletion) {
  int destroyed = 0;
  TModalWindow* dialog = PushDialog("dialog");
  auto* outer = new TLogWindow(&log, "outer", 0, 0, 10, 10);
  auto* inner = new TLogWindow(&log, "inner", 0, 0, 10, 10);
  outer->destroyed = &destroyed;
  dialog->AddChild(outer, true);
  outer->AddChild(inner, true);
  // The result is dropped: the call is made for its effect on the dialog's task list, which the
  // pop has to leave empty.
  dialog->GetAnimTask();

  manager.PopModal();
  EXPECT_EQ(manager.GetTopModal(), root);
  EXPECT_EQ(manager.GetFocus(), root);
  EXPECT_EQ(dialog->GetParent(), nullptr);
  EXPECT_EQ(dialog->GetTaskList()->GetTaskCount(), 0u);
  EXPECT_TRUE(manager.IsQueuedForDeletion(dialog));
  EXPECT_EQ(log, (std::vector<std::string>{"inner:modal closed", "outer:modal closed"}));
  // Nothing is deleted by the pop itself. A window may pop its own dialog from inside one of its
  // handlers, and an immediate delete would have that handler return into a freed object.
  EXPECT_EQ(destroyed, 0);
  manager.DeleteQueuedWindows();
  // Only the dialog was queued, yet outer is counted: deleting a window takes its children along.
  EXPECT_EQ(destroyed, 1);
}

// The stack is root, first, second, third, so it holds 4 entries. Popping to "second" removes
// third and second and leaves 2, root and first.
TEST_F(WindowManagerTest, DoPopModalPopsDownToTheMatch) {
  TModalWindow* first = PushDialog("first");
  TModalWindow* second = PushDialog("second");
  PushDialog("third");
  EXPECT_TRUE(first->GetClock()->IsPaused());

  // A key that matches nothing has to leave the stack alone, so the match must be found before the
  // first pop; popping while searching would empty the stack.
  manager.DoPopModal("nothing");
  EXPECT_EQ(manager.GetModalStack().size(), 4u);

  // The name of the window just below the top: the top and that one go.
  manager.DoPopModal("second");
  EXPECT_EQ(manager.GetTopModal(), first);
  EXPECT_EQ(manager.GetModalStack().size(), 2u);
  EXPECT_TRUE(manager.IsQueuedForDeletion(second));
  // The clock was paused when second was pushed over it; becoming the top again starts it.
  EXPECT_FALSE(first->GetClock()->IsPaused());

  // By id text.
  manager.DoPopModal(first->GetIdString());
  EXPECT_EQ(manager.GetTopModal(), root);
}

// The second call traces one line and adds no second queue entry, which would otherwise delete the
// same pointer twice.
TEST_F(WindowManagerTest, SafeDestroyWindowTwiceWarnsOnceAndDeletesOnce) {
  int destroyed = 0;
  auto* window = new TLogWindow(&log, "twice", 0, 0, 10, 10);
  window->destroyed = &destroyed;
  // Drops lines traced before this point, so the count of 1 below belongs to the two calls alone.
  lines.clear();
  manager.SafeDestroyWindow(window);
  manager.SafeDestroyWindow(window);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(Format("Warning:: Calling SafeDestroyWindow twice on the same "
                                         "window[%p:twice]",
                                         static_cast<const void*>(window))
                                      .c_str()));
  manager.DeleteQueuedWindows();
  EXPECT_EQ(destroyed, 1);
  // A second pass over the queue must find it empty; the count stays at 1.
  manager.DeleteQueuedWindows();
  EXPECT_EQ(destroyed, 1);
}

// The 3 counted windows are the queued one and the two modal ones. The root is on the stack too
// and goes with them, so the fixture's root pointer must not be used after the call.
TEST_F(WindowManagerTest, CloseAllWindowsDeletesTheQueueAndEveryModalWindow) {
  int destroyed = 0;
  auto* queued = new TLogWindow(&log, "queued", 0, 0, 10, 10);
  queued->destroyed = &destroyed;
  manager.SafeDestroyWindow(queued);
  for (const char* name : {"first", "second"}) {
    auto* modal = new TLogWindow(&log, name, 0, 0, 1024, 768);
    modal->destroyed = &destroyed;
    manager.PushModal(modal);
  }
  manager.CloseAllWindows();
  EXPECT_EQ(destroyed, 3);
  EXPECT_TRUE(manager.GetModalStack().empty());
  EXPECT_EQ(manager.GetTopModal(), nullptr);
}

TEST_F(WindowManagerTest, AWindowQueuedWhileStillLinkedLeavesItsParent) {
  int destroyed = 0;
  auto* parent = new TLogWindow(&log, "parent", 0, 0, 100, 100);
  auto* child = new TLogWindow(&log, "child", 0, 0, 10, 10);
  child->destroyed = &destroyed;
  root->AddChild(parent, true);
  parent->AddChild(child, true);
  // The child is still linked when it is queued. Its deletion has to take it out of the parent's
  // list, or the parent would keep a dangling child and delete it again later.
  manager.SafeDestroyWindow(child);
  manager.DeleteQueuedWindows();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(parent->GetChildren().empty());

  // Queued while still linked, behind its parent: deleted once, with the parent.
  auto* grand = new TLogWindow(&log, "grand", 0, 0, 10, 10);
  grand->destroyed = &destroyed;
  parent->AddChild(grand, true);
  root->RemoveChild(parent);
  manager.SafeDestroyWindow(parent);
  // The queue now holds parent, then grand. Deleting parent deletes grand as its child, and
  // grand's destructor has to take its own entry out of the queue before the queue reaches it. The
  // count goes from 1 to 2, not 3.
  manager.SafeDestroyWindow(grand);
  manager.DeleteQueuedWindows();
  EXPECT_EQ(destroyed, 2);
}

// The message is aimed at a child whose parent is queued. The child has no queue entry of its own,
// so the lookup has to cover windows that lie below a queued one. The message still arrives, but
// takes the way of one without a target: the listeners, then the focus window.
TEST_F(WindowManagerTest, AMessageToAWindowQueuedForDeletionArrivesUntargeted) {
  std::vector<std::string> seen;
  manager.AddMessageListener(new TLogListener(&seen));
  auto* parent = new TLogWindow(&log, "parent", 0, 0, 100, 100);
  auto* child = new TLogWindow(&log, "child", 0, 0, 10, 10);
  root->AddChild(parent, true);
  parent->AddChild(child, true);
  auto* focus = new TLogWindow(&log, "focus", 0, 0, 10, 10);
  focus->consumeMessages = true;
  root->AddChild(focus, true);
  manager.SetFocus(focus);
  // Removes the entry that gaining the focus wrote, so that only the message is compared.
  log.clear();

  manager.PostMessage(new TMessage(TMessage::kButtonPress, "late", child));
  // RemoveChild unlinks without deleting; from here on parent belongs to nobody until it is queued
  // on the next line.
  root->RemoveChild(parent);
  manager.SafeDestroyWindow(parent);
  manager.DispatchMessages();
  EXPECT_EQ(seen, std::vector<std::string>{"3 late"});
  EXPECT_EQ(log, std::vector<std::string>{"focus:message 3 late"});
}

// Code 65 is the letter A. The key down nobody handles becomes a message of type 4 named "raw:A";
// the character event and the key up post nothing. In the log the message stands before
// "field:char A", so it is delivered before the next event is routed.
TEST_F(WindowManagerTest, AnUnhandledKeyDownPostsItsRawCharacter) {
  std::vector<std::string> seen;
  manager.AddMessageListener(new TLogListener(&seen));
  auto* field = new TLogWindow(&log, "field", 0, 0, 10, 10);
  root->AddChild(field, true);
  manager.SetFocus(field);
  manager.HandleEvent(MakeEvent(TEvent::kKeyDown, 0, 0, 65));
  manager.HandleEvent(MakeEvent(TEvent::kChar, 0, 0, 65));
  manager.HandleEvent(MakeEvent(TEvent::kKeyUp, 0, 0, 65));
  EXPECT_EQ(seen, std::vector<std::string>{"4 raw:A"});
  // The message goes to the listeners, then up from the focus window.
  EXPECT_EQ(log, (std::vector<std::string>{"field:focus", "field:key 65 0", "field:message 4 raw:A",
                                           "field:char A"}));

  // Handled keys post nothing; without a focus window the top modal window gets the keys.
  seen.clear();
  // From now on the field takes key downs itself, so 66 must leave no message behind.
  field->handleKeys = true;
  manager.HandleEvent(MakeEvent(TEvent::kKeyDown, 0, 0, 66));
  manager.SetFocus(nullptr);
  manager.HandleEvent(MakeEvent(TEvent::kKeyDown, 0, 0, 67));
  EXPECT_TRUE(seen.empty());
}

TEST_F(WindowManagerTest, AnUnhandledSpecialKeyPostsItsName) {
  std::vector<std::string> seen;
  manager.AddMessageListener(new TLogListener(&seen));
  auto* field = new TLogWindow(&log, "field", 0, 0, 10, 10);
  root->AddChild(field, true);
  manager.SetFocus(field);
  // The function keys have consecutive codes, so kKeyF1 + 2 is F3. That its name is seen with no
  // further event shows that the message goes out within the same HandleEvent call.
  for (int key : {kKeyLeft, kKeyDelete, kKeyPaste, kKeyF1 + 2}) {
    manager.HandleEvent(MakeEvent(TEvent::kKeyDown, 0, 0, key));
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"4 key:Left", "4 key:Delete", "4 key:Paste", "4 key:F3"}));
}

// Windows get points relative to their own corner. The button lies at 50,60 in a dialog at
// 100,100, so its corner is at 150,160 on the surface and the point 160,170 arrives as 10,10.
TEST_F(WindowManagerTest, PointerEventsReachTheWindowUnderThePoint) {
  std::vector<std::string> seen;
  manager.AddMessageListener(new TLogListener(&seen));
  TModalWindow* dialog = PushDialog("dialog", 100, 100, 500, 500);
  auto* button = new TLogWindow(&log, "button", 50, 60, 150, 160);
  dialog->AddChild(button, true);
  // The press is handled and so posts nothing; only the release, which the button leaves
  // unhandled, turns into a message.
  button->handleDown = true;
  log.clear();

  manager.HandleEvent(MakeEvent(TEvent::kPointerDown, 160, 170));
  EXPECT_EQ(manager.GetHoverWindow(), button);
  manager.HandleEvent(MakeEvent(TEvent::kPointerUp, 160, 170));
  EXPECT_EQ(log, (std::vector<std::string>{"button:down 10,10", "button:up 10,10"}));
  // The release was not handled: "mouse:up".
  EXPECT_EQ(seen, std::vector<std::string>{"4 mouse:up"});
}

// The tracker covers 10 to 60, so the point 150,150 lies outside it, yet it is offered the move
// first, as 140,140. Because it handles the move, the window that really lies under the point
// hears nothing.
TEST_F(WindowManagerTest, TrackedWindowsGetPointerEventsFirst) {
  auto* tracker = new TLogWindow(&log, "tracker", 10, 10, 60, 60);
  auto* other = new TLogWindow(&log, "other", 100, 100, 200, 200);
  root->AddChild(tracker, true);
  root->AddChild(other, true);
  tracker->SetMouseTracking(true);
  tracker->handleMove = true;

  // Outside the tracker: it hears that the pointer left, and still sees the move.
  manager.HandleEvent(MakeEvent(TEvent::kPointerMove, 150, 150));
  EXPECT_EQ(log, (std::vector<std::string>{"tracker:leave", "tracker:move 140,140"}));

  // A tracker that stops tracking when the pointer leaves is passed over.
  log.clear();
  tracker->stopTrackingOnLeave = true;
  tracker->handleMove = false;
  // The tracker hears the leave again although the pointer was outside already: the notice is
  // repeated for a move outside as long as the window is tracked. The move then falls to other, at
  // 150 - 100 = 50.
  manager.HandleEvent(MakeEvent(TEvent::kPointerMove, 150, 150));
  EXPECT_EQ(log, (std::vector<std::string>{"tracker:leave", "other:move 50,50"}));
  EXPECT_FALSE(root->IsMouseTracker(tracker));
}

// One window takes itself off the tracking list from inside its OnMouseLeave. The pass runs over a
// snapshot, so b is still told, and b is the one entry left in the list.
TEST_F(WindowManagerTest, PointerGoneTellsEveryTrackedWindow) {
  auto* a = new TLogWindow(&log, "a", 0, 0, 10, 10);
  auto* b = new TLogWindow(&log, "b", 0, 0, 10, 10);
  root->AddChild(a, true);
  root->AddChild(b, true);
  a->SetMouseTracking(true);
  b->SetMouseTracking(true);
  a->stopTrackingOnLeave = true;
  manager.HandleEvent(MakeEvent(TEvent::kPointerGone));
  EXPECT_EQ(log, (std::vector<std::string>{"a:leave", "b:leave"}));
  EXPECT_EQ(root->GetTrackingList().size(), 1u);
}

// What a tracked window reads when it hears the pointer leave: whether a held pointer only went
// out of it (its press goes on) or the tracking ended.
class TLeaveWindow : public TLogWindow {
 public:
  using TLogWindow::TLogWindow;
  // The flag has to be read inside the handler, since it is set only while the notice is running.
  bool OnMouseLeave() override {
    Note(TWindowManager::GetInstance()->IsHeldPointerLeaving() ? "left, held" : "ended");
    return true;
  }
};

// Each case starts with a tracked window at 10 to 60 and ends its tracking or moves out of it. The
// point 300,300 lies outside the window; type -1 is no event but stands for pushing a dialog over
// it.
TEST_F(WindowManagerTest, OnlyAHeldPointerGoingOutLeavesATrackedWindowPressingOn) {
  const struct {
    const char* what;
    int type;
    const char* heard;
  } kCases[] = {{"a held move", TEvent::kPointerMove, "left, held"},
                {"the release", TEvent::kPointerUp, "left, held"},
                {"a new press", TEvent::kPointerDown, "ended"},
                {"a move with no press", TEvent::kPointerQuery, "ended"},
                {"the pointer gone", TEvent::kPointerGone, "ended"},
                {"a modal window over it", -1, "ended"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    auto* window = new TLeaveWindow(&log, "w", 10, 10, 60, 60);
    root->AddChild(window, true);
    window->SetMouseTracking(true);
    log.clear();
    if (c.type < 0) {
      PushDialog("dialog");
    } else {
      manager.HandleEvent(MakeEvent(c.type, 300, 300));
    }
    // Stops here on an empty log, because front() of an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    // Only the first entry counts: a tracked window may be offered the pointer event itself after
    // the leave.
    EXPECT_EQ(log.front(), std::string("w:") + c.heard);
    EXPECT_FALSE(manager.IsHeldPointerLeaving()) << "only during the notice";
    // The dialog has to go before the next round, so that the root is the top again and its
    // tracking list is the one in use.
    if (c.type < 0) manager.PopModal();
    // RemoveChild hands the window back to the caller, so it is deleted here; its destructor
    // clears what the manager still holds about it.
    root->RemoveChild(window);
    delete window;
  }
}

TEST_F(WindowManagerTest, OtherEventsGoToTheTopModalWindow) {
  std::vector<std::string> seen;
  manager.AddMessageListener(new TLogListener(&seen));
  // Queued before any event is sent; the activation event below has nothing to do with it and
  // still brings it out.
  manager.PostMessage(new TMessage(TMessage::kGeneric, "queued", nullptr));
  manager.HandleEvent(MakeEvent(TEvent::kActivation, 0, 0, 1));
  // Messages are delivered at the start of every event.
  EXPECT_EQ(seen, std::vector<std::string>{"0 queued"});
  manager.HandleEvent(MakeEvent(TEvent::kMemoryWarning));
  manager.HandleEvent(MakeEvent(TEvent::kScriptResume));
}

// The listener posts while the queue is being worked off, so the dispatch has to go on until the
// queue is empty rather than over the count it started with. "second" is seen in the same call and
// 0 messages remain.
TEST_F(WindowManagerTest, MessagesPostedWhileDispatchingAreDeliveredInTheSameCall) {
  class TChainListener : public TMessageListener {
   public:
    explicit TChainListener(std::vector<std::string>* seen) : seen(seen) {}
    bool OnMessage(TMessage* message) override {
      seen->push_back(message->name.c_str());
      if (message->name == "first") {
        TWindowManager::GetInstance()->PostMessage(new TMessage(0, "second", nullptr));
      }
      return true;
    }
    std::vector<std::string>* seen;
  };
  std::vector<std::string> seen;
  manager.AddMessageListener(new TChainListener(&seen));
  manager.PostMessage(new TMessage(0, "first", nullptr));
  manager.DispatchMessages();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(manager.GetPostedMessageCount(), 0u);
}

// The listener lives on the stack, which works only because removing it gives the ownership back;
// if it stayed in the list, the manager would delete it. The second removal finds no entry and
// answers false.
TEST_F(WindowManagerTest, RemovedListenersAreNoLongerOffered) {
  std::vector<std::string> seen;
  TLogListener listener(&seen);
  manager.AddMessageListener(&listener);
  EXPECT_TRUE(manager.RemoveMessageListener(&listener));
  EXPECT_FALSE(manager.RemoveMessageListener(&listener));
  manager.PostMessage(new TMessage(0, "x", nullptr));
  manager.DispatchMessages();
  EXPECT_TRUE(seen.empty());
}

// Before it is deleted, the field is the default focus, tracked, under the pointer and the target
// of a waiting message. Its destructor has to clear each of these references.
TEST_F(WindowManagerTest, DestroyedWindowsLeaveNoReferencesBehind) {
  TModalWindow* dialog = PushDialog("dialog");
  auto* field = new TLogWindow(&log, "field", 0, 0, 10, 10);
  dialog->AddChild(field, true);
  dialog->SetDefaultFocus(field);
  field->SetMouseTracking(true);
  manager.HandleEvent(MakeEvent(TEvent::kPointerMove, 5, 5));
  EXPECT_EQ(manager.GetHoverWindow(), field);
  manager.PostMessage(new TMessage(0, "to field", field));
  dialog->RemoveChild(field);
  delete field;
  // The focus becomes null; it is not passed on to the dialog.
  EXPECT_EQ(manager.GetFocus(), nullptr);
  EXPECT_EQ(dialog->GetDefaultFocus(), nullptr);
  EXPECT_EQ(manager.GetHoverWindow(), nullptr);
  EXPECT_TRUE(dialog->GetTrackingList().empty());
  // The message lost its target instead of reaching a deleted window.
  manager.DispatchMessages();
}

TEST_F(WindowManagerTest, WindowClassesAreRegisteredByTypeName) {
  EXPECT_EQ(manager.FindWindowClass("Window"), nullptr);
  manager.RegisterWindowClass("Window", &TWindow::Create);
  EXPECT_EQ(manager.FindWindowClass("Window"), &TWindow::Create);
}

// The counter and the log are declared outside the block because windows and listeners may write
// to them while the manager is being destroyed. The window counts once, as a child of the root
// screen that the destructor pops and deletes.
TEST(WindowManagerLifetimeTest, TheDestructorPopsAndDeletesEverything) {
  int destroyed = 0;
  std::vector<std::string> log;
  {
    TWindowManager manager;
    auto* screen = new TScreen();
    manager.SetRootWindow(screen);
    auto* window = new TLogWindow(&log, "w", 0, 0, 10, 10);
    window->destroyed = &destroyed;
    screen->AddChild(window, true);
    auto* dialog = new TModalWindow();
    manager.PushModal(dialog);
    manager.AddMessageListener(new TLogListener(&log));
    manager.PostMessage(new TMessage(0, "left over", nullptr));
    EXPECT_EQ(TWindowManager::GetInstance(), &manager);
  }
  EXPECT_EQ(destroyed, 1);
  // With the only manager gone the instance is null again, so a later manager can take the place.
  EXPECT_EQ(TWindowManager::GetInstance(), nullptr);
}

// No root window is set, so there is no top to route to, and both a pointer and a key event have
// to end before one is used.
TEST(WindowManagerLifetimeTest, EventsWithAnEmptyStackAreIgnored) {
  TWindowManager manager;
  manager.HandleEvent(MakeEvent(TEvent::kPointerDown, 1, 1));
  manager.HandleEvent(MakeEvent(TEvent::kKeyDown, 0, 0, 65));
  EXPECT_EQ(manager.GetTopModal(), nullptr);
}

// With a platform object: the frame's update and draw.

// A task of the main list that counts its runs.
class TCountTask : public TTask {
 public:
  explicit TCountTask(int* runs) : runs(runs) {}
  // Due in the update pass alone, so one Update gives exactly one run.
  bool IsDue(int pass) override { return pass == kUpdatePass; }
  bool DoTask() override {
    ++*runs;
    return true;
  }
  int* runs;
};

// Adds a platform object to the shared fixture. It is made after the manager and released in
// TearDown, while the manager, a member of the base, is still alive.
class PlatformWindowTest : public WindowManagerTest {
 protected:
  void SetUp() override {
    WindowManagerTest::SetUp();
    platform = kxtest::MakePlatform(nullptr, nullptr, nullptr);
  }
  void TearDown() override { platform.reset(); }

  std::unique_ptr<TPlatform> platform;
};

TEST(WindowManagerFrameTest, UpdateNeedsAPlatformObject) {
  TWindowManager manager;
  EXPECT_FALSE(manager.Update());
}

// One Update has to do all its jobs: run the main task list, deliver the message, run the top
// modal window's tasks and delete the queued window. The child's animation task runs through the
// dialog, which is the top.
TEST_F(PlatformWindowTest, UpdateRunsTasksMessagesAndDeletions) {
  int runs = 0;
  platform->AddTask(new TCountTask(&runs));
  std::vector<std::string> seen;
  manager.AddMessageListener(new TLogListener(&seen));
  manager.PostMessage(new TMessage(0, "queued", nullptr));
  TModalWindow* dialog = PushDialog("dialog");
  auto* window = new TLogWindow(&log, "w", 0, 0, 10, 10);
  dialog->AddChild(window, true);
  window->GetAnimTask();
  int destroyed = 0;
  auto* doomed = new TLogWindow(&log, "doomed", 0, 0, 10, 10);
  doomed->destroyed = &destroyed;
  // The window was never linked to a parent, so the queue is its only owner.
  manager.SafeDestroyWindow(doomed);

  EXPECT_TRUE(manager.Update());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"0 queued"});
  EXPECT_EQ(log, std::vector<std::string>{"w:animate"});
  EXPECT_EQ(destroyed, 1);
}

// Two ways to ask for the end of the program: the quit message, and an event that arrives while
// the top entry of the stack is null.
TEST_F(PlatformWindowTest, QuitNowAndANullTopEndTheProgram) {
  manager.PostMessage(new TMessage(TMessage::kQuitNow, "", nullptr));
  manager.DispatchMessages();
  EXPECT_TRUE(kxtest::ExitRequested());

  // Without this the request from the message would still be set and the second check would pass
  // by itself.
  kxtest::ClearExitRequest();
  // A null window is a real entry: it covers the root until PopModal takes it off again, after
  // which the root is the top.
  manager.PushModal(nullptr);
  EXPECT_EQ(manager.GetTopModal(), nullptr);
  manager.HandleEvent(MakeEvent(TEvent::kPointerDown, 1, 1));
  EXPECT_TRUE(kxtest::ExitRequested());
  manager.PopModal();
  EXPECT_EQ(manager.GetTopModal(), root);
}

// Drawing on the offscreen GL context.

// A window that fills its own rectangle with a colour.
class TFillWindow : public TLogWindow {
 public:
  TFillWindow(std::vector<std::string>* log, const char* n, int l, int t, int r, int b,
              TColor colour)
      : TLogWindow(log, n, l, t, r, b), colour(colour) {}
  // Draws from 0,0 and relies on the viewport having been moved to the window's place. A window
  // from 10 to 30 is 20 wide and fills 0 to 19, which are the surface pixels 10 to 29.
  void Draw() override {
    Note("draw");
    // FillRect takes an inclusive rectangle in viewport coordinates.
    TRenderer::FindInstance()->FillRect(TRect(0, 0, GetWidth() - 1, GetHeight() - 1), colour,
                                        nullptr);
  }
  TColor colour;
};

// Gives each case a surface of 64 by 64 pixels with its own renderer, platform object and manager,
// and a red root screen. A pixel that reads red is therefore one that no other window covered.
class WindowDrawTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    // The renderer needs a current GL context, so SetUp stops here when there is none.
    ASSERT_TRUE(context.IsValid());
    renderer = TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(TRect(0, 0, kSize, kSize));
    renderer->PushClipRect(TRect(0, 0, kSize, kSize));
    platform = kxtest::MakePlatform(nullptr, nullptr, nullptr);
    manager = std::make_unique<TWindowManager>();
    root = new TScreen();
    root->color = TColor(1, 0, 0, 1);
    manager->SetRootWindow(root);
  }
  // Goes in reverse order of SetUp: the manager first, as its destructor deletes the windows, and
  // the renderer last. The GL context is a member and outlives all of them.
  void TearDown() override {
    manager.reset();
    platform.reset();
    TRenderer::DeleteInstance();
  }

  kxtest::TImage DrawFrame() {
    manager->Draw();
    return kxtest::ReadPixels(0, 0, kSize, kSize, true);
  }

  // A modal window whose opaque background child covers it.
  TModalWindow* PushOpaqueDialog(const char* n, TColor colour) {
    // The dialog is given no size, so the push gives it its parent's, here the full surface, and
    // the background of 64 by 64 covers it.
    auto* dialog = new TModalWindow();
    dialog->SetName(n);
    manager->PushModal(dialog);
    auto* background = new TFillWindow(&log, n, 0, 0, kSize, kSize, colour);
    // Set before the child is added, so that it is in place when the child joins the dialog; the
    // dialog itself counts as opaque through it.
    background->SetFlags(background->GetFlags() | TWindow::kFlagOpaque);
    dialog->AddChild(background, true);
    return dialog;
  }

  static constexpr std::array<uint8_t, 4> kRed{255, 0, 0, 255};
  static constexpr std::array<uint8_t, 4> kGreen{0, 255, 0, 255};
  static constexpr std::array<uint8_t, 4> kBlue{0, 0, 255, 255};

  std::vector<std::string> log;
  // Takes the traced lines and drops them, to keep them out of the test output.
  TSystem::TDebugOutHook hook{[](std::string_view) {}};
  // Declared before the platform and the manager, and members are destroyed in reverse order, so
  // the context goes after them.
  kxtest::TScopedGLContext context{kSize, kSize};
  TRenderer* renderer = nullptr;
  std::unique_ptr<TPlatform> platform;
  std::unique_ptr<TWindowManager> manager;
  TScreen* root = nullptr;
};

// The windows cover 10 to 30 and 20 to 40. Pixel 15 lies in the first only, 25 in both, 35 in the
// second only and 45 in neither, where the root's red remains.
TEST_F(WindowDrawTest, TheRootFillsTheSurfaceAndChildrenDrawOnTop) {
  EXPECT_EQ(root->GetRect(), TRect(0, 0, kSize, kSize));
  auto* back = new TFillWindow(&log, "back", 10, 10, 30, 30, TColor(0, 1, 0, 1));
  auto* front = new TFillWindow(&log, "front", 20, 20, 40, 40, TColor(0, 0, 1, 1));
  root->AddChild(back, true);
  root->AddChild(front, true);
  const kxtest::TImage image = DrawFrame();
  EXPECT_EQ(image.At(5, 5), kRed);
  EXPECT_EQ(image.At(15, 15), kGreen);
  EXPECT_EQ(image.At(25, 25), kBlue);  // the later child is on top
  EXPECT_EQ(image.At(35, 35), kBlue);
  EXPECT_EQ(image.At(45, 45), kRed);
  EXPECT_EQ(log, (std::vector<std::string>{"back:draw", "front:draw"}));
  // Drawing clears the mark, so a frame with no change after it need not be drawn.
  EXPECT_FALSE(manager->IsDirty());

  // Hidden windows are not drawn.
  log.clear();
  front->SetFlags(front->GetFlags() & ~TWindow::kFlagVisible);
  EXPECT_EQ(DrawFrame().At(35, 35), kRed);
  EXPECT_EQ(log, std::vector<std::string>{"back:draw"});
}

TEST_F(WindowDrawTest, ChildrenAreClippedToTheirParent) {
  auto* box = new TFillWindow(&log, "box", 10, 10, 30, 30, TColor(0, 1, 0, 1));
  auto* spill = new TFillWindow(&log, "spill", 15, 15, 40, 40, TColor(0, 0, 1, 1));
  root->AddChild(box, true);
  box->AddChild(spill, true);
  const kxtest::TImage image = DrawFrame();
  // The spill lies at 25 to 50 on the surface; only its part inside the box (to 30) shows.
  EXPECT_EQ(image.At(12, 12), kGreen);
  EXPECT_EQ(image.At(27, 27), kBlue);
  EXPECT_EQ(image.At(35, 35), kRed);
}

TEST_F(WindowDrawTest, AWindowOutsideTheClipDrawsNothing) {
  auto* away = new TFillWindow(&log, "away", 100, 100, 120, 120, TColor(0, 1, 0, 1));
  root->AddChild(away, true);
  // DrawTree is called directly here, not through the manager's Draw, so the test has to open and
  // close the drawing itself.
  ASSERT_TRUE(renderer->BeginDraw());
  // The answer is true even though the window, at 100 on a surface of 64, was skipped.
  EXPECT_TRUE(away->DrawTree());
  renderer->EndDraw();
  EXPECT_TRUE(log.empty());
}

// Drawing starts at the lowest opaque screen that covers the root, here middle, so "under" is
// missing from the log. The top is transparent with a child of 8 by 8: pixel 4 shows that child,
// pixel 20 the blue of middle.
TEST_F(WindowDrawTest, AnOpaqueModalWindowInTheMiddleHidesTheOnesBelow) {
  auto* under = new TFillWindow(&log, "under", 0, 0, 10, 10, TColor(0, 1, 0, 1));
  root->AddChild(under, true);
  TModalWindow* middle = PushOpaqueDialog("middle", TColor(0, 0, 1, 1));
  ASSERT_TRUE(middle->HasFlags(TWindow::kFlagOpaque));
  auto* top = new TModalWindow();
  manager->PushModal(top);
  top->AddChild(new TFillWindow(&log, "top", 0, 0, 8, 8, TColor(0, 1, 0, 1)), true);
  const kxtest::TImage image = DrawFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"middle:draw", "top:draw"}));
  EXPECT_EQ(image.At(4, 4), kGreen);
  EXPECT_EQ(image.At(20, 20), kBlue);

  // With topModalOnly even a transparent top hides the screens below.
  log.clear();
  manager->SetTopModalOnly(true);
  DrawFrame();
  EXPECT_EQ(log, std::vector<std::string>{"top:draw"});
}

// A window that pops its modal window while it is drawn.
class TPopWhileDrawing : public TLogWindow {
 public:
  using TLogWindow::TLogWindow;
  // PopModal takes off whatever is on top of the stack; in the case below that is the window above
  // the dialog being drawn.
  void Draw() override {
    Note("draw");
    TWindowManager::GetInstance()->PopModal();
  }
};

// Neither modal window is opaque, so the root and both would be drawn in turn. The pop changes the
// stack in the middle of that walk, and going on would draw a window that is already unlinked and
// waiting for deletion.
TEST_F(WindowDrawTest, PoppingWhileDrawingStopsTheFrame) {
  auto* dialog = new TModalWindow();
  manager->PushModal(dialog);
  dialog->AddChild(new TPopWhileDrawing(&log, "popper", 0, 0, 10, 10), true);
  auto* top = new TModalWindow();
  manager->PushModal(top);
  top->AddChild(new TLogWindow(&log, "top", 0, 0, 10, 10), true);
  DrawFrame();
  // The pop took "top" off the stack; it is not drawn in this frame.
  EXPECT_EQ(log, (std::vector<std::string>{"popper:draw", "top:modal closed"}));
}

// The design area is centred on the render surface. With a surface 64 wide the margin is (64 - 32)
// * 0.5 = 16, so the plain window's left edge 1 lands at 17, while the device relative one stays
// at 1.
TEST_F(WindowDrawTest, OrdinaryWindowsBelowADeviceRelativeOneLieInTheDesignArea) {
  // A design size of 32 on a render surface of the screen's size.
  TScaledDisplayMode mode;
  mode.mode.width = 32;
  mode.mode.height = 32;
  mode.scaling = TScaledDisplayMode::kScaleNative;
  TDisplay* display = TDisplay::GetInstance();
  if (!display->SetScaledDisplayMode(mode)) GTEST_SKIP() << "no screen size";
  const int rw = display->GetScreenMode()->renderWidth;
  const int rh = display->GetScreenMode()->renderHeight;
  // The cast drops the fraction: a surface 65 wide gives 16.5 and a margin of 16.
  const int ex = static_cast<int>((rw - 32) * 0.5f);
  const int ey = static_cast<int>((rh - 32) * 0.5f);
  auto* plain = new TLogWindow(&log, "plain", 1, 2, 11, 12);
  auto* device = new TLogWindow(&log, "device", 1, 2, 11, 12);
  device->SetFlags(device->GetFlags() | TWindow::kFlagDeviceRelative);
  root->AddChild(plain, true);
  root->AddChild(device, true);
  EXPECT_EQ(root->GetDeviceRect(), TRect(0, 0, rw, rh));
  EXPECT_EQ(plain->GetDeviceRect(), TRect(ex + 1, ey + 2, ex + 11, ey + 12));
  EXPECT_EQ(device->GetDeviceRect(), TRect(1, 2, 11, 12));
  // Only the position is shifted; the width stays 11 - 1 = 10, as nothing is scaled in this mode.
  EXPECT_EQ(plain->GetDeviceWidth(), 10);
}

}  // namespace
}  // namespace FW51
