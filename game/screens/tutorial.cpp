#include "game/screens/tutorial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/screens/screen_identity.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/sim/game_floor.h"
#include "game/sim/party.h"
#include "game/stations/eating_station.h"
#include "platform/platform_services.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "script/clock.h"
#include "sound/sound.h"
#include "sprites/text_graphic.h"
#include "windows/window_manager.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kThreeHalvesPi = 4.712389f;

constexpr int kTextFlags = 5;
constexpr int kEnglishTextSize = 30;
constexpr int kOtherTextSize = 20;
constexpr const char kEnglish[] = "en";
// The arrows bob by up to 5 pixels along their direction, 8 radians a second.
constexpr float kBounce = 5.0f;
constexpr float kBounceRate = 8.0f / 1000.0f;
// An arrow's tip stands this far from what it points at; a placed arrow keeps this far inside
// its target's sides.
constexpr int kArrowGap = 7;
constexpr int kArrowInset = 8;
// A refused step shakes its box sideways for so long, so far and so fast.
constexpr float kShakeSeconds = 0.4f;
constexpr float kShakePixels = 8.0f;
constexpr float kShakeRate = 50.0f;
// The box keeps so far from the open cooking window, and from what the step's arrows point at.
constexpr int kCookingClearance = 8;
constexpr int kTargetClearance = 8;
// The timed events wait so long on their step, in seconds.
constexpr float kShortWait = 2.0f;
constexpr float kLongWait = 4.0f;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

using TStep = TTutorial::TTutorialStep;
using TArrow = TTutorial::TTutorialArrow;
using FW51::TPoint;
using FW51::TRect;

constexpr int kChosen = TTutorial::kChosenTable;
constexpr int kGuests = TTutorial::kAtGuests;
constexpr int kCook = TTutorial::kAtCookButton;
// An arrow that shows nothing; one at a target.
constexpr TArrow kNone{-1, -1, 0, TTutorial::kAtPoint};
constexpr TArrow At(int target) { return TArrow{-1, -1, 0, target}; }

// The diner's fixed places that arrows point at, each from below or beside it, off the
// guests' seats: the ticket wheel from its left along the counter, the food on the counter from
// the kitchen's window above it.
constexpr TArrow kTicketWheel{450, 212, kThreeHalvesPi};
constexpr TArrow kCounterLeft{615, 160, 0};
constexpr TArrow kCounterRight{720, 160, 0};
constexpr TArrow kDishCart{880, 345, kThreeHalvesPi};
constexpr TArrow kNewTicket{565, 165, kPi};
constexpr TArrow kBigTicket{490, 195, kPi};

// Where the boxes stand: on the first floor below the tables, on the second floor low on the
// right, below table 3 and clear of the waiting line and the door.
constexpr float kFirstX = 600;
constexpr float kFirstY = 655;
constexpr float kSecondX = 810;
constexpr float kSecondY = 662;

