/*
 * Implements the base window: a tree of owned children, front child first, placed relative to
 * their parent. Pointer input goes down through FindWindowAt to the deepest window under the
 * point, then HandleEvent carries unhandled events to siblings behind and up to the parent,
 * stopping at a modal window. The nearest modal ancestor keeps the mouse trackers and the covering
 * windows, so changes of flags, size or parent are reported to it. Init places a window before its
 * children exist and PostChildrenInit places it again afterwards. Animation runs in a separate
 * task linked to the window in both directions.
 */
#include "windows/window.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "render/display.h"
#include "render/renderer.h"
#include "script/window_style.h"
#include "windows/event.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/window_layout.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

constexpr const char* kWarnUnchangeableFlags =
    "Warning: SetFlags[%p:%s] will ignore your attempt to change these unchangeable flags: %08x";
constexpr const char* kTracePostChildrenInitTwice = "TWindow[%p:%s:%s]::PostChildrenInit()";
constexpr const char* kErrorNoBaseInit =
    "ERROR: %s[%s][%p] being used before TWindow::Init() was called in the base class. Are you "
    "forgetting to call the base class?";
constexpr const char* kErrorNoBasePostChildrenInit =
    "ERROR: %s[%s][%p] being used before TWindow::PostChildrenInit() was called in the base "
    "class. Are you forgetting to call the base class?";
constexpr const char* kErrorAnimNoModal =
    "ERROR: TWindow[%p:%s] cannot animate: it has no modal window to run the task";
constexpr const char* kIdFormat = "%8x";

// Specification keys.
constexpr const char* kKeyName = "name";
// Read in PostChildrenInit alone, once there are children to measure; the keys from x to
// coordframe are read in both placement passes.
constexpr const char* kKeyFit = "fit";
constexpr const char* kKeyX = "x";
constexpr const char* kKeyY = "y";
constexpr const char* kKeyW = "w";
constexpr const char* kKeyH = "h";
constexpr const char* kKeyAlign = "align";
constexpr const char* kKeyCoordFrame = "coordframe";

// Ids count up from 0 for the whole process; they wrap rather than overflow.
std::atomic<uint32_t> gNextId{0};

// One flag for the whole process: the next character event to reach any window's HandleEvent uses
// it up.
bool gSwallowNextChar = false;

// The platform's screen mode: the design size and the render surface; zero without a display.
struct TScreenMode {
  int width = 0;
  int height = 0;
  int renderWidth = 0;
  int renderHeight = 0;
};

// Without a display all sizes are zero. A render size left unset falls back to the design size, so
// the margins between the two come out as zero.
TScreenMode GetScreenMode() {
  TScreenMode mode;
  const TDisplay* display = TDisplay::GetInstance();
  if (!display) return mode;
  const TPlatform::TDisplayMode& m = *display->GetScreenMode();
  mode.width = std::max(0, m.width);
  mode.height = std::max(0, m.height);
  mode.renderWidth = m.renderWidth == TPlatform::TDisplayMode::kUnset ? mode.width : m.renderWidth;
  mode.renderHeight =
      m.renderHeight == TPlatform::TDisplayMode::kUnset ? mode.height : m.renderHeight;
  return mode;
}

// The design area: the design size centred on the render surface.
TRect GetDesignArea() {
  const TScreenMode mode = GetScreenMode();
  // Half the margin on each side: a design of 800x600 on a surface of 1024x768 gives 112 and 84,
  // so the area is (112, 84, 912, 684). Halves are kept until the final cast, so a width of 1025
  // still yields 112 to 912.
  const float ex = static_cast<float>(mode.renderWidth - mode.width) * 0.5f;
  const float ey = static_cast<float>(mode.renderHeight - mode.height) * 0.5f;
  return TRect(static_cast<int32_t>(ex), static_cast<int32_t>(ey),
               static_cast<int32_t>(static_cast<float>(mode.renderWidth) - ex),
               static_cast<int32_t>(static_cast<float>(mode.renderHeight) - ey));
}

