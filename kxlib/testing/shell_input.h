#pragma once
// The desktop's input as the program takes it, for tests of what windows make of it: a launched
// application delegate (its window, GL view, controller and display) whose own event entry
// handles the SDL events pushed as the desktop delivers them. It starts no engine of its own:
// the test's platform object and windows stand in, and the engine events reach them as the
// game's event entry hands them on (touches to the touch dispatcher, the rest to the window
// manager). While it lives its view is the GL view (no other may exist) and its context is held
// as the shell holds it around engine calls.
#include <memory>

#include "core/rect.h"
#include "testing/event_capture.h"

class TAppDelegate;

namespace kxtest {

class TShellInput {
 public:
  TShellInput();
  ~TShellInput();
  TShellInput(const TShellInput&) = delete;
  TShellInput& operator=(const TShellInput&) = delete;

  // False when the delegate could not make its view (the reason was traced).
  bool IsValid() const;
  TAppDelegate& GetDelegate() { return *delegate; }

  // Each pushes one SDL event and has the delegate handle what waits; points are the logical
  // screen's. The mouse's left button pressed, moved with it held, released; a finger's phase
  // as TTouchInfo's (began, moved, ended).
  void Press(const FW51::TPoint& point);
  void Move(const FW51::TPoint& point);
  void Release(const FW51::TPoint& point);
  void Finger(int phase, const FW51::TPoint& point);
  // Notches of the mouse's wheel with the pointer at the point (positive: away from the player).
  void Wheel(const FW51::TPoint& point, int notches);
  // The window loses the focus; the pointer leaves the window.
  void LoseFocus();
  void Leave();

 private:
  // The window position of a logical point, through where the view shows the frame.
  static FW51::TPoint WindowPoint(const FW51::TPoint& point);
  void Pump();

  FW51::TScopedEventCapture capture;
  std::unique_ptr<TAppDelegate> delegate;
};

}  // namespace kxtest
