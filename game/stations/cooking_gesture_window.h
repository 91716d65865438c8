#pragma once
// The window of the cooking mini-game (window type "CookingGestureWindow"), a child named
// "gesturewindow" of the game window's screen. The oven binds the dish of the chain being cooked
// to it; while open it draws the dish's current cooking step, turns the player's touches on the
// dish into gestures for it, and lets the player drag it to another screen edge with its move
// button, which puts it down where it is dropped. It keeps one place per orientation, and the
// edge nearest to it (top or bottom in portrait, left or right in landscape) sets how its
// strokes read and where its move button and how-to texts stand. The Lua globals
// "ToggleCookingGestureWindow" and "PauseCookingGestureSfx" are bound to the newest window for as
// long as it lives. Main thread only.
#include <memory>

#include "core/rect.h"
#include "game/stations/cooking_gesture_move_button.h"
#include "game/stations/dock_layout.h"
#include "script/lua_owned_binding.h"
#include "windows/touch_dispatcher.h"
#include "windows/window.h"

class TDish;

class TCookingGestureWindow : public FW51::TWindow {
 public:
  static constexpr const char* kTypeName = "CookingGestureWindow";
  // Its name in the game window's layout.
  static constexpr const char* kWindowName = "gesturewindow";
  static constexpr const char* kToggleFunction = "ToggleCookingGestureWindow";
  static constexpr const char* kPauseSfxFunction = "PauseCookingGestureSfx";
  // The screen in landscape; portrait turns it a quarter round.
  static constexpr int kScreenLong = 1024;
  static constexpr int kScreenShort = 768;

  // The window's allowed top-left corners, inclusive.
  struct TArea {
    int xFrom;
    int yFrom;
    int xTo;
    int yTo;
  };

  // The last movement of a press, kept from one press to the next: whether it went toward the
  // dish's centre, and the step of the dish it was made on (-1: none). Only a movement on the
  // step shown now makes a pinch.
  struct TStroke {
    bool towardCentre = false;
    int step = -1;
  };

  // Takes the touches that begin on the dish while the window is open and its screen is on top.
  class TCookingGestureTouchHandler : public FW51::TTouchHandler {
   public:
    explicit TCookingGestureTouchHandler(TCookingGestureWindow* window) : window(window) {}

    bool OnTouchBegan(FW51::TTrackedTouch* touch) override;
    bool OnTouchChanged(FW51::TTrackedTouch* touch) override;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }
    // Forgets the last movement of this or an earlier touch.
    void ClearStroke() { stroke = {}; }