// a + b held within the int range.
int SaturatedAdd(int a, int b) {
  // The sum is made in 64 bits because overflowing an int is undefined; 2147483640 + 10 stops at
  // 2147483647.
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

// Each edge is limited on its own, so a rectangle pushed against the end of the int range gets
// smaller instead of wrapping.
TRect Offset(const TRect& r, int dx, int dy) {
  return TRect(SaturatedAdd(r.left, dx), SaturatedAdd(r.top, dy), SaturatedAdd(r.right, dx),
               SaturatedAdd(r.bottom, dy));
}

bool IsEmpty(const TRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// May be null, so callers test the result before using it.
TWindowManager* Manager() { return TWindowManager::GetInstance(); }

// Visitors of the family.

class TLeaveSpider : public TWindowSpider {
 public:
  explicit TLeaveSpider(TModalWindow* modal) : mModal(modal) {}
  bool Visit(TWindow* window) override {
    // Windows that do not track the mouse get no call, but their children are still searched.
    if (mModal->IsMouseTracker(window)) window->OnMouseLeave();
    window->ForEachChild(*this, false);
    return true;
  }

 private:
  TModalWindow* mModal;
};

// Takes a subtree out of a modal window's tracking list and covering set.
class TForgetSpider : public TWindowSpider {
 public:
  explicit TForgetSpider(TModalWindow* modal) : mModal(modal) {}
  bool Visit(TWindow* window) override {
    // Goes through the whole subtree, because a deep descendant may be registered with the modal
    // window even when its parents are not.
    window->ForEachChild(*this, false);
    mModal->RemoveMouseTracker(window);
    if (mModal->IsCovering(window)) mModal->SetCovering(window, false);
    return true;
  }

 private:
  TModalWindow* mModal;
};

class TChildrenDelete : public TWindowSpider {
 public:
  explicit TChildrenDelete(TWindow* parent) : mParent(parent) {}
  bool Visit(TWindow* window) override {
    // Unlinks the child before handing it over; ForEachChild walks a snapshot, so changing the
    // list during the visit is allowed.
    mParent->RemoveChild(window);
    if (TWindowManager* manager = Manager()) manager->SafeDestroyWindow(window);
    return true;
  }

 private:
  TWindow* mParent;
};

class TGetLargest : public TWindowSpider {
 public:
  TGetLargest(int width, int height) : width(width), height(height) {}
  bool Visit(TWindow* window) override {
    // Compares right and bottom edges, not sizes: a child at x 90 that is 40 wide needs 130.
    width = std::max(width, window->GetRect().right);
    height = std::max(height, window->GetRect().bottom);
    return true;
  }
  int width;
  int height;
};

}  // namespace

// TWindowAnim

TWindowAnim::TWindowAnim(TWindow* window_) : window(window_) {}

TWindowAnim::~TWindowAnim() {
  // Without this the window would keep a pointer to a dead task; with it, GetAnimTask makes a new
  // one when asked.
  if (window) window->animTask = nullptr;
}

// The window pointer is null once the window has stopped the animation or been destroyed, and the
// task then just answers false.
bool TWindowAnim::Run() { return window ? window->Animate() : false; }

// TWindow

TWindow::TWindow() : id(static_cast<int>(gNextId.fetch_add(1))) {
  // The low byte of the id is kept in the top byte of the flags: id 0x123 contributes 0x23000000.
  flags = kFlagEnabled | kFlagVisible | ((static_cast<uint32_t>(id) & 0xFF) << 24);
}

TWindow::~TWindow() {
  // The task is not deleted here, just cut loose, so that a later Run does not call into a
  // destroyed window.
  if (animTask) animTask->window = nullptr;
  animTask = nullptr;
  InvalidateScreen();
  // The modal window is found through the parent chain, so the parents must still be alive at this
  // point.
  if (TModalWindow* modal = GetModalParent()) modal->SetCovering(this, false);
  DestroyChildren();
  if (TWindowManager* manager = Manager()) manager->OnWindowDestroyed(this);
}

void TWindow::DestroyChildren() {
  // Each child's destructor still finds this window as its parent (for its modal ancestor).
  while (!children.empty()) {
    TWindow* child = children.front();
    // The child leaves the list before it is deleted, so nothing that runs in its destructor can
    // find it among the children.
    children.pop_front();
    delete child;
  }
}

TWindow* TWindow::Create() { return new TWindow(); }

// The address of the class's own Create function serves as its identity.
const void* TWindow::ClassId() { return reinterpret_cast<const void*>(&TWindow::Create); }

const char* TWindow::ClassName() const { return "TWindow"; }

bool TWindow::IsKindOf(const void* classId) const { return classId == ClassId(); }

bool TWindow::IsA(const void* classId) const { return classId == ClassId(); }

// Answering false from an override makes AddChild undo the adoption and destroy the window.
bool TWindow::Activate() { return true; }

void TWindow::Draw() {}
void TWindow::PostDraw() {}
void TWindow::OnModalClosed() {}
void TWindow::SetScroll(float) {}
// False lets SendMessage go on to the parent.
bool TWindow::OnMessage(TMessage*) { return false; }
bool TWindow::Animate() { return false; }
// For this and the other input handlers false means unhandled: HandleEvent then tries the siblings
// behind and the parent.
bool TWindow::OnMouseDown(const TPoint&) { return false; }
bool TWindow::OnMouseButton(const TPoint&, int) { return false; }
bool TWindow::OnMouseUp(const TPoint&) { return false; }
bool TWindow::OnMouseMove(const TPoint&) { return false; }
bool TWindow::OnMouseLeave() { return false; }
bool TWindow::OnMouseSpare() { return false; }
bool TWindow::OnChar(const str&) { return false; }
bool TWindow::OnKeyDown(int8_t, int) { return false; }
bool TWindow::OnKeyUp(int8_t) { return false; }
bool TWindow::OnPointerQuery(const TPoint&) { return false; }
void TWindow::OnGainFocus(TWindow*) {}
void TWindow::OnLoseFocus(TWindow*) {}
void TWindow::OnFlagsChanged() {}

// Registers with the nearest modal window above. A window without one is left untracked, and a
// modal window registers with the next modal window up, not with itself.
void TWindow::SetMouseTracking(bool track) {
  TModalWindow* modal = GetModalParent();
  if (!modal) return;
  if (track) {
    modal->AddMouseTracker(this);
  } else {
    modal->RemoveMouseTracker(this);
  }
}

void TWindow::InvalidateScreen() {
  if (TWindowManager* manager = Manager()) manager->Invalidate();
}

// Tree

bool TWindow::AddChild(TWindow* child, bool activate) {
  if (!child || child == this) return false;
  // A window has one owner: a child of another window leaves it first.
  if (child->parent && child->parent != this) child->parent->RemoveChild(child);
  // A window that is already a child keeps its place in the order; a new one goes to the front.
  // Both are sized and activated below.
  if (std::find(children.begin(), children.end(), child) == children.end()) {
    children.push_front(child);
    child->parent = this;
  }
  // The size stays the same; the call is made for its covering check, which now sees the new
  // parent.
  child->SetSize(child->GetWidth(), child->GetHeight());
  if (!activate || child->Activate()) return true;

  child->parent = nullptr;
  children.remove(child);
  // After a failed activation the caller must not use the child again: it has been destroyed or
  // handed to the manager for that.
  if (TWindowManager* manager = Manager()) {
    manager->SafeDestroyWindow(child);
  } else {
    delete child;
  }
  return false;
}

bool TWindow::RemoveChild(TWindow* child) {
  const auto it = std::find(children.begin(), children.end(), child);
  if (it == children.end()) return false;
  InvalidateScreen();
  // Has to happen while the child still has its parent, since the modal window is found by
  // climbing from there.
  if (TModalWindow* modal = child->GetModalParent()) {
    // The whole subtree leaves the modal window: none of it may stay tracked or covering.
    TForgetSpider forget(modal);
    forget.Visit(child);
    modal->SetCovering(child, false);
  }
  child->parent = nullptr;
  children.erase(it);
  // The child is not deleted; from here on this window's destructor no longer does so either, and
  // the caller is responsible for it.
  return true;
}

// Unlike DestroyChildren, which deletes at once for the destructor, this unlinks each child and
// leaves its destruction to the manager.
void TWindow::DeleteChildren() {
  TChildrenDelete spider(this);
  ForEachChild(spider, false);
}

TModalWindow* TWindow::GetModalParent() const {
  // The climb starts at the parent, so a modal window gets the next modal one above it. The cast
  // relies on the modal flag being set on TModalWindow objects alone.
  for (TWindow* w = parent; w; w = w->parent) {
    if (w->flags & kFlagModal) return static_cast<TModalWindow*>(w);
  }
  return nullptr;
}

TModalWindow* TWindow::GetModalWindow() {
  return (flags & kFlagModal) ? static_cast<TModalWindow*>(this) : GetModalParent();
}

void TWindow::ForEachChild(TWindowSpider& spider, bool reverse) {
  // A snapshot, so that a visitor may unlink any child; children unlinked meanwhile are
  // skipped.
  std::vector<TWindow*> snapshot(children.begin(), children.end());
  // The list is front first, so reverse means from the back child to the front one.
  if (reverse) std::reverse(snapshot.begin(), snapshot.end());
  for (TWindow* child : snapshot) {
    // This reads the child before visiting it: a visitor may destroy the window it is given, but
    // siblings still to come must stay alive, linked or not.
    if (child->parent != this) continue;
    if (!spider.Visit(child)) return;
  }
}

TWindow* TWindow::FindChild(const str& childName, int depth) {
  if (name == childName) return this;
  // Depth counts the levels below this window: 0 tests just this one, 1 adds its children. A
  // negative depth never meets 0 and searches the whole subtree.
  if (depth == 0) return nullptr;
  for (TWindow* child : children) {
    if (TWindow* found = child->FindChild(childName, depth - 1)) return found;
  }
  return nullptr;
}

void TWindow::SetZOrder(int mode, TWindow* sibling) {
  if (!parent) return;
  std::list<TWindow*>& list = parent->children;
  list.remove(this);
  if (mode == kZOrderFront) {
    list.push_front(this);
  } else if (mode >= kZOrderBefore && sibling && sibling != this) {
    // In a front-first list, inserting before the sibling puts this window directly over it. A
    // sibling with another parent is not found, and the window then goes to the back.
    const auto at = std::find(list.begin(), list.end(), sibling);
    list.insert(at, this);
  } else if (mode >= kZOrderBefore) {
    list.push_back(this);
  } else {
    // Back, and the modes no caller uses.
    list.push_back(this);
  }
  InvalidateScreen();
}

// Geometry

// Layouts and slides set the same place every tick: only a change is worth a new frame.
void TWindow::SetPosition(int x, int y) {
  // The size is read before the edges move, because right and bottom are rebuilt from it: a window
  // from 10 to 60 moved to 100 ends at 150.
  const int w = GetWidth();
  const int h = GetHeight();
  const TRect before = GetRect();
  left = x;
  top = y;
  right = SaturatedAdd(x, w);
  bottom = SaturatedAdd(y, h);
  if (GetRect() != before) InvalidateScreen();
}

void TWindow::SetSize(int w, int h) {
  const TRect before = GetRect();
  right = SaturatedAdd(left, w);
  bottom = SaturatedAdd(top, h);
  if (GetRect() != before) InvalidateScreen();
  // Runs even when the rectangle did not change, which AddChild relies on.
  UpdateCovering();
}

TRect TWindow::GetGlobalRect() const {
  int dx = 0;
  int dy = 0;
  // Adds up the origins of the ancestors: a window at (5, 5) in a parent at (10, 20) inside a top
  // window at (100, 0) starts at (115, 25).
  for (const TWindow* w = parent; w; w = w->parent) {
    dx = SaturatedAdd(dx, w->left);
    dy = SaturatedAdd(dy, w->top);
  }
  return Offset(GetRect(), dx, dy);
}

TRect TWindow::GetDeviceRect() const {
  if (parent) {
    TRect r = parent->GetDeviceRect();
    // Here the tree passes from render surface to design coordinates, so the child's origin
    // becomes the corner of the design area. With a parent filling 1024x768 and a design of
    // 800x600, a child at (10, 10) lands at (122, 94).
    if ((parent->flags & kFlagDeviceRelative) && !(flags & kFlagDeviceRelative)) {
      r = TRect::Intersection(r, GetDesignArea());
    }
    return Offset(GetRect(), r.left, r.top);
  }
  // A device-relative window at the top covers the whole render surface, whatever its own
  // rectangle says.
  if (flags & kFlagDeviceRelative) {
    const TScreenMode mode = GetScreenMode();
    return TRect(0, 0, mode.renderWidth, mode.renderHeight);
  }
  return GetRect();
}

TRect TWindow::GetClippedRect() const {
  TRect r = GetGlobalRect();
  if (flags & kFlagScreen) return r;
  const TWindow* reference = nullptr;
  // A modal window may reach beyond its parent: it is clipped by the root window instead.
  if (parent && !(flags & kFlagModal)) {
    reference = parent;
  } else if (TWindowManager* manager = Manager()) {
    reference = manager->GetRootWindow();
  }
  // The test against this ends the recursion when the root window itself is asked.
  if (reference && reference != this) r = TRect::Intersection(r, reference->GetClippedRect());
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  return r;
}

// Follows the same steps as GetClippedRect, but on the render surface, so a change to the clipping
// rules concerns both.
TRect TWindow::GetDeviceClippedRect() const {
  TRect r = GetDeviceRect();
  if (flags & kFlagScreen) return r;
  const TWindow* reference = nullptr;
  if (parent && !(flags & kFlagModal)) {
    reference = parent;
  } else if (TWindowManager* manager = Manager()) {
    reference = manager->GetRootWindow();
  }
  if (reference && reference != this) r = TRect::Intersection(r, reference->GetDeviceClippedRect());
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  return r;
}

// For a device-relative window at the top this is the width of the render surface, not the one set
// by SetSize.
int TWindow::GetDeviceWidth() const {
  const TRect r = GetDeviceRect();
  return r.right - r.left;
}

int TWindow::GetDeviceHeight() const {
  const TRect r = GetDeviceRect();
  return r.bottom - r.top;
}

// Changes the point in place. The additions saturate, so a point at the edge of the int range may
// not survive the trip there and back.
void TWindow::LocalToGlobal(TPoint& point) const {
  const TRect g = GetGlobalRect();
  point.x = SaturatedAdd(point.x, g.left);
  point.y = SaturatedAdd(point.y, g.top);
}

void TWindow::GlobalToLocal(TPoint& point) const {
  const TRect g = GetGlobalRect();
  point.x = SaturatedAdd(point.x, -g.left);
  point.y = SaturatedAdd(point.y, -g.top);
}

void TWindow::LocalToParent(TPoint& point) const {
  point.x = SaturatedAdd(point.x, left);
  point.y = SaturatedAdd(point.y, top);
}

// Goes down one level, the step FindWindowAt repeats on its way to the deepest window.
void TWindow::ParentToLocal(TPoint& point) const {
  point.x = SaturatedAdd(point.x, -left);
  point.y = SaturatedAdd(point.y, -top);
}

void TWindow::FitToChildren() {
  // Starting from the present size means that fitting can enlarge the window but not shrink it:
  // 100x50 with a child ending at (130, 40) becomes 130x50.
  TGetLargest largest(GetWidth(), GetHeight());
  ForEachChild(largest, false);
  SetSize(largest.width, largest.height);
}

// Flags

bool TWindow::IsActive() const {
  // Every window on the way up must be enabled and visible. The first modal window decides the
  // result, so what lies above it does not matter, and a tree without one is never active.
  for (const TWindow* w = this; w; w = w->parent) {
    const uint32_t state = w->flags & (kFlagModal | kFlagEnabled | kFlagVisible);
    if (state == (kFlagModal | kFlagEnabled | kFlagVisible)) return true;
    if (state != (kFlagEnabled | kFlagVisible)) return false;
  }
  return false;
}

void TWindow::UpdateCovering() {
  TModalWindow* modal = GetModalParent();
  if (!modal) return;
  // A hidden window hides nothing.
  if (!(flags & kFlagOpaque) || !(flags & kFlagVisible)) {
    modal->SetCovering(this, false);
    return;
  }
  // The visible part is compared with the modal window's full rectangle, so an opaque window cut
  // off by a smaller parent does not count as covering.
  const TRect c = GetClippedRect();
  const TRect g = modal->GetGlobalRect();
  const bool covers =
      c.left <= g.left && c.right >= g.right && c.top <= g.top && c.bottom >= g.bottom;
  modal->SetCovering(this, covers);
}

void TWindow::SetFlags(uint32_t newFlags) {
  // Must be read before the flags change, as it is compared with the new state at the end to
  // detect the moment of deactivation.
  const bool wasActive = IsActive();
  const uint32_t old = flags;
  const uint32_t diff = (newFlags ^ old) & kUnchangeableFlags;
  if (diff != 0) {
    TSystem::DebugOut(Format(kWarnUnchangeableFlags, static_cast<const void*>(this), name, diff));
  }
  // Attempts on unchangeable bits are reported above but not obeyed: the old values of those bits
  // stay.
  flags = (newFlags & kChangeableFlags) | (old & kUnchangeableFlags);
  if (flags != old) OnFlagsChanged();
  if ((flags ^ old) & kFlagVisible) InvalidateScreen();

  TModalWindow* modal = GetModalParent();
  if (!modal) return;
  UpdateCovering();
  // Descendants depend on this window's state and go inactive with it, so those tracking the mouse
  // are told that it left, followed by this window.
  if (wasActive && !IsActive()) {
    TLeaveSpider spider(modal);
    ForEachChild(spider, false);
    if (modal->IsMouseTracker(this)) OnMouseLeave();
  }
}

// Hit testing and dispatch

TWindow* TWindow::ChildAt(const TPoint& point) {
  // Children are stored front first, so the first active match is the one on top. The point is in
  // this window's coordinates.
  for (TWindow* child : children) {
    if (child->IsActive() && child->GetRect().Contains(point)) return child;
  }
  return this;
}

void TWindow::ReportUninitialised() {
  // The bit is cleared after the report, so that later hit tests do not print the same error
  // again.
  if (flags & kFlagBeforeInit) {
    TSystem::DebugOut(Format(kErrorNoBaseInit, ClassName(), name, static_cast<const void*>(this)));
    SetFlags(flags & ~kFlagBeforeInit);
  }
  if (flags & kFlagBeforePostChildrenInit) {
    TSystem::DebugOut(
        Format(kErrorNoBasePostChildrenInit, ClassName(), name, static_cast<const void*>(this)));
    SetFlags(flags & ~kFlagBeforePostChildrenInit);
  }
}

TWindow* TWindow::FindWindowAt(const TPoint& point) {
  ReportUninitialised();
  TWindow* child = ChildAt(point);
  // ChildAt returns this window when no child matches, which ends the descent, so the result is
  // never null. On the way down, (50, 60) becomes (10, 20) inside a child at (40, 40).
  if (child == this) return this;
  TPoint inner = point;
  child->ParentToLocal(inner);
  return child->FindWindowAt(inner);
}

bool TWindow::HandleEvent(const TEvent& event) {
  const TPoint point(event.x, event.y);
  bool handled = false;
  switch (event.type) {
    case TEvent::kPointerDown:
      handled = OnMouseDown(point);
      break;
    case TEvent::kPointerButton:
      handled = OnMouseButton(point, event.code);
      break;
    case TEvent::kPointerUp:
      handled = OnMouseUp(point);
      break;
    case TEvent::kPointerMove:
      handled = OnMouseMove(point);
      break;
    case TEvent::kPointerQuery:
      handled = OnPointerQuery(point);
      break;
    case TEvent::kKeyDown:
      // Just the low byte of the code is passed on, as a signed value, so codes from 128 to 255
      // arrive negative.
      handled = OnKeyDown(static_cast<int8_t>(event.code & 0xFF), event.modifiers);
      break;
    case TEvent::kKeyUp:
      handled = OnKeyUp(static_cast<int8_t>(event.code & 0xFF));
      break;
    case TEvent::kChar:
      if (gSwallowNextChar) {
        gSwallowNextChar = false;
        // Counting the character as handled keeps it from travelling on to other windows.
        handled = true;
      } else {
        handled = OnChar(str(event.code));
      }
      break;
    default:
      break;
  }

  // Runs whether or not the press was handled. The nearest window from here upwards that is active
  // and takes focus on click is chosen, and a successful change of focus counts as handling the
  // press.
  if (event.type == TEvent::kPointerDown) {
    TWindow* target = this;
    while (target && !((target->flags & kFlagFocusOnClick) && target->IsActive())) {
      target = target->parent;
    }
    TWindowManager* manager = Manager();
    if (target && manager && manager->GetFocus() != target && manager->SetFocus(target)) {
      handled = true;
    }
  }

  if (handled) return true;
  // Unhandled input does not get past a modal window to whatever lies behind it.
  if (flags & kFlagModal) return false;
  if (!parent) return false;

  // The caller's event is const, and the next window needs the position in its own coordinates.
  TEvent copy = event;
  const bool pointer = TEvent::IsPointerType(event.type);
  if (pointer) {
    copy.x = SaturatedAdd(copy.x, left);
    copy.y = SaturatedAdd(copy.y, top);
  }
  const TPoint inParent(copy.x, copy.y);
  std::list<TWindow*>& siblings = parent->children;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it != siblings.end()) {
    // Starts just after this window, so the siblings tried are those behind it; the ones in front
    // are not asked.
    for (++it; it != siblings.end(); ++it) {
      TWindow* sibling = *it;
      if (!sibling->IsActive() || !sibling->GetRect().Contains(inParent)) continue;
      TPoint inSibling = inParent;
      sibling->ParentToLocal(inSibling);
      TWindow* target = sibling->FindWindowAt(inSibling);
      if (pointer) {
        TPoint inTarget = inParent;
        // The target may lie several levels below the sibling, so the point goes through global
        // coordinates instead of a single step.
        parent->LocalToGlobal(inTarget);
        target->GlobalToLocal(inTarget);
        copy.x = inTarget.x;
        copy.y = inTarget.y;
      }
      // No need to continue the loop: if the target does not handle the event either, its own
      // climb brings it to the siblings further back and then to the parent.
      return target->HandleEvent(copy);
    }
  }
  return parent->HandleEvent(copy);
}

