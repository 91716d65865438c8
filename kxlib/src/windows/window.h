#pragma once
// The base of every window of engine and game: a node of a tree of rectangles, each owning its
// children, positioned in its parent's coordinates, drawn parent first and children on top,
// answering input events, messages and animation steps. A screen is a TModalWindow on the window
// manager's modal stack with a tree of windows below it.
#include <cstdint>
#include <list>
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "script/anim_task.h"

namespace FW51 {

class TMessage;
class TModalWindow;
class TWindow;
class TWindowStyle;
struct TEvent;
struct TWindowPlacement;

// A visitor of a window's children (see TWindow::ForEachChild).
class TWindowSpider {
 public:
  virtual ~TWindowSpider() = default;
  // False stops the walk.
  virtual bool Visit(TWindow* window) = 0;
};

// The animation task of a window: runs the window's Animate on the clock of its modal window.
class TWindowAnim : public TAnimTask {
 public:
  explicit TWindowAnim(TWindow* window);
  // Clears the window's animTask.
  ~TWindowAnim() override;
  // The window's Animate; false (the task ends) when the window is gone.
  bool Run() override;

  TWindow* window;
};

class TWindow {
 public:
  // Flags. Bits marked "unchangeable" keep their value through SetFlags.
  static constexpr uint32_t kFlagModal = 0x1;         // unchangeable: a TModalWindow
  static constexpr uint32_t kFlagFocusOnClick = 0x2;  // unchangeable: a press gives it the focus
  static constexpr uint32_t kFlagScreen = 0x4;        // unchangeable: a TScreen
  static constexpr uint32_t kFlagBeginGroup = 0x8;    // starts a group of radio buttons
  static constexpr uint32_t kFlagEnabled = 0x100;
  static constexpr uint32_t kFlagVisible = 0x200;
  static constexpr uint32_t kFlagOpaque = 0x1000;
  static constexpr uint32_t kFlagBeforeInit = 0x2000;
  static constexpr uint32_t kFlagBeforePostChildrenInit = 0x4000;
  static constexpr uint32_t kFlagDeviceRelative = 0x8000;
  static constexpr uint32_t kFlagSendToParent = 0x10000;
  static constexpr uint32_t kFlagClose = 0x20000;
  static constexpr uint32_t kFlagDefault = 0x40000;
  static constexpr uint32_t kFlagCancel = 0x80000;
  static constexpr uint32_t kFlagIdMask = 0xFF000000;  // unchangeable: low byte of the id
  static constexpr uint32_t kUnchangeableFlags = 0xFF0000F7;
  static constexpr uint32_t kChangeableFlags = 0x00FFFF08;

  // SetZOrder modes.
  static constexpr int kZOrderBack = 0;    // drawn first, below the siblings
  static constexpr int kZOrderFront = 1;   // drawn last, on top
  static constexpr int kZOrderBefore = 4;  // directly in front of a sibling

  // Makes a new window of a class registered by type name.
  using TCreateFunction = TWindow* (*)();

  TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  virtual const char* ClassName() const;
  virtual bool IsKindOf(const void* classId) const;
  virtual bool IsA(const void* classId) const;
  // Deletes the children; the window manager forgets the window.
  virtual ~TWindow();
  // Called when the window goes live; false makes AddChild refuse and destroy it.
  virtual bool Activate();
  // Reads the window's specification: name and placement.
  virtual void Init(const TWindowStyle& style);
  // After the specification's children were made: "fit", then the placement left open by Init.
  virtual void PostChildrenInit(const TWindowStyle& style);
  // The window's own content in its own coordinates.
  virtual void Draw();
  // Drawn after the children.
  virtual void PostDraw();
  // Puts the child at the front (topmost) of the list; with activate, a child whose Activate
  // refuses is unlinked and handed to the deletion queue, and the answer is false.
  virtual bool AddChild(TWindow* child, bool activate);
  // Unlinks the child without deleting it; false when it is not a child.
  virtual bool RemoveChild(TWindow* child);
  // The modal window above which this window lay was popped.
  virtual void OnModalClosed();
  virtual void SetScroll(float fraction);
  // True consumes the message.
  virtual bool OnMessage(TMessage* message);
  // One animation step; true keeps the animation task running.
  virtual bool Animate();
  // Adds the window to, or removes it from, its modal ancestor's mouse-tracking list.
  virtual void SetMouseTracking(bool track);
  // Pointer operations take points in the window's own coordinates; true handles the event.
  virtual bool OnMouseDown(const TPoint& point);
  virtual bool OnMouseButton(const TPoint& point, int button);
  virtual bool OnMouseUp(const TPoint& point);
  virtual bool OnMouseMove(const TPoint& point);
  // The pointer left the window or tracking ended.
  virtual bool OnMouseLeave();
  virtual bool OnMouseSpare();
  virtual bool OnChar(const str& oneCharacter);
  // Modifiers: 1 shift, 2 control, 4 alt.
  virtual bool OnKeyDown(int8_t key, int modifiers);
  virtual bool OnKeyUp(int8_t key);
  virtual bool OnPointerQuery(const TPoint& point);
  virtual void OnGainFocus(TWindow* previous);
  virtual void OnLoseFocus(TWindow* next);
  // Called by SetFlags after the flags changed.
  virtual void OnFlagsChanged();

