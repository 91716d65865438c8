#pragma once
// A modal window: one entry of the window manager's modal stack, a screen or dialog with what
// belongs to it while it is on top: the tasks and clock of its animations (paused while another
// modal window lies over it), the windows that follow the pointer, its opaque descendants that
// cover it, its default-focus window and the hot keys that press its buttons.
#include <list>
#include <map>
#include <memory>
#include <set>

#include "core/str.h"
#include "script/clock.h"
#include "script/task_list.h"
#include "windows/window.h"

namespace FW51 {

class TModalWindow : public TWindow {
 public:
  TModalWindow();
  // Deletes the children first, while the lists they reach through SetCovering still exist,
  // then posts kModalClosed with the id text.
  ~TModalWindow() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // Starts the clock; true.
  bool Activate() override;
  // FitToChildren, then the base.
  void PostChildrenInit(const TWindowStyle& style) override;
  // kCloseWindow pops down to the named modal window; "http=" names open in the browser.
  bool OnMessage(TMessage* message) override;
  // Gives the focus to the default-focus window.
  bool OnMouseDown(const TPoint& point) override;
  // Enter and Escape press the default and cancel buttons (or send kDefaultAction).
  bool OnChar(const str& text) override;
  // Hot keys.
  bool OnKeyDown(int8_t key, int modifiers) override;
  // Passes the focus on to the default-focus window.
  void OnGainFocus(TWindow* previous) override;
  // Binds a key text to the button to click; an empty button name removes the binding.
  virtual void RegisterHotKey(const str& key, const str& buttonName);

  // The canonical key text: lower case, modifiers in the order "shift-", "ctrl-", "alt-", a
  // one-character key name upper-cased ("Ctrl-Shift-s" is "shift-ctrl-S"); "@" names stay.
  static str NormalizeHotKey(const str& text);
  // Clicks the named button of this window; traces when there is none.
  void DispatchHotKey(const str& buttonName);

  // Tasks of this window; run only while it is the top modal window.
  void AddTask(TTask* task);
  bool RemoveTask(TTask* task);
  void ClearTasks();
  void UpdateTasks(int pass);
  TTaskList* GetTaskList() const { return taskList.get(); }

  void SetDefaultFocus(TWindow* window);
  TWindow* GetDefaultFocus() const { return defaultFocus; }
  // Records whether an opaque descendant covers this window; the window is opaque while any
  // does.
  void SetCovering(TWindow* window, bool covers);
  bool IsCovering(TWindow* window) const { return covering.count(window) != 0; }

  void AddMouseTracker(TWindow* window);
  void RemoveMouseTracker(TWindow* window);
  bool IsMouseTracker(TWindow* window) const;
  const std::list<TWindow*>& GetTrackingList() const { return trackingList; }
  bool IsTrackingChanged() const { return trackingChanged; }
  void SetTrackingChanged(bool changed) { trackingChanged = changed; }

  const std::shared_ptr<TClock>& GetClock() const { return clock; }
  const std::map<str, str>& GetHotKeys() const { return hotKeys; }

 protected:
  std::list<TWindow*> trackingList;
  bool trackingChanged = false;
  std::unique_ptr<TTaskList> taskList;
  TWindow* defaultFocus = nullptr;
  std::set<TWindow*> covering;
  std::shared_ptr<TClock> clock;
  std::map<str, str> hotKeys;

 private:
  bool passingFocus = false;  // inside OnGainFocus's hand-over
};

}  // namespace FW51
