/*
 * Runs a small state machine for a tab that rests low, slides up on a press and slides back on the
 * next. Start-up shifts the rest and open heights by the layout's offset, fills the rows with
 * games and schedules the steps. Presses only choose a state and set a full slide ahead; the timed
 * step then moves the window and, when a slide ends, switches to the matching resting state. The
 * row order is kept outside the objects, so it carries over from one tab to the next.
 */
#include "game/screens/cross_sell.h"

#include <algorithm>
#include <cmath>

#include "game/session/lua_helpers.h"
#include "render/texture.h"
#include "script/anim_task.h"
#include "services/more_games_campaign.h"
#include "services/promotional_network.h"
#include "sound/sound.h"
#include "windows/game_state.h"
#include "windows/image.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

// These windows are looked up under the tab's parent, not inside the tab.
constexpr const char* kButtonGroups[] = {"button_group_1", "button_group_2", "button_group_3",
                                         "button_group_4", "button_group_5"};
constexpr const char kRowPrefix[] = "row_";
// A row's parts, which a game of the more-games list fills.
constexpr const char kHeadline[] = "headline";
constexpr const char kSubline[] = "subline";
constexpr const char kIcon[] = "icon";
constexpr int kRowX = 10;
constexpr float kRowPitch = 64.0f;
// Slot tops are cut to whole pixels: slots 0 to 3 land at y 75, 139, 203 and 267.
constexpr float kRowTop = 75.7286f;
// Fifteen float steps of 1/30 leave about 2e-8 of a 0.5 s slide; that residue counts as the
// end, so that the slide takes its 15 steps and ends on its target.
constexpr float kSlideEndTolerance = 1e-4f;
// The bob: 4 pixels at 20 radians per time unit, over the last half unit of the period.
constexpr float kBobAmplitude = 4.0f;
constexpr float kBobFrequency = 20.0f;
constexpr float kBobWindow = 0.5f;

// The text window of that name in the row, when there is one, shows the text.
void SetText(FW51::TWindow* row, const char* name, const FW51::str& text) {
  if (auto* label = FW51::window_cast<FW51::TText>(row->FindChild(name, -1))) label->SetLabel(text);
}

// The order of the rows, shared by every tab of the run.
int gRowRotation = 0;

}  // namespace

// Without a window manager, a script or a Lua state the tab is still built, but its globals are
// not bound.
TCrossSell::TCrossSell() : clickSound(FW51::TSound::Get(kClickSound, true)) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (lua_State* luaState = script ? script->GetLuaState() : nullptr) {
    RegisterLuaFunctions(luaState);
  }
}

void TCrossSell::PostChildrenInit(const FW51::TWindowStyle& style) {
  TWindow::PostChildrenInit(style);
  // The rest and open places count from where the layout puts the tab.
  originX = GetRect().left;
  // Both heights move by the same amount, so the travel stays 252 pixels: a layout top of 100
  // turns 249 and -3 into 349 and 97. The offset is added in place, so this must run once per tab.
  closedY += GetRect().top;
  maximizedY += GetRect().top;
  SetPosition(originX, closedY);
  FillRows();
  ScheduleAnimation(kStepMs, FW51::TAnimTask::kAfterRun);
}

void TCrossSell::FillRows() {
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  if (!network) return;
  const TMoreGamesCampaign campaign = TMoreGamesCampaign::Read(
      network->ValidateMoreGames() ? network->GetMoreGamesText() : nullptr);
  if (campaign.games.empty()) {
    // Nothing to show: no tab.
    EnableWindow(this, 0);
    return;
  }
  // Stops at the shorter of the two: games beyond the fourth are ignored, and rows beyond the last
  // game never enter filledRows.
  for (int i = 0; i < rowCount && static_cast<size_t>(i) < campaign.games.size(); ++i) {
    TWindow* row = FindChild(FW51::str::Format("%s%d", kRowPrefix, i), -1);
    if (!row) continue;
    const TMoreGame& game = campaign.games[static_cast<size_t>(i)];
    filledRows.push_back(row);
    SetText(row, kHeadline, game.headline);
    SetText(row, kSubline, game.subline);
    if (auto* icon = FW51::window_cast<FW51::TImage>(row->FindChild(kIcon, -1))) {
      const FW51::str picture = game.buttons.empty() ? FW51::str() : game.buttons.front().up;
      // A game without buttons, or with an empty picture name, clears the icon's texture.
      icon->SetTexture(picture.IsEmpty() ? nullptr : FW51::TTexture::Get(picture),
                       icon->GetScale());
    }
  }
  ShowRows(false);
}

