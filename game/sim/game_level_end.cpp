// The game window's opening and closing of a level: the intro screen before play, closing time
// of a story level and the endless upgrade offer after every step, the level's end with its
// outcome, saved statistics, high score and play metrics, and the filling of the level-over
// screen; also the medals earned and the decor texts between levels.
#include <algorithm>
#include <iterator>
#include <vector>

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/restaurant_catalog.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_screens.h"
#include "game/sim/level_manager.h"
#include "game/sim/restaurant_list.h"
#include "game/sim/score_manager.h"
#include "game/sim/sim_time.h"
#include "game/sim/upgrade_flash.h"
#include "game/stations/eating_station.h"
#include "game/stations/flying_object.h"
#include "game/stations/nelo.h"
#include "game/stations/tutorial_interface.h"
#include "platform/kx_hiscores.h"
#include "script/clock.h"
#include "windows/game_state.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char* kLevelIntroScript = "scripts/levelintro.lua";
constexpr const char* kLevelOverScript = "scripts/levelover.lua";
constexpr const char* kLevelIntroWindow = "levelintrowin";
constexpr const char* kLevelOverWindow = "leveloverwin";
constexpr const char* kCareerBackground = "careerlevelbackground";
constexpr const char* kLevelBackground = "levelbackground";
constexpr const char* kUpgrade = "upgrade";
constexpr const char* kUpgradeAnim = "upgradeanim";
constexpr const char* kUpgradeWindow = "upgradewindow";
constexpr const char* kUpgradeName = "upgradename";
constexpr const char* kUpgradeDescription = "upgradedescrip";
constexpr const char* kDecorName = "decor_%s_%d";
constexpr const char* kDecorDescription = "decor_%s_%d_descrip";
constexpr const char* kGameOverLabel = "leveloutro.gameover";

// Play metrics.
constexpr const char* kBeginStatus = "begin-status";
constexpr const char* kAddValue = "add-value";
constexpr const char* kEndStatus = "end-status";
constexpr const char* kLevelLabel = "Level_%02d";
constexpr const char* kCompleteLevel = "Complete_Level";
constexpr const char* kHighScoreData = "lev:%d;";

// Medals.
constexpr const char* kMedal = "<medal name=\"%s\" per=\"game\"/>";
constexpr const char* kRestaurantMedal = "bistrova_restaurant_%s";
constexpr const char* kCareerMedal = "bistrova_career_complete";
constexpr const char* kCareerExpertMedal = "bistrova_career_complete_expert";

// The level numbers of the play metrics run on across these restaurants.
constexpr struct {
  const char* restaurant;
  int offset;
} kLevelLabelOffsets[] = {{"toshiros", 11}, {"karmas", 21}};
constexpr int kDefaultLabelOffset = 1;

// An emptied restaurant closes this long after the last party left, when all is clean.
constexpr float kCleanClosingTime = 1.0f;
constexpr float kLevelOverFade = 0.5f;

TGameSession* Session() { return TGameSession::GetInstance(); }

FW51::TWindowManager* Windows() { return FW51::TWindowManager::GetInstance(); }

std::uint32_t PlatformTime() {
  const FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  return platform ? platform->GetTime() : 0;
}

int GameMode() {
  const TGameSession* session = Session();
  return session ? session->GetCurrentGameMode() : TGameSession::kStoryMode;
}

str Number(int value) { return FW51::Format("%d", value); }

// A new modal window on top, named after the script, which runs in it. The first intro opens
// while the game screen's window file is still being read (the game window is on the script's
// window stack): the file's place is kept, so that the windows it makes after the game window
// (the fade, the cooking toggle, the phone's panels) stay on the game screen instead of going
// into the intro's modal window and away with it.
FW51::TWindow* OpenScreen(const char* script) {
  FW51::TWindowManager* manager = Windows();
  if (!manager) return nullptr;
  FW51::TWindowScript* windowScript = manager->GetScript();
  const std::vector<FW51::TWindow*> reading =
      windowScript ? windowScript->GetWindowStack() : std::vector<FW51::TWindow*>();
  auto* modal = new FW51::TModalWindow();
  manager->PushModal(modal);
  if (FW51::TWindow* top = manager->GetTopModal()) top->SetName(script);
  manager->RunScriptInWindow(modal, script);
  if (windowScript && reading.size() > 1) {
    windowScript->SetParentWindow(reading.front());
    for (auto window = std::next(reading.begin()); window != reading.end(); ++window)
      windowScript->PushParentWindow(*window);
  }
  return modal;
}

