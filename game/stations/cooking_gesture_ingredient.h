#pragma once
// The ingredients of a cooking step. Each shows an animation, plays its sounds and an effect,
// and reacts to the gestures its slot lists. The timed kinds run their animation frame by frame
// over a cooking time; the right gestures make them run faster. A step is complete as soon as
// one of its ingredients has finished. Nothing is scored here and a wrong gesture costs nothing.
#include <cstdint>
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "game/stations/cooking_gesture.h"
#include "game/stations/instruction_panel.h"

namespace FW51 {
class TAnimatedSprite;
class TLuaTable;
class TSound;
class TSoundInstance;
class TTexture;
}  // namespace FW51

class TCookingStep;

// An ingredient's place in one orientation of the window (pixels; orientation in radians).
struct TSlotLayout {
  float x = 0;
  float y = 0;
  float backgroundX = 0;
  float backgroundY = 0;
  float orientation = 0;
  float effectX = 0;
  float effectY = 0;
};

class TCookingGestureIngredient {
 public:
  TCookingGestureIngredient();
  // Ends the loops it started: no loop outlives its ingredient.
  virtual ~TCookingGestureIngredient();
  TCookingGestureIngredient(const TCookingGestureIngredient&) = delete;
  TCookingGestureIngredient& operator=(const TCookingGestureIngredient&) = delete;

  // Seconds of cooking.
  virtual void Update(float dt);
  // The background, the animation, the how-to while the ingredient takes a gesture, the effect.
  virtual void Draw();
  // Plays sound 1 in a loop (once: a loop that plays already goes on).
  virtual void StartSound();
  virtual void Resume();
  // Seconds the ingredient takes untouched, and seconds of it done.
  virtual float GetCookTime();
  virtual float GetCookedTime();
  // The kind's own keys of the slot table.
  virtual void LoadParameters(const FW51::TLuaTable& slot);
  // True when the gesture finished the ingredient.
  virtual bool OnGesture(const TGestureEvent& event) = 0;
  // Whether the ingredient finishes at all (a step of ingredients that never finish never
  // completes).
  virtual bool CanFinish() const { return false; }

  // Layouts, the "ingredient" table, the gestures of the slot's "gesture" table, the panel,
  // then the kind's parameters.
  void Load(const FW51::TLuaTable& slot);
  // OnGesture when the event is one the ingredient reacts to; else false.
  bool TryGesture(const TGestureEvent& event);
  void EnableGestures(std::int32_t bits) { gestureMask |= bits; }
  // Reacts to nothing more, stops both sounds; true.
  bool Finish();
  void StopSounds();
  // The union of the animation's frames (x and y extents swapped when turned), moved to the
  // current layout's point.
  FW51::TRect GetBounds();
  void SetPortrait() { currentLayout = &portrait; }
  void SetLandscape() { currentLayout = &landscape; }

