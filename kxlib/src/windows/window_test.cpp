/*
 * Exercises the window tree through a fixture that supplies a root window, a manager and two
 * recorders: log holds what the TLogWindow handlers saw, lines holds the traced messages. Tests
 * hang windows under root, act on one of them and compare the resulting tree, rectangles or
 * recorded text. Both recorders gather entries until cleared, so a count covers only what came
 * after the last clear. The later tests follow placement from the arithmetic of one axis through
 * ResolvePosition to the full order of Init, children and PostChildrenInit.
 */
#include "windows/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "script/lua_table.h"
#include "script/script.h"
#include "script/window_style.h"
#include "windows/button.h"
#include "windows/window_layout.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using testing::MakeEvent;
using testing::TLogWindow;
using testing::WindowManagerTest;

using WindowTest = WindowManagerTest;

TEST_F(WindowTest, ANewWindowIsEnabledVisibleAndCarriesItsIdByte) {
  TWindow window;
  // The low byte of the id sits in the top byte of the flags, above the enabled and visible bits:
  // id 5 gives 0x05000300.
  EXPECT_EQ(window.GetFlags(), 0x300u | ((static_cast<uint32_t>(window.GetId()) & 0xFF) << 24));
  EXPECT_EQ(window.GetRect(), TRect());
  EXPECT_TRUE(window.GetName().IsEmpty());
  TWindow next;
  // Ids count up by one per window, so no other window may be made between these two.
  EXPECT_EQ(next.GetId(), window.GetId() + 1);
}

TEST_F(WindowTest, IdTextIsEightCharactersAndUniqueAmongLiveWindows) {
  TWindow a;
  TWindow b;
  const str idA = a.GetIdString();
  EXPECT_EQ(idA.Length(), 8);
  // The id is padded on the left with spaces: 0x1f becomes six spaces and "1f".
  EXPECT_EQ(idA, Format("%8x", static_cast<unsigned>(a.GetId())));
  EXPECT_NE(idA, b.GetIdString());
}

TEST_F(WindowTest, SetFlagsKeepsTheUnchangeableBitsAndWarns) {
  // Windows are made until one has id 5 in its low byte.
  std::vector<std::unique_ptr<TWindow>> made;
  // Ids are consecutive, so the low byte comes round to 5 after at most 256 windows. The empty
  // check has to come first, because back() needs an element.
  while (made.empty() || (made.back()->GetId() & 0xFF) != 5)
    made.push_back(std::make_unique<TWindow>());
  TWindow& window = *made.back();
  lines.clear();
  window.SetFlags(0);
  // Visible and enabled can be cleared, the id byte cannot: 0x05000300 becomes 0x05000000, and the
  // warning lists the bits that were asked to change but stayed.
  EXPECT_EQ(window.GetFlags(), 0x05000000u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            std::string(Format("Warning: SetFlags[%p:] will ignore your attempt to change "
                               "these unchangeable flags: 05000000",
                               static_cast<const void*>(&window))
                            .c_str()));
  // The address is the whole pointer, not its low bits.
  EXPECT_NE(lines[0].find(str::Format("%p", static_cast<void*>(&window)).c_str()),
            std::string::npos);

  // The changeable bits of the same call are applied.
  lines.clear();
  // The id byte is passed unchanged here, so only the two low bits are refused and the warning
  // names 00000003.
  window.SetFlags(0x05000000u | TWindow::kFlagBeginGroup | TWindow::kFlagOpaque | 0x3);
  EXPECT_EQ(window.GetFlags(), 0x05000000u | TWindow::kFlagBeginGroup | TWindow::kFlagOpaque);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(": 00000003"), std::string::npos);
}

TEST_F(WindowTest, TheLatestChildIsInFrontAndHitFirst) {
  auto* first = new TLogWindow(&log, "first", 0, 0, 100, 100);
  auto* second = new TLogWindow(&log, "second", 50, 50, 150, 150);
  root->AddChild(first, true);
  root->AddChild(second, true);
  // The child list runs from front to back, which is why a hit test can take the first child that
  // contains the point.
  EXPECT_EQ(root->GetChildren().front(), second);
  EXPECT_EQ(first->GetParent(), root);
  // Both children cover (60,60) and the front one wins; (10,10) lies in the first alone.
  EXPECT_EQ(root->ChildAt({60, 60}), second);
  EXPECT_EQ(root->ChildAt({10, 10}), first);
  // Right and bottom edges are outside; no child there answers the window itself.
  EXPECT_EQ(root->ChildAt({150, 60}), root);
  EXPECT_EQ(root->ChildAt({60, 150}), root);
  EXPECT_EQ(root->ChildAt({149, 149}), second);
}

