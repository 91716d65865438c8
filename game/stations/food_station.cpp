#include "game/stations/food_station.h"

#include "game/stations/carried_item.h"
#include "game/stations/dish.h"
#include "game/stations/nelo.h"
#include "game/stations/tutorial_interface.h"

TFoodStation::TFoodStation(int x, int y, const FW51::TVec2& standPoint_)
    : position(x, y), standPoint(standPoint_) {}

TFoodStation::~TFoodStation() = default;

void TFoodStation::PutFood(int id, std::unique_ptr<TDish> food) {
  tableId = id;
  dish = std::move(food);
  hasFood = true;
  // here once: the food-ready sound and the poof.
}

void TFoodStation::Clear() {
  hasFood = false;
  dish.reset();
}

FW51::TRect TFoodStation::GetBounds() {
  if (!dish) return FW51::TRect();
  const FW51::TRect plate = dish->GetPlate().GetBounds();
  return FW51::TRect(plate.left + position.x - 5, plate.top + position.y - 20,
                     plate.right + position.x, plate.bottom + position.y + 20);
}

FW51::TPoint TFoodStation::GetStandPoint() {
  return FW51::TPoint(static_cast<int>(standPoint.x), static_cast<int>(standPoint.y));
}

bool TFoodStation::HitTest(int, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) {
  return HitTestBounds(point, ITutorial::Allows(tutorial, eTutorialFoodTaken, tableId) && hasFood,
                       outPart);
}

bool TFoodStation::Use(TNelo* heroine, TScoreManager*, ITutorial* tutorial, int) {
  if (!hasFood || !heroine || !heroine->TakeItem(eFood, tableId, 0, &dish)) return false;
  if (tutorial) tutorial->OnEvent(eTutorialFoodTaken, tableId);
  // here once: the pickup sound.
  hasFood = false;
  return true;
}
