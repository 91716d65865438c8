/*
 * Keeps the stack of modal windows and drives it: each frame it runs tasks, delivers messages and
 * draws, and it routes input to the window concerned. The front of modalStack is the top, and a
 * pushed window becomes a child of the old top, so walking the parents from the top reaches the
 * modal windows below. Posted messages wait in a queue the manager owns. Windows are destroyed in
 * two steps, SafeDestroyWindow queueing them and DeleteQueuedWindows freeing them later, so that a
 * handler can close its own window while it still runs. OnWindowDestroyed then clears the
 * manager's remaining pointers.
 */
#include "windows/window_manager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/asset.h"
#include "core/asset_manager.h"
#include "core/file.h"
#include "core/format.h"
#include "core/key_names.h"
#include "core/platform.h"
#include "core/system.h"
#include "render/renderer.h"
#include "script/lua_call_dispatcher.h"
#include "script/task_list.h"
#include "sprites/2d_animation_instance.h"
#include "windows/button.h"
#include "windows/event.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/slider.h"
#include "windows/text.h"
#include "windows/text_edit.h"
#include "windows/window_script.h"
#include "windows/xsell_window.h"

namespace FW51 {
namespace {

constexpr const char* kWarnDestroyTwice =
    "Warning:: Calling SafeDestroyWindow twice on the same window[%p:%s]";
constexpr const char* kTraceNoScript =
    "TWindowManager::OnScriptMessage dumps message[%p] command[%p] without processing [no script]";
constexpr const char* kScriptNotFound = "ERROR: Screen script not found: %s";
constexpr const char* kMouseUpName = "mouse:up";
constexpr const char* kKeyPrefix = "key:";
constexpr const char* kRawPrefix = "raw:";
constexpr const char* kSetTopModalOnlyGlobal = "SetTopModalOnly";

TWindowManager* gInstance = nullptr;

// The engine's own window classes, known by type name from the start.
struct TEngineWindowClass {
  const char* typeName;
  TWindow::TCreateFunction create;
};
constexpr TEngineWindowClass kEngineWindowClasses[] = {
    {"Bitmap", &TImage::Create},      {"Button", &TButton::Create},
    {"Slider", &TSlider::Create},     {"Text", &TText::Create},
    {"TextEdit", &TTextEdit::Create}, {"XSellWindow", &TXSellWindow::Create},
};

// Compares addresses and does not look into the window.
bool Contains(const std::list<TWindow*>& list, const TWindow* window) {
  return std::find(list.begin(), list.end(), window) != list.end();
}

// True when ancestor is the window or one of its parents.
bool IsWithin(const TWindow* window, const TWindow* ancestor) {
  for (const TWindow* w = window; w; w = w->GetParent()) {
    if (w == ancestor) return true;
  }
  return false;
}

// Tells every window of a popped modal window's subtree, children before their parent.
class TModalPoppedSpider : public TWindowSpider {
 public:
  bool Visit(TWindow* window) override {
    window->ForEachChild(*this, false);
    window->OnModalClosed();
    return true;
  }
};

// The platform object's services.
bool HasPlatform() { return TPlatform::GetInstance() != nullptr; }

bool HasPlatformData() {
  const TPlatform* platform = TPlatform::GetInstance();
  return platform && platform->GetData();
}

TTaskList* MainTaskList() {
  TPlatform* platform = TPlatform::GetInstance();
  return platform ? platform->GetTaskList() : nullptr;
}

void RequestExit() {
  if (TPlatform* platform = TPlatform::GetInstance()) platform->RequestExit();
}

}  // namespace

TWindowManager::TWindowManager() {
  // The first manager made becomes the instance; a later one does not replace it.
  if (!gInstance) gInstance = this;
  for (const TEngineWindowClass& entry : kEngineWindowClasses) {
    RegisterWindowClass(entry.typeName, entry.create);
  }
}

TWindowManager::~TWindowManager() {
  // Listeners still registered belong to the manager. They go before the windows, so none of them
  // is called while the windows close.
  for (TMessageListener* listener : listeners) delete listener;
  listeners.clear();
  CloseAllWindows();
  // Emptied after the windows are closed, so that messages posted during the closing are freed
  // too. They are deleted without being delivered.
  while (!postedMessages.empty()) {
    TMessage* message = postedMessages.front();
    postedMessages.pop_front();
    delete message;
  }
  // Cleared last: until here, code run by the closing windows can still reach the manager through
  // GetInstance.
  if (gInstance == this) gInstance = nullptr;
}

TWindowManager* TWindowManager::GetInstance() { return gInstance; }

// Configuration

void TWindowManager::SetScript(TWindowScript* windowScript) {
  script = windowScript;
  // Lua keyframes of 2D animations run in the screens' Lua state.
  T2dAnimationInstance::SetLuaScript(windowScript);
  if (!script) return;
  // Classes registered before the script existed ("XSellWindow" among them) become creatable
  // from Lua now.
  for (const auto& [typeName, create] : windowClasses) script->RegisterWindowType(typeName, create);
  if (TWindow* top = GetTopModal()) script->PushParentWindow(top);
  if (lua_State* state = script->GetLuaState()) {
    LPCD::RegisterMember(state, kSetTopModalOnlyGlobal, this, &TWindowManager::SetTopModalOnly);
  }
  // Set again after a reset, the script is already among the tasks (which own it).
  TTaskList* tasks = MainTaskList();
  if (tasks && !tasks->Contains(script)) tasks->AddTask(script);
}

void TWindowManager::RegisterWindowClass(const str& typeName, TWindow::TCreateFunction create) {
  // A name registered again replaces the earlier function. The table is filled even without a
  // script, because SetScript hands all of it over later.
  windowClasses[typeName] = create;
  if (script) script->RegisterWindowType(typeName, create);
}

TWindow::TCreateFunction TWindowManager::FindWindowClass(const str& typeName) const {
  const auto it = windowClasses.find(typeName);
  return it == windowClasses.end() ? nullptr : it->second;
}

void TWindowManager::SetRootWindow(TWindow* window) {
  rootWindow = window;
  // A null window is pushed as well; HandleEvent answers a null top with a request to exit.
  PushModal(window);
  if (!window) return;
  if (const TRenderer* renderer = TRenderer::FindInstance()) {
    if (const TRect* viewport = renderer->GetViewport()) {
      window->SetSize(viewport->right - viewport->left, viewport->bottom - viewport->top);
    }
  }
  // PushModal has activated the window already, but before it had the viewport's size. Activate
  // therefore runs twice for a root window.
  window->Activate();
}

bool TWindowManager::SetTranslateLabels(bool translate) {
  return script ? script->SetTranslateLabels(translate) : false;
}

bool TWindowManager::GetTranslateLabels() const { return script && script->GetTranslateLabels(); }

void TWindowManager::ScriptSetParentWindow(TWindow* window) {
  if (script) script->SetParentWindow(window);
}

// Per frame

bool TWindowManager::Update() {
  if (!HasPlatform()) return false;
  if (TTaskList* tasks = MainTaskList()) tasks->Update(TTask::kUpdatePass);
  DispatchMessages();
  // The top is read only now, because the tasks and messages above may have pushed or popped a
  // window.
  if (TModalWindow* top = window_cast<TModalWindow>(GetTopModal())) {
    top->UpdateTasks(TTask::kUpdatePass);
  }
  // Deletion comes last, when the tasks and handlers of this frame have returned and no longer use
  // the windows they closed.
  DeleteQueuedWindows();
  return true;
}

void TWindowManager::Draw() {
  stopDrawing = false;
  if (!GetTopModal()) return;
  if (TTaskList* tasks = MainTaskList()) tasks->Update(TTask::kDrawPass);
  if (TModalWindow* top = window_cast<TModalWindow>(GetTopModal())) {
    top->UpdateTasks(TTask::kDrawPass);
  }

  // A pop in the draw tasks above sets the flag, but the stack is copied only afterwards, so there
  // is no reason to skip this frame.
  stopDrawing = false;
  TRenderer* renderer = TRenderer::FindInstance();
  // Returning here leaves dirty as it was, so the frame that could not be drawn stays marked.
  if (!renderer || !renderer->BeginDraw()) return;
  renderer->Clear();
  // A change made while drawing marks the next frame.
  dirty = false;
  TScreenMark::Clear();
  T2dAnimationInstance::NoteFrameDrawn();

  if (!stopDrawing && HasPlatformData() && !modalStack.empty()) {
    // Bottom first; the walk holds the windows, which stay alive until the next deletion pass.
    std::vector<TWindow*> stack(modalStack.rbegin(), modalStack.rend());
    // Index of the first window to draw. The topmost opaque window that covers the root hides all
    // below it: with root, full-size opaque screen and small dialog at 0, 1 and 2, the search
    // passes the dialog, stops at 1, and 1 and 2 are drawn.
    size_t lowest = 0;
    if (topModalOnly) {
      lowest = stack.size() - 1;
    } else if (rootWindow) {
      const TRect root = rootWindow->GetGlobalRect();
      for (size_t i = stack.size(); i-- > 0;) {
        TWindow* w = stack[i];
        if (!w || !w->HasFlags(TWindow::kFlagOpaque)) continue;
        const TRect g = w->GetGlobalRect();
        if (g.left <= root.left && g.top <= root.top && g.right >= root.right &&
            g.bottom >= root.bottom) {
          lowest = i;
          break;
        }
      }
    }
    // PopModal sets stopDrawing, so a pop from within DrawTree ends the walk over the copied
    // stack.
    for (size_t i = lowest; i < stack.size() && !stopDrawing; ++i) {
      if (stack[i]) stack[i]->DrawTree();
    }
  }
  renderer->EndDraw();
}

void TWindowManager::HandleEvent(const TEvent& event) {
  if (TAssetManager* assets = TAssetManager::GetInstance()) assets->Idle();
  // Old messages and deletions are settled before the event is routed, so that it meets the stack
  // they leave behind.
  DispatchMessages();
  if (event.type == TEvent::kScriptResume && script) script->Resume(0);
  DeleteQueuedWindows();
  if (modalStack.empty()) return;
  // The stack has entries but its top is null, as after SetRootWindow(nullptr).
  if (!GetTopModal()) {
    RequestExit();
    return;
  }

  TEvent copy = event;
  // Pointer and key events are routed without their text; the default branch passes on the
  // original event with it.
  copy.text = str();
  switch (copy.type) {
    case TEvent::kPointerDown:
    case TEvent::kPointerButton:
    case TEvent::kPointerUp:
    case TEvent::kPointerMove:
    case TEvent::kPointerQuery:
      // A release that no window handled counts as "press any key". RoutePointer also answers true
      // when the top window changed, so a click that opened or closed a screen does not count.
      if (!RoutePointer(copy) && copy.type == TEvent::kPointerUp) {
        PostMessage(new TMessage(TMessage::kPressAnyKey, kMouseUpName, nullptr));
      }
      DispatchMessages();
      return;
    case TEvent::kPointerGone:
      RouteToTracked(nullptr);
      DispatchMessages();
      return;
    case TEvent::kKeyDown:
    case TEvent::kKeyUp:
    case TEvent::kChar:
      RouteKey(copy);
      DispatchMessages();
      return;
    case TEvent::kActivation:
      return;
    default:
      DispatchMessages();
      if (TWindow* top = GetTopModal()) top->HandleEvent(event);
      return;
  }
}

bool TWindowManager::RouteToTracked(const TEvent* event) {
  TWindow* top = GetTopModal();
  auto* modal = window_cast<TModalWindow>(top);
  if (!modal || modal->GetTrackingList().empty()) return false;
  // Handlers may add or remove trackers while the loop runs, so it walks a copy and checks each
  // window against the live list.
  const std::vector<TWindow*> snapshot(modal->GetTrackingList().begin(),
                                       modal->GetTrackingList().end());
  modal->SetTrackingChanged(false);
  const TPoint global = event ? TPoint(event->x, event->y) : TPoint();

  for (TWindow* window : snapshot) {
    // Windows that left the list meanwhile (removed, or destroyed) are passed over.
    if (GetTopModal() != top) return false;
    if (!modal->IsMouseTracker(window)) continue;
    // No event means that the pointer is gone: the trackers are told to let go and nothing is
    // handled.
    if (!event) {
      window->OnMouseLeave();
      continue;
    }
    if (!window->GetGlobalRect().Contains(global)) {
      const bool held = event->type == TEvent::kPointerMove || event->type == TEvent::kPointerUp;
      // The flag is set just for the OnMouseLeave call, telling whether a move or a release caused
      // it. The old value is put back afterwards, so nested routing does not disturb an outer
      // call.
      const bool wasLeaving = std::exchange(heldPointerLeaving, held);
      window->OnMouseLeave();
      heldPointerLeaving = wasLeaving;
      // A window that stays in the list after OnMouseLeave still gets the event below, even though
      // the pointer is outside it. This lets a window follow a drag beyond its edges.
      if (!modal->IsMouseTracker(window)) {
        if (GetTopModal() != top) return false;
        continue;
      }
    }
    TEvent local = *event;
    TPoint point = global;
    window->GlobalToLocal(point);
    local.x = point.x;
    local.y = point.y;
    if (window->HandleEvent(local)) return true;
    if (GetTopModal() != top) return false;
    modal->SetTrackingChanged(false);
  }
  return false;
}

bool TWindowManager::RoutePointer(TEvent& event) {
  TWindow* top = GetTopModal();
  if (RouteToTracked(&event)) return true;
  // A tracked window that changed the top modal window ends the routing.
  if (GetTopModal() != top || !top) return true;

  // Hit testing needs the point in the top window's coordinates, the handler in those of the
  // window hit. Both start from the global point: 300, 200 reaches a window whose global corner is
  // 250, 180 as 50, 20.
  const TPoint global(event.x, event.y);
  TPoint point = global;
  top->GlobalToLocal(point);
  hoverWindow = top->FindWindowAt(point);
  TPoint local = global;
  hoverWindow->GlobalToLocal(local);
  TEvent copy = event;
  copy.x = local.x;
  copy.y = local.y;
  return hoverWindow->HandleEvent(copy);
}

void TWindowManager::RouteKey(const TEvent& event) {
  // Without a focus window the top window gets the key, and no "press any key" message follows
  // even if it goes unhandled.
  if (!focusWindow) {
    if (TWindow* top = GetTopModal()) top->HandleEvent(event);
    return;
  }
  if (focusWindow->HandleEvent(event) || event.type != TEvent::kKeyDown) return;
  // Negative codes are sent under their key name, the others as the code itself.
  const str name =
      event.code < 0 ? str(kKeyPrefix) + GetKeyName(event.code) : str(kRawPrefix) + str(event.code);
  PostMessage(new TMessage(TMessage::kPressAnyKey, name, nullptr));
}

// Modal stack

void TWindowManager::PushModal(TWindow* window) {
  hoverWindow = nullptr;
  TWindow* old = GetTopModal();
  // Linking, leaving and pausing need both windows. The first window, or a null one, is just put
  // on the stack.
  if (old && window) {
    if (auto* oldModal = window_cast<TModalWindow>(old)) {
      const std::vector<TWindow*> tracked(oldModal->GetTrackingList().begin(),
                                          oldModal->GetTrackingList().end());
      for (TWindow* w : tracked) {
        // The old window's trackers lose the pointer to the new one. An earlier OnMouseLeave may
        // have removed a later tracker, hence the check against the live list.
        if (oldModal->IsMouseTracker(w) && w->GetModalParent()) w->OnMouseLeave();
      }
    }
    modalStack.push_front(window);
    // Added without activation, because Activate is called below once focus and script parent
    // point to the new window.
    old->AddChild(window, false);
    if (auto* oldModal = window_cast<TModalWindow>(old); oldModal && oldModal->GetClock()) {
      oldModal->GetClock()->Pause();
    }
  } else {
    modalStack.push_front(window);
  }

  SetFocus(window);
  ScriptSetParentWindow(window);
  if (window) {
    // The answer is ignored here: unlike a child refused by AddChild, the window stays on the
    // stack.
    window->Activate();
    // Checked after Activate, which may have set a size. A width of 0 makes the window take both
    // dimensions of its parent.
    if (window->GetWidth() == 0 && window->GetParent()) {
      window->SetSize(window->GetParent()->GetWidth(), window->GetParent()->GetHeight());
    }
  }
  dirty = true;
}

void TWindowManager::PopModal() {
  if (modalStack.empty()) return;
  TWindow* popped = modalStack.front();
  if (popped) {
    if (TWindow* parent = popped->GetParent()) parent->RemoveChild(popped);
    // This only queues the window, so popped remains valid for the rest of the method.
    SafeDestroyWindow(popped);
  }
  modalStack.pop_front();
  // The tasks stop now and do not wait for the window's deletion.
  if (auto* modal = window_cast<TModalWindow>(popped)) modal->ClearTasks();

  if (modalStack.empty()) {
    // The focus is left alone here; OnWindowDestroyed clears it when the focused window is
    // deleted.
    ScriptSetParentWindow(nullptr);
  } else {
    ScriptSetParentWindow(GetTopModal());
    SetFocus(GetTopModal());
  }
  if (popped) {
    // The subtree is told after the new top has its focus. The walk starts at the children, so the
    // popped window itself gets no OnModalClosed from here.
    TModalPoppedSpider spider;
    popped->ForEachChild(spider, false);
  }
  dirty = true;
  stopDrawing = true;
}

void TWindowManager::DoPopModal(const str& nameOrId) {
  hoverWindow = nullptr;
  auto matches = [&](const TWindow* w) {
    return w && (w->GetName() == nameOrId || w->GetIdString() == nameOrId);
  };
  // Only windows of the modal stack count, so that the pops below end at the match.
  TWindow* match = nullptr;
  // The match nearest the top wins when names repeat. With menu, options and confirm stacked in
  // that order, "options" pops confirm and options and leaves menu; an unknown name pops nothing.
  for (TWindow* w = GetTopModal(); w && !match; w = w->GetParent()) {
    if (matches(w) && Contains(modalStack, w)) match = w;
  }
  if (!match) return;

  while (!modalStack.empty()) {
    // Compared before the pop, which changes the front of the stack.
    const bool last = modalStack.front() == match;
    PopModal();
    if (last) break;
  }
  // PushModal paused this clock and PopModal does not restart it. Starting it after the loop keeps
  // the clocks of windows that were merely passed through paused.
  if (auto* top = window_cast<TModalWindow>(GetTopModal()); top && top->GetClock()) {
    top->GetClock()->Start();
  }
}

// Focus

bool TWindowManager::SetFocus(TWindow* window) {
  TWindow* old = focusWindow;
  // Set before OnGainFocus, so that the callback can pass the focus on to another window. The
  // answer compares the final focus with the old one, and is false if the callback gave it back.
  focusWindow = window;
  if (!window) return old != nullptr;
  window->OnGainFocus(old);
  return focusWindow != old;
}

// Messages

void TWindowManager::PostMessage(TMessage* message) {
  // The queue takes ownership of the message; null is ignored.
  if (message) postedMessages.push_back(message);
}

void TWindowManager::DispatchMessages() {
  while (!postedMessages.empty()) {
    TMessage* message = postedMessages.front();
    // Taken off the queue before delivery, so a handler that dispatches again does not deliver it
    // twice. Messages posted by handlers are delivered in this same loop.
    postedMessages.pop_front();
    DispatchMessage(message);
  }
}

// Takes ownership and tries quit, target, listeners, then the focus or top window. Listeners are
// shown the inner message, but it is the outer one that is deleted or passed on.
void TWindowManager::DispatchMessage(TMessage* message) {
  if (!message) return;
  TMessage* inner = GetInnerMessage(message);
  if (inner->type == TMessage::kQuitNow) {
    delete message;
    RequestExit();
    return;
  }
  if (message->target) {
    message->target->SendMessage(message);
    return;
  }
  // A copy, since a listener may add or remove listeners while it is called. One added now first
  // sees the next message.
  const std::vector<TMessageListener*> snapshot = listeners;
  for (TMessageListener* listener : snapshot) {
    // A listener removed meanwhile belongs to its remover again.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) continue;
    if (listener->OnMessage(inner)) {
      delete message;
      return;
    }
  }
  TWindow* receiver = focusWindow ? focusWindow : GetTopModal();
  if (receiver) {
    receiver->SendMessage(message);
  } else {
    delete message;
  }
}

void TWindowManager::AddMessageListener(TMessageListener* listener) {
  // The manager owns the listener until it is removed. The destructor deletes each entry, so a
  // listener must be registered only once.
  if (listener) listeners.push_back(listener);
}

bool TWindowManager::RemoveMessageListener(TMessageListener* listener) {
  const auto it = std::find(listeners.begin(), listeners.end(), listener);
  if (it == listeners.end()) return false;
  // Unregisters without deleting: the caller owns the listener again.
  listeners.erase(it);
  return true;
}

void TWindowManager::OnScriptMessage(TMessage* message, TLuaObjectWrapper* command) {
  if (script) {
    script->QueueMessage(message, command);
    return;
  }
  TSystem::DebugOut(
      Format(kTraceNoScript, static_cast<const void*>(message), static_cast<const void*>(command)));
  delete message;
}

// Window lifetime

void TWindowManager::SafeDestroyWindow(TWindow* window) {
  if (!window) return;
  hoverWindow = nullptr;
  if (Contains(deleteQueue, window)) {
    TSystem::DebugOut(
        Format(kWarnDestroyTwice, static_cast<const void*>(window), window->GetName()));
  } else {
    // Queued once only, since a second entry would mean a second delete.
    deleteQueue.push_back(window);
  }
  // Messages to the window or anything inside it lose their target but stay queued, and then go
  // the way of untargeted ones. The test follows parent links, so it has to run while the subtree
  // is intact.
  for (TMessage* message : postedMessages) {
    if (message->target && IsWithin(message->target, window)) message->target = nullptr;
  }
  ForgetWindow(window);
  dirty = true;
}

void TWindowManager::DeleteQueuedWindows() {
  if (deleteQueue.empty()) return;
  hoverWindow = nullptr;
  while (!deleteQueue.empty()) {
    TWindow* window = deleteQueue.front();
    // Unqueued before the delete, and the front is read anew each time, because destructors change
    // the queue: a queued child deleted along with its parent is taken out by OnWindowDestroyed.
    deleteQueue.pop_front();
    // A window queued while still linked would otherwise stay in its parent's list.
    if (TWindow* parent = window->GetParent()) parent->RemoveChild(window);
    delete window;
  }
  dirty = true;
}

void TWindowManager::CloseAllWindows() {
  DeleteQueuedWindows();
  while (!modalStack.empty()) PopModal();
  // PopModal has only queued the windows; this frees them.
  DeleteQueuedWindows();
}

bool TWindowManager::IsQueuedForDeletion(const TWindow* window) const {
  // Counts queued windows only: a child of one answers false unless it was queued itself.
  return Contains(deleteQueue, window);
}

void TWindowManager::ForgetWindow(TWindow* window) {
  // Each modal window keeps its own tracking list, so the whole parent chain from the top is
  // searched.
  for (TWindow* w = GetTopModal(); w; w = w->GetParent()) {
    if (auto* modal = window_cast<TModalWindow>(w)) modal->RemoveMouseTracker(window);
  }
}

void TWindowManager::OnWindowDestroyed(TWindow* window) {
  hoverWindow = nullptr;
  if (focusWindow == window) focusWindow = nullptr;
  ForgetWindow(window);
  // A modal window anywhere in the chain may hold the window as its default focus, which
  // SendMessage would fall back on.
  for (TWindow* w = GetTopModal(); w; w = w->GetParent()) {
    auto* modal = window_cast<TModalWindow>(w);
    if (modal && modal->GetDefaultFocus() == window) modal->SetDefaultFocus(nullptr);
  }
  // Nothing may keep a pointer to a deleted window: a window deleted with its parent may still
  // be queued, on the stack, or the target of a message.
  deleteQueue.remove(window);
  // Covers a window deleted directly, without PopModal.
  modalStack.remove(window);
  if (rootWindow == window) rootWindow = nullptr;
  for (TMessage* message : postedMessages) {
    if (message->target == window) message->target = nullptr;
  }
}

// Scripts

void TWindowManager::RunScriptInWindow(TWindow* window, const str& path) {
  if (!script) return;
  // A missing screen would otherwise show nothing and say nothing.
  if (!FileExists(StripAssetParams(path))) {
    TSystem::DebugOut(Format(kScriptNotFound, path));
    return;
  }
  script->PushParentWindow(window);
  script->RunScript(path);
  script->PopParentWindow();
}

void TWindowManager::RunStringInWindow(TWindow* window, const str& luaText) {
  if (!script) return;
  // Push and pop must stay paired: windows the text creates go into this window, and the previous
  // parent is current again afterwards.
  script->PushParentWindow(window);
  script->DoLuaString(luaText, -1, 0);
  script->PopParentWindow();
}

}  // namespace FW51
