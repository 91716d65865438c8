#include "game/screens/tutorial.h"

#include <cmath>
#include <iterator>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/screens/screen_identity.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "platform/platform_services.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "sound/sound.h"
#include "script/clock.h"
#include "sprites/text_graphic.h"
#include "windows/window_manager.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kThreeHalvesPi = 4.712389f;

// The box's text keeps 10 pixels from each edge.
constexpr int kTextMargin = 20;
constexpr int kTextFlags = 5;
constexpr int kEnglishTextSize = 30;
constexpr int kOtherTextSize = 20;
constexpr const char kEnglish[] = "en";
// The arrows bob by up to 5 pixels along their direction, 8 radians a second.
constexpr float kBounce = 5.0f;
constexpr float kBounceRate = 8.0f / 1000.0f;
// The OK button's place from the box's centre.
constexpr float kOkButtonDx = -29.0f;
constexpr float kOkButtonDy = 53.0f;
// The timed events wait so long on their step, in seconds.
constexpr float kShortWait = 2.0f;
constexpr float kLongWait = 4.0f;

using TStep = TTutorial::TTutorialStep;

// The two tutorials, each opened by its level's marker (event 23) and closed by an end step
// (event 22), and the end of the table (event 27). Shared by every overlay; a level reset
// clears the done flags. One row a line: event, key, box, three arrows, text, done, mode.
// Boxes and arrows are placed for the diner's first two floors: each arrow's tip (35 pixels
// from its middle, along its direction) touches what the step's text names, and each box stands
// clear of it, of the counter and of the cooking window's first place.
// clang-format off
TStep gTutorialSteps[] = {
    {23, 1, -1, -1, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "", false, 0},  // 0
    {0, -1, -1, -1, {{{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}}, "", false, 0},  // 1
    {1, -1, 480, 620, {{{100, 590, 0}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.01", false, 0},  // 2
    {2, 1, 719, 595, {{{719, 475, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.02", false, 0},  // 3
    {4, 1, 584, 580, {{{-1, -1, 0}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.03", false, 0},  // 4
    {10, 1, 719, 595, {{{719, 475, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.04", false, 0},  // 5
    {5, -1, 584, 590, {{{520, 290, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.05", false, 0},  // 6
    {6, 1, 584, 580, {{{-1, 214, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.06", false, 0},  // 7
    {7, 1, 584, 590, {{{615, 305, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.07", false, 0},  // 8
    {11, 1, 719, 595, {{{719, 475, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.08", false, 0},  // 9
    {8, 1, 584, 580, {{{-1, 214, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.09", false, 0},  // 10
    {12, 1, 719, 595, {{{719, 475, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.10", false, 0},  // 11
    {13, 1, 719, 595, {{{719, 475, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.11", false, 0},  // 12
    {9, -1, 584, 590, {{{880, 345, kThreeHalvesPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.12", false, 0},  // 13
    {18, -1, 584, 580, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.13", false, 0},  // 14
    {0, -1, -1, -1, {{{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}}, "", false, 0},  // 15
    {0, -1, -1, -1, {{{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}}, "", false, 0},  // 16
    {19, -1, 480, 620, {{{100, 520, 0}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.14", false, 0},  // 17
    {19, -1, 480, 620, {{{100, 520, 0}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.14", false, 0},  // 18
    {10, -1, 588, 595, {{{719, 475, -kPi}, {455, 475, kPi}, {-1, -1, -1}}}, "game.tutorial.15", false, 0},  // 19
    {10, -1, 588, 595, {{{719, 475, -kPi}, {455, 475, kPi}, {-1, -1, -1}}}, "game.tutorial.15", false, 0},  // 20
    {5, -1, 584, 590, {{{520, 290, kPi}, {-1, 345, kThreeHalvesPi}, {-1, -1, -1}}}, "game.tutorial.16", false, 0},  // 21
    {5, -1, 584, 590, {{{520, 290, kPi}, {-1, 345, kThreeHalvesPi}, {-1, -1, -1}}}, "game.tutorial.16", false, 0},  // 22
    {20, -1, 584, 590, {{{565, 165, kPi}, {-1, 64, kPi}, {-1, -1, -1}}}, "game.tutorial.17", false, 0},  // 23
    {21, -1, 584, 590, {{{490, 195, kPi}, {-1, 64, kPi}, {-1, -1, -1}}}, "game.tutorial.18", false, 0},  // 24
    {6, 1, 584, 580, {{{-1, 214, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.19", false, 0},  // 25
    {7, -1, 584, 590, {{{615, 305, kPi}, {720, 305, kPi}, {-1, -1, -1}}}, "game.tutorial.20", false, 0},  // 26
    {7, -1, 584, 590, {{{615, 305, kPi}, {720, 305, kPi}, {-1, -1, -1}}}, "game.tutorial.20", false, 0},  // 27
    {11, -1, 588, 595, {{{719, 475, -kPi}, {455, 475, kPi}, {-1, -1, -1}}}, "game.tutorial.21", false, 0},  // 28
    {11, -1, 588, 595, {{{719, 475, -kPi}, {455, 475, kPi}, {-1, -1, -1}}}, "game.tutorial.21", false, 0},  // 29
    {8, -1, 584, 580, {{{-1, 214, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.22", false, 0},  // 30
    {8, -1, 584, 580, {{{-1, 214, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.22", false, 0},  // 31
    {12, -1, 588, 595, {{{719, 475, -kPi}, {455, 475, kPi}, {-1, -1, -1}}}, "game.tutorial.23", false, 0},  // 32
    {12, -1, 588, 595, {{{719, 475, -kPi}, {455, 475, kPi}, {-1, -1, -1}}}, "game.tutorial.23", false, 0},  // 33
    {13, -1, 588, 595, {{{719, 475, -kPi}, {455, 475, kPi}, {-1, 91, kThreeHalvesPi}}}, "game.tutorial.24", false, 0},  // 34
    {13, -1, 588, 595, {{{719, 475, -kPi}, {455, 475, kPi}, {-1, 91, kThreeHalvesPi}}}, "game.tutorial.24", false, 0},  // 35
    {9, -1, 584, 590, {{{880, 345, kThreeHalvesPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.25", false, 0},  // 36
    {9, -1, 584, 590, {{{880, 345, kThreeHalvesPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.25", false, 0},  // 37
    {16, -1, 584, 580, {{{-1, 214, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.26", false, 1},  // 38
    {18, -1, 584, 580, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.27", false, 0},  // 39
    {22, -1, 0, 0, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "end", false, 0},  // 40
    {23, 2, -1, -1, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "", false, 0},  // 41
    {0, -1, -1, -1, {{{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}}, "", false, 0},  // 42
    {3, 2, 446, 620, {{{673, 560, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.28", false, 0},  // 43
    {4, 2, -1, -1, {{{-1, -1, 0}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.03", false, 0},  // 44
    {10, 2, -1, -1, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.04", false, 0},  // 45
    {5, -1, -1, -1, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.05", false, 0},  // 46
    {24, -1, 446, 620, {{{950, 215, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.29", false, 0},  // 47
    {25, -1, 446, 620, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.30", false, 0},  // 48
    {26, -1, -1, -1, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "game.tutorial.30", false, 0},  // 49
    {22, -1, 0, 0, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "end", false, 0},  // 50
    {27, -1, 0, 0, {{{-1, -1, kPi}, {-1, -1, 0}, {-1, -1, -1}}}, "end", false, 0},  // 51
};
// clang-format on

constexpr int kStepCount = static_cast<int>(std::size(gTutorialSteps));

bool KeyMatches(int stepKey, int key) { return stepKey == -1 || stepKey == key; }

// A control of the overlay in the game screen, wherever the screen lies in the window tree.
FW51::TWindow* FindControl(const char* name) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* root = manager ? manager->GetRootWindow() : nullptr;
  return root ? root->FindChild(name, -1) : nullptr;
}

// A row without a text key shows no text (the string table has no empty label).
FW51::str Text(const char* label) {
  if (!label || !*label) return FW51::str();
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  FW51::TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
  return strings ? strings->GetString(label) : FW51::str();
}

}  // namespace

TTutorial::TTutorial()
    : box(FW51::TTexture::Get(kBoxTexture)), arrow(FW51::TTexture::Get(kArrowTexture)) {
  const int width = box ? static_cast<int>(box->GetWidth()) - kTextMargin : 0;
  const int height = box ? static_cast<int>(box->GetHeight()) - kTextMargin : 0;
  const int size = FW51::TPlatformServices::GetLanguage() == FW51::str(kEnglish) ? kEnglishTextSize
                                                                                 : kOtherTextSize;
  text = FW51::TTextGraphic::Create("", width > 0 ? width : 0, height > 0 ? height : 0, kTextFlags,
                                    kFont, size, FW51::TColor(1, 1, 1, 1), true);
  ShowText(0);
  for (TStep& step : gTutorialSteps) step.done = false;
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
  for (TStep& step : gTutorialSteps) step.done = false;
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

void TTutorial::RefuseTable() {
  if (!enabled) return;
  stepTime = 0;
  if (refuseSound) refuseSound->Play(false, 0);
}

void TTutorial::ShowControls() {
  const TTutorialStep* step = CurrentStep();
  const bool waitsForOk = Waits(eTutorialOkPressed) && step->boxX >= 0;
  if (FW51::TWindow* ok = FindControl(kOkButton)) {
    EnableWindow(ok, waitsForOk ? 1 : 0);
    if (waitsForOk) {
      ok->SetPosition(static_cast<int>(step->boxX + kOkButtonDx),
                      static_cast<int>(step->boxY + kOkButtonDy));
    }
  }
  if (FW51::TWindow* skip = FindControl(kSkipButton)) EnableWindow(skip, enabled ? 1 : 0);
}

void TTutorial::OnEvent(int event, int key) {
  if (!enabled) return;
  if (TTutorialStep* step =
          stepIndex >= 0 && stepIndex < kStepCount ? &gTutorialSteps[stepIndex] : nullptr;
      step && step->event == event && KeyMatches(step->key, key)) {
    step->done = true;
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
    }
  } else if (event != eTutorialPartyPickedUp && event != eTutorialPartySeatedLast &&
             event != eTutorialTicketDragBegan) {
    // A later step of this event is passed over when the overlay gets there.
    for (int row = stepIndex + 1; row < kStepCount; ++row) {
      TStep& later = gTutorialSteps[row];
      if (later.event == event && KeyMatches(later.key, key)) {
        later.done = true;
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
  const TTutorialStep* step = CurrentStep();
  if (!step) return true;
  return step->event != eTutorialTicketDragBegan && step->event != eTutorialTicketsCombined &&
         step->event != eTutorialCookingStepDone && step->event != eTutorialFoodOnCounterAgain;
}

void TTutorial::Update(float seconds) {
  if (!enabled) return;
  stepTime += seconds;
  if (Waits(eTutorialTwoSeconds) && stepTime > kShortWait) {
    OnEvent(eTutorialTwoSeconds, -1);
  } else if (Waits(eTutorialFourSeconds) && stepTime > kLongWait) {
    OnEvent(eTutorialFourSeconds, -1);
  } else if (Waits(eTutorialTwoPlayerNote)) {
    EnableNamedWindow(kTwoPlayerWindow, 1);
    OnEvent(eTutorialTwoPlayerNote, -1);
  }
}

void TTutorial::Draw() {
  const TTutorialStep* step = CurrentStep();
  if (!enabled || !step || step->boxX < 0) return;
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  if (box) box->DrawAt(step->boxX, step->boxY, 1.0f, 1.0f, 0.0f, 0);
  const float bounce =
      kBounce * std::sin(static_cast<float>(FW51::TClock::GetPlatformTime()) * kBounceRate);
  for (const TTutorialArrow& each : step->arrows) {
    if (each.x < 0 || !arrow) continue;
    arrow->DrawAt(each.x - bounce * std::sin(each.angle), each.y + bounce * std::cos(each.angle),
                  1.0f, 1.0f, each.angle, 0);
  }
  if (!text || !box) return;
  const unsigned halfWidth = (box->GetWidth() - kTextMargin) / 2;
  const unsigned halfHeight = (box->GetHeight() - kTextMargin) / 2;
  const int x0 = static_cast<int>(step->boxX - static_cast<float>(halfWidth));
  const int y0 = static_cast<int>(step->boxY - static_cast<float>(halfHeight));
  const int y1 = static_cast<int>(step->boxY + static_cast<float>(halfHeight));
  text->Draw(FW51::TVec2(static_cast<float>(x0), static_cast<float>(y0)), y1 - y0, 1.0f, 1.0f,
             nullptr);
}
