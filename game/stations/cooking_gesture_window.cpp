#include "game/stations/cooking_gesture_window.h"

#include <algorithm>
#include <vector>

#include "windows/window_manager.h"

namespace {

// The windows of this class alive now; few, so a vector.
std::vector<const TCookingGestureWindow*>& LiveWindows() {
  static std::vector<const TCookingGestureWindow*> windows;
  return windows;
}

}  // namespace

TCookingGestureWindow::TCookingGestureWindow() { LiveWindows().push_back(this); }

TCookingGestureWindow::~TCookingGestureWindow() {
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
