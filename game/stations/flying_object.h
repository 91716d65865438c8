#pragma once
// A prop that sails across the restaurant, hits a table and spills it, bounces twice and comes
// to rest on the floor, where the heroine can pick it up and take it to the dish cart. The floor
// keeps the flying objects in its list and its station list. Main thread only.
#include <memory>
#include <optional>

#include "core/vec.h"
#include "game/stations/station.h"
#include "render/draw_params.h"

namespace FW51 {
class TTexture;
}  // namespace FW51

class TEatingStation;

class TFlyingObject : public IStation {
 public:
  // Under the restaurant folder.
  static constexpr const char* kArt = "props/flyingobject";
  static constexpr int kSortKey = 800;

  TFlyingObject(const FW51::TVec2& start, TEatingStation* target);
  ~TFlyingObject() override;

  // Pixels a second along each leg, and the spin of the art, radians a second (two turns).
  static constexpr float kSpeed = 200.0f;
  static constexpr float kSpinSpeed = 4.0f * 3.14159265f;
  // The bounce points after the table, from its number point.
  static constexpr int kBounceX[2] = {30, 60};
  static constexpr int kBounceY[2] = {-20, 50};
  enum EPhase : int { ePhaseToTable, ePhaseFirstBounce, ePhaseSecondBounce, ePhaseResting };

  // Moves it toward its way-point at a steady speed, never past it, and spins it; reaching the
  // table spills it; it comes to rest upright, and resting it does nothing. A way-point reached
  // exactly at the start of a tick moves it on to the next leg without moving or spinning it.
  void Update(float dt);
  // The way-point of the current leg (the resting point while resting).
  FW51::TVec2 GetWayPoint() const;
  // Where it comes to rest: the second bounce from the table's number point, unless a spot of
  // its own was given (the floor gives one clear of the tables, so that it lies on the floor).
  FW51::TVec2 GetRestingPoint() const;
  // At rest already, it moves there.
  void SetRestingPoint(const FW51::TVec2& point);
  // Where it lies (or will) once at rest: its art's size centred on the resting point.
  FW51::TRect GetRestingBounds() const;

  int GetSortKey() override { return kSortKey; }
  // The spinning prop; nothing once taken.
  void Draw() override;
  // The art centred on the position; the empty rectangle there without art.
  FW51::TRect GetBounds() override;
  FW51::TPoint GetStandPoint() override;
  // Only while it rests on the floor, not taken, and only where its turned picture is drawn.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // Into one of the heroine's hands; false (it stays) with every hand full.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

  int GetPhase() const { return phase; }
  bool IsTaken() const { return taken; }
  bool IsInTheAir() const { return phase < ePhaseResting; }
  const FW51::TVec2& GetPosition() const { return position; }
  float GetSpin() const { return spin; }
  TEatingStation* GetTarget() const { return target; }

 private:
  // Where and how turned its picture is drawn.
  FW51::TDrawParams DrawParams() const;

  int phase = 0;
  FW51::TVec2 position;
  float spin = 0;
  bool taken = false;
  TEatingStation* target = nullptr;
  std::optional<FW51::TVec2> restingPoint;
  std::shared_ptr<FW51::TTexture> art;
};
