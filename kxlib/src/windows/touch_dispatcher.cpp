#include "windows/touch_dispatcher.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace FW51 {
namespace {

// The shell's device point; an event without one has no margin to the screen point.
void SetDevicePoint(TTrackedTouch& touch, const TEvent::TTouchInfo& info) {
  const bool given = info.deviceX != TEvent::TTouchInfo::kNoDevicePoint &&
                     info.deviceY != TEvent::TTouchInfo::kNoDevicePoint;
  touch.deviceX = given ? info.deviceX : info.x;
  touch.deviceY = given ? info.deviceY : info.y;
}

// Owner of the touches whose handler was unregistered: an address no handler can have, so such
// a touch never reaches a later handler that happens to reuse the old one's memory.
char gLostOwnerTag;
TTouchHandler* LostOwner() { return reinterpret_cast<TTouchHandler*>(&gLostOwnerTag); }

template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
void EraseItem(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

class TLockHold {
 public:
  explicit TLockHold(TMutex& mutex) : mMutex(mutex) { mMutex.Lock(-1); }
  ~TLockHold() { mMutex.Unlock(); }
  TLockHold(const TLockHold&) = delete;
  TLockHold& operator=(const TLockHold&) = delete;

 private:
  TMutex& mMutex;
};

}  // namespace

// TTouchHandler

TTouchHandler::TTouchHandler() { TTouchDispatcher::GetInstance()->AddHandler(this); }

TTouchHandler::~TTouchHandler() { TTouchDispatcher::GetInstance()->RemoveHandler(this); }

const void* TTouchHandler::ClassId() {
  return reinterpret_cast<const void*>(&TTouchHandler::ClassId);
}

const char* TTouchHandler::ClassName() const { return "TTouchHandler"; }

bool TTouchHandler::IsKindOf(const void* classId) const { return classId == ClassId(); }

bool TTouchHandler::IsA(const void* classId) const { return classId == ClassId(); }

// TTouchDispatcher

struct TTouchDispatcherHolder {
  TTouchDispatcher dispatcher;
};

TTouchDispatcher* TTouchDispatcher::GetInstance() {
  static TTouchDispatcherHolder holder;
  return &holder.dispatcher;
}

bool TTouchDispatcher::IsRegistered(const TTouchHandler* handler) const {
  return handler && Contains(handlers, handler);
}

bool TTouchDispatcher::IsLive(const TTouchHandler* handler) const {
  return handler && Contains(handlers, handler) && !Contains(pendingRemovals, handler);
}

void TTouchDispatcher::AddHandler(TTouchHandler* handler) {
  if (!handler) return;
  TLockHold hold(lock);
  CancelAllTouches();
  if (Contains(handlers, handler)) {
    // A new handler at the address of one whose removal is still pending: keep it registered.
    EraseItem(pendingRemovals, handler);
    return;
  }
  if (!Contains(pendingAdditions, handler)) pendingAdditions.push_back(handler);
}

void TTouchDispatcher::RemoveHandler(TTouchHandler* handler) {
  if (!handler) return;
  TLockHold hold(lock);
  for (TTrackedTouch& touch : touches) {
    if (touch.owner == handler) touch.owner = LostOwner();
  }
  if (!Contains(handlers, handler)) {
    EraseItem(pendingAdditions, handler);
    return;
  }
  if (!Contains(pendingRemovals, handler)) pendingRemovals.push_back(handler);
}

void TTouchDispatcher::ApplyPendingChanges() {
  TLockHold hold(lock);
  handlers.insert(handlers.end(), pendingAdditions.begin(), pendingAdditions.end());
  pendingAdditions.clear();
  for (TTouchHandler* handler : pendingRemovals) EraseItem(handlers, handler);
  pendingRemovals.clear();
}

void TTouchDispatcher::CancelAllTouches() {
  TLockHold hold(lock);
  // By index: the callbacks may add records (a nested dispatch) but never erase them here.
  for (size_t i = 0; i < touches.size(); ++i) {
    if (!touches[i].removed) CancelTouch(i);
  }
}

int TTouchDispatcher::FindTouch(int id) const {
  for (size_t i = touches.size(); i-- > 0;) {
    if (touches[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

bool TTouchDispatcher::CaptureTouch(int id, TTouchHandler* handler, bool claim) {
  if (!handler) return false;
  TLockHold hold(lock);
  const int index = FindTouch(id);
  if (index < 0) return false;
  TTrackedTouch& touch = touches[static_cast<size_t>(index)];
  if (claim) {
    if (touch.owner) return false;
    touch.owner = handler;
    return true;
  }
  if (!touch.owner) return false;
  touch.owner = nullptr;
  return true;
}

void TTouchDispatcher::MarkTouchRemoved(int id) {
  TLockHold hold(lock);
  const int index = FindTouch(id);
  if (index >= 0) touches[static_cast<size_t>(index)].removed = true;
}

bool TTouchDispatcher::OfferTouch(size_t index, bool oldestFirst) {
  const size_t count = handlers.size();
  for (size_t step = 0; step < count; ++step) {
    // The list may change under a callback (a handler made or destroyed): re-check the bounds.
    const size_t at = oldestFirst ? step : count - 1 - step;
    if (at >= handlers.size() || index >= touches.size()) break;
    TTouchHandler* handler = handlers[at];
    if (Contains(pendingRemovals, handler)) continue;
    if (!handler->OnTouchBegan(&touches[index])) continue;
    if (index >= touches.size()) return true;
    TTrackedTouch& touch = touches[index];
    if (!touch.owner) touch.owner = handler;
    return true;
  }
  return false;
}

void TTouchDispatcher::CancelTouch(size_t index) {
  touches[index].removed = true;
  touches[index].phase = TEvent::TTouchInfo::kCancelled;
  ApplyPendingChanges();
  TTouchHandler* owner = touches[index].owner;
  if (IsLive(owner)) owner->OnTouchChanged(&touches[index]);
  ApplyPendingChanges();
}

bool TTouchDispatcher::TouchBegan(const TEvent::TTouchInfo& info) {
  // A finger that begins again without having ended (an end the platform lost) replaces the
  // old touch, which its owner hears of as cancelled rather than holding it for ever.
  const int previous = FindTouch(info.id);
  if (previous >= 0 && !touches[static_cast<size_t>(previous)].removed) {
    CancelTouch(static_cast<size_t>(previous));
  }
  TTrackedTouch touch;
  touch.id = info.id;
  touch.phase = info.phase;
  touch.x = touch.previousX = touch.startX = info.x;
  touch.y = touch.previousY = touch.startY = info.y;
  SetDevicePoint(touch, info);
  touch.time = touch.startTime = static_cast<int>(info.time);
  touches.push_back(touch);
  const size_t index = touches.size() - 1;

  ApplyPendingChanges();
  const bool taken = OfferTouch(index, false);
  ApplyPendingChanges();
  // A handler registered during the offer cancelled the new touch: it goes at once.
  if (index < touches.size() && touches[index].removed) {
    touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return taken;
}

bool TTouchDispatcher::TouchMoved(const TEvent::TTouchInfo& info, bool oldestFirst, bool finish) {
  const int found = FindTouch(info.id);
  if (found < 0) return false;
  const size_t index = static_cast<size_t>(found);
  if (touches[index].removed) {
    touches.erase(touches.begin() + found);
    return false;
  }
  TTrackedTouch& touch = touches[index];
  touch.phase = info.phase;
  touch.previousX = touch.x;
  touch.previousY = touch.y;
  touch.x = info.x;
  touch.y = info.y;
  SetDevicePoint(touch, info);
  touch.time = static_cast<int>(info.time);

  ApplyPendingChanges();
  bool taken = false;
  TTouchHandler* owner = touch.owner;
  if (!owner) {
    taken = OfferTouch(index, oldestFirst);
  } else if (IsLive(owner)) {
    // Only the owner hears of it; a release ends the visit, so nobody else gets this update.
    if (!owner->OnTouchChanged(&touches[index]) && index < touches.size() &&
        touches[index].owner == owner) {
      touches[index].owner = nullptr;
    }
    taken = true;
  }
  ApplyPendingChanges();
  // A finished touch goes whatever the handlers did.
  if (index < touches.size() && (finish || touches[index].removed)) {
    touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return taken;
}

void TTouchDispatcher::EraseRemoved() {
  touches.erase(std::remove_if(touches.begin(), touches.end(),
                               [](const TTrackedTouch& touch) { return touch.removed; }),
                touches.end());
}

bool TTouchDispatcher::Dispatch(TKxVectorList<TEvent::TTouchInfo>& list) {
  TLockHold hold(lock);
  // Records cancelled since the last event go first, so that a finger reusing an id (the mouse
  // always has the same one) never meets its finished predecessor.
  EraseRemoved();
  bool taken = false;
  TIteratorHolder<TEvent::TTouchInfo> holder;
  TIteratorData<TEvent::TTouchInfo>* it = list.GetIterator(holder);
  while (const TEvent::TTouchInfo* entry = it->Next()) {
    const TEvent::TTouchInfo info = *entry;
    switch (info.phase) {
      case TEvent::TTouchInfo::kBegan:
        taken |= TouchBegan(info);
        break;
      case TEvent::TTouchInfo::kMoved:
        taken |= TouchMoved(info, false, false);
        break;
      case TEvent::TTouchInfo::kEnded:
        taken |= TouchMoved(info, false, true);
        break;
      case TEvent::TTouchInfo::kCancelled:
        taken |= TouchMoved(info, true, true);
        break;
      default:
        break;
    }
  }
  EraseRemoved();
  return taken;
}

TPoint GetTouchDevicePoint(const TTrackedTouch& touch) {
  return TPoint(touch.deviceX, touch.deviceY);
}

}  // namespace FW51
