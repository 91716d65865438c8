#pragma once
// The GL view's controller: turns the system's touches (touch-screen fingers) into engine touch
// events and the mouse into engine pointer events, and holds the window in which touches are
// ignored.
#include <memory>
#include <vector>

#include "core/kx_vector_list.h"
#include "core/platform.h"
#include "core/rect.h"
#include "windows/event.h"

namespace FW51 {

using TTouchList = TKxVectorList<TEvent::TTouchInfo>;

// One touch as the system reports it: the phase of TTouchInfo, the position in the GL view's
// coordinates and the system's timestamp in seconds.
struct TSystemTouch {
  int id = 0;
  int phase = TEvent::TTouchInfo::kBegan;
  float x = 0;
  float y = 0;
  double timestamp = 0;
};

// The touch clock, kept for the whole process: the offset from system timestamps to engine
// seconds (fixed at the first touch, moved when touches jump by more than 10 s) and the time
// of the last accepted touch.
struct TTouchClock {
  bool anchored = false;
  double offset = 0;
  double lastAccepted = 0;
};

// A point of the GL view on the screen: scaled, then moved by half the difference between the
// mode's render size and its size (the touches' conversion).
TPoint ViewToScreen(float x, float y, float scale, const TPlatform::TDisplayMode& mode);

// The engine touches of one system callback: positions scaled by scale and moved by half the
// difference between the mode's render size and its size; touches stamped less than 50 ms
// after ignoreTime (seconds, -1 for none) dropped. now is the engine clock in seconds.
std::shared_ptr<TTouchList> BuildTouchList(const std::vector<TSystemTouch>& touches,
                                           double ignoreTime, float scale,
                                           const TPlatform::TDisplayMode& mode, double now,
                                           TTouchClock& clock);

}  // namespace FW51

class TGLViewController {
 public:
  // The touch id of the cancel touch sent when the application resigns.
  static constexpr int kCancelTouchId = static_cast<int>(0xDADABABAu);

  // Becomes the controller; no ignore time.
  TGLViewController();
  ~TGLViewController();
  TGLViewController(const TGLViewController&) = delete;
  TGLViewController& operator=(const TGLViewController&) = delete;

  // The one controller, null before it exists.
  static TGLViewController* getInstance();

  // Touches stamped less than 50 ms after now (the engine clock) are dropped.
  void ignoreTouchesPriorToNow();
  double GetIgnoreTouchesPriorToTime() const { return mIgnoreTouchesPriorToTime; }

  // One system callback: raises at most one touch event (none when no touch is accepted).
  void HandleTouches(const std::vector<FW51::TSystemTouch>& touches);

  // The mouse: raises one pointer event of the type (down, up, move, query; another button
  // with its code) at the point of the GL view, converted to the screen as a touch's point is.
  void HandlePointer(int type, float x, float y, int code = 0);
  // Raises the pointer-gone event: the mouse left, tracked windows hear of it.
  static void SendPointerGone();

  // Raises the touch event of the resigning application: one cancelled touch, id
  // kCancelTouchId, time 0, at (0, 0).
  static void SendCancelTouch();

  // The process's touch clock (tests start it afresh).
  static FW51::TTouchClock& GetTouchClock();

 private:
  double mIgnoreTouchesPriorToTime = -1.0;
};
