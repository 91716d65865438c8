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
#include "sprites/text_graphic.h"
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
// The smallest size a player's name shrinks to on a scoreboard, beside its 16 px numbers; a name
// that needs less is cut with an ellipsis at this size.
constexpr int kSmallestNameSize = 13;
constexpr const char* kEllipsis = "\xE2\x80\xA6";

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
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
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

str CurrentUserName() {
  TProfilesModule* profiles = TProfilesModule::GetInstance();
  return profiles ? profiles->GetCurrentUserName() : str();
}

// Whether the text lays out on one line of the field's box, in the field's font at the size.
bool FitsAt(const FW51::TTextGraphic& field, const str& text, int size) {
  const FW51::TTextGraphic measure(text, field.GetWidth(), field.GetHeight(),
                                   field.GetFlags() & ~FW51::kTextAutoShrink, field.GetFontName(),
                                   size, field.GetColor(), false);
  for (const auto& line : measure.GetLines()) {
    if (!line->runs.empty() && line->runs.back().endX > field.GetWidth()) return false;
  }
  return measure.GetLineCount() <= 1;
}

// The name as the field shows it, its markup made literal: whole when it fits at
// kSmallestNameSize (the field shrinks it that far at most), else its longest beginning that
// fits there with an ellipsis.
str FittedName(const FW51::TText* field, const str& name) {
  const str whole = FW51::TText::EscapeMarkup(name);
  const FW51::TTextGraphic* graphic = field ? field->GetGraphic() : nullptr;
  if (!graphic || graphic->IsSystemFont() || FitsAt(*graphic, whole, kSmallestNameSize))
    return whole;
  for (int length = name.Length() - 1; length > 0; --length) {
    str start = name.Mid(0, length);
    while (!start.IsEmpty() && start.GetChar(start.Length() - 1) == ' ')
      start = start.Mid(0, start.Length() - 1);
    const str cut = str::Concat(FW51::TText::EscapeMarkup(start), kEllipsis);
    if (!start.IsEmpty() && FitsAt(*graphic, cut, kSmallestNameSize)) return cut;
  }
  return kEllipsis;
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
  TLevelManager& levels = *floor->GetLevelManager();
  FW51::TWindow* ancestor = board;
  for (int i = 0; i < 4 && ancestor; ++i) ancestor = ancestor->GetParent();
  // One kind of figure in every shift: an endless shift counts its goals from 1, with or
  // without the tutorial that the diner's first shifts run.
  SetText(ancestor, kLevelValue, levels.GetCurrentLevelStr());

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
  const bool computer = player != floor->GetCurrentPlayer();
  FW51::TText* name = TextBelow(board, kNameValue);
  if (name) {
    name->SetLabel(computer ? GetPlayerNameText(player, true)
                            : FittedName(name, CurrentUserName()));
  }
}

str TGame::GetPlayerNameText(int, bool computer) {
  if (computer) return StringText(kComputerLabel);
  return FW51::TText::EscapeMarkup(CurrentUserName());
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