TEST_F(WindowTest, HitTestingSkipsInactiveWindows) {
  auto* parent = new TLogWindow(&log, "parent", 0, 0, 200, 200);
  auto* child = new TLogWindow(&log, "child", 10, 10, 50, 50);
  root->AddChild(parent, true);
  parent->AddChild(child, true);
  // Goes below the direct children: the point lies in parent and, inside it, in child.
  EXPECT_EQ(root->FindWindowAt({20, 20}), child);

  // SetFlags replaces the whole word, so a single bit is changed by starting from GetFlags; this
  // also keeps the id byte and avoids the warning.
  child->SetFlags(child->GetFlags() & ~TWindow::kFlagEnabled);
  EXPECT_EQ(parent->ChildAt({20, 20}), parent);
  child->SetFlags(child->GetFlags() | TWindow::kFlagEnabled);
  // An ancestor without 0x200 makes its whole subtree inactive.
  parent->SetFlags(parent->GetFlags() & ~TWindow::kFlagVisible);
  // The child's own two bits are set again by now; it is the parent's missing bit that makes it
  // inactive.
  EXPECT_FALSE(child->IsActive());
  EXPECT_EQ(parent->ChildAt({20, 20}), parent);
  EXPECT_EQ(root->ChildAt({20, 20}), root);

  // Without a modal window above, nothing is active.
  TWindow detached;
  EXPECT_FALSE(detached.IsActive());
}

TEST_F(WindowTest, AddingAChildOfAnotherWindowMovesIt) {
  auto* first = new TLogWindow(&log, "first", 0, 0, 10, 10);
  auto* second = new TLogWindow(&log, "second", 0, 0, 10, 10);
  auto* child = new TLogWindow(&log, "child", 0, 0, 5, 5);
  root->AddChild(first, true);
  root->AddChild(second, true);
  first->AddChild(child, true);
  // No RemoveChild is needed first: AddChild unlinks the child from its old parent, so a window is
  // never listed under two parents.
  second->AddChild(child, true);
  EXPECT_TRUE(first->GetChildren().empty());
  EXPECT_EQ(second->GetChildren().front(), child);
  EXPECT_EQ(child->GetParent(), second);
  // Adding again keeps one entry.
  second->AddChild(child, false);
  EXPECT_EQ(second->GetChildren().size(), 1u);
  // A window cannot become its own child, which would make a loop of the tree.
  EXPECT_FALSE(child->AddChild(child, false));
}

TEST_F(WindowTest, GeometryFollowsTheParents) {
  auto* parent = new TLogWindow(&log, "parent", 100, 50, 300, 250);
  auto* child = new TLogWindow(&log, "child", 10, 20, 40, 60);
  root->AddChild(parent, true);
  parent->AddChild(child, true);
  // The offsets add up: 100 + 10 = 110 and 50 + 20 = 70; the size of 30 by 40 gives the right and
  // bottom edges.
  EXPECT_EQ(child->GetGlobalRect(), TRect(110, 70, 140, 110));
  EXPECT_EQ(child->GetLocalRect(), TRect(0, 0, 30, 40));
  TPoint p(1, 2);
  child->LocalToGlobal(p);
  EXPECT_EQ(p, TPoint(111, 72));
  child->GlobalToLocal(p);
  EXPECT_EQ(p, TPoint(1, 2));
  // Adds only the child's own offset of (10,20), where LocalToGlobal adds those of all ancestors
  // too.
  child->LocalToParent(p);
  EXPECT_EQ(p, TPoint(11, 22));
  child->ParentToLocal(p);
  EXPECT_EQ(p, TPoint(1, 2));

  // Moving keeps the size: 5 + 30 = 35 and 6 + 40 = 46.
  child->SetPosition(5, 6);
  EXPECT_EQ(child->GetRect(), TRect(5, 6, 35, 46));
  // A child partly outside its parent is clipped by it; left and top never go below 0.
  child->SetPosition(180, -20);
  // In the parent the child spans 180 to 210 and -20 to 20. The parent is 200 wide and high, which
  // leaves 180 to 200 and 0 to 20; its offset of (100,50) is then added.
  EXPECT_EQ(child->GetClippedRect(), TRect(280, 50, 300, 70));

  // FitToChildren grows the window to its children and never shrinks it.
  auto* box = new TLogWindow(&log, "box", 0, 0, 10, 500);
  root->AddChild(box, true);
  box->AddChild(new TLogWindow(&log, "a", 0, 0, 120, 30), true);
  box->AddChild(new TLogWindow(&log, "b", 100, 40, 150, 80), true);
  // The farthest right edge is 150, so the width grows from 10. The farthest bottom edge is 80,
  // below the present height of 500, which therefore stays.
  box->FitToChildren();
  EXPECT_EQ(box->GetWidth(), 150);
  EXPECT_EQ(box->GetHeight(), 500);
}

