/*
 * Runs the end of a level as a chain of phases advanced in fixed steps. The caller fills the
 * screen first: SetStats picks the upgrade row, SetOutcome lays the windows out by that row, and
 * SetExpertReached decides whether the stamp phase is entered. From then on the task calls Update,
 * which waits, lets the counts rise one by one along kFlights, runs the stamp if it is due and at
 * last shows the buttons. The flying window, its position and phaseTime are shared by these steps,
 * and StartFlight sets them up anew for the next count.
 */
#include "game/screens/level_over.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "services/promotional_network.h"
#include "sound/sound.h"
#include "windows/image.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"

using FW51::str;

namespace {

// Levels count from 0 while the text keys count from 1: level 4 of the diner is row 2 and has the
// key career.1.5.succeed. Levels with odd numbers have no row. The index into this table is what
// upgradeRow holds.
constexpr TLevelUpgradeImage kUpgradeImages[] = {
    {"diner", 0, "nelo_upgrade_1_floor", "career.1.1.succeed"},
    {"diner", 2, "nelo_upgrade_3_lamps", "career.1.3.succeed"},
    {"diner", 4, "nelo_upgrade_5_planterbox", "career.1.5.succeed"},
    {"diner", 6, "nelo_upgrade_7_banner", "career.1.7.succeed"},
    {"diner", 8, "nelo_upgrade_9_solarpanels", "career.1.9.succeed"},
    {"toshiros", 0, "toshiros_upgrade_1_foor", "career.2.1.succeed"},
    {"toshiros", 2, "toshiros_upgrade_2_shoji", "career.2.3.succeed"},
    {"toshiros", 4, "toshiros_upgrade_3_yoshimi", "career.2.5.succeed"},
    {"toshiros", 6, "toshiros_upgrade_4_takeout", "career.2.7.succeed"},
    {"toshiros", 8, "toshiros_upgrade_5_compo", "career.2.9.succeed"},
};

// A count flying in: the phase it flies in, the next window, the next phase (in a story game
// and in an endless one).
struct TFlight {
  int phase;
  const char* next;
  int nextPhase;
  // Differs from nextPhase in the row of phase 1 alone: an endless game goes on to 6 instead of 2,
  // so "lost" flies in phase 6 and "score" follows it.
  int endlessNextPhase;
};
// A row tells what follows when the count of its phase lands. A story game passes 1, 2, 3, 4, 5,
// 7, 6 and 8, so the numbers are names and not an order. Phase 8 has no row, because Update
// handles the last count itself.
constexpr TFlight kFlights[] = {
    {1, "lost", 2, 6},
    {2, "levelorders", 3, 3},
    {3, "leveltips", 4, 4},
    {4, "levelcolormatches", 5, 5},
    {5, "levelpenalties", 7, 7},
    {7, "levelscore", 6, 6},
    {6, "score", TLevelOver::kScoreFlying, TLevelOver::kScoreFlying},
};
constexpr const char kFirstFlight[] = "served";
// The level's number stands in the column under the first two counts, which rise past it: it
// shows once the second has landed.
constexpr const char kLevelNumber[] = "level";
// A window's name and not a phase, since this count flies in phase 2 of a story game and in phase
// 6 of an endless one.
constexpr const char kLevelNumberShownAfter[] = "lost";
// A count rises into its place from this far below, up its own column: the counts below it are
// not shown yet, so it never crosses a caption or another count.
constexpr float kRise = 240;
constexpr float kPauseSeconds = 1.0f;
constexpr float kPassSoundSeconds = 0.25f;

// The expert stamp grows to full size in half a second, swells by a tenth and settles.
constexpr float kStampGrown = 0.5f;
constexpr float kStampSwollen = 0.6f;
constexpr float kStampSettled = 0.7f;
constexpr float kStampSwell = 0.1f;

// The stats' windows, in the order of SetStats's arguments.
constexpr const char* kStatWindows[] = {"served",         "lost",      "level",
                                        "levelorders",    "leveltips", "levelcolormatches",
                                        "levelpenalties", "levelscore"};
constexpr const char kPenalties[] = "levelpenalties";
constexpr const char kUpgradeImage[] = "upgradeimage";
constexpr const char kUpgradeFolder[] = "backgrounds/";
constexpr const char kLevelInfo[] = "levelinfo";
constexpr const char kUpgradeText[] = "upgradetext";
constexpr const char kExpertImage[] = "expert";
constexpr const char kExpertLabel[] = "expertlabel";
constexpr const char kStampWindow[] = "expertwin";
constexpr const char kRestaurantName[] = "restaurant_name";
constexpr const char kDoodle[] = "leveloverdoodle";
constexpr const char kDoodleFolder[] = "ui/doodles/";
constexpr const char kBackgroundImage[] = "backgroundimage";
constexpr const char kUpgradeBackground[] = "backgrounds/level_over_upgrade";
// Moved right when the level earned no upgrade picture.
constexpr int kShiftRight = 120;
constexpr const char* kShiftedWindows[] = {
    "expertlabel",       "thankyou",       "upgradetext",          "levelinfo",
    "tablesserved",      "served",         "tableslost",           "lost",
    "levelstr",          "level",          "levelordersstr",       "levelorders",
    "leveltipsstr",      "leveltips",      "levelcolormatchesstr", "levelcolormatches",
    "levelpenaltiesstr", "levelpenalties", "levelscorestr",        "levelscore"};
constexpr const char kLoseFigure[] = "nelolose";
constexpr const char kWinFigure[] = "nelowin";
// The figures' portraits in the outfit the heroine wears, where it has its own: the outfit's
// folder, then "win" or "lose".
constexpr const char kOutfitPortrait[] = "nelo/%s/levelover_%s";
constexpr struct {
  const char* window;
  const char* mood;
} kPortraits[] = {{"nelowin" "face", "win"}, {"nelolose" "face", "lose"}};
// The penalties count is hidden along with the buttons and comes back when StartFlight shows it
// for phase 7, which an endless game does not reach.
constexpr const char* kHiddenButtons[] = {"continue", "tryagain",    "extralevels",
                                          "quit",     "highscorebutton", "highscoretext",
                                          "levelpenalties"};
constexpr const char kContinue[] = "continue";
constexpr const char kRestart[] = "restart";
constexpr const char kTryAgain[] = "tryagain";
constexpr const char kQuit[] = "quit";
constexpr const char kExtraLevels[] = "extralevels";
constexpr const char* kHighScoreButtons[] = {"highscorebutton", "highscoretext"};
// The doodle's place on the screen.
constexpr float kDoodleX = 260;
constexpr float kDoodleY = 205;

void Redraw() {
  if (FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance()) manager->Invalidate();
}

bool IsEndless() {
  const TGameSession* session = TGameSession::GetInstance();
  return session && session->GetCurrentGameMode() == TGameSession::kEndlessMode;
}

// One coordinate of a flight: moved on by the step, never past the target.
float Approach(float value, float target, float step) {
  // The move stops at the target when it would cross it: from 259.6 towards 250 a step of -12.8
  // gives 246.8, on the other side, so 250 itself is returned. AdvanceFlight can therefore compare
  // with == to see the arrival.
  if (value == target) return value;
  const float moved = value + step;
  return (value < target) != (moved < target) || moved == target ? target : moved;
}

}  // namespace

