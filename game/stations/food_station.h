#pragma once
// One slot of the food counter, where the oven puts a cooked dish for the heroine to pick up.
// The floor builds one slot per "foodstation" entry of the restaurant's layout at every level
// start. Main thread only.
#include <memory>

#include "core/rect.h"
#include "core/vec.h"
#include "game/stations/station.h"

class TDish;

class TFoodStation : public IStation {
 public:
  TFoodStation(int x, int y, const FW51::TVec2& standPoint);
  ~TFoodStation() override;

  // The slot owns the dish from now on.
  void PutFood(int tableId, std::unique_ptr<TDish> dish);
  // Empties the slot; its dish is deleted.
  void Clear();
  bool HasFood() const { return hasFood; }
  // The table the food is for; -1 while the slot has had none.
  int GetTableId() const { return tableId; }
  TDish* GetDish() const { return dish.get(); }

  int GetSortKey() override { return 0; }
  // here once: the dish's plate and the poof.
  void Draw() override {}
  FW51::TRect GetBounds() override;
  FW51::TPoint GetStandPoint() override;
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

 private:
  FW51::TPoint position;
  FW51::TVec2 standPoint;
  bool hasFood = false;
  int tableId = -1;
  std::unique_ptr<TDish> dish;
};