TEST_F(WindowTest, ZOrderMovesWithinTheParent) {
  auto* a = new TLogWindow(&log, "a", 0, 0, 10, 10);
  auto* b = new TLogWindow(&log, "b", 0, 0, 10, 10);
  auto* c = new TLogWindow(&log, "c", 0, 0, 10, 10);
  for (TWindow* w :
       {static_cast<TWindow*>(a), static_cast<TWindow*>(b), static_cast<TWindow*>(c)}) {
    root->AddChild(w, true);
  }
  // Reads the names from front to back, so the first letter is the window in front.
  auto order = [&] {
    std::string names;
    for (TWindow* w : root->GetChildren()) names += w->GetName().c_str();
    return names;
  };
  EXPECT_EQ(order(), "cba");
  a->SetZOrder(TWindow::kZOrderFront);
  EXPECT_EQ(order(), "acb");
  a->SetZOrder(TWindow::kZOrderBack);
  EXPECT_EQ(order(), "cba");
  // In front of c: drawn right after it, so just before it in the list.
  b->SetZOrder(TWindow::kZOrderBefore, c);
  EXPECT_EQ(order(), "bca");
  // Without a reference window, kZOrderBefore puts the window at the back: "bca" becomes "cab".
  b->SetZOrder(TWindow::kZOrderBefore, nullptr);
  EXPECT_EQ(order(), "cab");
}

TEST_F(WindowTest, FindChildSearchesToTheGivenDepth) {
  auto* a = new TLogWindow(&log, "a", 0, 0, 10, 10);
  auto* b = new TLogWindow(&log, "b", 0, 0, 10, 10);
  root->AddChild(a, true);
  a->AddChild(b, true);
  EXPECT_EQ(root->FindChild("b", -1), b);
  // The depth counts levels below the start: 0 tests the start window alone, 1 adds its children,
  // 2 its grandchildren, and -1 sets no limit. The window b is two levels down.
  EXPECT_EQ(root->FindChild("b", 1), nullptr);
  EXPECT_EQ(root->FindChild("b", 2), b);
  // Names are compared with regard to case.
  EXPECT_EQ(root->FindChild("B", -1), nullptr);
  EXPECT_EQ(root->FindChild("_screen_", 0), root);
}

TEST_F(WindowTest, RemoveChildUnlinksWithoutDeleting) {
  int destroyed = 0;
  auto* child = new TLogWindow(&log, "child", 0, 0, 10, 10);
  child->destroyed = &destroyed;
  root->AddChild(child, true);
  TWindow stranger;
  // A window that is not a child is refused, and the same answer comes for a child that was
  // already removed.
  EXPECT_FALSE(root->RemoveChild(&stranger));
  EXPECT_TRUE(root->RemoveChild(child));
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(destroyed, 0);
  EXPECT_FALSE(root->RemoveChild(child));
  // After RemoveChild the tree no longer holds the window, so the caller has to delete it.
  delete child;
  EXPECT_EQ(destroyed, 1);
}

// A window that refuses to go live.
class TRefusingWindow : public TLogWindow {
 public:
  using TLogWindow::TLogWindow;
  // AddChild with activation asks this, and on false takes the window out of the tree again.
  bool Activate() override { return false; }
};

TEST_F(WindowTest, AChildThatRefusesActivationIsQueuedForDeletion) {
  int destroyed = 0;
  auto* child = new TRefusingWindow(&log, "refuser", 0, 0, 10, 10);
  child->destroyed = &destroyed;
  // On this failure the manager's queue has taken the child, so the caller must not delete it as
  // well.
  EXPECT_FALSE(root->AddChild(child, true));
  EXPECT_TRUE(root->GetChildren().empty());
  EXPECT_TRUE(manager.IsQueuedForDeletion(child));
  // The child stays alive until this call; the pointer must not be used after it.
  manager.DeleteQueuedWindows();
  EXPECT_EQ(destroyed, 1);
  // Without activation the child is simply added.
  auto* kept = new TRefusingWindow(&log, "kept", 0, 0, 10, 10);
  EXPECT_TRUE(root->AddChild(kept, false));
}