// The task

TUpdateLevelOverTask::TUpdateLevelOverTask(TLevelOver* screen) : screen(screen) {
  Schedule(TLevelOver::kStepMs, FW51::TAnimTask::kCatchUp);
}

// Passes the fixed step and not the time that really went by, so the length of a phase is a number
// of runs. The phase is read after Update, which makes the run that shows the buttons the last
// one.
bool TUpdateLevelOverTask::Run() {
  screen->Update(TLevelOver::kStepSeconds);
  return screen->GetPhase() != TLevelOver::kDone;
}

// The screen

TLevelOver::TLevelOver() : buttonSound(FW51::TSound::Get(kButtonSound, true)) {
  if (TPromotionalNetwork* network = TPromotionalNetwork::GetInstance()) {
    network->ApplyStagedContent();
  }
}

void TLevelOver::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  // The task goes to whichever modal window is on top now, so the screen's own modal must be
  // pushed before the script that builds the screen runs.
  task.Start(new TUpdateLevelOverTask(this), GetTopModalWindow(), kClassName);
  PlayButtonSound();
}

bool TLevelOver::GetDesignRect(FW51::TRect* rect) {
  return WriteDesignRect(rect, kScreenDesignRect);
}

int TLevelOver::FindUpgradeRow(const str& restaurant, int level) {
  for (int row = 0; row < static_cast<int>(std::size(kUpgradeImages)); ++row) {
    if (restaurant == str(kUpgradeImages[row].restaurant) && level == kUpgradeImages[row].level) {
      return row;
    }
  }
  return -1;
}

