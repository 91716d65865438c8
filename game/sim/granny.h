#pragma once
// The scenery animator: a character in the kitchen area whose animations follow the cooking.
// The oven asks it to play the gesture of the dish being cooked and sends it back to idle when
// nothing cooks. Configured by the Lua table "GrannyConfig", read at every level reset; entries
// of earlier loads stay. The floor embeds it. Main thread only.
#include <map>
#include <memory>

#include "core/str.h"
#include "core/vec.h"

namespace FW51 {
class TAnimatedSprite;
}  // namespace FW51

struct TGrannyAnim {
  std::shared_ptr<FW51::TAnimatedSprite> sprite;
  FW51::TVec2 position;
};

class TGranny {
 public:
  static constexpr const char* kConfigTable = "GrannyConfig";
  static constexpr const char* kDefaultIdle = "idle";
  static constexpr float kDefaultIdleDelay = 5.0f;
  static constexpr const char* kNoConfigLine =
      "Scenery animator: no table \"GrannyConfig\"; nothing to animate";

  TGranny();
  ~TGranny();
  TGranny(const TGranny&) = delete;
  TGranny& operator=(const TGranny&) = delete;

  // Reads "GrannyConfig" and selects the idle animation. Without the table (or with something
  // else under its name) nothing is selected and a trace line says so.
  void Load();
  // The gesture's animation from its start; a gesture it does not have selects the idle
  // animation without starting it.
  void PlayGesture(const FW51::str& gesture);
  void ReturnToIdle();
  // One step: the idle animation replays once its delay has run out; a gesture loops.
  void Update(float seconds);
  // Once per step, after Update: the current sprite moves on.
  void Tick();
  // The current animation at its place; nothing without one.
  void Draw();

  const TGrannyAnim* GetCurrent() const { return current; }
  const TGrannyAnim* Find(const FW51::str& gesture) const;
  bool IsIdle() const { return idle; }
  float GetIdleTimer() const { return idleTimer; }
  const FW51::str& GetIdleName() const { return idleName; }
  float GetIdleDelay() const { return idleDelay; }
  size_t GetAnimationCount() const { return animations.size(); }

 private:
  std::map<FW51::str, std::unique_ptr<TGrannyAnim>> animations;
  TGrannyAnim* current = nullptr;
  bool idle = false;
  FW51::str idleName;
  float idleTimer = 0;
  float idleDelay = 0;
};
