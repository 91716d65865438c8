#pragma once
// The window manager: owns the screens of the program and drives them. It keeps the stack of
// modal windows (the current screen on top), the focus window, the queue of posted messages and
// the message listeners, and the queue of windows waiting to be deleted; it runs once per frame
// from the update and draw callbacks and receives the engine's input events. Main thread only.
//
// Re-entrance is expected: windows push and pop modal windows, queue windows for deletion and
// post messages while the manager routes an event or draws. Routing stops as soon as the top
// modal window changes, drawing stops when a modal window is popped, and deletion is always
// deferred to DeleteQueuedWindows.
#include <deque>
#include <list>
#include <map>
#include <vector>

#include "core/screen_mark.h"
#include "core/str.h"
#include "windows/window.h"

namespace FW51 {

class TLuaObjectWrapper;
class TMessage;
class TMessageListener;
class TWindowScript;
struct TEvent;

class TWindowManager {
 public:
  TWindowManager();
  // Deletes the listeners, pops every modal window, deletes the queued windows and the
  // messages still posted.
  virtual ~TWindowManager();
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;

  // The process's window manager: the one made first and still alive; null before start-up.
  static TWindowManager* GetInstance();

  // Configuration.
  void SetScript(TWindowScript* windowScript);
  TWindowScript* GetScript() const { return script; }
  // Lets scripts and window files create the class by this type name.
  void RegisterWindowClass(const str& typeName, TWindow::TCreateFunction create);
  // The creation function registered under the type name, or null.
  TWindow::TCreateFunction FindWindowClass(const str& typeName) const;
  // The bottom screen: pushed, sized to the renderer's viewport and activated.
  void SetRootWindow(TWindow* window);
  TWindow* GetRootWindow() const { return rootWindow; }
  void SetTopModalOnly(bool only) { topModalOnly = only; }
  bool IsTopModalOnly() const { return topModalOnly; }
  // Sets the window script's label-translation flag; the previous value.
  bool SetTranslateLabels(bool translate);
  // Whether text windows look their labels up in the string table.
  bool GetTranslateLabels() const;
  void Invalidate() { dirty = true; }
  // Counts the screen as drawn though nothing was drawn: a frame that nobody is to see is then
  // not presented either.
  void SkipFrame() {
    dirty = false;
    TScreenMark::Clear();
  }
  // Marked by a window or by what lies below the windows (TScreenMark) since the last frame.
  bool IsDirty() const { return dirty || TScreenMark::IsSet(); }

  // Per frame. Update: the main task list, the posted messages, the top modal window's tasks
  // and the deferred deletions; false only without a platform object.
  bool Update();
  // Draws the modal stack from the lowest opaque screen that covers the root up to the top.
  void Draw();
  // Routes an input event: pointer events to tracked windows and the window under the point,
  // keys to the focus window, the rest to the top modal window.
  void HandleEvent(const TEvent& event);

  // Modal stack (front = top).
  void PushModal(TWindow* window);
  void PopModal();
  // Pops modal windows down to and including the one whose name or id text is the key; nothing
  // when no modal window matches. The new top's clock is started again.
  void DoPopModal(const str& nameOrId);
  TWindow* GetTopModal() const { return modalStack.empty() ? nullptr : modalStack.front(); }
  const std::list<TWindow*>& GetModalStack() const { return modalStack; }

  // Focus. The answer is whether the focus changed (the new focus may pass it on); the old
  // focus's OnLoseFocus is the caller's business.
  bool SetFocus(TWindow* window);
  TWindow* GetFocus() const { return focusWindow; }
  TWindow* GetHoverWindow() const { return hoverWindow; }
  // True during the OnMouseLeave of a tracked window that a held pointer (a move, or the
  // release, of a press) went out of: the press goes on. Every other OnMouseLeave ends the
  // tracking: the pointer went away, a modal window came over the window, it was disabled.
  bool IsHeldPointerLeaving() const { return heldPointerLeaving; }

  // Messages. The manager owns a posted message.
  void PostMessage(TMessage* message);
  // Delivers the posted messages oldest first, those posted meanwhile included.
  void DispatchMessages();
  void DispatchMessage(TMessage* message);
  // The manager owns a listener once it is added.
  void AddMessageListener(TMessageListener* listener);
  // Removes the first equal entry (the caller owns it again); false when absent.
  bool RemoveMessageListener(TMessageListener* listener);
  // Hands a message (and optionally a script command) to the window script, which takes the
  // message over (the caller keeps the command); without a script the message is traced and
  // deleted.
  void OnScriptMessage(TMessage* message, TLuaObjectWrapper* command);
  size_t GetPostedMessageCount() const { return postedMessages.size(); }

  // Window lifetime. SafeDestroyWindow queues an unlinked window for deletion at the next
  // DeleteQueuedWindows (end of Update, start of HandleEvent); queueing twice is traced.
  void SafeDestroyWindow(TWindow* window);
  void DeleteQueuedWindows();
  // At engine shutdown: deletes the windows awaiting deletion and pops every modal window,
  // deleting them too.
  void CloseAllWindows();
  bool IsQueuedForDeletion(const TWindow* window) const;
  // Removes the window from the tracking lists of the modal windows.
  void ForgetWindow(TWindow* window);
  // Called by every window's destructor: clears the references to it.
  void OnWindowDestroyed(TWindow* window);

  // Runs a script file or Lua text with the window as the parent of the windows it creates; a
  // script file that does not exist is traced.
  void RunScriptInWindow(TWindow* window, const str& path);
  void RunStringInWindow(TWindow* window, const str& luaText);

 private:
  // The pointer routing of HandleEvent; true when a window handled the event.
  bool RoutePointer(TEvent& event);
  // The pointer pass over the top modal window's tracking list (a snapshot); with a null
  // event every tracked window gets OnMouseLeave. True when a window handled the event.
  bool RouteToTracked(const TEvent* event);
  void RouteKey(const TEvent& event);
  // The window script's calls, in one place.
  void ScriptSetParentWindow(TWindow* window);

  TWindow* rootWindow = nullptr;
  bool stopDrawing = false;
  std::list<TWindow*> modalStack;
  std::list<TWindow*> deleteQueue;
  bool dirty = true;
  bool topModalOnly = false;
  TWindow* hoverWindow = nullptr;
  bool heldPointerLeaving = false;
  TWindow* focusWindow = nullptr;
  TWindowScript* script = nullptr;
  std::deque<TMessage*> postedMessages;
  std::vector<TMessageListener*> listeners;
  std::map<str, TWindow::TCreateFunction> windowClasses;
};

}  // namespace FW51