  bool IsFinished() const { return finished; }
  const FW51::str& GetGrannyAnim() const { return grannyAnim; }
  std::int32_t GetGestureMask() const { return gestureMask; }
  TCookingStep* GetOwnerStep() const { return ownerStep; }
  void SetOwnerStep(TCookingStep* step) { ownerStep = step; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetAnimation() const { return animation; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetEffect() const { return effect; }
  const std::shared_ptr<FW51::TTexture>& GetBackground() const { return background; }
  const std::shared_ptr<FW51::TSound>& GetSound1() const { return sound1; }
  const std::shared_ptr<FW51::TSound>& GetSound2() const { return sound2; }
  const TSlotLayout& GetCurrentLayout() const { return *currentLayout; }
  const TSlotLayout& GetPortraitLayout() const { return portrait; }
  const TSlotLayout& GetLandscapeLayout() const { return landscape; }
  bool IsEffectPending() const { return effectPending; }
  const TInstructionPanel& GetInstructionPanel() const { return panel; }

 protected:
  // The animation's current frame (0 without one) and its frame count, at least 1: an
  // animation without frames counts as one frame.
  int GetFrame() const;
  int GetFrameCount() const;
  void ShowFrame(int frame);
  // Starts the sound's loop unless the loop it started last still plays (or is paused).
  static void PlayLooping(const std::shared_ptr<FW51::TSound>& sound,
                          std::shared_ptr<FW51::TSoundInstance>& loop);
  static void StopSound(const std::shared_ptr<FW51::TSound>& sound);
  // The animation's frame and, for soup, its own angle instead of the layout's.
  void DrawAt(float rotation);

  TCookingStep* ownerStep = nullptr;
  std::int32_t gestureMask = 0;
  std::shared_ptr<FW51::TTexture> background;
  std::shared_ptr<FW51::TAnimatedSprite> animation;
  std::shared_ptr<FW51::TSound> sound1;
  std::shared_ptr<FW51::TSound> sound2;
  // The loops of the two sounds it started last.
  std::shared_ptr<FW51::TSoundInstance> loop1;
  std::shared_ptr<FW51::TSoundInstance> loop2;
  std::shared_ptr<FW51::TAnimatedSprite> effect;
  bool finished = false;
  TInstructionPanel panel;
  bool effectPending = false;
  FW51::str grannyAnim;
  TSlotLayout portrait;
  TSlotLayout landscape;
  TSlotLayout* currentLayout = &portrait;

 private:
  void LoadIngredientTable(const FW51::TLuaTable& ingredient);
};

// "Spice": its gesture unlocks taps for another slot of its step; it never finishes.
class TPowerUpIngredient : public TCookingGestureIngredient {
 public:
  void Update(float dt) override;
  void LoadParameters(const FW51::TLuaTable& slot) override;
  bool OnGesture(const TGestureEvent& event) override;
  // 0-based slot of the same step; -1 at construction, -2 without "powerupIndex".
  int GetTargetSlot() const { return targetSlot; }

 private:
  int targetSlot = -1;
};

class TTimedIngredient : public TCookingGestureIngredient {
 public:
  // Moves one frame on per whole frame interval; finishes at the end of the last one.
  void Update(float dt) override;
  float GetCookTime() override { return time; }
  float GetCookedTime() override;
  // "time" (0 or less: finished from the start) and "timeBonus".
  void LoadParameters(const FW51::TLuaTable& slot) override;
  bool CanFinish() const override { return true; }

  float GetTime() const { return time; }
  float GetFrameInterval() const { return frameInterval; }
  float GetFrameTimer() const { return frameTimer; }
  float GetTimeBonus() const { return timeBonus; }

 protected:
  float time = 0;
  float frameInterval = 0;
  float frameTimer = 0;
  float timeBonus = 0;
};

// "Soup": turns on its own and faster while the finger circles it the right way.
class TSoupIngredient : public TTimedIngredient {
 public:
  // Radians a second it turns on its own, and per accepted stirring sample.
  static constexpr float kTurnPerSecond = 0.7853982f;
  static constexpr float kTurnPerStir = 0.19634955f;

  void Update(float dt) override;
  void Draw() override;
  // Also the centre of its portrait bounds and "direction" (1 clockwise, -1 counter-clockwise).
  void LoadParameters(const FW51::TLuaTable& slot) override;
  bool OnGesture(const TGestureEvent& event) override;

  float GetAngle() const { return angle; }
  int GetDirection() const { return direction; }
  const FW51::TPoint& GetCentre() const { return centre; }

 private:
  void Stir(const FW51::TPoint& point);

  float angle = 0;
  int direction = 0;
  FW51::TPoint lastPoint;
  FW51::TPoint centre;
};

// "Fried": cooks faster while held (from a long press's begin to its end).
class TFriedIngredient : public TTimedIngredient {
 public:
  void Update(float dt) override;
  void Resume() override;
  bool OnGesture(const TGestureEvent& event) override;
  bool IsFrying() const { return frying; }

 private:
  bool frying = false;
};

// "Chopped": each chop shows the next frame; a chop on the last frame finishes it.
class TChoppedIngredient : public TTimedIngredient {
 public:
  bool OnGesture(const TGestureEvent& event) override;
};

// "Acceleration": each gesture adds the time bonus.
class TAccelerationIngredient : public TTimedIngredient {
 public:
  bool OnGesture(const TGestureEvent& event) override;
};

// The ingredient of a slot table's "ingredient" table by its "ingredientType", owned by the
// step; null without that table or for another type. Not loaded yet.
std::unique_ptr<TCookingGestureIngredient> CreateIngredient(TCookingStep* step,
                                                            const FW51::TLuaTable& slot);
