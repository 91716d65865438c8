/*
 * Exercises modal windows from hot-key texts to destruction. Most tests use a fixture with a
 * window manager and windows that log what they receive. Button presses are posted, so a test
 * calls DispatchMessages before it looks for them, whereas the default action arrives during the
 * call itself. The swallow flag is shared by all windows, so a test that calls OnKeyDown directly
 * and has the key handled clears the flag afterwards.
 */
#include "windows/modal_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform.h"
#include "testing/event_capture.h"
#include "windows/button.h"
#include "windows/event.h"
#include "windows/screen.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using testing::MakeEvent;
using testing::TLogListener;
using testing::TLogWindow;
using testing::WindowManagerTest;

using ModalWindowTest = WindowManagerTest;

TEST(NormalizeHotKeyTest, ModifiersComeInOneOrderAndOneLetterKeysInCapitals) {
  // Besides the order, the rows cover the "control-" alias, long key names that stay in lower
  // case, "@" names, and the two edge cases: a lone "@" and the empty text, which both come back
  // unchanged.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Ctrl-Shift-s", "shift-ctrl-S"},
      {"control-a", "ctrl-A"},
      {"shift-enter", "shift-enter"},
      {"@x", "@X"},
      {"q", "Q"},
      {"Alt-Control-F5", "ctrl-alt-f5"},
      {"@enter", "@enter"},
      {"@", "@"},
      {"ALT-SHIFT-x", "shift-alt-X"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TModalWindow::NormalizeHotKey(c.in), str(c.out)) << c.in;
  }
}

// Puts a logging panel between the dialog and its buttons. What a button sends goes to its parent,
// so the presses can be read from the panel's log lines.
class HotKeyTest : public ModalWindowTest {
 protected:
  void SetUp() override {
    // The base setup has to run first, because the dialog is pushed onto the manager it prepares.
    ModalWindowTest::SetUp();
    dialog = PushDialog("dialog");
    panel = new TLogWindow(&log, "panel", 0, 0, 500, 500);
    dialog->AddChild(panel, true);
    manager.AddMessageListener(new TLogListener(&seen));
  }

  TButton* AddButton(const char* buttonName, uint32_t extraFlags = 0) {
    auto* button = new TButton();
    button->SetName(buttonName);
    button->SetSize(10, 10);
    // The extra flags are added to the button's own, so it stays visible and enabled.
    button->SetFlags(button->GetFlags() | extraFlags);
    panel->AddChild(button, true);
    return button;
  }

  TModalWindow* dialog = nullptr;
  TLogWindow* panel = nullptr;
  std::vector<std::string> seen;
};

TEST_F(HotKeyTest, AHotKeyClicksItsButtonAndSwallowsTheCharacter) {
  AddButton("save");
  dialog->RegisterHotKey("Ctrl-Shift-s", "save");
  EXPECT_EQ(dialog->GetHotKeys().count("shift-ctrl-S"), 1u);

  // Modifiers 3 are shift (1) and ctrl (2), so the key text becomes "shift-ctrl-S", the form under
  // which the binding was stored.
  EXPECT_TRUE(dialog->HandleEvent(MakeEvent(TEvent::kKeyDown, 0, 0, 's', 3)));
  EXPECT_TRUE(TWindow::IsSwallowNextChar());
  manager.DispatchMessages();
  // The press goes to the button's parent.
  EXPECT_EQ(log, std::vector<std::string>{"panel:message 3 save"});
  // The character event goes to the panel, not the dialog, and is still swallowed, because the
  // flag is not tied to one window. Swallowing one character clears it.
  EXPECT_TRUE(panel->HandleEvent(MakeEvent(TEvent::kChar, 0, 0, 's')));
  EXPECT_FALSE(TWindow::IsSwallowNextChar());

  // Without the modifiers the key is not bound.
  EXPECT_FALSE(dialog->HandleEvent(MakeEvent(TEvent::kKeyDown, 0, 0, 's', 0)));
}

TEST_F(HotKeyTest, AnEmptyButtonNameRemovesTheBinding) {
  dialog->RegisterHotKey("s", "save");
  EXPECT_EQ(dialog->GetHotKeys().count("S"), 1u);
  // The key text is normalized for the removal too, so "s" finds the entry stored as "S".
  dialog->RegisterHotKey("s", "");
  EXPECT_TRUE(dialog->GetHotKeys().empty());
}

TEST_F(HotKeyTest, AtNamesAreLookedUpByTheKeysOwnName) {
  AddButton("x");
  AddButton("ok");
  dialog->RegisterHotKey("@enter", "ok");
  dialog->RegisterHotKey("@X", "x");
  // Enter is named "Enter": "@Enter" is not "@enter".
  EXPECT_FALSE(dialog->OnKeyDown(13, 0));
  // The exact text "X" has no binding, so the second lookup finds "@X".
  EXPECT_TRUE(dialog->OnKeyDown('X', 0));
  TWindow::SetSwallowNextChar(false);
  manager.DispatchMessages();
  EXPECT_EQ(log, std::vector<std::string>{"panel:message 3 x"});
}