// Takes over the message, which must come from new: it is either deleted here or handed to the
// manager, so the caller must not touch it afterwards.
void TWindow::SendMessage(TMessage* message) {
  if (!message) return;
  for (TWindow* w = this; w; w = w->parent) {
    if (w->OnMessage(message)) {
      delete message;
      return;
    }
    if (!(w->flags & kFlagModal)) continue;
    // At the first modal window the climb ends. Its default focus window gets a chance with the
    // inner message before the manager receives the whole one.
    TWindow* focus = static_cast<TModalWindow*>(w)->GetDefaultFocus();
    if (focus && focus->OnMessage(GetInnerMessage(message))) {
      delete message;
      return;
    }
    if (TWindowManager* manager = Manager()) {
      // Unlike the other branches this one does not delete the message, since the pointer has been
      // passed on.
      manager->OnScriptMessage(message, nullptr);
    } else {
      delete message;
    }
    return;
  }
  // The top of a tree without a modal window: nobody is listening.
  delete message;
}

// Drawing

bool TWindow::DrawTree() {
  // False means hidden. A visible window returns true even when there is no renderer or nothing of
  // it lies inside the clip.
  if (!(flags & kFlagVisible)) return false;
  TRenderer* renderer = TRenderer::FindInstance();
  if (!renderer) return true;
  const TRect d = GetDeviceRect();
  const TRect c = TRect::Intersection(renderer->GetClipRect(), d);
  // Skips the children as well, including any that extend beyond this window.
  if (IsEmpty(c)) return true;

  // Kept in a variable so that the pop below matches the push even if drawing moves the window.
  const bool viewport = d.right != 0;
  if (viewport) renderer->PushViewport(d);
  renderer->PushClipRect(c);
  Draw();
  // Oldest first, so that the front child ends on top. A snapshot: drawing may change the tree.
  std::vector<TWindow*> snapshot(children.rbegin(), children.rend());
  for (TWindow* child : snapshot) {
    // Children removed by an earlier Draw are skipped, and modal children are not drawn as part of
    // their parent.
    if (child->parent != this || (child->flags & kFlagModal)) continue;
    child->DrawTree();
  }
  PostDraw();
  if (viewport) renderer->PopViewport();
  renderer->PopClipRect();
  return true;
}

