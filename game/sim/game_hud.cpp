// The game window's in-game display: the scoreboards it fills after every step, and the layout
// of the HUD for one player or for two players sharing the device (player 0 at the bottom edge
// in portrait, player 1's scoreboard opposite with its texts upside down for the far side).
#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/profiles_module.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/hud_display.h"
#include "game/sim/level_manager.h"
#include "game/sim/score_manager.h"
#include "game/stations/tutorial_interface.h"
#include "windows/text.h"

using FW51::str;

namespace {

constexpr const char* kScoreboards[TScoreManager::kPlayers] = {"scoreboard0", "scoreboard1"};
constexpr const char* kLevelValue = "levelval";
constexpr const char* kGoal = "goal";
constexpr const char* kExpert = "expert";
constexpr const char* kScoreValue = "scoreval";
constexpr const char* kNameValue = "nameval";
constexpr const char* kGoalLabel = "game.goal";
constexpr const char* kExpertLabel = "game.expert";
constexpr const char* kComputerLabel = "computer";
constexpr const char* kExpertOutline = "<outline color='000000' size='1'>";
constexpr const char* kOutline = "<outline color='000000' size='2'>";
constexpr const char* kOutlineEnd = "</outline>";
constexpr const char* kTwoPlayerButton = "twoplayer";
constexpr const char* kOnePlayerButton = "oneplayer";
constexpr const char* kOnePlayerUpsideDown = "oneplayer_upsidedown";
// The texts of the far scoreboard that turn upside down.
constexpr const char* kTurnedTexts[] = {"goal", "expert", "scoreval", "clipboard_score"};
constexpr float kUpsideDown = 180.0f;
constexpr int kTextTurnX = 75;
constexpr int kTextTurnY = 38;

// The HUD's groups: player 0's, player 1's scoreboard, the switch to two players and the
// switches back to one.
constexpr TGame::THudPlacement kPlayerZeroHud[] = {
    {"scoreboard0", 0, 0}, {"pause", 40, 80}, {"gametimer", 2, 40}, {"coinjar", 0, -10}, {"", 0, 0}};
constexpr TGame::THudPlacement kPlayerOneHud[] = {{"scoreboard1", 0, 0}, {"", 0, 0}};
constexpr TGame::THudPlacement kTwoPlayerSwitch[] = {{kTwoPlayerButton, 210, 30}, {"", 0, 0}};
constexpr TGame::THudPlacement kOnePlayerSwitch[] = {
    {kOnePlayerButton, 210, 30}, {kOnePlayerUpsideDown, 210, 30}, {"", 0, 0}};

// Where each group goes and whether it shows, by orientation and player count.
struct THudCase {
  FW51::TPoint playerZero;
  FW51::TPoint playerOne;
  FW51::TPoint switches;
  FW51::TPoint oneSwitch;
};
const THudCase kPortraitTwo{{20, 860}, {20, 140}, {20, 140}, {20, 140}};
const THudCase kPortraitOne{{20, 140}, {20, 860}, {20, 140}, {20, 140}};
// The far board keeps its 300 px on the 1024 px screen.
const THudCase kLandscapeTwo{{20, 40}, {720, 40}, {20, 40}, {750, 40}};
const THudCase kLandscapeOne{{20, 40}, {20, 860}, {20, 40}, {20, 40}};

// Process-wide: whether "FirstTwoPlayerInSession" was asked before.
bool gTwoPlayerAsked = false;

str StringText(const char* label) {
  const FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  FW51::TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
  return strings ? strings->GetString(label) : str();
}

// The text window of the name below the window; null when missing or not a text.
FW51::TText* TextBelow(FW51::TWindow* window, const char* name) {
  return window ? FW51::window_cast<FW51::TText>(window->FindChild(name, -1)) : nullptr;
}

void SetText(FW51::TWindow* window, const char* name, const str& label) {
  if (FW51::TText* text = TextBelow(window, name)) text->SetLabel(label);
}

str Outlined(const char* outline, const str& text) {
  return str::Concat(str::Concat(outline, text), kOutlineEnd);
}

}  // namespace

void TGame::RefreshScoreboards(bool always) {
  FW51::TWindow* screen = Screen();
  static_assert(TScoreManager::kPlayers == std::tuple_size_v<decltype(scoreboardsFilled)>);
  for (int player = 0; player < TScoreManager::kPlayers; ++player) {
    TScoreboardValues& filled = scoreboardsFilled[static_cast<size_t>(player)];
    FW51::TWindow* board = screen->FindChild(kScoreboards[player], -1);
    if (!board || !(board->GetFlags() & kFlagEnabled) || !floor) {
      filled = {};
      continue;
    }
    const TScoreboardValues now = ScoreboardValues(player);
    if (!always && now == filled) continue;
    FillScoreboard(board, player);
    filled = now;
  }
}

