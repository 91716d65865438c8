#include "game/screens/connecting.h"

#include "core/system.h"
#include "game/session/lua_helpers.h"

namespace {

constexpr const char kArrow[] = "arrow%d";
// The arrows that light in turn; the sixth only ever goes out.
constexpr int kLitArrows = 5;

}  // namespace

void TConnecting::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  for (int i = 0; i < kLitArrows; ++i) EnableChildWindow(this, FW51::str::Format(kArrow, i), 0);
  ScheduleAnimation(0, FW51::TAnimTask::kAfterRun);
}

bool TConnecting::Animate() {
  ++ticks;
  if (ticks % kUpdatesPerStep != 0) return true;
  FW51::TSystem::DebugOut(kUpdatedLine);
  const int lit = (ticks / kUpdatesPerStep) % kArrowCount;
  for (int i = 0; i < kArrowCount; ++i) {
    EnableChildWindow(this, FW51::str::Format(kArrow, i), i < lit ? 1 : 0);
  }
  // The lit arrows show only on a frame that is drawn again.
  InvalidateScreens();
  return true;
}
