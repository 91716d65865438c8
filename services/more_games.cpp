/*
 * Moves a panel between a closed and an open height in timed steps and pops its dialog once it has
 * slid shut. PostChildrenInit measures the children first, because the slide needs both end
 * positions, and then starts the opening. Animate works out each position from the time left,
 * settles the state when that runs out and stops the timer. Close starts the timer again for the
 * way back, at whose end PopDialog runs.
 */
#include "services/more_games.h"

#include "script/clock.h"
#include "services/more_games_widget.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

constexpr const char kFreemiumName[] = "moregameswidgetfreemium";
constexpr const char kInGameAdName[] = "moregameswidgetiga";
// This name and the dialog name below must match those in the Lua text that builds the dialog.
constexpr const char kListContainerName[] = "moregameslist_viewcontainer";
constexpr const char kPopDialog[] = "PopModal('xselldialog')";
constexpr int kStepMode = 1;  // due again the step after each run

}  // namespace

TMoreGames::TMoreGames() : lastTick(FW51::TClock::GetPlatformTime()) { SetDeviceRelative(); }

void TMoreGames::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  LayoutChildren();
  const promo::TSize render = promo::GetRenderSize();
  SetSize(render.w, render.h * 2);
  // The first step counts from the construction.
  StartSlide(kOpening);
  ScheduleAnimation(kStepMs, kStepMode);
}

void TMoreGames::LayoutChildren() {
  int header = 0;
  // Without either button the header counts as 0; if both were present, the second would decide.
  if (auto* freemium = FW51::window_cast<TMoreGamesWidgetFreemium>(FindChild(kFreemiumName, -1))) {
    header = freemium->GetHeaderHeight();
  }
  if (auto* inGameAd = FW51::window_cast<TMoreGamesWidgetIGA>(FindChild(kInGameAdName, -1))) {
    header = inGameAd->GetHeaderHeight();
  }
  int list = 0;
  if (FW51::TWindow* container = FindChild(kListContainerName, -1)) {
    const float renderHeight = static_cast<float>(promo::GetRenderSize().h);
    container->SetPosition(0, header + static_cast<int>(renderHeight));
    list = container->GetRect().bottom - container->GetRect().top;
  }
  closedY = 0;
  // With a render height of 768, a header of 60 and a list of 300, the container spans 828 to 1128
  // in the panel. Moving the panel to -360 brings its bottom edge to 768, the foot of the screen.
  openY = -(header + list);
}

void TMoreGames::StartSlide(int state) {
  slideRemaining = kSlideSeconds;
  slideState = state;
  slideDuration = kSlideSeconds;
}

bool TMoreGames::Animate() {
  const uint32_t now = FW51::TClock::GetPlatformTime();
  // Unsigned subtraction gives the right difference even when the millisecond counter wraps round
  // to 0.
  const uint32_t elapsed = now - lastTick;
  lastTick = now;

  bool done = false;
  if (slideRemaining > 0.0f) {
    slideRemaining -= static_cast<float>(elapsed) / 1000.0f;
    if (slideRemaining <= 0.0f) {
      slideRemaining = 0.0f;
      done = true;
    }
  }

  // t is the share of the slide still ahead, from 1 down to 0. With 0.3 s of 0.5 s left it is 0.6,
  // so an opening towards -360 stands at -144.
  const float t = slideDuration > 0.0f ? slideRemaining / slideDuration : 0.0f;
  const float closedAt = static_cast<float>(closedY);
  const float openAt = static_cast<float>(openY);
  float y = closedAt;
  switch (slideState) {
    case kOpening:
      y = closedAt * t + openAt * (1.0f - t);
      break;
    case kOpen:
      y = openAt;
      break;
    case kClosing:
      y = openAt * t + closedAt * (1.0f - t);
      break;
    default:
      break;
  }
  SetPosition(0, static_cast<int>(y));

  // The state changes only after the position is set, so the last step still uses the slide's own
  // formula with t at 0 and lands exactly on its end.
  if (done && slideState == kClosing) slideState = kClosed;
  if (done && slideState == kOpening) slideState = kOpen;

  if (auto* freemium = FW51::window_cast<TMoreGamesWidgetFreemium>(FindChild(kFreemiumName, -1))) {
    // Twice the elapsed seconds is the share of a 0.5 s slide: a step of 30 ms gives 0.06.
    freemium->AnimateCross(2.0f * static_cast<float>(elapsed) / 1000.0f, slideState == kOpening,
                           done);
  }
  if (done) {
    StopAnimation();
    if (slideState == kClosed) PopDialog();
  }
  return true;
}

void TMoreGames::Close() {
  if (closing) return;
  StartSlide(kClosing);
  // No steps ran while the panel stood open. Without this reset the whole waiting time would count
  // as the first step and end the slide at once.
  lastTick = FW51::TClock::GetPlatformTime();
  ScheduleAnimation(kStepMs, kStepMode);
  closing = true;
}

void TMoreGames::PopDialog() {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  if (FW51::TWindowScript* script = windows ? windows->GetScript() : nullptr) {
    script->DoLuaString(kPopDialog, -1, 0);
  }
  if (TPromotionalNetwork* network = TPromotionalNetwork::GetInstance()) {
    network->FreeMoreGamesText();
  }
}