// A story day won: the map opens on the day it leads to, the restaurant's next or the next
// restaurant's first (the last restaurant's last day leaves it on itself).
void RecordNextDay(TGameSession& session) {
  const str restaurant = session.GetCurrentRestaurant();
  const int next = session.GetCurrentLevel() + 1;
  if (next < session.GetNumLevelsPerRestaurant()) {
    session.SetLastLevelPlayed(restaurant, next);
    return;
  }
  const IRestaurantCatalog* catalog = TRestaurantList::GetCatalog();
  const int number = catalog ? catalog->GetNumber(restaurant) : 0;
  if (catalog && number < catalog->GetCount())
    session.SetLastLevelPlayed(catalog->GetNameAt(number), 0);
}

// Removes the window from its parent and deletes it; nothing for none or one without a parent.
void RemoveWindow(FW51::TWindow* window) {
  if (!window) return;
  FW51::TWindow* parent = window->GetParent();
  if (!parent) return;
  parent->RemoveChild(window);
  delete window;
}

}  // namespace

void TGame::RemoveOtherLevelBackground() {
  const bool endless = GameMode() == TGameSession::kEndlessMode;
  RemoveWindow(Screen()->FindChild(endless ? kCareerBackground : kLevelBackground, -1));
}

void TGame::ShowLevelIntro() {
  FW51::TWindow* screen = OpenScreen(kLevelIntroScript);
  if (floor) {
    TLevelManager& manager = *floor->GetLevelManager();
    const ITutorial* tutorial = floor->GetTutorial();
    const bool tutorialOn = tutorial && tutorial->IsEnabled();
    FW51::TWindow* intro = screen ? screen->FindChild(kLevelIntroWindow, -1) : nullptr;
    IGameScreens* screens = IGameScreens::Get();
    if (intro && screens) {
      const int mode = GameMode();
      if (mode == TGameSession::kStoryMode) {
        screens->FillLevelIntro(intro, mode, tutorialOn, manager.GetIntroText(),
                                manager.GetGoal(), manager.GetExpertGoal());
      } else if (mode == TGameSession::kEndlessMode) {
        // The shift's first goal; it has no expert score.
        screens->FillLevelIntro(intro, mode, tutorialOn, str(), manager.GetGoal(), 0);
      }
    }
    floor->GetScene().PlayIntro();
    ApplyStartDirty();
    if (manager.HasFlashlight()) floor->GetScene().ShowFlashlightCover(true);
    floor->GetLevelState().platformTimeMs = PlatformTime();
  }
  PauseGame(true);
}

void TGame::CheckLevelEnd(float dt) {
  if (!floor) return;
  TGameFloor& f = *floor;
  TLevelManager& manager = *f.GetLevelManager();
  const int mode = GameMode();
  if (mode == TGameSession::kEndlessMode) {
    const TScoreManager& score = *f.GetScoreManager();
    if (manager.GetGoal() > score.GetScore(0) + score.GetScore(1)) return;
    manager.AdvanceEndlessGoal();
    if (!upgradeCatalog.HasUpgradesLeft() && !manager.HasNextLayout()) return;
    FW51::TWindow* screen = Screen();
    EnableChildWindow(screen, kUpgrade, 1);
    // The shop hid the flash when it last opened.
    EnableChildWindow(screen, kUpgradeAnim, 1);
    if (auto* flash = FW51::window_cast<TUpgradeFlash>(screen->FindChild(kUpgradeAnim, -1)))
      flash->Play();
    return;
  }
  // A level ends once: a step after its end (a caller stepping on past the level-over) opens no
  // second screen and submits no second score.
  if (mode != TGameSession::kStoryMode || f.GetLevelPhase() != ePhasePlaying) return;
  float& timer = f.GetLevelState().perLevel.closingTimer;
  if (!manager.IsScheduleDone()) {
    timer = 0;
    return;
  }
  bool busy = !f.GetWaitingLine().empty();
  bool clean = true;
  for (const TEatingStation* station : f.GetEatingStations()) {
    busy = busy || station->GetSeatedParty() || station->GetHoverParty();
    clean = clean && !station->IsDirty();
  }
  if (busy) {
    timer = 0;
    return;
  }
  timer += dt;
  for (const TNelo* heroine : f.GetHeroines()) {
    if (heroine && heroine->HasItem(eDirtyDishes, -1)) clean = false;
  }
  const ITutorial* tutorial = f.GetTutorial();
  if (tutorial && tutorial->IsEnabled()) return;
  if (HasPassed(timer, f.GetLevelState().closingTime) ||
      (clean && HasPassed(timer, kCleanClosingTime)))
    EndLevel();
}