// Animation

TWindowAnim* TWindow::GetAnimTask() {
  if (animTask) return animTask;
  // Includes this window itself, so a modal window runs its animation in its own task list.
  TModalWindow* modal = GetModalWindow();
  if (!modal || !modal->GetTaskList()) {
    TSystem::DebugOut(Format(kErrorAnimNoModal, static_cast<const void*>(this), name));
    return nullptr;
  }
  // The window keeps a plain pointer and never deletes the task; whichever of the two goes first
  // clears the other's pointer.
  animTask = new TWindowAnim(this);
  modal->AddTask(animTask);
  animTask->SetClock(modal->GetClock());
  return animTask;
}

void TWindow::ScheduleAnimation(int delay, int mode) {
  // With no task to be had nothing is scheduled; GetAnimTask has printed the reason.
  if (TWindowAnim* task = GetAnimTask()) task->Schedule(delay, mode);
}

void TWindow::StopAnimation() {
  if (!animTask) return;
  // The task itself stays where it was added and finds no window on its next run. Scheduling again
  // creates a fresh one.
  animTask->window = nullptr;
  animTask = nullptr;
}

// Specification

void TWindow::Init(const TWindowStyle& style) {
  // An override has to call this one, since the flag still being set is what ReportUninitialised
  // complains about.
  SetFlags(flags & ~kFlagBeforeInit);
  name = style.GetString(kKeyName, str(""));
  ResolvePosition(style, 0);
}

