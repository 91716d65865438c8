#pragma once
// Frames as the shell runs them for a window on a desktop, for tests that hold a
// kxtest::TScopedGLContext and a platform object: while it lives, the display is a test's that
// paces frames as for a display that shows them (TScopedTestDisplay), the platform main's event,
// update and draw callbacks are the window manager's own (an event given to Send arrives as from
// the shell), and each Frame moves the platform clock on and runs one frame of the shell (the
// platform's tasks, the update, the display's present, which draws only when something changed).
#include <cstdint>

#include "script/clock.h"
#include "testing/test_display.h"

namespace kxtest {

class TDisplayFrames {
 public:
  explicit TDisplayFrames(FW51::TClock::TPlatformTimeHook& time);
  // Empties the callbacks; the display follows its driver again.
  ~TDisplayFrames();
  TDisplayFrames(const TDisplayFrames&) = delete;
  TDisplayFrames& operator=(const TDisplayFrames&) = delete;

  // One frame after the milliseconds; whether it was drawn.
  bool Frame(uint32_t milliseconds);
  // A pointer event of the type at the point, as the shell sends it.
  static void Send(int type, int x, int y);
  // Frames drawn of the frames run so far, and frames run.
  int GetDrawn() const { return drawn; }
  int GetRun() const { return run; }

 private:
  FW51::TClock::TPlatformTimeHook& time;
  TScopedTestDisplay shown;
  int drawn = 0;
  int run = 0;
};

}  // namespace kxtest
