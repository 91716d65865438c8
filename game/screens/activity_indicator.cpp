/*
 * Passes a window's enabled flag and position to the platform's spinner at construction and again
 * on every update. No last state is kept, so a spinner stopped by another window starts again at
 * the next update.
 */
#include "game/screens/activity_indicator.h"

#include "platform/platform_services.h"
#include "script/anim_task.h"

TActivityIndicator::TActivityIndicator() { FollowWindow(); }

TActivityIndicator::~TActivityIndicator() { FW51::TPlatformServices::StopActivityIndicator(); }

void TActivityIndicator::PostChildrenInit(const FW51::TWindowStyle& style) {
  TWindow::PostChildrenInit(style);
  ScheduleAnimation(0, FW51::TAnimTask::kAfterRun);
}

bool TActivityIndicator::Animate() {
  FollowWindow();
  return true;
}

void TActivityIndicator::FollowWindow() {
  if (flags & kFlagEnabled) {
    FW51::TPlatformServices::StartActivityIndicator(kSpinnerStyle, left, top);
  } else {
    FW51::TPlatformServices::StopActivityIndicator();
  }
}