TEST_F(HotKeyTest, AHotKeyWithoutItsButtonIsReportedAndStillHandled) {
  dialog->RegisterHotKey("z", "nope");
  // Covers the second way to fail: the name exists, but the window that has it is not a button.
  auto* notAButton = new TLogWindow(&log, "plain", 0, 0, 5, 5);
  panel->AddChild(notAButton, true);
  dialog->RegisterHotKey("p", "plain");
  lines.clear();
  // The key counts as handled although nothing was clicked, because OnKeyDown does not learn
  // whether a button was found.
  EXPECT_TRUE(dialog->OnKeyDown('z', 0));
  EXPECT_TRUE(dialog->OnKeyDown('p', 0));
  TWindow::SetSwallowNextChar(false);
  EXPECT_EQ(lines, (std::vector<std::string>{"ERROR: Hot key button not found. Button:'nope'",
                                             "ERROR: Hot key button not found. Button:'plain'"}));
}

TEST_F(HotKeyTest, EnterPressesTheDefaultButtonAndSendsTheDefaultAction) {
  AddButton("ok", TWindow::kFlagDefault);
  AddButton("cancel", TWindow::kFlagCancel);
  // Logs "panel:focus" and makes the panel the window where the default action starts.
  manager.SetFocus(panel);
  EXPECT_TRUE(dialog->OnChar(str(13)));
  // The default action goes up from the focus window at once; the press is posted.
  EXPECT_EQ(log, (std::vector<std::string>{"panel:focus", "panel:message 2 "}));
  manager.DispatchMessages();
  EXPECT_EQ(log.back(), "panel:message 3 ok");

  // Removes the lines of the Enter part, so the comparison below covers Escape alone.
  log.clear();
  // 14 is the code that OnChar takes as Escape. The log then shows the default action (type 2,
  // empty name) before the posted press of the cancel button.
  EXPECT_TRUE(dialog->OnChar(str(14)));
  manager.DispatchMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"panel:message 2 ", "panel:message 3 cancel"}));
  // Other characters are not dialog keys.
  EXPECT_FALSE(dialog->OnChar(str('a')));
}

TEST_F(HotKeyTest, EscapeWithoutACancelButtonSendsTheDefaultAction) {
  AddButton("ok", TWindow::kFlagDefault);
  // Hidden buttons do not count.
  TButton* hidden = AddButton("cancel", TWindow::kFlagCancel);
  // Without the visible flag the button is not active, and the finder passes over it.
  hidden->SetFlags(hidden->GetFlags() & ~TWindow::kFlagVisible);
  manager.SetFocus(panel);
  log.clear();
  EXPECT_TRUE(dialog->OnChar(str(14)));
  manager.DispatchMessages();
  // Escape does not fall back on the default button: "ok" is not pressed and only the default
  // action is sent.
  EXPECT_EQ(log, std::vector<std::string>{"panel:message 2 "});
}

TEST_F(HotKeyTest, ACloseButtonClosesItsDialog) {
  AddButton("done", TWindow::kFlagClose);
  dialog->RegisterHotKey("d", "done");
  EXPECT_TRUE(dialog->OnKeyDown('d', 0));
  TWindow::SetSwallowNextChar(false);
  // The click takes effect through posted messages, so the top modal window is read only after the
  // dispatch.
  manager.DispatchMessages();
  EXPECT_EQ(manager.GetTopModal(), root);
}

TEST_F(ModalWindowTest, ACloseMessagePopsDownToTheNamedWindow) {
  TModalWindow* dialog = PushDialog("dialog");
  // OnMessage is called directly and does not take over the message, so these messages can live on
  // the stack.
  TMessage stranger(TMessage::kCloseWindow, "nobody", nullptr);
  // Consumed although no modal window is called "nobody"; the dialog stays on top.
  EXPECT_TRUE(dialog->OnMessage(&stranger));
  EXPECT_EQ(manager.GetTopModal(), dialog);
  TMessage empty(TMessage::kCloseWindow, "", nullptr);
  EXPECT_FALSE(dialog->OnMessage(&empty));
  // The id text serves as a name too, which allows closing a window that has no unique name.
  TMessage byId(TMessage::kCloseWindow, dialog->GetIdString(), nullptr);
  EXPECT_TRUE(dialog->OnMessage(&byId));
  // The dialog has been popped, so from here on only the manager is asked and not the dialog
  // pointer.
  EXPECT_EQ(manager.GetTopModal(), root);
}

