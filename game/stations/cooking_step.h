#pragma once
// One cooking step of a dish: a background picture and up to three ingredient slots. The step
// is complete as soon as one of its ingredients has finished.
#include <array>
#include <cstdint>
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "game/stations/cooking_gesture.h"

namespace FW51 {
class TLuaTable;
class TTexture;
}  // namespace FW51

class TCookingGestureIngredient;

class TCookingStep {
 public:
  static constexpr int kSlotCount = 3;
  // In portrait the background is drawn a quarter turn round and moved by this vector.
  static constexpr float kPortraitOffsetX = 85.0f;
  static constexpr float kPortraitOffsetY = -87.0f;
  static constexpr float kQuarterTurn = 1.5707964f;

  TCookingStep();
  ~TCookingStep();
  TCookingStep(const TCookingStep&) = delete;
  TCookingStep& operator=(const TCookingStep&) = delete;

  // "background" with its centre ("backgroundX", "backgroundY"; half its size by default) and
  // the ingredients of the first three "slots" entries.
  void Load(const FW51::TLuaTable& step);
  // Every ingredient, in slot order.
  void Update(float dt);
  // Starts the first ingredient's sound.
  void Resume();
  // Stops every ingredient's sounds.
  void Pause();
  // Offers the event to the ingredients (a point gesture only to those under its point, but a
  // press's end also to those its beginning reached, wherever it ends); true when it was offered
  // to at least one.
  bool HandleGesture(const TGestureEvent& event);
  bool IsComplete() const;
  // Whether any ingredient can finish, so the step can complete.
  bool CanComplete() const;
  // Adds gestures to the ingredient of a slot (0 to 2); nothing for an empty or other slot.
  void EnableGestures(int slot, std::int32_t bits);
  // The largest of 0 and the ingredients' times.
  float GetCookTime() const;
  float GetCookedTime() const;
  // The first ingredient's; "idle" without one.
  FW51::str GetGrannyAnim() const;
  void SetPortrait();
  void SetLandscape();
  bool IsLandscape() const { return landscape; }
  // The background's rectangle in window coordinates for the current layout.
  FW51::TRect GetRect() const;
  // The background, then the ingredients; the caller opens the 2D pass.
  void Draw();

  TCookingGestureIngredient* GetSlot(int slot) const;
  const std::shared_ptr<FW51::TTexture>& GetBackground() const { return background; }
  float GetBackgroundX() const { return backgroundX; }
  float GetBackgroundY() const { return backgroundY; }

 private:
  std::array<std::unique_ptr<TCookingGestureIngredient>, kSlotCount> slots;
  // The slots the press going on began on: its end reaches them even off the dish, so a hold
  // never outlives the finger.
  std::array<bool, kSlotCount> pressed{};
  std::shared_ptr<FW51::TTexture> background;
  float backgroundX = 0;
  float backgroundY = 0;
  bool landscape = false;
};