   private:
    TCookingGestureWindow* window;
    bool enabled = false;
    TStroke stroke;
  };

  // Binds the Lua globals to this window and registers its touch handler.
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

  // Closed once the window tree is built; the move button reads its layout. Its place in the
  // layout is where it first opens in landscape.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // The dish's current step, then the move button.
  void Draw() override;
  // The mouse's road. A press the window takes is followed wherever the pointer goes (the
  // window tracks it) and plays as a touch does: moves drag the window by its move button or
  // are drags and strokes on the dish, the release ends it. Moves and releases of a press
  // that began elsewhere are a drag and a release at the point.
  bool OnMouseDown(const FW51::TPoint& point) override;
  bool OnMouseUp(const FW51::TPoint& point) override;
  bool OnMouseMove(const FW51::TPoint& point) override;
  // A held pointer that left the window presses on outside it; when the pointer went away (the
  // window lost the focus, the pointer left it with the button up) or a pop-up came over the
  // window, the press ends as a cancelled touch does.
  bool OnMouseLeave() override;

  // Shows the window and takes touches; with a dish, the dish is laid out for the display's
  // orientation and shown (its sound starts).
  void Open();
  // Ends a mouse press on the window, hides it, ignores touches and hides the dish (its sound
  // stops).
  void Close();
  // Closes an open window, or one without a dish; opens it otherwise.
  void Toggle();
  // While open with a dish: pauses (true) or resumes the dish's sound. While paused, a gesture
  // (a hold ended by a pop-up) starts no sound; closing ends the pause.
  void PauseSfx(bool pause);
  // The dish the oven cooks now, or null; the window never owns it. Another dish starts afresh:
  // no press or movement made on the one before reaches it.
  void SetDish(TDish* newDish);
  TDish* GetDish() const { return dish; }
  bool IsOpen() const { return open; }

  // Keeps the window's step on the screen; in the two-player layout a window on the bottom edge
  // goes to the top edge instead, without moving in this call (then it keeps to the top edge).
  void ClampToDock();
  // Where the corner may lie now: the step on the screen, laid out for the orientation of the
  // current edge (turned a quarter round on the top and bottom edges).
  TArea GetArea() const;
  // The saved place and edge of the orientation, clamped; the dish follows.
  void ApplyPortrait();
  void ApplyLandscape();
  // While open: the saved place of the new orientation.
  void HandleOrientation(bool landscape);

  // Points in window coordinates. A press on the move button takes it; any other press with a
  // dish is a tap and the start of a long press on the step shown. True when taken.
  bool HandlePress(const FW51::TPoint& point);
  // With a dish: a drag at the point. A press belongs to the step it began on: once that step is
  // done, its drags, strokes and release are nothing.
  bool HandleDrag(const FW51::TPoint& point);
  // Releases a pressed move button, docking on the edge nearest to where the window was
  // dropped, or ends a long press on the dish; then saves the window's place and edge for the
  // orientation.
  bool HandleRelease(const FW51::TPoint& point);
  // Screen coordinates: the move button's press takes the window along, the point of the
  // window it was pressed on kept under the finger, the window kept on the screen.
  void DragTo(const FW51::TPoint& touchPoint);
  // Both roads, screen coordinates. One movement of a press: the move button drags the window,
  // otherwise a drag and the movement's stroke class go to the dish; stroke keeps whether it
  // went toward the dish's centre, and on which step.
  void MovePress(const FW51::TPoint& previous, const FW51::TPoint& current, TStroke& stroke);
  // The end of a press: a pinch when the last movement went toward the dish's centre on the
  // step shown now, then the release.
  void EndPress(const FW51::TPoint& current, const TStroke& stroke);
  // A press cut short (a cancelled touch, the pointer gone): only the release, so a hold ends.
  void CancelPress(const FW51::TPoint& current);
  // The edge of the orientation nearest to the window's middle: left on a tie in landscape,
  // top in portrait.
  EDock NearestDock(bool landscape) const;

  // The screen edge the window docks on.
  EDock GetDock() const { return dock; }
  // The game window's two-player layout, in which the bottom edge is not allowed.
  bool IsTwoPlayerLayout() const { return twoPlayerLayout; }
  void SetTwoPlayerLayout(bool on) { twoPlayerLayout = on; }
  const FW51::TPoint& GetPortraitPosition() const { return portraitPosition; }
  const FW51::TPoint& GetLandscapePosition() const { return landscapePosition; }
  EDock GetPortraitDock() const { return portraitDock; }
  EDock GetLandscapeDock() const { return landscapeDock; }
  TCookingGestureMoveButton& GetMoveButton() { return moveButton; }
  const std::shared_ptr<TCookingGestureTouchHandler>& GetTouchHandler() const {
    return touchHandler;
  }
  // The dish's step rectangle in screen coordinates; empty without a dish.
  FW51::TRect GetScreenDishRect() const;

 protected:
  EDock dock = eDockTop;

 private:
  void RegisterLuaFunctions();
  // The gesture to the dish, if any; true when the dish took it.
  bool SendGesture(int kind, const FW51::TPoint& at);
  void MoveTo(const FW51::TPoint& corner);
  // The mouse's press ends: no more tracking.
  void EndPointerPress();
  // The mouse's press, when there is one, ends with a release at its last point.
  void CancelPointerPress();
  FW51::TPoint GetCorner() const { return FW51::TPoint(left, top); }

  bool open = false;
  bool sfxPaused = false;
  TDish* dish = nullptr;
  TCookingGestureMoveButton moveButton;
  FW51::TPoint portraitPosition;
  FW51::TPoint landscapePosition;
  EDock portraitDock = eDockTop;
  EDock landscapeDock = eDockRight;
  bool twoPlayerLayout = false;
  // Where the move button was pressed, in window coordinates.
  FW51::TPoint grabPoint;
  std::shared_ptr<TCookingGestureTouchHandler> touchHandler;
  // The mouse's press that the window took: its last screen point, and the last movement of
  // this or an earlier press.
  bool pointerPressed = false;
  FW51::TPoint pointerPoint;
  TStroke pointerStroke;
  // The step of the dish the press going on began on; -1 without one.
  int pressStep = -1;
  FW51::TLuaBindingOwner luaOwner;
};