void TWindow::PostChildrenInit(const TWindowStyle& style) {
  // The flag is already clear when this has run before; that is traced, and the work is done
  // again.
  if (!(flags & kFlagBeforePostChildrenInit)) {
    TSystem::DebugOut(
        Format(kTracePostChildrenInitTwice, static_cast<const void*>(this), ClassName(), name));
  }
  SetFlags(flags & ~kFlagBeforePostChildrenInit);
  // Fitting comes before the second pass, which takes the current size as its default: a window
  // grown from 100 to 130 by its children is placed as 130 wide if the style names no width.
  if (style.GetBool(kKeyFit, false)) FitToChildren();
  ResolvePosition(style, 1);
}

void TWindow::ResolvePosition(const TWindowStyle& style, int pass) {
  TWindowPlacement placement;
  placement.coordFrame = TWindowPlacement::ToLayoutInt(style.GetNumber(kKeyCoordFrame, 0));
  placement.x = TWindowPlacement::ToLayoutInt(style.GetNumber(kKeyX, 0));
  placement.y = TWindowPlacement::ToLayoutInt(style.GetNumber(kKeyY, 0));
  // Without a width or height in the style the present size is kept; a missing alignment is passed
  // on as -1.
  placement.w = TWindowPlacement::ToLayoutInt(style.GetNumber(kKeyW, GetWidth()));
  placement.h = TWindowPlacement::ToLayoutInt(style.GetNumber(kKeyH, GetHeight()));
  placement.align = TWindowPlacement::ToLayoutInt(style.GetNumber(kKeyAlign, -1));
  ResolvePosition(placement, pass);
}

// Ids

str TWindow::GetIdString() const { return Format(kIdFormat, static_cast<unsigned>(id)); }

// Applies to the process, not to one window, and stays set until a character event arrives or it
// is cleared here.
void TWindow::SetSwallowNextChar(bool swallow) { gSwallowNextChar = swallow; }

bool TWindow::IsSwallowNextChar() { return gSwallowNextChar; }

}  // namespace FW51
