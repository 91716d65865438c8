#pragma once
// The window of the cooking mini-game (window type "CookingGestureWindow"), a child named
// "gesturewindow" of the game window. So far it is the window class and the screen edge it
// docks on, the top edge when it is made; the instruction panels and the move button read the
// edge.
#include "game/stations/dock_layout.h"
#include "windows/window.h"

class TCookingGestureWindow : public FW51::TWindow {
 public:
  static constexpr const char* kTypeName = "CookingGestureWindow";
  // Its name in the game window's layout.
  static constexpr const char* kWindowName = "gesturewindow";

  TCookingGestureWindow();
  ~TCookingGestureWindow() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;

  // The creation function for the window type; its address is the class id.
  static FW51::TWindow* Create();
  static const void* ClassId();

  // The "gesturewindow" under the top modal window (its whole tree); null when there is none.
  static TCookingGestureWindow* FindCurrent();
  // Whether the pointer is a window of this class that has not been destroyed.
  static bool IsLive(const TCookingGestureWindow* window);

  // The screen edge the window docks on.
  EDock GetDock() const { return dock; }

 protected:
  EDock dock = eDockTop;
};
