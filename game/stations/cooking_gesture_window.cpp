#include "game/stations/cooking_gesture_window.h"

#include <algorithm>
#include <vector>

#include "game/session/lua_helpers.h"
#include "game/stations/cooking_gesture.h"
#include "game/stations/dish.h"
#include "platform/platform_services.h"
#include "render/display.h"
#include "windows/event.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

using FW51::TPoint;
using FW51::TRect;

namespace {

// The windows of this class alive now; few, so a vector.
std::vector<const TCookingGestureWindow*>& LiveWindows() {
  static std::vector<const TCookingGestureWindow*> windows;
  return windows;
}

// The display's orientation flag: anything but portrait (0) lays out as landscape.
bool IsLandscapeDisplay() {
  TScaledDisplayMode mode;
  FW51::TPlatformServices::GetDisplayMode(mode);
  return mode.orientation != 0;
}

TPoint Centre(const TRect& rect) {
  return TPoint(rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2);
}

}  // namespace

TCookingGestureWindow::TCookingGestureWindow()
    : touchHandler(std::make_shared<TCookingGestureTouchHandler>(this)) {
  LiveWindows().push_back(this);
  RegisterLuaFunctions();
}

TCookingGestureWindow::~TCookingGestureWindow() {
  touchHandler.reset();
  auto& windows = LiveWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

FW51::TWindow* TCookingGestureWindow::Create() { return new TCookingGestureWindow(); }

const void* TCookingGestureWindow::ClassId() {
  return reinterpret_cast<const void*>(&TCookingGestureWindow::Create);
}

const char* TCookingGestureWindow::ClassName() const { return "TCookingGestureWindow"; }

bool TCookingGestureWindow::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TCookingGestureWindow::IsA(const void* classId) const { return IsKindOf(classId); }

TCookingGestureWindow* TCookingGestureWindow::FindCurrent() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  return top ? FW51::window_cast<TCookingGestureWindow>(top->FindChild(kWindowName, -1)) : nullptr;
}