TEST_F(WindowTest, DeleteChildrenQueuesEveryChild) {
  int destroyed = 0;
  auto* box = new TLogWindow(&log, "box", 0, 0, 100, 100);
  root->AddChild(box, true);
  for (const char* n : {"x", "y", "z"}) {
    auto* child = new TLogWindow(&log, n, 0, 0, 10, 10);
    child->destroyed = &destroyed;
    box->AddChild(child, true);
  }
  // The children leave the list at once but are destroyed only when the queue is emptied, so
  // pointers to them stay valid in between.
  box->DeleteChildren();
  EXPECT_TRUE(box->GetChildren().empty());
  EXPECT_EQ(destroyed, 0);
  manager.DeleteQueuedWindows();
  EXPECT_EQ(destroyed, 3);
}

TEST_F(WindowTest, EventsBubbleToSiblingsBehindThenToTheParent) {
  auto* parent = new TLogWindow(&log, "parent", 100, 100, 400, 400);
  auto* back = new TLogWindow(&log, "back", 0, 0, 100, 100);
  auto* front = new TLogWindow(&log, "front", 20, 20, 80, 80);
  root->AddChild(parent, true);
  parent->AddChild(back, true);
  parent->AddChild(front, true);

  // The front window declines; the sibling behind it under the point gets the event in its own
  // coordinates, then the parent.
  EXPECT_FALSE(front->HandleEvent(MakeEvent(TEvent::kPointerDown, 5, 5)));
  // The point (5,5) in front, which sits at (20,20), is (25,25) in the parent. The sibling behind
  // starts at (0,0), so it sees the same numbers.
  EXPECT_EQ(log,
            (std::vector<std::string>{"front:down 5,5", "back:down 25,25", "parent:down 25,25"}));

  log.clear();
  back->handleDown = true;
  // Once a window handles the event the bubbling ends, so the parent has no entry.
  EXPECT_TRUE(front->HandleEvent(MakeEvent(TEvent::kPointerDown, 5, 5)));
  EXPECT_EQ(log, (std::vector<std::string>{"front:down 5,5", "back:down 25,25"}));
}

TEST_F(WindowTest, EventsNeverBubblePastAModalWindow) {
  TModalWindow* dialog = PushDialog("dialog", 0, 0, 300, 300);
  auto* child = new TLogWindow(&log, "child", 0, 0, 100, 100);
  dialog->AddChild(child, true);
  // Covers the same point outside the dialog, so it would leave an entry in the log if the event
  // got past the modal window.
  auto* rootChild = new TLogWindow(&log, "under", 0, 0, 500, 500);
  root->AddChild(rootChild, true);
  EXPECT_FALSE(child->HandleEvent(MakeEvent(TEvent::kPointerUp, 1, 1)));
  EXPECT_EQ(log, std::vector<std::string>{"child:up 1,1"});
}

TEST_F(WindowTest, KeyCodesReachOnKeyDownAsSignedBytes) {
  auto* window = new TLogWindow(&log, "w", 0, 0, 10, 10);
  root->AddChild(window, true);
  // A code of 200 does not fit a signed byte and arrives as 200 - 256 = -56. The key-up that
  // follows leaves no entry in the log.
  window->HandleEvent(MakeEvent(TEvent::kKeyDown, 0, 0, 200, 3));
  window->HandleEvent(MakeEvent(TEvent::kKeyUp, 0, 0, 65));
  // Characters are code points, handed on as UTF-8: 0xE9 becomes the two bytes C3 A9.
  window->HandleEvent(MakeEvent(TEvent::kChar, 0, 0, 0xE9));
  EXPECT_EQ(log, (std::vector<std::string>{"w:key -56 3", "w:char \xc3\xa9"}));
}

TEST_F(WindowTest, ACharacterAfterAHotKeyIsSwallowedOnce) {
  auto* window = new TLogWindow(&log, "w", 0, 0, 10, 10);
  window->handleKeys = true;
  root->AddChild(window, true);
  // The switch is static, so it is shared by all windows. The next character uses it up: 'a'
  // counts as handled without reaching the handler, 'b' gets through.
  TWindow::SetSwallowNextChar(true);
  EXPECT_TRUE(window->HandleEvent(MakeEvent(TEvent::kChar, 0, 0, 'a')));
  EXPECT_TRUE(window->HandleEvent(MakeEvent(TEvent::kChar, 0, 0, 'b')));
  EXPECT_FALSE(TWindow::IsSwallowNextChar());
  EXPECT_EQ(log, std::vector<std::string>{"w:char b"});
}

