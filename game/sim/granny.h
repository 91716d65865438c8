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

  TGranny();
  ~TGranny();
  TGranny(const TGranny&) = delete;
  TGranny& operator=(const TGranny&) = delete;

  // Reads "GrannyConfig" (nothing without it) and selects the idle animation.
  void Load();
  // The gesture's animation from its start; a gesture it does not have selects the idle
  // animation without starting it.
  void PlayGesture(const FW51::str& gesture);
  void ReturnToIdle();
  // Once per step: the current sprite moves on.
  void Tick();
  // here once: replaying the idle animation after its delay and looping gestures; drawing.

  const TGrannyAnim* GetCurrent() const { return current; }
  bool IsIdle() const { return idle; }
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