bool TCookingGestureWindow::IsLive(const TCookingGestureWindow* window) {
  const auto& windows = LiveWindows();
  return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

void TCookingGestureWindow::PostChildrenInit(const FW51::TWindowStyle& style) {
  TWindow::PostChildrenInit(style);
  Close();
  moveButton.Init(this);
  landscapePosition = GetCorner();
  landscapeDock = NearestDock(true);
}

void TCookingGestureWindow::Draw() {
  TWindow::Draw();
  if (dish) dish->DrawCurrentStep();
  moveButton.Draw();
}

bool TCookingGestureWindow::OnMouseDown(const TPoint& point) {
  // A press whose release never came is over.
  CancelPointerPress();
  // The window follows its own presses only: one elsewhere goes on to the window under it.
  if (point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight()) return false;
  if (!HandlePress(point)) return false;
  pointerPressed = true;
  pointerPoint = point;
  LocalToGlobal(pointerPoint);
  if (FW51::TModalWindow* modal = GetModalParent()) modal->AddMouseTracker(this);
  return true;
}

bool TCookingGestureWindow::OnMouseUp(const TPoint& point) {
  if (!pointerPressed) return HandleRelease(point);
  TPoint current = point;
  LocalToGlobal(current);
  EndPointerPress();
  EndPress(current, pointerStroke);
  return true;
}

bool TCookingGestureWindow::OnMouseMove(const TPoint& point) {
  if (!pointerPressed) return HandleDrag(point);
  TPoint current = point;
  LocalToGlobal(current);
  const TPoint previous = pointerPoint;
  pointerPoint = current;
  MovePress(previous, current, pointerStroke);
  return true;
}

bool TCookingGestureWindow::OnMouseLeave() {
  // A held pointer that only left the window presses on; otherwise the pointer went away (or a
  // pop-up came over the window) and the press ends where it was last.
  const FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  if (pointerPressed && manager && manager->IsHeldPointerLeaving()) return true;
  CancelPointerPress();
  return true;
}

void TCookingGestureWindow::CancelPointerPress() {
  if (!pointerPressed) return;
  const TPoint last = pointerPoint;
  EndPointerPress();
  CancelPress(last);
}

void TCookingGestureWindow::EndPointerPress() {
  if (!pointerPressed) return;
  pointerPressed = false;
  if (FW51::TModalWindow* modal = GetModalParent()) modal->RemoveMouseTracker(this);
}

void TCookingGestureWindow::MovePress(const TPoint& previous, const TPoint& current,
                                      TStroke& stroke) {
  // A movement counts for the step its press began on.
  const int step = pressStep >= 0 ? pressStep : (dish ? dish->GetCurrentStepIndex() : -1);
  stroke = {MovesTowardCentre(Centre(GetScreenDishRect()), previous, current), step};
  if (open && moveButton.IsPressed()) {
    DragTo(current);
    return;
  }
  TPoint local = current;
  GlobalToLocal(local);
  HandleDrag(local);
  SendGesture(ClassifyMotion(dock, previous, current), local);
}

void TCookingGestureWindow::EndPress(const TPoint& current, const TStroke& stroke) {
  if (stroke.towardCentre && dish && stroke.step == dish->GetCurrentStepIndex())
    SendGesture(ePinch, current);
  TPoint local = current;
  GlobalToLocal(local);
  HandleRelease(local);
}

void TCookingGestureWindow::CancelPress(const TPoint& current) {
  TPoint local = current;
  GlobalToLocal(local);
  HandleRelease(local);
}

void TCookingGestureWindow::Open() {
  EnableWindow(this, true);
  open = true;
  if (dish) {
    if (IsLandscapeDisplay()) {
      ApplyLandscape();
    } else {
      ApplyPortrait();
    }
    dish->SetShown(true);
  }
  touchHandler->SetEnabled(true);
}

void TCookingGestureWindow::Close() {
  CancelPointerPress();
  // A finger's press ends here too: its touch's end no longer reaches the window.
  pressStep = -1;
  touchHandler->SetEnabled(false);
  EnableWindow(this, false);
  open = false;
  sfxPaused = false;
  if (dish) dish->SetShown(false);
}

void TCookingGestureWindow::Toggle() {
  if (open || !dish) {
    Close();
  } else {
    Open();
  }
}

void TCookingGestureWindow::PauseSfx(bool pause) {
  if (!open || !dish) return;
  sfxPaused = pause;
  if (pause) {
    dish->PauseSound();
  } else {
    dish->ResumeSound();
  }
}

void TCookingGestureWindow::SetDish(TDish* newDish) {
  if (newDish != dish) {
    pressStep = -1;
    pointerStroke = {};
    touchHandler->ClearStroke();
  }
  dish = newDish;
}

bool TCookingGestureWindow::SendGesture(int kind, const TPoint& at) {
  if (!dish) return false;
  // The rest of a press that began on a step now done goes nowhere: a flick of the patty
  // still going on when it turns neither seasons nor stacks the burger.
  const bool stale = pressStep >= 0 && pressStep != dish->GetCurrentStepIndex();
  if (kind == eLongPressEnd) pressStep = -1;
  if (stale) return false;
  const bool taken = dish->DispatchGesture(TGestureEvent{kind, at.x, at.y});
  // A hold that ends while the game is paused (a pop-up over the window ends it) starts no loop.
  if (sfxPaused) dish->PauseSound();
  return taken;
}

void TCookingGestureWindow::MoveTo(const TPoint& corner) { SetPosition(corner.x, corner.y); }

void TCookingGestureWindow::ClampToDock() {
  if (twoPlayerLayout && dock == eDockBottom) {
    dock = eDockTop;
    return;
  }
  const TArea area = GetArea();
  const TPoint corner = GetCorner();
  MoveTo(TPoint(std::clamp(corner.x, area.xFrom, std::max(area.xFrom, area.xTo)),
                std::clamp(corner.y, area.yFrom, std::max(area.yFrom, area.yTo))));
}

TCookingGestureWindow::TArea TCookingGestureWindow::GetArea() const {
  // The edge tells the orientation the window is laid out for: left and right are landscape's.
  if (dock == eDockLeft || dock == eDockRight)
    return TArea{0, 0, kScreenLong - GetWidth(), kScreenShort - GetHeight()};
  // Turned a quarter round, the step is as wide as the window is high. The bottom edge is not
  // for the two-player layout: the window keeps to the top edge there.
  return TArea{0, 0, kScreenShort - GetHeight(), twoPlayerLayout ? 0 : kScreenLong - GetWidth()};
}

EDock TCookingGestureWindow::NearestDock(bool landscape) const {
  // The step's middle: in portrait it is as high as the window is wide.
  if (landscape) return 2 * left + GetWidth() > kScreenLong ? eDockRight : eDockLeft;
  return 2 * top + GetWidth() > kScreenLong ? eDockBottom : eDockTop;
}

void TCookingGestureWindow::ApplyPortrait() {
  dock = portraitDock;
  MoveTo(portraitPosition);
  ClampToDock();
  if (dish) dish->SetPortrait();
}

void TCookingGestureWindow::ApplyLandscape() {
  dock = landscapeDock;
  MoveTo(landscapePosition);
  ClampToDock();
  if (dish) dish->SetLandscape();
}

void TCookingGestureWindow::HandleOrientation(bool landscape) {
  if (!open) return;
  if (landscape) {
    ApplyLandscape();
  } else {
    ApplyPortrait();
  }
}

bool TCookingGestureWindow::HandlePress(const TPoint& point) {
  if (moveButton.GetBounds().Contains(point)) {
    moveButton.Press();
    grabPoint = point;
    return true;
  }
  if (!dish) return false;
  pressStep = dish->GetCurrentStepIndex();
  const bool tapped = SendGesture(eTap, point);
  const bool pressed = SendGesture(eLongPressBegin, point);
  return tapped || pressed;
}

bool TCookingGestureWindow::HandleDrag(const TPoint& point) {
  return SendGesture(eDrag, point);
}

bool TCookingGestureWindow::HandleRelease(const TPoint& point) {
  const bool landscape = IsLandscapeDisplay();
  const bool moved = moveButton.IsPressed();
  if (moved) {
    moveButton.Release();
    dock = NearestDock(landscape);
    ClampToDock();
  }
  if (landscape) {
    landscapePosition = GetCorner();
    landscapeDock = dock;
  } else {
    portraitPosition = GetCorner();
    portraitDock = dock;
  }
  return moved || SendGesture(eLongPressEnd, point);
}

void TCookingGestureWindow::DragTo(const TPoint& touchPoint) {
  // The point pressed goes under the finger: the window's corner moves as far as that point
  // has to on the screen.
  TPoint pressed = grabPoint;
  LocalToGlobal(pressed);
  const TPoint corner = GetCorner();
  MoveTo(TPoint(corner.x + touchPoint.x - pressed.x, corner.y + touchPoint.y - pressed.y));
  ClampToDock();
}

TRect TCookingGestureWindow::GetScreenDishRect() const {
  if (!dish) return TRect();
  const TRect rect = dish->GetStepRect();
  TPoint topLeft(rect.left, rect.top);
  TPoint bottomRight(rect.right, rect.bottom);
  LocalToGlobal(topLeft);
  LocalToGlobal(bottomRight);
  return TRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

// The touch handler

bool TCookingGestureWindow::TCookingGestureTouchHandler::OnTouchBegan(FW51::TTrackedTouch* touch) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  if (!touch || touch->phase != FW51::TEvent::TTouchInfo::kBegan || !enabled || !manager ||
      window->GetModalParent() != manager->GetTopModal())
    return false;
  TPoint point(touch->x, touch->y);
  if (!window->GetScreenDishRect().Contains(point)) return false;
  window->GlobalToLocal(point);
  window->HandlePress(point);
  return true;
}

bool TCookingGestureWindow::TCookingGestureTouchHandler::OnTouchChanged(
    FW51::TTrackedTouch* touch) {
  if (!enabled || !touch) return true;
  const TPoint current(touch->x, touch->y);
  switch (touch->phase) {
    case FW51::TEvent::TTouchInfo::kEnded:
      window->EndPress(current, stroke);
      break;
    case FW51::TEvent::TTouchInfo::kMoved:
      window->MovePress(TPoint(touch->previousX, touch->previousY), current, stroke);
      break;
    case FW51::TEvent::TTouchInfo::kCancelled:
      window->CancelPress(current);
      break;
    default:
      break;
  }
  return true;
}