// A window that takes the focus when clicked.
class TFocusWindow : public TLogWindow {
 public:
  TFocusWindow(std::vector<std::string>* log, const char* n) : TLogWindow(log, n, 0, 0, 50, 50) {
    flags |= kFlagFocusOnClick;
  }
};

TEST_F(WindowTest, APressGivesTheFocusToTheNearestFocusTaker) {
  auto* taker = new TFocusWindow(&log, "taker");
  auto* inner = new TLogWindow(&log, "inner", 0, 0, 20, 20);
  root->AddChild(taker, true);
  taker->AddChild(inner, true);
  // The inner window lacks the focus flag, so its parent gets the focus. The change of focus alone
  // makes the press count as handled, although no handler took it.
  EXPECT_TRUE(inner->HandleEvent(MakeEvent(TEvent::kPointerDown, 1, 1)));
  EXPECT_EQ(manager.GetFocus(), taker);
  // Already the focus: the press is not handled by the focus change.
  log.clear();
  EXPECT_FALSE(inner->HandleEvent(MakeEvent(TEvent::kPointerDown, 1, 1)));
}

TEST_F(WindowTest, UseBeforeTheBaseInitIsReportedOnce) {
  auto* window = new TLogWindow(&log, "lazy", 0, 0, 10, 10);
  root->AddChild(window, true);
  // Both bits are set by hand to put the window in the state it has before its initialisation ran.
  window->SetFlags(window->GetFlags() | TWindow::kFlagBeforeInit |
                   TWindow::kFlagBeforePostChildrenInit);
  lines.clear();
  window->FindWindowAt({1, 1});
  // The first call reports both missing steps and clears the mark; this one stays silent, so there
  // are two lines and not four.
  window->FindWindowAt({1, 1});
  const std::string address = str::Format("%p", static_cast<void*>(window)).c_str();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ERROR: TWindow[lazy][" + address +
                          "] being used before TWindow::Init() was called in the base class. Are "
                          "you forgetting to call the base class?");
  EXPECT_EQ(lines[1], "ERROR: TWindow[lazy][" + address +
                          "] being used before TWindow::PostChildrenInit() was called in the base "
                          "class. Are you forgetting to call the base class?");
  EXPECT_FALSE(window->HasFlags(TWindow::kFlagBeforeInit));
}

TEST_F(WindowTest, AnimationRunsOnTheModalWindowsTaskList) {
  TModalWindow* dialog = PushDialog("dialog");
  auto* window = new TLogWindow(&log, "anim", 0, 0, 10, 10);
  dialog->AddChild(window, true);
  TWindowAnim* task = window->GetAnimTask();
  ASSERT_NE(task, nullptr);
  // The task is made on the first request and reused afterwards, so a window does not animate
  // twice per pass.
  EXPECT_EQ(window->GetAnimTask(), task);
  EXPECT_TRUE(dialog->GetTaskList()->Contains(task));
  // The task runs by the clock of the modal window whose list holds it.
  EXPECT_EQ(task->GetClock(), dialog->GetClock());
  dialog->UpdateTasks(TTask::kUpdatePass);
  EXPECT_EQ(log, std::vector<std::string>{"anim:animate"});

  // A stopped animation ends at its next run; the list deletes the task.
  window->StopAnimation();
  dialog->UpdateTasks(TTask::kUpdatePass);
  EXPECT_EQ(dialog->GetTaskList()->GetTaskCount(), 0u);

  // A window destroyed while animating leaves a task that ends by itself.
  auto* doomed = new TLogWindow(&log, "doomed", 0, 0, 10, 10);
  dialog->AddChild(doomed, true);
  doomed->ScheduleAnimation(0, TAnimTask::kEveryPass);
  // Unlinked first, since deleting is then left to the caller; the task remains in the dialog's
  // list.
  dialog->RemoveChild(doomed);
  delete doomed;
  log.clear();
  dialog->UpdateTasks(TTask::kUpdatePass);
  // An entry here would mean that the task had called into the destroyed window.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(dialog->GetTaskList()->GetTaskCount(), 0u);
}

