// The game window's Lua functions, bound to the newest window for as long as it lives; a call
// after it is gone only writes a trace line.
#include <functional>

#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_screens.h"
#include "game/sim/level_manager.h"
#include "game/sim/score_manager.h"
#include "game/stations/cooking_gesture_window.h"
#include "game/stations/tutorial_interface.h"
#include "windows/game_state.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::LPCD::RegisterOwnedMember;
using FW51::LPCD::TEndedOwnerAnswer;

namespace {

// Names used to find windows: the gesture window and the upgrade picker are looked up under the
// top modal, the decor button under Screen(), and the cheat window by its name alone.
constexpr const char* kGestureWindow = "gesturewindow";
constexpr const char* kDecorButton = "decorbutton";
constexpr const char* kUpgradePicker = "upgradepicker";
constexpr const char* kCheatWindow = "cheat";

TGameSession* Session() { return TGameSession::GetInstance(); }

// One setup shared by the whole program, null until SetUpgradePickerSetup is called. While it is
// null, SetupUpgradeScreen leaves the picker unfilled but still tells the tutorial.
TGame::TUpgradePickerSetup gPickerSetup = nullptr;

}  // namespace

void TGame::SetUpgradePickerSetup(TUpgradePickerSetup setup) { gPickerSetup = setup; }

// Needs a live script state, so the window manager and its script must exist first; otherwise
// nothing is registered. Each function is bound to this window through luaOwner.
void TGame::RegisterLuaFunctions() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  lua_State* state = script ? script->GetLuaState() : nullptr;
  if (!state) return;
  RegisterOwnedMember(state, "PauseGame", luaOwner, this, &TGame::PauseGame);
  RegisterOwnedMember(state, "SetupUpgradeScreen", luaOwner, this, &TGame::SetupUpgradeScreen);
  RegisterOwnedMember(state, "GoToNextLevel", luaOwner, this, &TGame::GoToNextLevel);
  RegisterOwnedMember(state, "RestartLevel", luaOwner, this, &TGame::RestartLevel);
  RegisterOwnedMember(state, "DoSkipTutorial", luaOwner, this, &TGame::DoSkipTutorial);
  RegisterOwnedMember(state, "ReleaseGameAssets", luaOwner, this, &TGame::ReleaseGameAssets);
  RegisterOwnedMember(state, "LoadGameAssets", luaOwner, this, &TGame::LoadGameAssets);
  RegisterOwnedMember(state, "DecorButton", luaOwner, this, &TGame::DecorButton);
  RegisterOwnedMember(state, "ShowWelcomeBanner", luaOwner, this, &TGame::ShowWelcomeBanner);
  RegisterOwnedMember(state, "WinLevel", luaOwner, this, &TGame::WinLevel);
  RegisterOwnedMember(state, "ActivateCheat", luaOwner, this, &TGame::ActivateCheat);
  RegisterOwnedMember(state, "UpdateCurrentLevel", luaOwner, this, &TGame::UpdateCurrentLevel);
  RegisterOwnedMember(state, "SetTwoPlayerStatus", luaOwner, this, &TGame::SetTwoPlayerStatus);
  RegisterOwnedMember(state, "FirstTwoPlayerInSession", luaOwner, this,
                      &TGame::FirstTwoPlayerInSession, TEndedOwnerAnswer::kDefault);
}

// Looks for the picker under the top modal only, so the upgrade screen must already be on top when
// the script calls this. The tutorial gets its event even when no picker was found.
void TGame::SetupUpgradeScreen() {
  if (!floor) return;
  ITutorial* tutorial = floor->GetTutorial();
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  FW51::TWindow* picker = top ? top->FindChild(kUpgradePicker, -1) : nullptr;
  if (picker && gPickerSetup) gPickerSetup(picker, this, tutorial && tutorial->IsEnabled());
  if (tutorial) tutorial->OnEvent(eTutorialUpgradeScreen, -1);
}

// Only starts the change of level. UpdateLevelDone does the rest after its fade, and it advances
// rather than reloads because the restart flag is not set here.
void TGame::GoToNextLevel() {
  if (!floor) return;
  if (ITutorial* tutorial = floor->GetTutorial()) tutorial->SetEnabled(false);
  // The timer has been counting play time. Left at, say, 90 s, it would pass UpdateLevelDone's
  // one-second limit in the first frame and cut the fade out.
  floor->GetLevelState().perLevel.phaseTimer = 0;
  floor->SetLevelPhase(ePhaseLevelDone);
}