// Clamps the row to the table: -1 gives row 0 and 12 gives row 9. A caller that has to tell "no
// upgrade" apart must test for -1 first.
const TLevelUpgradeImage& TLevelOver::GetUpgradeRow(int row) {
  return kUpgradeImages[row < 0 ? 0
                        : row >= static_cast<int>(std::size(kUpgradeImages))
                            ? static_cast<int>(std::size(kUpgradeImages)) - 1
                            : row];
}

void TLevelOver::PlayButtonSound() {
  if (buttonSound) buttonSound->Play(false, 0.0f);
}

// Must run before SetOutcome, which reads the upgradeRow chosen here. The texts follow the order
// of kStatWindows, so a change to one list needs the same change in the other.
void TLevelOver::SetStats(const str& served, const str& lost, const str& level, const str& orders,
                          const str& tips, const str& colorMatches, const str& penalties,
                          const str& score) {
  const str* texts[] = {&served, &lost, &level, &orders, &tips, &colorMatches, &penalties, &score};
  for (size_t i = 0; i < std::size(kStatWindows); ++i) {
    const bool isPenalties = str(kStatWindows[i]) == str(kPenalties);
    SetOutlinedText(kStatWindows[i], *texts[i], isPenalties ? 1 : 0, 0, 0, 0);
  }
  const TGameSession* session = TGameSession::GetInstance();
  // An extra level (level mode other than 0) is no story level: it earns no story upgrade.
  upgradeRow = session && session->GetLevelMode() == 0
                   ? FindUpgradeRow(session->GetCurrentRestaurant(), session->GetCurrentLevel())
                   : -1;
  EnableNamedWindow(kUpgradeImage, 0);
  if (upgradeRow < 0) return;
  if (auto* image = FW51::window_cast<FW51::TImage>(FindChild(kUpgradeImage, -1))) {
    image->SetTexture(FW51::TTexture::Get(str(kUpgradeFolder) + kUpgradeImages[upgradeRow].image),
                      1.0f);
  }
}

// Both windows get the text because SetOutcome shows just one of them, so the two calls can come
// in either order.
void TLevelOver::SetLevelInfoText(const str& text) {
  SetNamedWindowText(kLevelInfo, text);
  SetNamedWindowText(kUpgradeText, text);
}

// Notes the result for the end of phase 8. The picture's window stays hidden even during the
// stamp, since TLevelOverExpert draws that image's texture itself, scaled.
void TLevelOver::SetExpertReached(bool reached) {
  expertReached = reached;
  EnableChildWindow(this, kExpertImage, 0);
  EnableChildWindow(this, kExpertLabel, 0);
}

// Call it once, after SetStats and before the first count flies. The shift is relative, so a
// second call without an upgrade would move the windows by another 120, and StartFlight takes a
// window's place at that moment as its target.
void TLevelOver::SetOutcome(bool isPassed, bool isGameOver, const str& doodle) {
  passed = isPassed;
  gameOver = isGameOver;
  const TGameSession* session = TGameSession::GetInstance();
  SetOutlinedText(kRestaurantName, session ? session->GetPlayedLevelTitle() : str(), 0, 0, 0, 3);
  if (passed && !doodle.IsEmpty()) {
    if (auto* window = FW51::window_cast<TLevelOverDoodle>(FindChild(kDoodle, -1))) {
      window->SetTexture(FW51::TTexture::Get(str(kDoodleFolder) + doodle));
    }
  }
  // A lost level counts as one without an upgrade even when SetStats found a row: it gets the
  // shifted layout and the level info text.
  const bool upgrade = passed && upgradeRow >= 0;
  if (upgrade) {
    if (auto* image = FW51::window_cast<FW51::TImage>(FindChild(kBackgroundImage, -1))) {
      image->SetTexture(FW51::TTexture::Get(kUpgradeBackground), 1.0f);
    }
  } else {
    for (const char* name : kShiftedWindows) MoveNamedWindowBy(name, kShiftRight, 0);
  }
  EnableNamedWindow(kLevelInfo, upgrade ? 0 : 1);
  EnableNamedWindow(kUpgradeText, upgrade ? 1 : 0);
  EnableNamedWindow(kUpgradeImage, passed ? 1 : 0);
  const str outfit = session ? session->GetOutfit() : str();
  for (const auto& portrait : kPortraits) {
    const str picture = FW51::Format(kOutfitPortrait, outfit, portrait.mood);
    auto* image = FW51::window_cast<FW51::TImage>(FindChild(portrait.window, -1));
    // The portrait keeps the picture it has unless there is an outfit, the window exists and the
    // file is there. For an outfit "red" the first file tried is nelo/red/levelover_win.png.
    if (outfit.IsEmpty() || !image || !FW51::FileExists(picture + ".png")) continue;
    image->SetTexture(FW51::TTexture::Get(picture), 1.0f);
  }
  EnableNamedWindow(kLoseFigure, passed ? 0 : 1);
  EnableNamedWindow(kWinFigure, passed ? 1 : 0);
  for (const char* name : kHiddenButtons) EnableNamedWindow(name, 0);
}