void TCrossSell::ShowRows(bool show) {
  // With no row filled, as when there is no promotional network, the rows keep the visibility the
  // layout gave them.
  if (filledRows.empty()) return;
  for (int i = 0; i < rowCount; ++i) {
    TWindow* row = FindChild(FW51::str::Format("%s%d", kRowPrefix, i), -1);
    const bool filled = std::find(filledRows.begin(), filledRows.end(), row) != filledRows.end();
    if (row) EnableWindow(row, show && filled ? 1 : 0);
  }
}

bool TCrossSell::Animate() {
  if (state == kMaximizing || state == kClosing) {
    Slide();
  } else {
    Rest();
  }
  return true;
}

void TCrossSell::Slide() {
  bool done = false;
  if (slideTimeLeft > 0.0f) slideTimeLeft -= kStep;
  if (slideTimeLeft <= kSlideEndTolerance) {
    slideTimeLeft = 0.0f;
    done = true;
  }
  const float from = static_cast<float>(state == kMaximizing ? closedY : maximizedY);
  const float to = static_cast<float>(state == kMaximizing ? maximizedY : closedY);
  // The share of the slide still ahead, from 1 down to 0. Opening from 249 to -3, the first step
  // leaves 14/15 and puts the tab at 232. The test avoids a division by zero.
  const float f = slideDuration > 0.0f ? slideTimeLeft / slideDuration : 0.0f;
  SetPosition(originX, static_cast<int>(from * f + to * (1.0f - f)));
  // The position is set before this point, so the last step lands on the target with f at 0 before
  // the state changes.
  if (!done) return;
  if (state == kMaximizing) {
    state = kMaximized;
    restTimer = kRestTime;
    // The button groups go only once the tab is fully up; on the way down they return as soon as
    // the slide starts.
    ShowButtonGroups(false);
  } else {
    state = kClosed;
    // Rows are hidden before they change places, so the reordering is not seen.
    ShowRows(false);
    RotateRows();
    restTimer = kRestTime;
  }
}

void TCrossSell::Rest() {
  if (restTimer > 0.0f) {
    restTimer -= kStep;
    if (restTimer <= 0.0f) restTimer = 0.0f;
  }
  if (state == kMaximized) return;

  // Exact comparison works because a run below zero is set back to 0 further down. A new period
  // first returns the tab to closedY, undoing the last offset of the bob.
  if (bobTimer == 0.0f) {
    bobTimer = kBobPeriod;
    SetPosition(originX, closedY);
  }
  bobTimer -= kStep;
  if (bobTimer < 0.0f) {
    bobTimer = 0.0f;
    return;
  }
  // Of the 4 units in a period, about the first 3.5 are still; then y swings within 4 pixels of
  // closedY.
  if (bobTimer < kBobWindow) {
    const float y =
        static_cast<float>(closedY) + kBobAmplitude * std::cos(kBobFrequency * bobTimer);
    SetPosition(originX, static_cast<int>(y));
  }
}

void TCrossSell::OnMenuPress(const FW51::TPoint&) {
  if (state != kMaximized) return;
  StartState(kClosing);
  ShowButtonGroups(true);
  if (clickSound) clickSound->Play(false, 0.0f);
}

// A press during a slide matches neither state and is ignored. A slide always starts from its end
// point, so turning round midway would make the tab jump.
void TCrossSell::PressedCrossSellTab() {
  if (state == kMaximized) {
    StartState(kClosing);
    ShowButtonGroups(true);
  } else if (state == kClosed) {
    StartState(kMaximizing);
    ShowRows(true);
    if (FW51::TGameState* gameState = FW51::TGameState::GetInstance()) {
      gameState->SetStateInt(kPressedMetric, 0);
    }
  }
}

bool TCrossSell::IsCrossSellActive() const {
  return state == kMaximizing || state == kMaximized || state == kClosing;
}

int TCrossSell::GetRowRotation() { return gRowRotation; }

void TCrossSell::ResetRowRotation() { gRowRotation = 0; }

void TCrossSell::StartState(int newState) {
  state = newState;
  slideDuration = kSlideDuration;
  slideTimeLeft = kSlideDuration;
}

void TCrossSell::ShowButtonGroups(bool show) {
  for (const char* group : kButtonGroups) EnableChildWindow(parent, group, show ? 1 : 0);
}

void TCrossSell::RotateRows() {
  // Steps 0, 3, 2, 1 and back to 0; wrapping by hand keeps the value from going negative, which
  // would give a negative slot. From 0 it becomes 3: row_0 drops to slot 3 and row_1 rises to slot
  // 0.
  gRowRotation = gRowRotation == 0 ? rowCount - 1 : gRowRotation - 1;
  for (int i = 0; i < 4; ++i) {
    TWindow* row = FindChild(FW51::str::Format("%s%d", kRowPrefix, i), -1);
    if (!row) continue;
    const int slot = (gRowRotation + i) % rowCount;
    row->SetPosition(kRowX, static_cast<int>(static_cast<float>(slot) * kRowPitch + kRowTop));
  }
}