// The two tutorials, each opened by its level's marker (event 23) and closed by an end step
// (event 22), and the end of the table (event 27). Shared by every overlay; a level reset
// clears the done flags. One row a line: event, key, box, three arrows, text, done, mode.
// In the first tutorial the first party goes to the table the player picks, and the steps
// after follow it there; where two tables wait for the same thing, the second row points
// only at the table still waiting.
// clang-format off
TStep gTutorialSteps[] = {
    {23, 1, -1, -1, {{kNone, kNone, kNone}}, "", false, 0},  // 0
    {0, -1, -1, -1, {{kNone, kNone, kNone}}, "", false, 0},  // 1
    {1, -1, kFirstX, kFirstY, {{At(kGuests), kNone, kNone}}, "game.tutorial.01", false, 0},  // 2
    {2, -1, kFirstX, kFirstY, {{At(0), At(1), kNone}}, "game.tutorial.02", false, 0},  // 3
    {4, kChosen, kFirstX, kFirstY, {{kNone, kNone, kNone}}, "game.tutorial.03", false, 0},  // 4
    {10, kChosen, kFirstX, kFirstY, {{At(kChosen), kNone, kNone}}, "game.tutorial.04", false, 0},  // 5
    {5, -1, kFirstX, kFirstY, {{kTicketWheel, kNone, kNone}}, "game.tutorial.05", false, 0},  // 6
    {6, kChosen, kFirstX, kFirstY, {{kNone, kNone, kNone}}, "game.tutorial.06", false, 0},  // 7
    {7, kChosen, kFirstX, kFirstY, {{kCounterLeft, kNone, kNone}}, "game.tutorial.07", false, 0},  // 8
    {11, kChosen, kFirstX, kFirstY, {{At(kChosen), kNone, kNone}}, "game.tutorial.08", false, 0},  // 9
    {8, kChosen, kFirstX, kFirstY, {{kNone, kNone, kNone}}, "game.tutorial.09", false, 0},  // 10
    {12, kChosen, kFirstX, kFirstY, {{At(kChosen), kNone, kNone}}, "game.tutorial.10", false, 0},  // 11
    {13, kChosen, kFirstX, kFirstY, {{At(kChosen), kNone, kNone}}, "game.tutorial.11", false, 0},  // 12
    {9, -1, kFirstX, kFirstY, {{kDishCart, kNone, kNone}}, "game.tutorial.12", false, 0},  // 13
    {18, -1, kFirstX, kFirstY, {{At(kChosen), kNone, kNone}}, "game.tutorial.13", false, 0},  // 14
    {18, -1, kFirstX, kFirstY, {{At(kChosen), kNone, kNone}}, "game.tutorial.36", false, 0},  // 15
    {0, -1, -1, -1, {{kNone, kNone, kNone}}, "", false, 0},  // 16
    {0, -1, -1, -1, {{kNone, kNone, kNone}}, "", false, 0},  // 17
    {19, -1, kFirstX, kFirstY, {{At(kGuests), kNone, kNone}}, "game.tutorial.14", false, 0},  // 18
    {19, -1, kFirstX, kFirstY, {{At(kGuests), kNone, kNone}}, "game.tutorial.14", false, 0},  // 19
    {10, -1, kFirstX, kFirstY, {{At(0), At(1), kNone}}, "game.tutorial.15", false, 0},  // 20
    {10, -1, kFirstX, kFirstY, {{At(0), At(1), kNone}}, "game.tutorial.31", false, 0},  // 21
    {5, -1, kFirstX, kFirstY, {{kTicketWheel, kNone, kNone}}, "game.tutorial.16", false, 0},  // 22
    {5, -1, kFirstX, kFirstY, {{kTicketWheel, kNone, kNone}}, "game.tutorial.16", false, 0},  // 23
    {20, -1, kFirstX, kFirstY, {{kNewTicket, kNone, kNone}}, "game.tutorial.17", false, 0},  // 24
    {21, -1, kFirstX, kFirstY, {{kBigTicket, kNone, kNone}}, "game.tutorial.18", false, 0},  // 25
    {6, -1, kFirstX, kFirstY, {{kNone, kNone, kNone}}, "game.tutorial.19", false, 0},  // 26
    {7, -1, kFirstX, kFirstY, {{kCounterLeft, kCounterRight, kNone}}, "game.tutorial.20", false, 0},  // 27
    {7, -1, kFirstX, kFirstY, {{kCounterLeft, kCounterRight, kNone}}, "game.tutorial.20", false, 0},  // 28
    {11, -1, kFirstX, kFirstY, {{At(0), At(1), kNone}}, "game.tutorial.21", false, 0},  // 29
    {11, -1, kFirstX, kFirstY, {{At(0), At(1), kNone}}, "game.tutorial.32", false, 0},  // 30
    {8, -1, kFirstX, kFirstY, {{kNone, kNone, kNone}}, "game.tutorial.22", false, 0},  // 31
    {8, -1, kFirstX, kFirstY, {{kNone, kNone, kNone}}, "game.tutorial.22", false, 0},  // 32
    {12, -1, kFirstX, kFirstY, {{At(0), At(1), kNone}}, "game.tutorial.23", false, 0},  // 33
    {12, -1, kFirstX, kFirstY, {{At(0), At(1), kNone}}, "game.tutorial.33", false, 0},  // 34
    {13, -1, kFirstX, kFirstY, {{At(0), At(1), kNone}}, "game.tutorial.24", false, 0},  // 35
    {13, -1, kFirstX, kFirstY, {{At(0), At(1), kNone}}, "game.tutorial.34", false, 0},  // 36
    {9, -1, kFirstX, kFirstY, {{kDishCart, kNone, kNone}}, "game.tutorial.25", false, 0},  // 37
    {9, -1, kFirstX, kFirstY, {{kDishCart, kNone, kNone}}, "game.tutorial.25", false, 0},  // 38
    {16, -1, kFirstX, kFirstY, {{kNone, kNone, kNone}}, "game.tutorial.26", false, 1},  // 39
    {18, -1, kFirstX, kFirstY, {{kNone, kNone, kNone}}, "game.tutorial.27", false, 0},  // 40
    {22, -1, 0, 0, {{kNone, kNone, kNone}}, "end", false, 0},  // 41
    {23, 2, -1, -1, {{kNone, kNone, kNone}}, "", false, 0},  // 42
    {0, -1, -1, -1, {{kNone, kNone, kNone}}, "", false, 0},  // 43
    {3, 2, kSecondX, kSecondY, {{At(2), kNone, kNone}}, "game.tutorial.28", false, 0},  // 44
    {4, 2, -1, -1, {{kNone, kNone, kNone}}, "game.tutorial.03", false, 0},  // 45
    {10, 2, -1, -1, {{kNone, kNone, kNone}}, "game.tutorial.04", false, 0},  // 46
    {5, -1, -1, -1, {{kNone, kNone, kNone}}, "game.tutorial.05", false, 0},  // 47
    {28, -1, kSecondX, kSecondY, {{At(kCook), kNone, kNone}}, "game.tutorial.29", false, 0},  // 48
    {24, -1, kSecondX, kSecondY, {{kNone, kNone, kNone}}, "game.tutorial.35", false, 0},  // 49
    {25, -1, kSecondX, kSecondY, {{kNone, kNone, kNone}}, "game.tutorial.30", false, 0},  // 50
    {26, -1, -1, -1, {{kNone, kNone, kNone}}, "game.tutorial.30", false, 0},  // 51
    {22, -1, 0, 0, {{kNone, kNone, kNone}}, "end", false, 0},  // 52
    {27, -1, 0, 0, {{kNone, kNone, kNone}}, "end", false, 0},  // 53
};
// clang-format on