// A missing window leaves flying null, and AdvanceFlight then reports arrival at once, so a window
// file without some of the counts still passes through the phases.
void TLevelOver::StartFlight(const char* name) {
  phaseTime = 0;
  flying = FindChild(name, -1);
  if (!flying) return;
  EnableWindow(flying, 1);
  const FW51::TRect rect = flying->GetRect();
  target = FW51::TVec2(static_cast<float>(rect.left), static_cast<float>(rect.top));
  const float startX = target.x;
  const float startY = target.y + kRise;
  position = FW51::TVec2(startX, startY);
  // Moved down in the same call that shows it, so it is not drawn in its final place first. With a
  // rise of 240 the direction comes out as (0, -1).
  flying->SetPosition(static_cast<int>(startX), static_cast<int>(startY));
  const float dx = target.x - startX;
  const float dy = target.y - startY;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length != 0.0f) direction = FW51::TVec2(dx / length, dy / length);
}

// The position is kept in floats and cut to whole pixels just for the window; reading it back from
// there would lose the fractions. A step of 0.016 s covers 12.8 pixels, so 240 pixels take 19
// runs.
bool TLevelOver::AdvanceFlight(float seconds) {
  if (!flying) return true;
  const float distance = seconds * kFlightSpeed;
  position.x = Approach(position.x, target.x, distance * direction.x);
  position.y = Approach(position.y, target.y, distance * direction.y);
  flying->SetPosition(static_cast<int>(position.x), static_cast<int>(position.y));
  return position.x == target.x && position.y == target.y;
}

// Update has already added the step to phaseTime, so t grows by 0.032 a run in this phase and
// passes 0.7 in the 22nd run, at 0.704.
void TLevelOver::UpdateExpertStamp(float seconds) {
  phaseTime += seconds;
  EnableChildWindow(this, kExpertLabel, 1);
  auto* stamp = FW51::window_cast<TLevelOverExpert>(FindChild(kStampWindow, -1));
  if (!stamp) {
    // Without a stamp the buttons follow at once.
    phaseTime = 0;
    phase = kShowButtons;
    return;
  }
  stamp->SetActive(true);
  const float t = phaseTime;
  // The pieces meet at their borders: the scale is 1 at 0.5, 1.1 at 0.6 and 1 again at 0.7. For t
  // = 0.544 the second piece gives 1 + 0.44 * 0.1 = 1.044.
  if (t < kStampGrown) {
    stamp->SetScale(t / kStampGrown);
  } else if (t < kStampSwollen) {
    stamp->SetScale(1.0f + ((t - kStampGrown) / (kStampSwollen - kStampGrown)) * kStampSwell);
  } else if (t < kStampSettled) {
    stamp->SetScale(1.0f +
                    (1.0f - (t - kStampSwollen) / (kStampSettled - kStampSwollen)) * kStampSwell);
  } else {
    stamp->SetScale(1.0f);
    phaseTime = 0;
    phase = kShowButtons;
  }
}

