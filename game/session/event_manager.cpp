/*
 * Keeps one list of handlers per event id and delivers a posted event to the list of its id.
 * Create installs PostToBus as the swipe gestures' poster, so their events take the same path as a
 * direct Post. Each subscription gets its own serial, by which Post recognises an entry while
 * handlers change the lists under it.
 */
#include "game/session/event_manager.h"

#include <algorithm>
#include <utility>

#include "windows/event.h"
#include "windows/swipe_gesture.h"

namespace {

TEventManager* gInstance = nullptr;

void PostToBus(const FW51::TEvent& event) {
  if (gInstance) gInstance->Post(event);
}

}  // namespace

TEventHandler::~TEventHandler() {
  if (TEventManager* bus = TEventManager::GetInstance()) bus->RemoveHandler(this);
}

void TEventManager::Create() {
  gInstance = new TEventManager();
  FW51::TSwipeGesture::SetEventPoster(&PostToBus);
}

TEventManager* TEventManager::GetInstance() { return gInstance; }

void TEventManager::Destroy() {
  FW51::TSwipeGesture::SetEventPoster(nullptr);
  // The global is already null when the destructor runs, so GetInstance gives null from then on.
  delete std::exchange(gInstance, nullptr);
}

TEventManager::~TEventManager() { *alive = false; }

void TEventManager::Subscribe(TEventHandler* handler, int32_t id) {
  handlers[id].push_back({handler, nextSerial++});
}

void TEventManager::UnsubscribeAll(TEventHandler* handler) {
  for (auto& [id, list] : handlers) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [handler](const TEntry& e) { return e.handler == handler; });
    if (it != list.end()) list.erase(it);
  }
}

void TEventManager::RemoveHandler(TEventHandler* handler) {
  for (auto& [id, list] : handlers) {
    std::erase_if(list, [handler](const TEntry& e) { return e.handler == handler; });
  }
}

void TEventManager::Post(const FW51::TEvent& event) {
  const auto found = handlers.find(event.type);
  if (found == handlers.end()) return;
  // Delivered over a copy; each entry is called only while it is still subscribed.
  const std::vector<TEntry> entries = found->second;
  // This copy keeps the flag in existence after a handler has deleted the bus, so the loop can
  // return before it touches the lists again.
  const std::shared_ptr<bool> living = alive;
  for (const TEntry& entry : entries) {
    const std::vector<TEntry>& current = handlers[event.type];
    const bool subscribed = std::any_of(current.begin(), current.end(),
                                        [&](const TEntry& e) { return e.serial == entry.serial; });
    if (subscribed) entry.handler->OnEvent(event);
    if (!*living) return;
  }
}
