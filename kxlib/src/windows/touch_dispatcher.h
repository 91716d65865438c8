#pragma once
// Multi-touch input: the dispatcher keeps the fingers that are down and offers each new touch to
// the registered handlers, newest first, until one claims it; the claimed touch then goes to its
// owner alone. Handlers register by being constructed and unregister by being destroyed.
#include <memory>
#include <vector>

#include "core/kx_vector_list.h"
#include "core/mutex.h"
#include "core/rect.h"
#include "windows/event.h"

namespace FW51 {

class TTouchHandler;

// One finger held by the dispatcher.
struct TTrackedTouch {
  int id = 0;
  int phase = TEvent::TTouchInfo::kBegan;  // the last phase seen
  int x = 0;
  int y = 0;
  int deviceX = 0;  // the point on the render surface (GetTouchDevicePoint)
  int deviceY = 0;
  int previousX = 0;  // the position before the last update
  int previousY = 0;
  int time = 0;  // milliseconds of the last update
  int startX = 0;
  int startY = 0;
  int startTime = 0;
  // The handler that claimed the touch; null when nobody did. Never deleted by the dispatcher.
  TTouchHandler* owner = nullptr;
  // Finished: erased at the end of the current step or dispatch.
  bool removed = false;
};

// An object that wants touches. Held by shared pointer or owned directly (a button owns its
// handler); holders may make shared pointers to it through shared_from_this.
class TTouchHandler : public std::enable_shared_from_this<TTouchHandler> {
 public:
  // Registers the handler; every touch in progress is cancelled.
  TTouchHandler();
  TTouchHandler(const TTouchHandler&) = delete;
  TTouchHandler& operator=(const TTouchHandler&) = delete;

  virtual const char* ClassName() const;
  virtual bool IsKindOf(const void* classId) const;
  virtual bool IsA(const void* classId) const;
  // Unregisters the handler; touches it owns go to nobody from now on.
  virtual ~TTouchHandler();
  // Offered a touch that has no owner; true claims it. The pointer is valid during the call only.
  virtual bool OnTouchBegan(TTrackedTouch* touch) = 0;
  // A touch this handler owns was moved, ended or cancelled (the phase is in the record);
  // false releases it.
  virtual bool OnTouchChanged(TTrackedTouch* touch) = 0;

  static const void* ClassId();
};

class TTouchDispatcher {
 public:
  // The one dispatcher, made on first use and destroyed at process exit.
  static TTouchDispatcher* GetInstance();

  TTouchDispatcher(const TTouchDispatcher&) = delete;
  TTouchDispatcher& operator=(const TTouchDispatcher&) = delete;

  // Cancels every live touch, then registers the handler at the next pending-change point.
  // Null and handlers already registered are ignored.
  void AddHandler(TTouchHandler* handler);
  // Unregisters the handler at the next pending-change point. Touches it owns keep no owner
  // that a later handler could match: they are delivered to nobody until they end.
  void RemoveHandler(TTouchHandler* handler);
  // Makes the pending registrations and removals effective.
  void ApplyPendingChanges();
  // Marks every live touch removed and sends its owner the cancelled phase (3).
  void CancelAllTouches();
  // Runs each touch of the list through the step of its phase; unknown phases are skipped.
  // True when some handler took some touch.
  bool Dispatch(TKxVectorList<TEvent::TTouchInfo>& touches);
  // Claims the touch for the handler (only when it has no owner) or releases it (always).
  // False for a null handler, an unknown id, or no change of owner.
  bool CaptureTouch(int id, TTouchHandler* handler, bool claim);
  // The touch is erased at the end of the current step or dispatch.
  void MarkTouchRemoved(int id);

  // For tests and diagnostics.
  const std::vector<TTrackedTouch>& GetTouches() const { return touches; }
  bool IsRegistered(const TTouchHandler* handler) const;

 private:
  TTouchDispatcher() = default;
  ~TTouchDispatcher() = default;
  friend struct TTouchDispatcherHolder;

  bool TouchBegan(const TEvent::TTouchInfo& info);
  // Marks the record removed and sends its owner the cancelled phase.
  void CancelTouch(size_t index);
  // Moved, ended and cancelled; finish erases the record at the end of the step.
  bool TouchMoved(const TEvent::TTouchInfo& info, bool oldestFirst, bool finish);
  // Index of the live record of the id (the newest with that id); -1 when none.
  int FindTouch(int id) const;
  // Registered and not pending removal.
  bool IsLive(const TTouchHandler* handler) const;
  // Offers the unowned touch at index to the live handlers; true when one claimed it.
  bool OfferTouch(size_t index, bool oldestFirst);
  void EraseRemoved();

  std::vector<TTrackedTouch> touches;
  std::vector<TTouchHandler*> handlers;  // newest last
  std::vector<TTouchHandler*> pendingAdditions;
  std::vector<TTouchHandler*> pendingRemovals;
  TMutex lock;
};

// The touch's point on the render surface, as the shell gave it: its screen point moved by half
// the margin between the render size and the screen mode's size.
TPoint GetTouchDevicePoint(const TTrackedTouch& touch);

}  // namespace FW51
