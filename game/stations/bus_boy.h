#pragma once
// The bus boy, a helper the phone hires: he collects checks and carries dirty dishes to the dish
// cart for his duty time. The floor owns him. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"
#include "game/sim/path_finder.h"
#include "game/stations/sorted_object.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TiXmlDocument;
class IStation;
class TDishCart;
class TEatingStation;

// The body of a helper who walks on the floor by himself (the bus boy, the drink server): upper
// and lower halves, an idle figure and the poof he comes and goes with, his path, his walking
// speed ("waiterSpeed" of the globals, px/s), and what he carries. He comes in with a poof, works
// for his duty time and leaves with a poof once the time is up and his hands are empty.
class THelperBody : public TSortedObject {
 public:
  static constexpr float kDefaultSpeed = 300.0f;
  // Helpers keep this far (px) from tables on either side.
  static constexpr int kPathMargin = 5;
  // His shoes, relative to his position (the line his feet stand on), kPathMargin wider on
  // either side: what keeps off the furniture and the guests.
  static constexpr FW51::TRect kFeet{-11 - kPathMargin, -7, 12 + kPathMargin, 1};
  static constexpr int kMaxLoads = 2;

  // Every level start: idle, off duty, no target, the poof stopped, no path; the loads stay.
  virtual void Reset();
  // On duty at the point for the seconds, arriving with a poof there.
  void StartDuty(float x, float y, float seconds);
  // Once per step: his sprites move on.
  void Tick();
  // His path grid blocks every place where his feet would touch one of the obstacles (the
  // islands of the tables and their guests, the bar, the stations on the floor). Walking, he
  // takes the way round them to where he was going.
  void SetFloorObstacles(const std::vector<FW51::TRect>& obstacles);

  int GetSortKey() override { return static_cast<int>(position.y); }
  // On duty his idle figure while it plays, else his halves (mirrored facing left) with what he
  // carries at the upper half's hand points; the poof while it plays.
  void Draw() override;
  // The idle figure's frames at his position.
  FW51::TRect GetBounds() override;

  bool IsOnDuty() const { return onDuty; }
  float GetDutyTime() const { return dutyTime; }
  float GetSpeed() const { return speed; }
  int GetLoads() const { return loads; }
  int GetFacing() const { return facing; }
  const FW51::TVec2& GetPosition() const { return position; }
  const FW51::TVec2& GetPoofPosition() const { return poofPosition; }
  TEatingStation* GetTarget() const { return target; }
  TPathFinder& GetPathFinder() { return pathFinder; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetUpper() const { return upper; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetLower() const { return lower; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetIdle() const { return idle; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetPoof() const { return poof; }
  const std::shared_ptr<FW51::TTexture>& GetProp() const { return prop; }

 protected:
  THelperBody(const TiXmlDocument* globals, const char* folder, const char* poofArt,
              const FW51::str& propArt);
  ~THelperBody();

  // Counts the duty time down; true when he left this step (time up, hands empty).
  bool CountDuty(float seconds);
  // A path from his position to the point.
  void SetOutFor(const FW51::TPoint& point);
  // A path to where he stands to use the station: where the heroine would stand, coming from
  // where he is, his feet on the line hers stand on there.
  void SetOutFor(IStation& station);
  // One step along his path, turning his halves to the way he walks; true on arrival.
  bool WalkStep(float seconds);
  // The target is still one of the floor's eating stations.
  bool IsListed(const std::vector<TEatingStation*>& stations) const;
  void PlayIdle();
  // Standing with what he carries: the upper half's pose for one load or two over the standing
  // lower half; with nothing the idle figure.
  void StandWithLoads(const char* const* holdingUpper);

  bool onDuty = false;
  float dutyTime = 0;
  bool returning = false;
  int facing = 0;
  std::shared_ptr<FW51::TAnimatedSprite> upper;
  std::shared_ptr<FW51::TAnimatedSprite> lower;
  std::shared_ptr<FW51::TAnimatedSprite> idle;
  std::shared_ptr<FW51::TAnimatedSprite> poof;
  FW51::TVec2 poofPosition;
  std::shared_ptr<FW51::TTexture> prop;
  TPathFinder pathFinder;
  // Where his walk ends.
  FW51::TVec2 walkGoal;
  FW51::TVec2 position;
  float speed = kDefaultSpeed;
  int loads = 0;
  TEatingStation* target = nullptr;
};

class TBusBoy final : public THelperBody {
 public:
  static constexpr const char* kFolder = "people/busser/";
  static constexpr const char* kPoofArt = "ui/personpoof.xml";

  explicit TBusBoy(const TiXmlDocument* globals);
  ~TBusBoy();

  // One step: he collects the check of a party waiting for it, or takes the dishes of a dirty
  // free table (up to two loads), and carries them to the dish cart (may be null).
  void Update(float seconds, const std::vector<TEatingStation*>& stations, TDishCart* dishCart);
  bool IsReturning() const { return returning; }

 private:
  // Where he last stopped at the dish cart: standing there with nothing to do, he waits.
  std::optional<FW51::TVec2> waitSpot;
};
