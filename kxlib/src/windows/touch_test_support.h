#pragma once
// Touches for tests: the process's one touch dispatcher left without touches, and one finger's
// event sent through it.
#include "core/kx_vector_list.h"
#include "windows/event.h"
#include "windows/touch_dispatcher.h"

namespace FW51::testing {

// The dispatcher outlives the tests: every touch cancelled, the pending handler changes made.
inline void ResetTouchDispatcher() {
  TTouchDispatcher* dispatcher = TTouchDispatcher::GetInstance();
  dispatcher->CancelAllTouches();
  TKxVectorList<TEvent::TTouchInfo> none;
  dispatcher->Dispatch(none);
  dispatcher->ApplyPendingChanges();
}

// One finger's event at the screen point; whether a handler took it.
inline bool SendTouch(int phase, int x, int y, unsigned time = 0, int id = 1) {
  TEvent::TTouchInfo info;
  info.id = id;
  info.phase = phase;
  info.x = x;
  info.y = y;
  info.time = time;
  TKxVectorList<TEvent::TTouchInfo> list;
  list.Add(info);
  return TTouchDispatcher::GetInstance()->Dispatch(list);
}

}  // namespace FW51::testing