constexpr int kStepCount = static_cast<int>(std::size(gTutorialSteps));

// The events a station's click makes: the steps AllowsClick looks over.
bool IsClickEvent(int event) {
  switch (event) {
    case eTutorialTicketDelivered:
    case eTutorialFoodTaken:
    case eTutorialDishesDropped:
    case eTutorialOrderTaken:
    case eTutorialFoodServed:
    case eTutorialCheckCollected:
    case eTutorialDishesTaken:
      return true;
    default:
      return false;
  }
}

// The steps that hold the kitchen's cooking for the player's hands.
bool IsCookingEvent(int event) {
  return event == eTutorialTicketDragBegan || event == eTutorialTicketsCombined ||
         event == eTutorialCookingOpened || event == eTutorialCookingStepDone ||
         event == eTutorialFoodOnCounterAgain;
}

// A control of the overlay in the game screen, wherever the screen lies in the window tree.
FW51::TWindow* FindControl(const char* name) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* root = manager ? manager->GetRootWindow() : nullptr;
  return root ? root->FindChild(name, -1) : nullptr;
}

// A row without a text key shows no text (the string table has no empty label).
FW51::str Text(const char* label) {
  if (!label || !*label) return FW51::str();
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  return strings ? strings->GetString(label) : FW51::str();
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IsEmpty(const TRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

TRect CentredRect(const FW51::TVec2& at, float halfWidth, float halfHeight) {
  return TRect(static_cast<int>(at.x - halfWidth), static_cast<int>(at.y - halfHeight),
               static_cast<int>(at.x + halfWidth), static_cast<int>(at.y + halfHeight));
}

}  // namespace

TTutorial::TTutorial()
    : box(FW51::TTexture::Get(kBoxTexture)), arrow(FW51::TTexture::Get(kArrowTexture)) {
  const int size = FW51::TPlatformServices::GetLanguage() == FW51::str(kEnglish) ? kEnglishTextSize
                                                                                 : kOtherTextSize;
  text = FW51::TTextGraphic::Create("", kTextRight - kTextLeft, kTextBottom - kTextTop, kTextFlags,
                                    kFont, size, FW51::TColor(1, 1, 1, 1), true);
  ShowText(0);
  for (TStep& step : gTutorialSteps) {
    step.done = false;
    step.doneKey = -1;
  }
  refuseSound = FW51::TSound::Get(kRefuseSound, false);
  if (lua_State* state = GetWindowScriptState()) RegisterLuaFunctions(state);
}

TTutorial::~TTutorial() = default;

void TTutorial::Register() {
  ITutorial::SetMaker([]() -> std::unique_ptr<ITutorial> { return std::make_unique<TTutorial>(); });
}

int TTutorial::GetStepCount() { return kStepCount; }

const TTutorial::TTutorialStep& TTutorial::GetStep(int row) {
  return gTutorialSteps[row < 0 ? 0 : row >= kStepCount ? kStepCount - 1 : row];
}

const TTutorial::TTutorialStep* TTutorial::CurrentStep() const {
  return stepIndex >= 0 && stepIndex < kStepCount ? &gTutorialSteps[stepIndex] : nullptr;
}

bool TTutorial::Waits(int event) const {
  const TTutorialStep* step = CurrentStep();
  return enabled && step && step->event == event;
}

bool TTutorial::KeyMatches(int stepKey, int key) const {
  if (stepKey == kChosenTable) return chosenTable < 0 || chosenTable == key;
  return stepKey == -1 || stepKey == key;
}

void TTutorial::ShowText(int row) {
  if (!text || row < 0 || row >= kStepCount) return;
  // The end rows switch the overlay off: they have nothing to say.
  const int event = gTutorialSteps[row].event;
  const bool end = event == eTutorialEnd || event == eTutorialTableEnd;
  text->SetText(end ? FW51::str() : Text(gTutorialSteps[row].textKey));
}

FW51::str TTutorial::GetText() const { return text ? text->GetText() : FW51::str(); }

bool TTutorial::StopsInCurrentMode(const TTutorialStep& step) {
  const TGameSession* session = TGameSession::GetInstance();
  const int gameMode = session ? session->GetCurrentGameMode() : TGameSession::kStoryMode;
  switch (step.mode) {
    case kAnyMode:
      return true;
    case kStoryOnly:
      return gameMode == TGameSession::kStoryMode;
    case kEndlessOnly:
      return gameMode == TGameSession::kEndlessMode;
    default:
      return false;
  }
}

void TTutorial::ResetForLevel() {
  const TGameSession* session = TGameSession::GetInstance();
  const int level = session ? session->GetCurrentLevel() : -1;
  if (session && session->GetCurrentRestaurant() == FW51::str(kTutorialRestaurant) &&
      (level == 0 || level == 1)) {
    enabled = true;
  }
  stepIndex = 0;
  stepTime = 0;
  chosenTable = -1;
  shake = 0;
  for (TStep& step : gTutorialSteps) {
    step.done = false;
    step.doneKey = -1;
  }
  for (int row = 0; row < kStepCount; ++row) {
    TStep& step = gTutorialSteps[row];
    stepIndex = row;
    if (step.event == eTutorialTableEnd) break;
    step.done = true;
    if (step.event == eTutorialLevelMarker && step.key == level + 1) {
      stepIndex = row + 1;
      ShowText(stepIndex);
      stepTime = 0;
      break;
    }
  }
  ShowControls();
}

void TTutorial::SetEnabled(bool on) {
  enabled = on;
  ShowControls();
}

void TTutorial::Skip() {
  if (!enabled) return;
  // Onto this tutorial's end row, so that no later query takes it for a cooking step.
  while (stepIndex < kStepCount - 1 && gTutorialSteps[stepIndex].event != eTutorialEnd &&
         gTutorialSteps[stepIndex].event != eTutorialTableEnd) {
    gTutorialSteps[stepIndex].done = true;
    ++stepIndex;
  }
  enabled = false;
  ShowControls();
}

void TTutorial::Refuse() {
  if (!enabled) return;
  stepTime = 0;
  shake = kShakeSeconds;
  if (refuseSound) refuseSound->Play(false, 0);
}

void TTutorial::RefuseTable() { Refuse(); }

void TTutorial::RefuseClick() { Refuse(); }

void TTutorial::ShowControls() {
  const TTutorialStep* step = CurrentStep();
  const bool waitsForOk = Waits(eTutorialOkPressed) && step->boxX >= 0;
  if (FW51::TWindow* ok = FindControl(kOkButton)) {
    EnableWindow(ok, waitsForOk ? 1 : 0);
    if (waitsForOk) {
      const TPoint place = GetOkButtonPoint();
      ok->SetPosition(place.x, place.y);
    }
  }
  if (FW51::TWindow* skip = FindControl(kSkipButton)) EnableWindow(skip, enabled ? 1 : 0);
  PlaceSkip();
}

void TTutorial::PlaceSkip() {
  FW51::TWindow* skip = FindControl(kSkipButton);
  if (!skip) return;
  const TRect placed = skip->GetRect();
  if (!skipHome) skipHome = TPoint(placed.left, placed.top);
  // The parent's offset on the screen.
  const TRect global = skip->GetGlobalRect();
  const int dx = global.left - placed.left;
  const int dy = global.top - placed.top;
  const int w = placed.right - placed.left;
  const int h = placed.bottom - placed.top;
  TPoint at = *skipHome;
  const TRect home(at.x + dx, at.y + dy, at.x + dx + w, at.y + dy + h);
  const TRect window = floor ? floor->GetOpenCookingWindowRect() : TRect();
  if (!IsEmpty(window) && Overlap(home, window)) {
    const int left = window.left >= kScreenWidth - window.right
                         ? window.left - kCookingClearance - w
                         : window.right + kCookingClearance;
    at.x = left - dx;
  }
  if (at.x != placed.left || at.y != placed.top) skip->SetPosition(at.x, at.y);
}

void TTutorial::OnEvent(int event, int key) {
  if (!enabled) return;
  if (TTutorialStep* step =
          stepIndex >= 0 && stepIndex < kStepCount ? &gTutorialSteps[stepIndex] : nullptr;
      step && step->event == event && KeyMatches(step->key, key)) {
    step->done = true;
    step->doneKey = key;
    // The first party's table is the one the steps after it follow.
    if (event == eTutorialPartySeated && chosenTable < 0) chosenTable = key;
    ++stepIndex;
    while (enabled) {
      if (stepIndex >= kStepCount) {
        enabled = false;
      } else if (gTutorialSteps[stepIndex].done || !StopsInCurrentMode(gTutorialSteps[stepIndex])) {
        ++stepIndex;
      } else {
        break;
      }
    }
    if (enabled) {
      ShowText(stepIndex);
      stepTime = 0;
      shake = 0;
    }
  } else if (event != eTutorialPartyPickedUp && event != eTutorialPartySeatedLast &&
             event != eTutorialTicketDragBegan) {
    // A later step of this event is passed over when the overlay gets there.
    for (int row = stepIndex + 1; row < kStepCount; ++row) {
      TStep& later = gTutorialSteps[row];
      if (later.event == event && KeyMatches(later.key, key)) {
        later.done = true;
        later.doneKey = key;
        break;
      }
    }
  }
  if (const TTutorialStep* current = CurrentStep(); current && current->event == eTutorialEnd) {
    enabled = false;
  }
  ShowControls();
}

bool TTutorial::AllowsEvent(int event, int key) const {
  const TTutorialStep* step = CurrentStep();
  return !enabled || !step || (step->event == event && KeyMatches(step->key, key));
}

bool TTutorial::AllowsClick(int event, int key) const {
  if (!enabled || !CurrentStep()) return true;
  for (int row = stepIndex; row < kStepCount; ++row) {
    const TTutorialStep& step = gTutorialSteps[row];
    if (row > stepIndex && (step.done || !StopsInCurrentMode(step))) continue;
    if (step.event == event && KeyMatches(step.key, key)) return true;
    if (!IsClickEvent(step.event)) return false;
  }
  return false;
}

bool TTutorial::AllowsSeating() const {
  const TTutorialStep* step = CurrentStep();
  if (!enabled || !step) return true;
  return step->event == eTutorialPartyPickedUp || step->event == eTutorialPartySeated ||
         step->event == eTutorialPartySeatedAgain || step->event == eTutorialPartySeatedLast;
}

bool TTutorial::AllowsTable(int tableId) const {
  if (!Waits(eTutorialPartySeated) && !Waits(eTutorialPartySeatedAgain)) return true;
  return KeyMatches(CurrentStep()->key, tableId);
}

void TTutorial::StepBack(int event) {
  const TTutorialStep* step = CurrentStep();
  if (stepIndex < 1 || !step || step->event != event) return;
  --stepIndex;
  if (!enabled) return;
  ShowText(stepIndex);
  stepTime = 0;
  ShowControls();
}

bool TTutorial::IsWaitingForStart() const {
  const TTutorialStep* step = CurrentStep();
  return !enabled || !step || step->event == eTutorialGroupArrived;
}

bool TTutorial::IsOutsideTutorialLevel() const {
  const TGameSession* session = TGameSession::GetInstance();
  if (!session) return true;
  if (!enabled && session->GetCurrentLevel() != 0) return true;
  return !(session->GetCurrentRestaurant() == FW51::str(kTutorialRestaurant));
}

bool TTutorial::IsOutsideCookingSteps() const {
  // The current step, or one the clicks it keeps lead to: the kitchen waits for the tickets
  // the player brings before it cooks.
  for (int row = stepIndex; row >= 0 && row < kStepCount; ++row) {
    const TTutorialStep& step = gTutorialSteps[row];
    if (row > stepIndex && (step.done || !StopsInCurrentMode(step))) continue;
    if (IsCookingEvent(step.event)) return false;
    if (!enabled || !IsClickEvent(step.event)) return true;
  }
  return true;
}

void TTutorial::Update(float seconds) {
  if (!enabled) return;
  stepTime += seconds;
  shake = shake > seconds ? shake - seconds : 0;
  // The cooking window may have been opened, closed or moved since.
  PlaceSkip();
  if (Waits(eTutorialTwoSeconds) && stepTime > kShortWait) {
    OnEvent(eTutorialTwoSeconds, -1);
  } else if (Waits(eTutorialFourSeconds) && stepTime > kLongWait) {
    OnEvent(eTutorialFourSeconds, -1);
  } else if (Waits(eTutorialTwoPlayerNote)) {
    EnableNamedWindow(kTwoPlayerWindow, 1);
    OnEvent(eTutorialTwoPlayerNote, -1);
  }
}

FW51::TVec2 TTutorial::BoxCentre(const TTutorialStep& step) const {
  FW51::TVec2 centre(step.boxX, step.boxY);
  if (!box) return centre;
  const float halfWidth = static_cast<float>(box->GetWidth()) / 2.0f;
  const float halfHeight = static_cast<float>(box->GetHeight()) / 2.0f;
  const TRect window = floor ? floor->GetOpenCookingWindowRect() : TRect();
  if (IsEmpty(window)) return ClearOfTargets(step, centre);
  if (!Overlap(CentredRect(centre, halfWidth, halfHeight), window)) return centre;
  // Aside, on the side of the window that has more room.
  if (window.left >= kScreenWidth - window.right) {
    centre.x = std::max(halfWidth, static_cast<float>(window.left - kCookingClearance) - halfWidth);
  } else {
    centre.x = std::min(static_cast<float>(kScreenWidth) - halfWidth,
                        static_cast<float>(window.right + kCookingClearance) + halfWidth);
  }
  return centre;
}

FW51::TVec2 TTutorial::ClearOfTargets(const TTutorialStep& step, FW51::TVec2 centre) const {
  std::vector<TRect> targets;
  for (const TTutorialArrow& each : step.arrows) {
    TRect target;
    if (each.target == kAtPoint || each.target == kAtCookButton ||
        !FindTarget(step, each.target, target))
      continue;
    // A table with where the guests are dropped on it and, while they are, their preview.
    const int table = each.target == kChosenTable ? chosenTable : each.target;
    for (const TEatingStation* station : floor->GetEatingStations()) {
      if (station->GetTableId() != table) continue;
      target = TRect::Union(target, station->GetDropBounds());
      if (const TParty* preview = station->GetHoverParty())
        target = TRect::Union(target, preview->GetBounds());
    }
    targets.push_back(target);
  }
  // The guests the player drags there.
  if (TRect guests; floor && !targets.empty() && floor->FindGuestsInLine(guests))
    targets.push_back(guests);
  const float halfWidth = static_cast<float>(box->GetWidth()) / 2.0f;
  const float halfHeight = static_cast<float>(box->GetHeight()) / 2.0f;
  const auto clear = [&](const FW51::TVec2& at) {
    if (at.x < halfWidth || at.x > kScreenWidth - halfWidth || at.y < halfHeight ||
        at.y > kScreenHeight - halfHeight)
      return false;
    const TRect here = CentredRect(at, halfWidth, halfHeight);
    return std::none_of(targets.begin(), targets.end(),
                        [&](const TRect& target) { return Overlap(here, target); });
  };
  if (clear(centre)) return centre;
  // Above, below, right of or left of each target in turn, on the screen.
  const float gap = static_cast<float>(kTargetClearance);
  for (const TRect& target : targets) {
    const FW51::TVec2 places[] = {
        {centre.x, static_cast<float>(target.top) - gap - halfHeight},
        {centre.x, static_cast<float>(target.bottom) + gap + halfHeight},
        {static_cast<float>(target.right) + gap + halfWidth, centre.y},
        {static_cast<float>(target.left) - gap - halfWidth, centre.y},
    };
    for (FW51::TVec2 place : places) {
      place.x = std::clamp(place.x, halfWidth, kScreenWidth - halfWidth);
      place.y = std::clamp(place.y, halfHeight, kScreenHeight - halfHeight);
      if (clear(place)) return place;
    }
  }
  return centre;
}

FW51::TRect TTutorial::GetBoxRect() const {
  const TTutorialStep* step = CurrentStep();
  if (!enabled || !step || step->boxX < 0 || !box) return TRect();
  const FW51::TVec2 centre = BoxCentre(*step);
  const int w = static_cast<int>(box->GetWidth());
  const int h = static_cast<int>(box->GetHeight());
  const int left = static_cast<int>(centre.x) - w / 2;
  const int top = static_cast<int>(centre.y) - h / 2;
  return TRect(left, top, left + w, top + h);
}

FW51::TRect TTutorial::GetTextRect() const {
  const TRect frame = GetBoxRect();
  if (IsEmpty(frame)) return TRect();
  return TRect(frame.left + kTextLeft, frame.top + kTextTop, frame.left + kTextRight,
               frame.top + kTextBottom);
}

FW51::TPoint TTutorial::GetOkButtonPoint() const {
  const TTutorialStep* step = CurrentStep();
  if (!step) return TPoint();
  const FW51::TVec2 centre = BoxCentre(*step);
  return TPoint(static_cast<int>(centre.x) + kOkButtonDx, static_cast<int>(centre.y) + kOkButtonDy);
}

bool TTutorial::FindTarget(const TTutorialStep& step, int target, TRect& out) const {
  if (!floor) return false;
  if (target == kAtGuests) return floor->FindGuestsInLine(out);
  if (target == kAtCookButton) return floor->FindCookButton(out);
  const int table = target == kChosenTable ? chosenTable : target;
  if (table < 0) return false;
  // Where two rows wait for the same event, the second points only where it did not happen.
  if (const TTutorialStep* before = stepIndex >= 1 ? &gTutorialSteps[stepIndex - 1] : nullptr;
      before && before->event == step.event && before->done && before->doneKey == table)
    return false;
  // The table with the place of its party's hearts: the arrow points at both, over neither.
  return floor->FindTableTarget(table, out);
}

FW51::TRect TTutorial::GetArrowBounds(const TTutorialArrow& shown) const {
  const int w = arrow ? static_cast<int>(arrow->GetWidth()) : 0;
  const int h = arrow ? static_cast<int>(arrow->GetHeight()) : 0;
  // Turned a quarter either way, the picture lies on its side.
  const bool sideways = std::fabs(std::sin(shown.angle)) > 0.5f;
  const int across = sideways ? h : w;
  const int down = sideways ? w : h;
  const int bob = static_cast<int>(std::ceil(kBounce));
  const int x = static_cast<int>(std::lround(shown.x));
  const int y = static_cast<int>(std::lround(shown.y));
  return TRect(x - across / 2 - (sideways ? bob : 0), y - down / 2 - (sideways ? 0 : bob),
               x + across - across / 2 + (sideways ? bob : 0),
               y + down - down / 2 + (sideways ? 0 : bob));
}

bool TTutorial::PlaceArrow(const TRect& target, bool guests, const std::vector<TRect>& avoid,
                           TTutorialArrow& out) const {
  if (!arrow) return false;
  const int w = static_cast<int>(arrow->GetWidth());
  const int reach = static_cast<int>(arrow->GetHeight()) / 2 + kArrowGap;
  const auto fits = [&](const TTutorialArrow& candidate) {
    const TRect covered = GetArrowBounds(candidate);
    if (covered.left < 0 || covered.top < 0 || covered.right > kScreenWidth ||
        covered.bottom > kScreenHeight)
      return false;
    return std::none_of(avoid.begin(), avoid.end(),
                        [&](const TRect& rect) { return Overlap(covered, rect); });
  };
  // Along a side, its middle first, then slid past each rectangle in its way, inside the
  // target's span.
  const auto along = [&](bool vertical) {
    const int low = vertical ? target.left : target.top;
    const int high = vertical ? target.right : target.bottom;
    std::vector<int> places{(low + high) / 2};
    for (const TRect& rect : avoid) {
      places.push_back((vertical ? rect.left : rect.top) - w / 2 - 1);
      places.push_back((vertical ? rect.right : rect.bottom) + w - w / 2 + 1);
    }
    std::vector<int> inside;
    for (int place : places) {
      if (place >= low + kArrowInset && place <= high - kArrowInset) inside.push_back(place);
    }
    return inside;
  };
  // A table from below, or from a side, and only then from above, over its guests' heads; the
  // guests in line from above.
  struct TSide {
    float angle;
    bool vertical;
  };
  constexpr TSide kFromBelow{kPi, true};
  constexpr TSide kFromAbove{0, true};
  constexpr TSide kFromRight{kPi / 2, false};
  constexpr TSide kFromLeft{kThreeHalvesPi, false};
  const std::array<TSide, 4> sides =
      guests ? std::array{kFromAbove, kFromRight, kFromLeft, kFromBelow}
             : std::array{kFromBelow, kFromRight, kFromLeft, kFromAbove};
  for (const auto& side : sides) {
    for (int place : along(side.vertical)) {
      TTutorialArrow candidate;
      candidate.angle = side.angle;
      if (side.vertical) {
        candidate.x = static_cast<float>(place);
        candidate.y =
            static_cast<float>(side.angle == 0 ? target.top - reach : target.bottom + reach);
      } else {
        candidate.y = static_cast<float>(place);
        candidate.x =
            static_cast<float>(side.angle == kPi / 2 ? target.right + reach : target.left - reach);
      }
      if (fits(candidate)) {
        out = candidate;
        return true;
      }
    }
  }
  return false;
}

std::vector<TTutorial::TTutorialArrow> TTutorial::GetShownArrows() const {
  std::vector<TTutorialArrow> shown;
  const TTutorialStep* step = CurrentStep();
  if (!enabled || !step || step->boxX < 0) return shown;
  // Every party's hearts and every table's place for them, the guests waiting in line, and
  // the box.
  std::vector<TRect> avoid = floor ? floor->GetSignAreas() : std::vector<TRect>();
  if (const TRect frame = GetBoxRect(); !IsEmpty(frame)) avoid.push_back(frame);
  for (const TTutorialArrow& each : step->arrows) {
    if (each.target == kAtPoint) {
      if (each.x >= 0) shown.push_back(each);
      continue;
    }
    TRect target;
    TTutorialArrow placed;
    if (FindTarget(*step, each.target, target) &&
        PlaceArrow(target, each.target == kAtGuests, avoid, placed)) {
      placed.target = each.target;
      shown.push_back(placed);
    }
  }
  return shown;
}

void TTutorial::Draw() {
  const TTutorialStep* step = CurrentStep();
  if (!enabled || !step || step->boxX < 0) return;
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  // A refusal shakes the box and its text, fading out.
  const float jolt =
      shake > 0 ? kShakePixels * (shake / kShakeSeconds) * std::sin(shake * kShakeRate) : 0.0f;
  const FW51::TVec2 centre = BoxCentre(*step);
  if (box) box->DrawAt(centre.x + jolt, centre.y, 1.0f, 1.0f, 0.0f, 0);
  const float bounce =
      kBounce * std::sin(static_cast<float>(FW51::TClock::GetPlatformTime()) * kBounceRate);
  if (arrow) {
    for (const TTutorialArrow& each : GetShownArrows()) {
      arrow->DrawAt(each.x - bounce * std::sin(each.angle), each.y + bounce * std::cos(each.angle),
                    1.0f, 1.0f, each.angle, 0);
    }
  }
  const TRect area = GetTextRect();
  if (!text || IsEmpty(area)) return;
  text->Draw(FW51::TVec2(static_cast<float>(area.left) + jolt, static_cast<float>(area.top)),
             area.bottom - area.top, 1.0f, 1.0f, nullptr);
}