TEST_F(WindowTest, AWindowWithoutAModalWindowCannotAnimate) {
  TWindow detached;
  lines.clear();
  // Task lists belong to modal windows, so a window without one above it gets null and a traced
  // message.
  EXPECT_EQ(detached.GetAnimTask(), nullptr);
  detached.ScheduleAnimation(10, TAnimTask::kAfterRun);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("cannot animate"), std::string::npos);
}

TEST_F(WindowTest, WindowCastAcceptsTheClassAndItsBases) {
  TButton button;
  TModalWindow modal;
  TWindow plain;
  // The cast answers null, not an error, when the object is neither of the asked class nor derived
  // from it; a null argument gives null too.
  EXPECT_EQ(window_cast<TButton>(&button), &button);
  EXPECT_EQ(window_cast<TWindow>(&button), &button);
  EXPECT_EQ(window_cast<TButton>(&plain), nullptr);
  EXPECT_EQ(window_cast<TModalWindow>(&modal), &modal);
  EXPECT_EQ(window_cast<TModalWindow>(&plain), nullptr);
  EXPECT_EQ(window_cast<TButton>(nullptr), nullptr);
  EXPECT_TRUE(modal.IsA(TWindow::ClassId()));
  EXPECT_FALSE(plain.IsA(TModalWindow::ClassId()));
  // The class id is the address of the Create function, so it has a meaning only within the
  // running program.
  EXPECT_EQ(TWindow::ClassId(), reinterpret_cast<const void*>(&TWindow::Create));
  std::unique_ptr<TWindow> made(TWindow::Create());
  EXPECT_STREQ(made->ClassName(), "TWindow");
}

// Layout: the placement keys of a specification.

TWindowPlacement Place(int x, std::optional<int> w, int align = -1) {
  TWindowPlacement p;
  p.x = x;
  p.w = w;
  p.h = 10;
  p.align = align;
  return p;
}

TEST_F(WindowTest, PlacementRangesInAParent1024Wide) {
  // Values near 80000 count from the parent's centre and values near 160000 from its far edge. A
  // width of 200 centred gives (1024 - 200) / 2 = 412, and 159950 gives 1024 - 50 = 974. The width
  // 159900 is 100 short of the extent, 924; moved 20 off the centre it loses 20 on each side,
  // leaving 884, so that the margin of 50 still holds on the near edge.
  const struct {
    int x;
    int w;
    int align;
    int left;
    int width;
  } cases[] = {
      {80000, 200, -1, 412, 200},    // centred
      {160000, 100, 2, 924, 100},    // right-aligned at the far edge
      {10, 160000, -1, 10, 1014},    // plain position, size to the far edge
      {80000, 159900, -1, 50, 924},  // centred with a margin of 50 on both sides
      {80020, 159900, -1, 90, 884},  // the same 20 right of the centre
      {100, 50, 1, 75, 50},          // centred on its position
      {100, 50, 2, 50, 50},          // right edge at its position
      {159950, 40, -1, 974, 40},     // from the far edge
      {80000, -100, -1, 362, 100},   // negative size: on the near side of the centre point
      {300, -100, -1, 200, 100},    {160000, -100, -1, 924, 100},
  };
  // Each case gets a fresh window, because a left or width that is already set would be kept.
  for (const auto& c : cases) {
    auto* parent = new TLogWindow(&log, "parent", 0, 0, 1024, 768);
    auto* window = new TLogWindow(&log, "w", 0, 0, 0, 0);
    root->AddChild(parent, true);
    parent->AddChild(window, true);
    window->ResolvePosition(Place(c.x, c.w, c.align), 1);
    EXPECT_EQ(window->GetRect().left, c.left) << c.x << " " << c.w;
    EXPECT_EQ(window->GetWidth(), c.width) << c.x << " " << c.w;
    EXPECT_EQ(window->GetHeight(), 10);
  }
}

