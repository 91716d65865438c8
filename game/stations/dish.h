#pragma once
// The dish a party orders: a recipe loaded from a global Lua table (named after the dish type)
// with up to three cooking steps, an icon and the plate picture. One TDish travels the whole
// road of the order, owned by one holder at a time: the party, an order ticket in a hand, the
// oven, a food-counter slot, a hand as food, the table, a hand as dirty dishes, the dish cart.
#include <array>
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "game/stations/cooking_gesture.h"
#include "game/stations/plate_display.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

class TCookingStep;

class TDish {
 public:
  static constexpr int kMaxSteps = 3;
  // The dish loaded when a dish type has no table.
  static constexpr const char* kFallbackDish = "MinestroneSoupDish";
  // The kitchen's script: a global table per dish type, and "AllDish" for endless mode.
  static constexpr const char* kDishScript = "scripts/dishes.lua";
  // The step of FastForward's updates, seconds.
  static constexpr float kFastForwardStep = 0.015f;

  // Runs the kitchen's script in the game's script state, so that dishes can load; the game's
  // start-up calls it once. False, with a trace line, when the script is missing or fails.
  static bool LoadDishTables();

  TDish();
  ~TDish();
  TDish(const TDish&) = delete;
  TDish& operator=(const TDish&) = delete;

  // Fills the dish from the global table of that name; without one the name is traced and the
  // fallback dish is loaded instead (without that either, the dish stays empty). A step that
  // can never complete still loads, with a trace line naming the dish and the step.
  void Load(const FW51::str& name);
  // Updates the current step; true when it completed and the dish moved on. A dish without a
  // current step moves on at once. Never called on a finished dish.
  bool Update(float dt);
  // Hands the event to the current step; false without one.
  bool DispatchGesture(const TGestureEvent& event);
  // Shown by the cooking gesture window: true starts the current step's sound, false stops it.
  void SetShown(bool shown);
  bool IsShown() const { return shown; }
  void ResumeSound();
  void PauseSound();
  // Seconds: the sum of the steps' cooking times, and of their cooked times.
  float GetTotalTime() const;
  float GetCookedTime() const;
  // Updates of kFastForwardStep until the cooked time has reached the target (or the dish is
  // finished).
  void FastForward(float target);
  // The first ingredient's of the current step; "idle" without one.
  FW51::str GetGrannyAnim() const;
  int GetStepCount() const;
  void SetPortrait();
  void SetLandscape();
  bool IsLandscape() const { return landscape; }
  // The current step's background rectangle in window coordinates; empty without a step.
  FW51::TRect GetStepRect() const;
  // The current step in its own 2D pass.
  void DrawCurrentStep();
  // The icon at the point, at the scale; nothing without an icon.
  void DrawIcon(float x, float y, float scale);
  // Whether DrawIcon with these values shows the icon at the point, a pixel's centre.
  bool IsIconDrawnAt(float x, float y, float scale, const FW51::TVec2& point) const;

  bool IsFinished() const { return finished; }
  const FW51::str& GetName() const { return name; }
  // Same dish: same name, byte for byte.
  bool IsSameDish(const TDish& other) const { return name == other.name; }
  TPlateDisplay& GetPlate() { return plate; }
  const TPlateDisplay& GetPlate() const { return plate; }
  int GetCurrentStepIndex() const { return currentStep; }
  TCookingStep* GetCurrentStep() const;
  TCookingStep* GetStep(int index) const;
  const std::shared_ptr<FW51::TTexture>& GetIcon() const { return icon; }

 private:
  bool LoadTable(const FW51::str& tableName);
  void Advance();

  FW51::str name;
  int currentStep = 0;
  std::array<std::unique_ptr<TCookingStep>, kMaxSteps> steps;
  bool finished = false;
  std::shared_ptr<FW51::TTexture> icon;
  bool landscape = false;
  bool shown = false;
  TPlateDisplay plate;
};
