#include "game/screens/tutorial.h"

#include <span>

#include "game/session/game_session.h"

namespace {

// here once: the rows of the two tutorials and their texts, arrows and game modes.
constexpr std::span<const TTutorial::TTutorialStep> kSteps;

bool KeyMatches(const TTutorial::TTutorialStep& step, int key) {
  return step.key == -1 || step.key == key;
}

}  // namespace

TTutorial::TTutorial() = default;

TTutorial::~TTutorial() = default;

void TTutorial::Register() {
  ITutorial::SetMaker([]() -> std::unique_ptr<ITutorial> { return std::make_unique<TTutorial>(); });
}

const TTutorial::TTutorialStep* TTutorial::CurrentStep() const {
  return stepIndex >= 0 && static_cast<size_t>(stepIndex) < kSteps.size() ? &kSteps[stepIndex]
                                                                          : nullptr;
}

bool TTutorial::Waits(int event) const {
  const TTutorialStep* step = CurrentStep();
  return enabled && step && step->event == event;
}

void TTutorial::ResetForLevel() {
  stepIndex = 0;
  stepTime = 0;
}

void TTutorial::OnEvent(int event, int key) {
  if (!Waits(event) || !KeyMatches(*CurrentStep(), key)) return;
  ++stepIndex;
  stepTime = 0;
  if (!CurrentStep()) enabled = false;
}

bool TTutorial::AllowsEvent(int event, int key) const {
  const TTutorialStep* step = CurrentStep();
  return !enabled || !step || (step->event == event && KeyMatches(*step, key));
}

bool TTutorial::AllowsSeating() const {
  const TTutorialStep* step = CurrentStep();
  if (!enabled || !step) return true;
  return step->event == eTutorialPartyPickedUp || step->event == eTutorialPartySeated ||
         step->event == eTutorialPartySeatedAgain || step->event == eTutorialPartySeatedLast;
}

bool TTutorial::AllowsTable(int tableId) const {
  if (!Waits(eTutorialPartySeated) && !Waits(eTutorialPartySeatedAgain)) return true;
  return KeyMatches(*CurrentStep(), tableId);
}

void TTutorial::StepBack(int event) {
  const TTutorialStep* step = CurrentStep();
  if (stepIndex < 1 || !step || step->event != event) return;
  --stepIndex;
  if (enabled) stepTime = 0;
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
  if (enabled) stepTime += seconds;
}

// here once: the current step's box, text and arrows.
void TTutorial::Draw() {}