TEST_F(WindowTest, ResolveAxisArithmetic) {
  // The same arithmetic without windows. At 79980 the centre is 512 - 20 = 492, and 884 / 2 = 442
  // to either side puts the left edge at the margin of 50. With position and size both 160000 the
  // start is already at the far edge, so no size is left.
  const struct {
    int pos;
    int size;
    int extent;
    bool centre;
    bool far;
    int wantPos;
    int wantSize;
  } cases[] = {
      {80000, 200, 1024, false, false, 412, 200},
      {10, 160000, 1024, false, false, 10, 1014},
      {80000, 159900, 1024, false, false, 50, 924},
      {79980, 159900, 1024, false, false, 50, 884},  // left of the centre: margin kept
      {160000, 160000, 1024, false, false, 1024, 0},
      {10, 0, 1024, true, false, 10, 0},              // no size: alignment cannot apply
      {10, -130000, 1024, false, false, 10, -28986},  // a huge negative size reads as far-relative
  };
  for (const auto& c : cases) {
    // ResolveAxis overwrites both arguments, so it works on copies and the messages can still show
    // the input.
    int pos = c.pos;
    int size = c.size;
    ResolveAxis(pos, size, c.extent, c.centre, c.far);
    EXPECT_EQ(pos, c.wantPos) << c.pos << " " << c.size;
    EXPECT_EQ(size, c.wantSize) << c.pos << " " << c.size;
  }
  // Without a parent only the alignment applies.
  int pos = 100;
  int size = 50;
  // Half the size is taken off: 100 - 25 = 75.
  ResolveAxis(pos, size, std::nullopt, true, false);
  EXPECT_EQ(pos, 75);
  EXPECT_EQ(size, 50);
  // Extreme values stay within range instead of overflowing.
  pos = TWindowPlacement::ToLayoutInt(1e300);
  size = TWindowPlacement::ToLayoutInt(-1e300);
  // Signed overflow is undefined in C++, so ToLayoutInt has to bring the doubles into a range that
  // this sum can bear.
  ResolveAxis(pos, size, 1 << 30, true, true);
  // NaN compares false with every bound, so it needs an answer of its own, which is 0.
  EXPECT_EQ(TWindowPlacement::ToLayoutInt(std::nan("")), 0);
}

TEST_F(WindowTest, InitDefersWhatNeedsTheWindowsOwnSize) {
  // x = kCenter without "w", fit set: Init leaves it at 0; after the children it is fitted
  // (200 wide) and centred.
  auto* parent = new TLogWindow(&log, "parent", 0, 0, 1024, 768);
  auto* window = new TLogWindow(&log, "w", 0, 0, 0, 0);
  root->AddChild(parent, true);
  parent->AddChild(window, true);
  TWindowPlacement spec;
  spec.x = TWindowPlacement::kCenter;
  // Pass 0 is the one made by Init, before the children exist; pass 1 comes after them.
  window->ResolvePosition(spec, 0);
  EXPECT_EQ(window->GetRect(), TRect(0, 0, 0, 0));
  window->AddChild(new TLogWindow(&log, "c", 0, 0, 200, 40), true);
  // The fit has to come before pass 1: centring uses the width, (1024 - 200) / 2 = 412, and with a
  // width of 0 the left edge would land at 512.
  window->FitToChildren();
  window->ResolvePosition(spec, 1);
  EXPECT_EQ(window->GetRect().left, 412);
  EXPECT_EQ(window->GetWidth(), 200);

  // A window whose left is already set keeps it; its width applies only while 0.
  auto* placed = new TLogWindow(&log, "placed", 12, 0, 12, 0);
  parent->AddChild(placed, true);
  TWindowPlacement other;
  other.x = 500;
  other.w = 30;
  // Left is 12 and so counts as set, which makes x = 500 lose; the width is still 0 and takes 30.
  placed->ResolvePosition(other, 0);
  EXPECT_EQ(placed->GetRect().left, 12);
  EXPECT_EQ(placed->GetWidth(), 30);
  other.w = 99;
  // The width is 30 by now, so 99 has no effect even in the last pass.
  placed->ResolvePosition(other, 1);
  EXPECT_EQ(placed->GetWidth(), 30);

  // Centred on x = 100 without a width: deferred, then placed at 100 unaligned.
  auto* aligned = new TLogWindow(&log, "aligned", 0, 0, 0, 0);
  parent->AddChild(aligned, true);
  TWindowPlacement centred;
  centred.x = 100;
  centred.align = TWindowPlacement::kHAlignCenter;
  aligned->ResolvePosition(centred, 0);
  EXPECT_EQ(aligned->GetRect().left, 0);
  // The last pass waits no longer: with no width there is no half to take off, and x stands as
  // given.
  aligned->ResolvePosition(centred, 1);
  EXPECT_EQ(aligned->GetRect().left, 100);
}

TEST_F(WindowTest, WindowsWithoutAParentOnlyAlign) {
  TWindow window;
  TWindowPlacement spec;
  spec.x = 100;
  spec.w = 50;
  spec.align = TWindowPlacement::kHAlignCenter;
  // The width is known and no parent is needed, so pass 0 already gives 100 - 25 = 75.
  window.ResolvePosition(spec, 0);
  EXPECT_EQ(window.GetRect().left, 75);
  EXPECT_EQ(window.GetWidth(), 50);
}

