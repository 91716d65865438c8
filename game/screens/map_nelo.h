#pragma once
// The heroine on the restaurant map (window type "MapNelo", named "mapnelo" in the map's
// screen): owns and draws her figure, walks her towards a target at a set speed with a flourish
// chosen by the direction of each new walk (its sound 10 animation ticks later), plays an idle
// animation when she has stood still long enough, and does a backflip when tapped. The map
// drives her (SetTarget, SetPosition, DoBackflip, CheckTap); her own task on the platform's
// task list steps the walk every 16 ms. She stays where she is until a position other than
// (0, 0) is set. Her window lies at (0, 0) of its parent, so her coordinates are the parent's.
// Her children are the map's scenery she can walk behind (copies of the trees the map draws
// under her): each shows over her while her feet stand above its bottom edge, so that she walks
// behind a tree or in front of it by the line of her feet. Lua global: SkipFirstFrame() leaves
// her out of the next frame. Main thread only.
#include <memory>

#include "core/random.h"
#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "game/screens/screen_identity.h"
#include "script/anim_task.h"

namespace FW51 {
class TSound;
}

class TMapNelo;
class TNelo;

// Steps her walk every 16 ms on the platform's millisecond clock.
class TMapNeloTask : public FW51::TAnimTask {
 public:
  explicit TMapNeloTask(TMapNelo* nelo) : nelo(nelo) {}
  bool Run() override;

 private:
  TMapNelo* nelo;
};

class TMapNelo : public TScreenIdentity<TMapNelo> {
 public:
  static constexpr const char* kClassName = "TMapNelo";
  static constexpr const char* kTypeName = "MapNelo";
  static constexpr float kDefaultSpeed = 180.0f;
  static constexpr float kFastSpeed = 225.0f;
  static constexpr int kStepMs = 16;
  static constexpr int kIdleReset = 3000;
  static constexpr int kSoundTicks = 10;
  static constexpr int kBackflipSoundTicks = 15;
  static constexpr const char* kMovingLine = "Setting to eMoving";

  // One row of the flourishes, chosen by the walk's direction.
  struct TFlourish {
    float below;  // the row holds angles below this (radians)
    const char* animation;
    int mirrored;
    int startDelay;  // steps
    bool speedUp;    // 180 px/s becomes 225
    const char* sound;
  };

  TMapNelo();
  // Takes her task off the platform's list.
  ~TMapNelo() override;

  // Lies at (0, 0) of its parent.
  void Init(const FW51::TWindowStyle& style) override;
  // Starts her task and the window's animation, both every 16 ms.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // Her figure, unless the frame is skipped.
  void Draw() override;
  // Handed to the map ("chooserestaurant" under the parent); false without one.
  bool OnMessage(FW51::TMessage* message) override;
  // The flourish's sound, the idle animations and her animation clock.
  bool Animate() override;

  void SetTarget(int x, int y, float speed);
  void SetPosition(const FW51::TVec2& point);
  // Nothing while she is busy.
  void DoBackflip();
  // A point (map coordinates) on her figure starts a backflip.
  void CheckTap(const FW51::TPoint& point);
  // One step of her walk at the platform time now (ms); always true.
  virtual bool Step(uint32_t now);

  // The flourish of a walk in this direction (radians, y growing downwards).
  static const TFlourish& FindFlourish(float angle);
  static void SkipFirstFrame();

  const FW51::TVec2& GetPosition() const { return position; }
  FW51::TPoint GetTarget() const { return FW51::TPoint(targetX, targetY); }
  float GetSpeed() const { return speed; }
  int GetBusy() const { return busy; }
  int GetStartDelay() const { return startDelay; }
  int GetSoundCountdown() const { return soundCountdown; }
  int GetIdleTimer() const { return idleTimer; }
  const std::shared_ptr<FW51::TSound>& GetFlourishSound() const { return flourishSound; }
  TNelo* GetFigure() const { return figure.get(); }
  const TMapNeloTask* GetTask() const { return task; }

 private:
  void PlayFlourishSound(const char* name);
  // Shows each child that stands in front of her feet and hides the others.
  void UpdateScenery();

  int targetX = 0;
  int targetY = 0;
  FW51::TVec2 position;
  std::unique_ptr<TNelo> figure;
  int idleTimer = kIdleReset;
  uint32_t previousStep = 0;
  FW51::TRandom random;
  uint32_t previousTick = 0;
  // Owned by the platform's task list while it is there.
  TMapNeloTask* task = nullptr;
  int busy = 0;
  int startDelay = 0;
  float speed = kDefaultSpeed;
  std::shared_ptr<FW51::TSound> flourishSound;
  int soundCountdown = -1;
};