TEST_F(ModalWindowTest, LinkNamesAreConsumedAndOnlyWebLinksOpen) {
  std::vector<int> raised;
  // Records just the event types, in the order they are raised, for as long as the capture is in
  // scope.
  TScopedEventCapture capture([&raised](const TEvent& event) { raised.push_back(event.type); });
  // The desktop's opener only traces what it would open.
  TPlatform::SetSetting("openurl.dryrun", "1");
  TModalWindow* dialog = PushDialog("dialog");
  // "http=" alone opens nothing; other schemes are refused with the failure event.
  for (const char* name : {"http=", "http=javascript:alert(1)", "http=file:///etc/passwd",
                           "http=mailto:a@b.c", "http=https://example.org/a"}) {
    TMessage link(TMessage::kButtonPress, name, nullptr);
    EXPECT_TRUE(dialog->OnMessage(&link)) << name;
  }
  // Five names give four events: the bare "http=" raises none, three are refused for their scheme,
  // and the https address is opened.
  EXPECT_EQ(raised, (std::vector<int>{TEvent::kUrlFailed, TEvent::kUrlFailed, TEvent::kUrlFailed,
                                      TEvent::kUrlOpened}));
  // Shorter than the prefix "http=", so it does not match and is left to other handlers.
  TMessage other(TMessage::kButtonPress, "htt", nullptr);
  EXPECT_FALSE(dialog->OnMessage(&other));
  // The setting does not belong to the fixture and would otherwise still hold for later tests.
  TPlatform::SetSetting("openurl.dryrun", "0");
}

TEST_F(ModalWindowTest, AnOpaqueChildThatCoversTheModalWindowMakesItOpaque) {
  // The dialog spans 100 to 300 each way, so it measures 200 by 200. A child of that size at its
  // origin just covers it, and a width of 199 does not.
  TModalWindow* dialog = PushDialog("dialog", 100, 100, 300, 300);
  EXPECT_FALSE(dialog->HasFlags(TWindow::kFlagOpaque));
  auto* cover = new TLogWindow(&log, "cover", 0, 0, 200, 200);
  cover->SetFlags(cover->GetFlags() | TWindow::kFlagOpaque);
  dialog->AddChild(cover, true);
  EXPECT_TRUE(dialog->HasFlags(TWindow::kFlagOpaque));
  EXPECT_TRUE(dialog->IsCovering(cover));

  // Hiding, showing and resizing the child must each update the covering set. The dialog's own
  // flags are not touched by the test; they follow from the set.
  cover->SetFlags(cover->GetFlags() & ~TWindow::kFlagVisible);
  EXPECT_FALSE(dialog->HasFlags(TWindow::kFlagOpaque));
  cover->SetFlags(cover->GetFlags() | TWindow::kFlagVisible);
  EXPECT_TRUE(dialog->HasFlags(TWindow::kFlagOpaque));
  cover->SetSize(199, 200);
  EXPECT_FALSE(dialog->HasFlags(TWindow::kFlagOpaque));
  cover->SetSize(200, 200);
  EXPECT_TRUE(dialog->HasFlags(TWindow::kFlagOpaque));

  // A covering grandchild leaves with its subtree.
  auto* holder = new TLogWindow(&log, "holder", 0, 0, 200, 200);
  dialog->AddChild(holder, true);
  // Takes the first child out of the set. Otherwise it would keep the dialog opaque after the
  // holder has left, and the last check would fail.
  cover->SetFlags(cover->GetFlags() & ~TWindow::kFlagOpaque);
  auto* inner = new TLogWindow(&log, "inner", 0, 0, 200, 200);
  inner->SetFlags(inner->GetFlags() | TWindow::kFlagOpaque);
  holder->AddChild(inner, true);
  EXPECT_TRUE(dialog->IsCovering(inner));
  dialog->RemoveChild(holder);
  EXPECT_FALSE(dialog->IsCovering(inner));
  EXPECT_FALSE(dialog->HasFlags(TWindow::kFlagOpaque));
  // RemoveChild hands the subtree back without deleting it, so the test has to delete the holder,
  // and the inner window goes with it.
  delete holder;
}