TDayStats TGame::GetDayStats() const {
  if (!floor) return TDayStats();
  const TScoreManager::TState& score = floor->GetScoreManager()->GetState();
  TDayStats day = score.day;
  day.served = score.served[0];
  day.lost = score.lost[0];
  day.tips = score.tipPoints[0];
  for (const TEatingStation* station : floor->GetEatingStations()) {
    day.spillsLeft += station->IsSpilled() ? 1 : 0;
    day.dirtyLeft += station->IsDirty() ? 1 : 0;
  }
  // A bust still in the air when the day ends was never there to take.
  for (const auto& bust : floor->GetFlyingObjects())
    day.bustsLeft += bust->IsTaken() || bust->IsInTheAir() ? 0 : 1;
  for (const TNelo* heroine : floor->GetHeroines()) {
    if (heroine) day.bustsLeft += heroine->CountItem(eFlyingObject);
  }
  day.helpersCalled = floor->GetPhoneStation().HasCalledHelper() ? 1 : 0;
  day.jarFull = GetLevelScore() >= floor->GetLevelManager()->GetExpertGoal() ? 1 : 0;
  return day;
}

int TGame::GetLevelScore() const {
  if (!floor) return 0;
  const TScoreManager& score = *floor->GetScoreManager();
  return score.GetScore(0) - score.GetState().scoreFloor[0];
}

void TGame::SetLevelScore(int amount) {
  if (!floor) return;
  TScoreManager& score = *floor->GetScoreManager();
  score.SetScore(0, score.GetState().scoreFloor[0] + amount);
}

str TGame::GetLevelMetricLabel() const {
  const TGameSession* session = Session();
  if (!session) return FW51::Format(kLevelLabel, kDefaultLabelOffset);
  int offset = kDefaultLabelOffset;
  if (session->GetCurrentGameMode() <= TGameSession::kEndlessMode) {
    const str restaurant = session->GetCurrentRestaurant();
    for (const auto& row : kLevelLabelOffsets) {
      if (restaurant == str(row.restaurant)) offset = row.offset;
    }
  }
  return FW51::Format(kLevelLabel, session->GetCurrentLevel() + offset);
}

void TGame::EndLevel() {
  if (!floor) return;
  FW51::TWindow* screen = OpenScreen(kLevelOverScript);
  TGameSession* session = Session();
  TLevelManager& manager = *floor->GetLevelManager();
  const int levelScore = GetLevelScore();
  bool passed = true;
  bool expert = false;
  bool highScore = false;
  if (GameMode() == TGameSession::kStoryMode) {
    passed = levelScore >= manager.GetGoal();
    if (passed) {
      expert = levelScore >= manager.GetExpertGoal();
      if (session && session->GetLevelMode() != 0) {
        // An extra level keeps its own best score, apart from the story's levels.
        session->SaveLevelFileScore(session->GetLevelFile(), levelScore);
      } else if (session) {
        TLevelStats stats;
        floor->GetScoreManager()->FillLevelStats(stats, manager.GetGoal(),
                                                 manager.GetExpertGoal());
        session->SaveLevelStats(session->GetCurrentRestaurant(), session->GetCurrentLevel(),
                                stats);
        RecordNextDay(*session);
      }
    } else {
      highScore = SubmitHighScore();
    }
  } else {
    highScore = SubmitHighScore();
  }
  if (FW51::TGameState* state = FW51::TGameState::GetInstance()) {
    const str label = GetLevelMetricLabel();
    state->SetState(kBeginStatus, label);
    state->SetState(kAddValue, passed ? "Yes" : "No");
    state->SetState(kAddValue, expert ? "Yes" : "No");
    state->SetState(kEndStatus, label);
  }
  CompleteLevel(screen, passed, !passed, highScore);
  PauseGame(true);
  SetFade(kLevelOverFade);
  floor->SetLevelPhase(ePhaseLevelOver);
  floor->GetLevelState().platformTimeMs = PlatformTime();
  UpdateMedalList();
}

void TGame::CompleteLevel(FW51::TWindow* window, bool passed, bool failed, bool showHighScore) {
  if (!floor) return;
  TLevelManager& manager = *floor->GetLevelManager();
  TLevelStats stats;
  floor->GetScoreManager()->FillLevelStats(stats, manager.GetGoal(), manager.GetExpertGoal());
  if (!FillLevelOver(window, stats, passed, failed, showHighScore)) return;

  FW51::TGameState* state = FW51::TGameState::GetInstance();
  if (!state) return;
  const TGameSession* session = Session();
  int medal = 0;
  if (stats.score >= manager.GetExpertGoal()) {
    medal = 2;
  } else if (stats.score >= manager.GetGoal()) {
    medal = 1;
  }
  state->SetState(kBeginStatus, kCompleteLevel);
  state->SetStateInt(kAddValue, session ? session->GetCurrentLevelTag() + 1 : 1);
  state->SetState(kAddValue, GetCurrentTimeStamp());
  state->SetStateInt(kAddValue, stats.score);
  state->SetStateInt(kAddValue, medal);
  state->SetState(kAddValue, passed ? "YES" : "NO");
  state->SetState(kEndStatus, kCompleteLevel);
}