// Takes the same way out as GoToNextLevel, but with the restart flag set, which makes
// UpdateLevelDone reload the level instead of advancing.
void TGame::RestartLevel() {
  if (!floor) return;
  floor->SetLevelPhase(ePhaseLevelDone);
  floor->GetLevelState().perLevel.phaseTimer = 0;
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (TCookingGestureWindow* window = FW51::window_cast<TCookingGestureWindow>(
          top ? top->FindChild(kGestureWindow, -1) : nullptr))
    window->Close();
  // Set before the checks below, so the level restarts even when there is no game state or
  // session; only the replay record is skipped then.
  floor->GetLevelState().restart = true;
  FW51::TGameState* state = FW51::TGameState::GetInstance();
  TGameSession* session = Session();
  if (!state || !session) return;
  // The order matters: the level tag and the time stamp are added between the begin and end of the
  // same status.
  state->SetState("begin-status", kReplayStatus);
  state->SetStateInt("add-value", session->GetCurrentLevelTag());
  state->SetState("add-value", GetCurrentTimeStamp());
  state->SetState("end-status", kReplayStatus);
}

void TGame::ReleaseGameAssets() {
  if (floor) floor->GetScene().ClearBackground();
}

void TGame::LoadGameAssets() {
  TGameSession* session = Session();
  if (!floor || !session) return;
  // With the session clock stopped, the loading time does not reach Animate. A load of 800 ms
  // would otherwise come back as 40 steps of 20 ms in one frame. A clock that was already paused
  // stays paused.
  const bool wasPaused = session->GetSessionClock()->Pause();
  floor->GetScene().LoadBackground();
  if (!wasPaused) session->GetSessionClock()->Start();
}

// Hands over to UpdateLeaveDecor, which fades the upgrade window out from a timer of zero.
void TGame::DecorButton() {
  if (!floor) return;
  floor->GetLevelState().perLevel.phaseTimer = 0;
  floor->SetLevelPhase(ePhaseLeaveDecor);
  EnableChildWindow(Screen(), kDecorButton, 0);
  floor->GetScene().BeginDecorPreview();
  SetCursor(IGameScreens::kCursorArrow);
}

// Any value above zero starts the banner's timer, because Update adds time to it only when it is
// already positive.
void TGame::ShowWelcomeBanner() { welcomeBannerTimer = 0.01f; }

// The score is a running total, so the level's starting score is added to the goal. With a start
// of 3000 and an expert goal of 1500 the total becomes 4500, which UpdateGoalTimers would read as
// 1500 for the level.
void TGame::WinLevel() {
  if (!floor) return;
  TScoreManager& score = *floor->GetScoreManager();
  score.SetScore(0, score.GetState().scoreFloor[0] + floor->GetLevelManager()->GetExpertGoal());
  EndLevel();
}

// A word that matches no entry does nothing.
void TGame::ActivateCheat(const FW51::str& command) {
  if (!floor) return;
  TLevelManager& manager = *floor->GetLevelManager();
  // Compared in this order, case and all; the first equal one runs.
  const struct {
    const char* word;
    // The entries refer to the local manager and to this window, which is sound because the table
    // is built for the call and ends with it.
    std::function<void()> run;
  } cheats[] = {
      {"winexpert", [&] { SetLevelScore(manager.GetExpertGoal()); EndLevel(); }},
      {"winlevel", [&] { SetLevelScore(manager.GetGoal()); EndLevel(); }},
      {"endlevel", [&] { EndLevel(); }},
      {"windollar", [&] { SetLevelScore(2 * manager.GetExpertGoal()); EndLevel(); }},
      {"drawtouchareas", [&] { drawTouchAreas = !drawTouchAreas; }},
      {"hidecheat", [] { EnableNamedWindow(kCheatWindow, 0); }},
      {"close", [&] { manager.StopSchedule(); }},
  };
  for (const auto& cheat : cheats) {
    if (command == FW51::str(cheat.word)) {
      cheat.run();
      return;
    }
  }
}
