/*
 * Builds a dish from a global script table and works through its cooking steps in order.
 * LoadDishTables has to run first, since Load finds its tables among the globals that the script
 * leaves behind. Update drives the current step and moves on when it completes. Gestures, sound,
 * drawing and the granny animation go to that same step, so they all follow currentStep and have
 * nothing to act on once the dish is finished.
 */
#include "game/stations/dish.h"

#include <algorithm>

#include "core/format.h"
#include "core/system.h"
#include "game/stations/cooking_step.h"
#include "game/stations/cooking_support.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "script/lua_table.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;

namespace {

constexpr const char kIdle[] = "idle";
constexpr const char kNoDishTable[] = "Dish %s: no Lua table of that name; loading %s";
constexpr const char kNoDishScript[] = "Dishes: %s did not run; no dish can be cooked";
constexpr const char kStepNeverCompletes[] =
    "Dish %s: step %d has no ingredient that can finish; it never completes";

// Without a window manager or its script the result is null, so LoadTable treats a missing script
// state like a missing table.
TLuaTablePtr GlobalTable(const str& name) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  return TLuaTablePtr(script ? script->GetGlobalTable(name) : nullptr);
}

}  // namespace

bool TDish::LoadDishTables() {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (script && script->RunScript(kDishScript)) return true;
  FW51::TSystem::DebugOut(FW51::Format(kNoDishScript, str(kDishScript)));
  return false;
}

TDish::TDish() = default;

TDish::~TDish() = default;

void TDish::Load(const str& tableName) {
  if (LoadTable(tableName)) return;
  FW51::TSystem::DebugOut(FW51::Format(kNoDishTable, tableName, str(kFallbackDish)));
  // The comparison avoids a second, equally useless lookup when the fallback dish itself is the
  // one missing.
  if (!(tableName == str(kFallbackDish))) LoadTable(kFallbackDish);
}

bool TDish::LoadTable(const str& tableName) {
  const TLuaTablePtr table = GlobalTable(tableName);
  if (!table) return false;
  // Nothing is changed before the table is found, so a failed try leaves the dish untouched for
  // the fallback. The name is that of the table really loaded, and IsSameDish therefore sees a
  // replaced dish as the fallback dish.
  name = tableName;
  currentStep = 0;
  const TLuaTablePtr entries(table->GetTable("steps"));
  // Entries beyond kMaxSteps are ignored, so a table with five loads three. With no steps at all
  // the first Update finishes the dish and returns true.
  const int count = entries ? std::min(entries->GetCount(), kMaxSteps) : 0;
  for (int i = 0; i < count; ++i) {
    // Lua lists count from 1, so entry 1 goes into steps[0].
    const TLuaTablePtr entry(entries->GetTableAt(i + 1));
    if (!entry) continue;
    auto step = std::make_unique<TCookingStep>();
    step->Load(*entry);
    if (!step->CanComplete())
      FW51::TSystem::DebugOut(FW51::Format(kStepNeverCompletes, name, i + 1));
    steps[static_cast<size_t>(i)] = std::move(step);
  }
  const str iconName = table->GetString("icon", "");
  if (!iconName.IsEmpty()) icon = FW51::TTexture::Get(iconName);
  plate.Load(*table);
  return true;
}

TCookingStep* TDish::GetStep(int index) const {
  return index >= 0 && index < kMaxSteps ? steps[static_cast<size_t>(index)].get() : nullptr;
}

TCookingStep* TDish::GetCurrentStep() const { return GetStep(currentStep); }

bool TDish::Update(float dt) {
  if (finished) return false;
  TCookingStep* step = GetCurrentStep();
  if (step) {
    step->Update(dt);
    if (!step->IsComplete()) return false;
  }
  // Time left over in dt when a step completes is not passed on; the next step begins with the
  // next Update.
  Advance();
  return true;
}

void TDish::Advance() {
  ++currentStep;
  TCookingStep* next = GetCurrentStep();
  // GetStep gives null beyond the array: after three steps currentStep is 3, and the dish is
  // finished.
  if (!next) {
    finished = true;
    return;
  }
  // A dish that cooks unseen moves on silently, and SetShown(true) later resumes whichever step is
  // current then.
  if (shown) next->Resume();
}

bool TDish::DispatchGesture(const TGestureEvent& event) {
  TCookingStep* step = GetCurrentStep();
  return step && step->HandleGesture(event);
}

void TDish::SetShown(bool on) {
  shown = on;
  if (on) {
    ResumeSound();
  } else {
    PauseSound();
  }
}

void TDish::ResumeSound() {
  if (TCookingStep* step = GetCurrentStep()) step->Resume();
}

void TDish::PauseSound() {
  if (TCookingStep* step = GetCurrentStep()) step->Pause();
}

float TDish::GetTotalTime() const {
  float total = 0;
  for (const auto& step : steps) {
    if (step) total += step->GetCookTime();
  }
  return total;
}

float TDish::GetCookedTime() const {
  float total = 0;
  for (const auto& step : steps) {
    if (step) total += step->GetCookedTime();
  }
  return total;
}

void TDish::FastForward(float target) {
  // The remaining time is read once and then shrinks by a fixed amount, so the loop ends even if a
  // step's cooked time stands still. From 0 to a target of 0.1 it makes seven updates, 0.105 s in
  // all.
  for (float left = target - GetCookedTime(); left > 0 && !finished; left -= kFastForwardStep) {
    Update(kFastForwardStep);
  }
}

str TDish::GetGrannyAnim() const {
  const TCookingStep* step = GetCurrentStep();
  return step ? step->GetGrannyAnim() : str(kIdle);
}

int TDish::GetStepCount() const {
  return static_cast<int>(
      std::count_if(steps.begin(), steps.end(), [](const auto& step) { return step != nullptr; }));
}

void TDish::SetPortrait() {
  landscape = false;
  // Every loaded step is told, not just the current one, so later steps already have the right
  // layout when their turn comes.
  for (const auto& step : steps) {
    if (step) step->SetPortrait();
  }
}

void TDish::SetLandscape() {
  landscape = true;
  for (const auto& step : steps) {
    if (step) step->SetLandscape();
  }
}

FW51::TRect TDish::GetStepRect() const {
  const TCookingStep* step = GetCurrentStep();
  return step ? step->GetRect() : FW51::TRect();
}

void TDish::DrawCurrentStep() {
  TCookingStep* step = GetCurrentStep();
  if (!step) return;
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  step->Draw();
}

void TDish::DrawIcon(float x, float y, float scale) {
  if (icon) icon->DrawAt(x, y, 1.0f, scale, 0.0f, 0);
}

bool TDish::IsIconDrawnAt(float x, float y, float scale, const FW51::TVec2& point) const {
  // The position, alpha and scale must match those in DrawIcon, or the answer no longer fits the
  // picture on the screen.
  return icon && icon->IsDrawnAt(FW51::TDrawParams(FW51::TVec2(x, y), 1.0f, scale, 0), point);
}