bool TGame::FillLevelOver(FW51::TWindow* window, const TLevelStats& stats, bool passed, bool failed,
                          bool showHighScore) {
  FW51::TWindow* over = window ? window->FindChild(kLevelOverWindow, -1) : nullptr;
  IGameScreens* screens = IGameScreens::Get();
  if (!over || !screens || !floor) return false;
  TLevelManager& manager = *floor->GetLevelManager();
  // What the named lines leave over: the penalties as far as they took points (none below the
  // level's start), or points no line names (a cheat's), which count with the service.
  const int rest = stats.score - stats.orderPoints - stats.tipPoints - stats.colorMatchPoints;
  IGameScreens::TLevelResults results;
  results.highScoreButton = showHighScore;
  const str lines[] = {Number(stats.served),         Number(stats.lost),
                       manager.GetCurrentLevelStr(), Number(stats.orderPoints + std::max(rest, 0)),
                       Number(stats.tipPoints),      Number(stats.colorMatchPoints),
                       Number(std::min(rest, 0)),    Number(stats.score)};
  std::copy(std::begin(lines), std::end(lines), results.stats);
  results.passed = passed;
  results.failed = failed;
  if (GameMode() == TGameSession::kStoryMode) {
    results.infoText = manager.GetResultText(passed, GetDayStats());
    results.doodle = manager.GetDoodle();
    results.expertReached = passed && stats.score >= manager.GetExpertGoal();
  } else if (failed) {
    FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
    if (strings) results.infoText = strings->GetString(kGameOverLabel);
  }
  return screens->FillLevelOver(over, results);
}

bool TGame::SubmitHighScore() {
  TGameSession* session = Session();
  if (!session || session->GetLevelMode() != 0 || !floor) return false;
  FW51::TKxHiscores* hiscores = session->GetHiscores();
  if (!hiscores) return false;
  int best = 0;
  if (!hiscores->GetPlayerScore(FW51::TKxHiscores::kBestUnsubmitted, &best, nullptr, nullptr))
    best = 0;
  const int score = floor->GetScoreManager()->GetScore(0);
  // The medals go with the game's own records; the row carries the level count either way.
  BuildMedalList();
  hiscores->SubmitScore(score, 0,
                        FW51::Format(kHighScoreData, session->GetTotalUnlockedLevels()));
  return score >= best && session->GetHiscoreMode() != TGameSession::kHiscoreLocal;
}

str TGame::BuildMedalList() const {
  const TGameSession* session = Session();
  if (!session) return str();
  str list;
  auto add = [&list](const str& name) { list = list + FW51::Format(kMedal, name.c_str()); };
  if (const IRestaurantCatalog* catalog = TRestaurantList::GetCatalog()) {
    for (int i = 0; i < catalog->GetCount(); ++i) {
      const str name = catalog->GetNameAt(i);
      if (session->GetNumBeatLevels(name) == session->GetNumLevelsPerRestaurant())
        add(FW51::Format(kRestaurantMedal, name.c_str()));
    }
  }
  if (session->HasBeatGame()) add(kCareerMedal);
  if (session->IsCareerExpertComplete()) add(kCareerExpertMedal);
  return list;
}

void TGame::UpdateMedalList() {
  const str medals = BuildMedalList();
  if (!(medals == medalsAtStart)) medalsAtStart = medals;
}

// Upgrades during play

void TGame::HideUpgradeWindow() {
  if (TGameSession* session = Session()) session->ActivateUpgradeClock(false);
  EnableChildWindow(Screen(), kUpgradeWindow, 0);
}

void TGame::ShowDecorInfo(int index) {
  const TGameSession* session = Session();
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  const str restaurant = session ? session->GetCurrentRestaurant() : str();
  const struct {
    const char* window;
    const char* label;
  } texts[] = {{kUpgradeName, kDecorName}, {kUpgradeDescription, kDecorDescription}};
  for (const auto& text : texts) {
    auto* window = FW51::window_cast<FW51::TText>(Screen()->FindChild(text.window, -1));
    if (!window) continue;
    str label;
    if (index >= 0 && strings)
      label = strings->GetString(FW51::Format(text.label, restaurant.c_str(), index + 1));
    window->SetLabel(label);
  }
}