// Runs once, in the step that ends the screen. The level mode is tested first and returns early,
// so an extra level gets no high score controls. The endless game comes next, so passed and
// gameOver do not matter there.
void TLevelOver::ShowButtons() {
  PlayButtonSound();
  const TGameSession* session = TGameSession::GetInstance();
  const auto show = [this](const char* name) { EnableChildWindow(this, name, 1); };
  if (session && session->GetLevelMode() != 0) {
    // An extra level won leads on to the other extra levels, plays again or goes to the menu.
    const auto names = passed ? std::vector<const char*>{kExtraLevels, kRestart, kQuit}
                              : std::vector<const char*>{kQuit, kTryAgain};
    for (const char* name : names) show(name);
    Redraw();
    return;
  }
  if (IsEndless()) {
    show(kQuit);
  } else if (passed) {
    // A won level leads on, plays again, or back to the menu.
    show(kContinue);
    show(kRestart);
    show(kQuit);
  } else if (gameOver) {
    show(kQuit);
    show(kTryAgain);
  } else {
    show(kTryAgain);
  }
  Redraw();
  if (!highScoreButton) return;
  for (const char* name : kHighScoreButtons) {
    show(name);
    Redraw();
  }
}

void TLevelOver::Update(float seconds) {
  const float before = phaseTime;
  phaseTime += seconds;
  switch (phase) {
    case kPause:
      // True in a single step, the one that crosses 0.25 s: run 15 ends at 0.240 and run 16 at
      // 0.256.
      if (passed && before < kPassSoundSeconds && phaseTime >= kPassSoundSeconds) {
        PlayButtonSound();
      }
      if (phaseTime > kPauseSeconds) {
        FW51::TWindow* number = FindChild(kLevelNumber, -1);
        // Held back only if it was visible, so a number that the script has hidden stays hidden.
        levelNumberHeld = number && number->HasFlags(FW51::TWindow::kFlagVisible);
        if (levelNumberHeld) EnableWindow(number, 0);
        StartFlight(kFirstFlight);
        phase = 1;
      }
      break;
    case kScoreFlying:
      if (AdvanceFlight(seconds)) {
        phase = expertReached ? kExpertStamp : kShowButtons;
        phaseTime = 0;
      }
      break;
    case kExpertStamp:
      UpdateExpertStamp(seconds);
      break;
    case kShowButtons:
      ShowButtons();
      phase = kDone;
      break;
    case kDone:
      break;
    default:
      for (const TFlight& flight : kFlights) {
        if (flight.phase != phase) continue;
        if (AdvanceFlight(seconds)) {
          if (levelNumberHeld && flying == FindChild(kLevelNumberShownAfter, -1)) {
            EnableNamedWindow(kLevelNumber, 1);
            levelNumberHeld = false;
          }
          StartFlight(flight.next);
          phase = IsEndless() ? flight.endlessNextPhase : flight.nextPhase;
        }
        // Needed after a landing: the phase has just changed, and going on would meet the row of
        // the new phase and move the next count in this same step.
        break;
      }
      break;
  }
}

// The stamp and the doodle

void TLevelOverExpert::Draw() {
  if (!active) return;
  FW51::TModalWindow* modal = GetModalParent();
  auto* image =
      FW51::window_cast<FW51::TImage>(modal ? modal->FindChild(kExpertImage, -1) : nullptr);
  const std::shared_ptr<FW51::TTexture>& picture = image ? image->GetTexture() : nullptr;
  if (!picture) return;
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  // Screen places, drawn from this window's own origin.
  const FW51::TRect own = GetGlobalRect();
  const FW51::TRect at = image->GetGlobalRect();
  // The place given is the centre, so the stamp grows from its middle: a 40 x 20 picture at (700,
  // 100) is drawn round (720, 110) whatever the scale.
  picture->DrawAt(
      static_cast<float>(at.left - own.left) + static_cast<float>(picture->GetWidth() / 2),
      static_cast<float>(at.top - own.top) + static_cast<float>(picture->GetHeight() / 2), 1.0f,
      scale, 0.0f, 0);
}

void TLevelOverDoodle::Draw() {
  if (!texture) return;
  FW51::TPoint origin(0, 0);
  LocalToGlobal(origin);
  // With the window's top at -50 the doodle's screen y is 155, so it moves up with the window.
  // With the top at 30 it stays at 205 of the screen, which is 175 in the window.
  const float y = origin.y < 0 ? static_cast<float>(origin.y) + kDoodleY : kDoodleY;
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  // Screen places, drawn from this window's own origin.
  texture->Draw(FW51::TDrawParams(
      FW51::TVec2(kDoodleX - static_cast<float>(origin.x), y - static_cast<float>(origin.y)), 1.0f,
      1.0f, 0));
}
