#pragma once
// The bus boy, a helper the phone hires: he collects checks and carries dirty dishes to the dish
// cart for his duty time. The floor owns him. Main thread only.
#include <memory>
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
class TBar;
class TEatingStation;

// The body of a helper who walks on the floor by himself (the bus boy, the drink server): upper
// and lower halves, an idle figure and the poof he comes and goes with, his path, his walking
// speed ("waiterSpeed" of the globals, px/s), and what he carries.
class THelperBody : public TSortedObject {
 public:
  static constexpr float kDefaultSpeed = 300.0f;
  // Helpers keep this far (px) from tables on either side.
  static constexpr int kPathMargin = 5;

  // Every level start: idle, off duty, no target, the poof stopped, no path; the loads stay.
  virtual void Reset();
  // Once per step: his sprites move on.
  void Tick();
  // His path grid blocks every table and the bar (may be null), 5 px wider on either side.
  void RebuildPathGrid(const std::vector<TEatingStation*>& tables, TBar* bar);
  void SetAreaBlocked(const FW51::TRect& rect, int blocked);

  int GetSortKey() override { return static_cast<int>(position.y); }
  // here once: his halves, his idle figure, what he carries and the poof.
  void Draw() override {}
  // The idle figure's frames at his position.
  FW51::TRect GetBounds() override;

  bool IsOnDuty() const { return onDuty; }
  float GetSpeed() const { return speed; }
  int GetLoads() const { return loads; }
  const FW51::TVec2& GetPosition() const { return position; }
  TEatingStation* GetTarget() const { return target; }
  TPathFinder& GetPathFinder() { return pathFinder; }

 protected:
  THelperBody(const TiXmlDocument* globals, const char* folder, const char* poofArt,
              const FW51::str& propArt);
  ~THelperBody();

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
  // here once: his duty, his rounds of the tables and the dish cart.
};
