/*
 * Paints the render surface in one colour behind a modal window's contents. Draw asks the window
 * manager and the display afresh on each call, so the fill follows the current screen size and not
 * the window's own rectangle.
 */
#include "windows/screen.h"

#include "render/display.h"
#include "render/renderer.h"
#include "windows/window_manager.h"

namespace FW51 {
namespace {

constexpr const char* kScreenName = "_screen_";

}  // namespace

TScreen::TScreen() {
  flags |= kFlagDeviceRelative | kFlagOpaque | kFlagScreen;
  name = kScreenName;
}

const void* TScreen::ClassId() { return reinterpret_cast<const void*>(&TScreen::ClassId); }

const char* TScreen::ClassName() const { return "TScreen"; }

bool TScreen::IsKindOf(const void* classId) const {
  return classId == ClassId() || TModalWindow::IsKindOf(classId);
}

bool TScreen::IsA(const void* classId) const { return IsKindOf(classId); }

void TScreen::Draw() {
  // noClear wins over alwaysClear, so it is tested first.
  if (noClear) return;
  TWindowManager* manager = TWindowManager::GetInstance();
  const bool isTop = manager && manager->GetTopModal() == this;
  // Without alwaysClear, a screen under another modal window paints nothing.
  if (!alwaysClear && !isTop) return;
  TRenderer* renderer = TRenderer::FindInstance();
  const TDisplay* display = TDisplay::GetInstance();
  if (!renderer || !display) return;
  const auto [width, height] = display->GetScreenSize();
  renderer->FillRect(TRect(0, 0, width, height), color, nullptr);
}

}  // namespace FW51