TGame::TScoreboardValues TGame::ScoreboardValues(int player) const {
  TScoreboardValues values;
  values.filled = true;
  const TGameSession* session = TGameSession::GetInstance();
  values.endless = session && session->GetCurrentGameMode() == TGameSession::kEndlessMode;
  values.sessionLevel = session ? session->GetCurrentLevel() : 0;
  const ITutorial* tutorial = floor->GetTutorial();
  values.tutorial = tutorial && tutorial->IsEnabled();
  const TLevelManager& levels = *floor->GetLevelManager();
  values.goalsReached = levels.GetGoalsReached();
  values.goal = levels.GetGoal();
  values.expertGoal = levels.GetExpertGoal();
  const TScoreManager& scores = *floor->GetScoreManager();
  values.levelScore =
      scores.GetScore(player) - scores.GetState().scoreFloor[static_cast<size_t>(player)];
  values.computer = player != floor->GetCurrentPlayer();
  return values;
}

void TGame::FillScoreboard(FW51::TWindow* board, int player) {
  if (!board || !floor) return;
  const TGameSession* session = TGameSession::GetInstance();
  const bool endless = session && session->GetCurrentGameMode() == TGameSession::kEndlessMode;
  const ITutorial* tutorial = floor->GetTutorial();
  TLevelManager& levels = *floor->GetLevelManager();
  FW51::TWindow* ancestor = board;
  for (int i = 0; i < 4 && ancestor; ++i) ancestor = ancestor->GetParent();
  SetText(ancestor, kLevelValue,
          endless && tutorial && tutorial->IsEnabled() ? str("0") : levels.GetCurrentLevelStr());

  const TScoreManager& scores = *floor->GetScoreManager();
  const int levelScore =
      scores.GetScore(player) - scores.GetState().scoreFloor[static_cast<size_t>(player)];
  const bool pastGoal = !endless && levelScore >= levels.GetGoal();
  FW51::TText* goal = TextBelow(board, kGoal);
  FW51::TText* expert = TextBelow(board, kExpert);
  FW51::TText* shown = pastGoal ? expert : goal;
  EnableWindow(pastGoal ? goal : expert, 0);
  EnableWindow(shown, 1);
  if (shown) {
    shown->SetLabel(pastGoal ? Outlined(kExpertOutline, StringText(kExpertLabel) +
                                                           FW51::Format("%d", levels.GetExpertGoal()))
                             : Outlined(kOutline, StringText(kGoalLabel) +
                                                      FW51::Format("%d", levels.GetGoal())));
  }
  SetText(board, kScoreValue, Outlined(kOutline, FW51::Format("%d", levelScore)));
  SetText(board, kNameValue, GetPlayerNameText(player, player != floor->GetCurrentPlayer()));
}

str TGame::GetPlayerNameText(int, bool computer) {
  if (computer) return StringText(kComputerLabel);
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  return profiles ? FW51::TText::EscapeMarkup(profiles->GetCurrentUserName()) : str();
}

void TGame::PlaceHudWindows(const THudPlacement* list, const FW51::TPoint& offset, bool hide) {
  FW51::TWindow* screen = Screen();
  for (const THudPlacement* entry = list; entry && *entry->name; ++entry) {
    // The screen's own window of the name, not a same-named one of a screen laid over it.
    FW51::TWindow* window = screen->FindChild(entry->name, -1);
    if (!window) continue;
    EnableWindow(window, hide ? 0 : 1);
    window->SetPosition(entry->x + offset.x, entry->y + offset.y);
  }
}

void TGame::RotateHudText(const char* name, float degrees) {
  if (FW51::TText* text = TextBelow(Screen(), name)) text->SetRotation(degrees, kTextTurnX, kTextTurnY);
}

void TGame::LayOutHud(bool twoPlayers) {
  FW51::TWindow* screen = Screen();
  EnableChildWindow(screen, kTwoPlayerButton, twoPlayers ? 0 : 1);
  const bool landscape = IsLandscapeDisplay();
  const THudCase& place = landscape ? (twoPlayers ? kLandscapeTwo : kLandscapeOne)
                                    : (twoPlayers ? kPortraitTwo : kPortraitOne);
  const ITutorial* tutorial = floor ? floor->GetTutorial() : nullptr;
  const bool tutorialLevel = tutorial && !tutorial->IsOutsideTutorialLevel();
  PlaceHudWindows(kPlayerZeroHud, place.playerZero, false);
  PlaceHudWindows(kPlayerOneHud, place.playerOne, !twoPlayers);
  PlaceHudWindows(kTwoPlayerSwitch, place.switches, twoPlayers || tutorialLevel);
  PlaceHudWindows(kOnePlayerSwitch, place.oneSwitch, !twoPlayers);
  if (twoPlayers) {
    for (const char* name : kTurnedTexts) RotateHudText(name, landscape ? 0.0f : kUpsideDown);
  }
  if (landscape) EnableChildWindow(screen, kOnePlayerUpsideDown, 0);
  if (landscape) EnableChildWindow(screen, kOnePlayerButton, twoPlayers ? 1 : 0);
}

void TGame::ResetTwoPlayerState() {
  gTwoPlayerAsked = false;
  ResetTwoPlayerStatus();
}

bool TGame::FirstTwoPlayerInSession() {
  const bool first = !gTwoPlayerAsked;
  gTwoPlayerAsked = true;
  return first;
}