  // The creation function (a new TWindow); its address is the class id.
  static TWindow* Create();
  static const void* ClassId();

  // Tree.
  TWindow* GetParent() const { return parent; }
  // Front = most recently added = topmost.
  const std::list<TWindow*>& GetChildren() const { return children; }
  // Hands every child to the deletion queue (unlinked first).
  void DeleteChildren();
  // The nearest ancestor (from the parent on) that is a modal window; null when none.
  TModalWindow* GetModalParent() const;
  // This window when it is modal, else its modal ancestor.
  TModalWindow* GetModalWindow();
  // Visits the children from the front, or from the back with reverse, until Visit answers
  // false. A visitor may unlink the child it visits.
  void ForEachChild(TWindowSpider& spider, bool reverse);
  // This window when its name equals the text; else, while depth is not 0, the first match
  // among the children from the front with depth - 1. Depth -1 is unlimited.
  TWindow* FindChild(const str& childName, int depth);
  // Moves the window within its parent's list (see the kZOrder modes).
  void SetZOrder(int mode, TWindow* sibling = nullptr);

  // Geometry, in the parent's coordinates; "global" is the window manager's root coordinates.
  void SetPosition(int x, int y);
  void SetSize(int w, int h);
  TRect GetRect() const { return TRect(left, top, right, bottom); }
  TRect GetLocalRect() const { return TRect(0, 0, GetWidth(), GetHeight()); }
  int GetWidth() const { return right - left; }
  int GetHeight() const { return bottom - top; }
  TRect GetGlobalRect() const;
  // Where drawing happens on the render surface: device-relative windows lie on the whole
  // surface, ordinary windows below them in the design area centred on it.
  TRect GetDeviceRect() const;
  TRect GetClippedRect() const;
  TRect GetDeviceClippedRect() const;
  int GetDeviceWidth() const;
  int GetDeviceHeight() const;
  void LocalToGlobal(TPoint& point) const;
  void GlobalToLocal(TPoint& point) const;
  void LocalToParent(TPoint& point) const;
  void ParentToLocal(TPoint& point) const;
  // Grows the window to hold its children; it never shrinks.
  void FitToChildren();

  // Flags.
  uint32_t GetFlags() const { return flags; }
  // Changes the changeable bits; an attempt to change any other bit is traced and ignored.
  void SetFlags(uint32_t newFlags);
  bool HasFlags(uint32_t mask) const { return (flags & mask) == mask; }
  // The window and its ancestors up to its modal window are enabled and visible, and a modal
  // window is reached.
  bool IsActive() const;

  // Hit testing and dispatch; points in this window's coordinates.
  TWindow* ChildAt(const TPoint& point);
  TWindow* FindWindowAt(const TPoint& point);
  // Hands the event to the matching operation and bubbles it on (behind siblings, parents)
  // while unhandled; never past a modal window.
  bool HandleEvent(const TEvent& event);
  // Offers the message to this window and its parents, then the modal window's default focus,
  // then the window script. The message is consumed either way.
  void SendMessage(TMessage* message);

  // Draws the window and its children (modal children are drawn by the window manager); false
  // when the window is hidden.
  bool DrawTree();

  // Animation.
  // The window's animation task, made on first use in the task list of its modal window; null
  // (with a trace line) when the window has no modal window.
  TWindowAnim* GetAnimTask();
  void ScheduleAnimation(int delay, int mode);
  // The task ends at its next run.
  void StopAnimation();

  // Positions and sizes from the placement keys of a specification (pass 0 from Init, 1 from
  // PostChildrenInit).
  void ResolvePosition(const TWindowStyle& style, int pass);
  void ResolvePosition(const TWindowPlacement& placement, int pass);

  const str& GetName() const { return name; }
  void SetName(const str& newName) { name = newName; }
  int GetId() const { return id; }
  // The id as "%8x": lower-case hexadecimal right-aligned in 8 characters. Modal windows are
  // identified by their name or by this text.
  str GetIdString() const;

  // The process-wide flag that swallows the character event following a hot key.
  static void SetSwallowNextChar(bool swallow);
  static bool IsSwallowNextChar();

 protected:
  // Deletes every child now (a destructor's work, also done early by modal windows).
  void DestroyChildren();
  // Tells the modal ancestor whether this opaque window covers it.
  void UpdateCovering();
  // Marks the window manager's screen dirty.
  static void InvalidateScreen();

  TWindow* parent = nullptr;
  std::list<TWindow*> children;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  str name;
  uint32_t flags = 0;
  int id = 0;
  TWindowAnim* animTask = nullptr;

 private:
  friend class TWindowAnim;

  // Reports, once each, that the base Init or PostChildrenInit never ran.
  void ReportUninitialised();
};

// The window as a T when it is one (IsKindOf), else null.
template <class T>
T* window_cast(TWindow* window) {
  return window && window->IsKindOf(T::ClassId()) ? static_cast<T*>(window) : nullptr;
}

}  // namespace FW51