TEST_F(ModalWindowTest, DestroyingAModalWindowDeletesItsChildrenFirst) {
  int destroyed = 0;
  // Not pushed onto the modal stack, so the test owns it and can delete it directly.
  auto* dialog = new TModalWindow();
  dialog->SetSize(100, 100);
  auto* cover = new TLogWindow(&log, "cover", 0, 0, 100, 100);
  cover->destroyed = &destroyed;
  cover->SetFlags(cover->GetFlags() | TWindow::kFlagOpaque);
  dialog->AddChild(cover, true);
  auto* tracked = new TLogWindow(&log, "tracked", 0, 0, 10, 10);
  tracked->destroyed = &destroyed;
  cover->AddChild(tracked, true);
  // Together with the animation and the opaque parent, this fills the tracking list, the task list
  // and the covering set, so the children's destructors have all three to reach while the dialog
  // is being destroyed.
  tracked->SetMouseTracking(true);
  tracked->ScheduleAnimation(10, TAnimTask::kPeriodic);
  ASSERT_TRUE(dialog->IsCovering(cover));
  // Copied beforehand, because the dialog can no longer be asked once it is deleted.
  const str id = dialog->GetIdString();
  std::vector<std::string> seen;
  manager.AddMessageListener(new TLogListener(&seen));
  delete dialog;
  // Two deletions, the cover and the window inside it, both finished before any message is
  // dispatched.
  EXPECT_EQ(destroyed, 2);
  manager.DispatchMessages();
  // The destructor only posts kModalClosed (type 6), so the listener sees it during the dispatch,
  // with the id text as its name.
  EXPECT_EQ(seen, std::vector<std::string>{std::string("6 ") + id.c_str()});
}

TEST_F(ModalWindowTest, TheDefaultFocusTakesTheFocusFromItsModalWindow) {
  TModalWindow* dialog = PushDialog("dialog");
  auto* field = new TLogWindow(&log, "field", 0, 0, 10, 10);
  dialog->AddChild(field, true);
  EXPECT_EQ(manager.GetFocus(), dialog);
  // Pushing the dialog gave it the focus, so naming a default focus moves the focus on
  // immediately.
  dialog->SetDefaultFocus(field);
  EXPECT_EQ(manager.GetFocus(), field);
  // A press in the dialog gives the focus back to the default-focus window.
  manager.SetFocus(nullptr);
  EXPECT_TRUE(dialog->OnMouseDown({1, 1}));
  EXPECT_EQ(manager.GetFocus(), field);
  // The focus is already where it belongs, so the second press is not consumed.
  EXPECT_FALSE(dialog->OnMouseDown({1, 1}));
  // Getting the focus passes it on.
  manager.SetFocus(dialog);
  EXPECT_EQ(manager.GetFocus(), field);

  // Two modal windows naming each other do not pass the focus on for ever.
  TModalWindow* other = PushDialog("other");
  other->SetDefaultFocus(dialog);
  dialog->SetDefaultFocus(other);
  // The dialog passes the focus to the other window, which passes it back; the dialog is still
  // inside its own hand-over and stops there. The test asks only that the call returns and some
  // window has the focus.
  manager.SetFocus(dialog);
  EXPECT_NE(manager.GetFocus(), nullptr);
}

TEST_F(ModalWindowTest, TasksRunThroughTheModalWindow) {
  TModalWindow* dialog = PushDialog("dialog");
  auto* window = new TLogWindow(&log, "w", 0, 0, 10, 10);
  dialog->AddChild(window, true);
  // Called for its side effect: it creates the window's animation task in the dialog's task list.
  window->GetAnimTask();
  // Runs the tasks directly, without going through the manager's update.
  dialog->UpdateTasks(TTask::kUpdatePass);
  EXPECT_EQ(log, std::vector<std::string>{"w:animate"});
  dialog->ClearTasks();
  EXPECT_EQ(dialog->GetTaskList()->GetTaskCount(), 0u);
  // The window's task is gone; a new one can be made.
  EXPECT_NE(window->GetAnimTask(), nullptr);
}

TEST(ScreenTest, AScreenIsADeviceRelativeOpaqueModalWindow) {
  TScreen screen;
  EXPECT_EQ(screen.GetName(), str("_screen_"));
  const uint32_t expected = TWindow::kFlagModal | TWindow::kFlagScreen | TWindow::kFlagOpaque |
                            TWindow::kFlagDeviceRelative | TWindow::kFlagEnabled |
                            TWindow::kFlagVisible;
  // Compares only the low 24 bits, so whatever stands in the top 8 does not matter here.
  EXPECT_EQ(screen.GetFlags() & 0x00FFFFFFu, expected);
  EXPECT_STREQ(screen.ClassName(), "TScreen");
  EXPECT_TRUE(screen.IsKindOf(TScreen::ClassId()));
  EXPECT_TRUE(screen.IsKindOf(TModalWindow::ClassId()));
  EXPECT_TRUE(screen.IsKindOf(TWindow::ClassId()));
  EXPECT_TRUE(screen.IsA(TModalWindow::ClassId()));
  TModalWindow modal;
  // The relation runs one way: a screen is a modal window, but a plain modal window is not a
  // screen.
  EXPECT_FALSE(modal.IsKindOf(TScreen::ClassId()));
  EXPECT_TRUE(screen.alwaysClear);
  EXPECT_FALSE(screen.noClear);
}

}  // namespace
}  // namespace FW51
