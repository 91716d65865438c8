#pragma once
// A prop that sails across the restaurant, hits a table and spills it, bounces twice and comes
// to rest on the floor, where the heroine can pick it up and take it to the dish cart. The floor
// keeps the flying objects in its list and its station list. Main thread only.
#include <memory>

#include "core/vec.h"
#include "game/stations/station.h"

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

  // here once: its flight, the spill, the bounces and being picked up.

  int GetSortKey() override { return kSortKey; }
  // here once: the spinning prop.
  void Draw() override {}
  // The art centred on the position; the empty rectangle there without art.
  FW51::TRect GetBounds() override;
  FW51::TPoint GetStandPoint() override;
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

  int GetPhase() const { return phase; }
  bool IsTaken() const { return taken; }
  const FW51::TVec2& GetPosition() const { return position; }
  TEatingStation* GetTarget() const { return target; }

 private:
  int phase = 0;
  FW51::TVec2 position;
  float spin = 0;
  bool taken = false;
  TEatingStation* target = nullptr;
  std::shared_ptr<FW51::TTexture> art;
};
