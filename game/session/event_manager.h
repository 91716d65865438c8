#pragma once
// The game's event bus: game objects receive engine events by event id (the event's type)
// without the poster knowing who listens. Posting calls every subscriber of the id at once, in
// subscription order, on the caller's thread. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace FW51 {
struct TEvent;
}

class TEventHandler {
 public:
  TEventHandler() = default;
  TEventHandler(const TEventHandler&) = delete;
  TEventHandler& operator=(const TEventHandler&) = delete;

  virtual void OnEvent(const FW51::TEvent& event) = 0;
  // Leaves the bus (every entry), so a destroyed handler is never called again.
  virtual ~TEventHandler();
};

class TEventManager {
 public:
  // Makes the bus the global instance and the swipe gestures' poster of their end event.
  static void Create();
  // The bus; null before Create and after Destroy.
  static TEventManager* GetInstance();
  // Deletes the bus (the handlers stay) and takes it back from the swipe gestures.
  static void Destroy();

  virtual ~TEventManager();

  // Appends the handler to the id's list (no duplicate test: a handler subscribed twice is
  // called twice). Not owned.
  void Subscribe(TEventHandler* handler, int32_t id);
  // Removes the handler's first entry from the list of every id; emptied ids stay.
  void UnsubscribeAll(TEventHandler* handler);
  // Calls the handlers of the event's id in subscription order. A handler removed or destroyed
  // during the delivery is not called after that; one subscribed during it waits for the next.
  void Post(const FW51::TEvent& event);

 private:
  friend class TEventHandler;

  struct TEntry {
    TEventHandler* handler;
    uint64_t serial;
  };

  TEventManager() = default;
  // Every entry of the handler, under every id.
  void RemoveHandler(TEventHandler* handler);

  std::map<int32_t, std::vector<TEntry>> handlers;
  uint64_t nextSerial = 0;
  // Lets a delivery notice that a handler destroyed the bus.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