TEST_F(WindowTest, AParentWithoutExtentDefersRelativePlacement) {
  auto* parent = new TLogWindow(&log, "parent", 0, 0, 0, 0);
  auto* window = new TLogWindow(&log, "w", 0, 0, 0, 0);
  root->AddChild(parent, true);
  parent->AddChild(window, true);
  TWindowPlacement spec;
  spec.x = 10;
  spec.w = TWindowPlacement::kMax;
  // An extent of 0 would turn kMax into 0 - 10, a negative width. The whole axis is left at 0
  // instead, even the plain x = 10.
  window->ResolvePosition(spec, 1);
  EXPECT_EQ(window->GetRect(), TRect(0, 0, 0, 0));
  parent->SetSize(300, 100);
  // Because nothing was set before, the same call works once the parent has a size: 300 - 10 =
  // 290.
  window->ResolvePosition(spec, 1);
  EXPECT_EQ(window->GetRect().left, 10);
  EXPECT_EQ(window->GetWidth(), 290);
}

TEST_F(WindowTest, DeviceRelativeCoordFrameSetsTheFlag) {
  auto* window = new TLogWindow(&log, "w", 0, 0, 0, 0);
  root->AddChild(window, true);
  TWindowPlacement spec;
  spec.coordFrame = TWindowPlacement::kDeviceRelative;
  spec.w = 5;
  // The flag is set in pass 0 already, so it holds before any children are made.
  window->ResolvePosition(spec, 0);
  EXPECT_TRUE(window->HasFlags(TWindow::kFlagDeviceRelative));
}

// Creation from a specification, as the window script drives it.
TEST_F(WindowTest, InitAndPostChildrenInitReadTheSpecification) {
  // Declared before the tables, so it is destroyed after them; they refer to its Lua state.
  TScript script;
  script.DoLuaString("return {name = 'panel', x = 80000, y = 30, fit = true, coordframe = 32768}",
                     -1, 1);
  // Picks up the table that the chunk before it left on the Lua stack, so each chunk needs its own
  // TLuaTable before the next one runs.
  TLuaTable panelSpec(script.GetLuaState());
  script.DoLuaString("return {name = 'label', x = 0, y = 0, w = 200, h = 40}", -1, 1);
  TLuaTable labelSpec(script.GetLuaState());
  TWindowStyle panelStyle(&panelSpec);
  TWindowStyle labelStyle(&labelSpec);

  auto* parent = new TLogWindow(&log, "parent", 0, 0, 1024, 768);
  root->AddChild(parent, true);
  auto* panel = new TWindow();
  panel->SetFlags(panel->GetFlags() | TWindow::kFlagBeforeInit |
                  TWindow::kFlagBeforePostChildrenInit);
  parent->AddChild(panel, true);
  // Init takes the name, the coordinate frame and y = 30, and clears its own mark. The centred x
  // has to wait, as the panel has no width yet.
  panel->Init(panelStyle);
  EXPECT_EQ(panel->GetName(), str("panel"));
  EXPECT_FALSE(panel->HasFlags(TWindow::kFlagBeforeInit));
  EXPECT_TRUE(panel->HasFlags(TWindow::kFlagDeviceRelative));
  EXPECT_EQ(panel->GetRect(), TRect(0, 30, 0, 30));

  auto* label = new TWindow();
  panel->AddChild(label, true);
  label->Init(labelStyle);
  // The label must be finished before the panel's PostChildrenInit, which measures it.
  label->PostChildrenInit(labelStyle);
  EXPECT_EQ(label->GetRect(), TRect(0, 0, 200, 40));

  lines.clear();
  panel->PostChildrenInit(panelStyle);
  EXPECT_FALSE(panel->HasFlags(TWindow::kFlagBeforePostChildrenInit));
  // Fitted to the label the panel is 200 by 40; centred in 1024 it spans 412 to 612, and from y =
  // 30 it reaches 70.
  EXPECT_EQ(panel->GetRect(), TRect(412, 30, 612, 70));
  EXPECT_TRUE(lines.empty());

  // A second PostChildrenInit is traced.
  panel->PostChildrenInit(panelStyle);
  // The first call cleared the mark, and finding it gone is what makes the second one leave a
  // line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(Format("TWindow[%p:TWindow:panel]::PostChildrenInit()",
                                         static_cast<const void*>(panel))
                                      .c_str()));
}

}  // namespace
}  // namespace FW51
