/*
 * Holds one cooked dish between its delivery and the heroine's pickup. PutFood fills the slot,
 * then either Use hands the dish over or Clear throws it away; hasFood, not the dish pointer,
 * marks the slot as occupied. After a Clear, thrownBounds and thrownSteps keep the old place
 * tappable while Tick counts down, so Tick must run once per step.
 */
#include "game/stations/food_station.h"

#include "game/sim/cosmetic_random.h"
#include "game/stations/carried_item.h"
#include "game/stations/dish.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "game/stations/tutorial_interface.h"
#include "render/draw_params.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"

TFoodStation::TFoodStation(int x, int y, const FW51::TVec2& standPoint_)
    : poof(MakeFloorSprite(kPoofArt)), position(x, y), standPoint(standPoint_) {
  for (size_t i = 0; i < readySounds.size(); ++i)
    readySounds[i] = FW51::TSound::Get(kReadySounds[i], false);
  pickupSound = FW51::TSound::Get(kPickupSound, false);
}

TFoodStation::~TFoodStation() = default;

void TFoodStation::PutFood(int id, std::unique_ptr<TDish> food) {
  tableId = id;
  dish = std::move(food);
  hasFood = true;
  // Ends an earlier dish's leftover tap window, which would otherwise reopen once this food is
  // picked up.
  thrownSteps = 0;
  // The low bit picks index 0 or 1.
  const auto& sound = readySounds[TCosmeticRandom::Next() & 1];
  if (sound) sound->Play(false, 0);
  poof->PlayAnimation(kPoofSequence);
}

void TFoodStation::Clear() {
  if (hasFood) {
    // Taken before dish.reset(), since GetBounds returns an empty rectangle without a dish.
    thrownBounds = GetBounds();
    thrownSteps = kThrownTapSteps;
    poof->PlayAnimation(kPoofSequence);
  }
  hasFood = false;
  dish.reset();
}

void TFoodStation::Tick() {
  poof->Advance();
  if (thrownSteps > 0) --thrownSteps;
}

void TFoodStation::Draw() {
  if (hasFood && dish)
    dish->GetPlate().Draw(static_cast<float>(position.x), static_cast<float>(position.y), 1.0f);
  if (!poof->IsAnimating(-1)) return;
  TFloorPass pass;
  poof->Draw(FW51::TDrawParams(FloatPoint(position), 1.0f, 1.0f, 0), -1);
}

FW51::TRect TFoodStation::GetBounds() {
  if (!dish) return FW51::TRect();
  const FW51::TRect plate = dish->GetPlate().GetBounds();
  // A plate of (-20, -10, 20, 10) at position (620, 226) gives (595, 196, 640, 256).
  return FW51::TRect(plate.left + position.x - 5, plate.top + position.y - 20,
                     plate.right + position.x, plate.bottom + position.y + 20);
}

FW51::TPoint TFoodStation::GetStandPoint() {
  return FW51::TPoint(static_cast<int>(standPoint.x), static_cast<int>(standPoint.y));
}

bool TFoodStation::HitTest(int, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) {
  if (outPart) *outPart = 0;
  if (!hasFood) return thrownSteps > 0 && thrownBounds.Contains(point);
  return HitTestBounds(point, ITutorial::Allows(tutorial, eTutorialFoodTaken, tableId), outPart);
}

bool TFoodStation::Use(TNelo* heroine, TScoreManager*, ITutorial* tutorial, int) {
  if (!heroine) return false;
  // The dish was thrown away meanwhile: its guests left.
  if (!hasFood) {
    heroine->ShowSign(eSignNothingWanted);
    return false;
  }
  // A refused take returns before hasFood changes, so the slot stays occupied and she can try
  // again.
  if (!heroine->TakeItem(eFood, tableId, 0, &dish)) return false;
  if (tutorial) tutorial->OnEvent(eTutorialFoodTaken, tableId);
  if (pickupSound) pickupSound->Play(false, 0);
  hasFood = false;
  return true;
}
