#pragma once
// One slot of the food counter, where the oven puts a cooked dish for the heroine to pick up.
// The floor builds one slot per "foodstation" entry of the restaurant's layout at every level
// start. Food arriving plays a sound and a puff of steam. Main thread only.
#include <array>
#include <memory>

#include "core/rect.h"
#include "core/vec.h"
#include "game/stations/station.h"

namespace FW51 {
class TAnimatedSprite;
class TSound;
}  // namespace FW51

class TDish;

class TFoodStation : public IStation {
 public:
  static constexpr const char* kPoofArt = "ui/foodpoof.xml";
  static constexpr const char* kPoofSequence = "main";
  static constexpr const char* kReadySounds[2] = {"audio/sfx/sfx_food_ready_1_snd?group=0",
                                                  "audio/sfx/sfx_food_ready_2_snd?group=0"};
  static constexpr const char* kPickupSound = "audio/sfx/sfx_pickup_food_1_snd?group=0";

  TFoodStation(int x, int y, const FW51::TVec2& standPoint);
  ~TFoodStation() override;

  // The slot owns the dish from now on; one of the two ready sounds plays and the steam puffs.
  void PutFood(int tableId, std::unique_ptr<TDish> dish);
  // Its guests left: the dish goes in a puff, and for a moment a tap on where it lay still
  // reaches the slot, so that a click too late says the dish went.
  void Clear();
  // Steps a tap on a thrown dish's place still reaches the slot.
  static constexpr int kThrownTapSteps = 75;
  bool HasFood() const { return hasFood; }
  // The table the food is for; -1 while the slot has had none.
  int GetTableId() const { return tableId; }
  TDish* GetDish() const { return dish.get(); }
  // Once per step: the steam moves on.
  void Tick();

  int GetSortKey() override { return 0; }
  // The dish's plate at the slot, and the steam while it puffs; nothing while empty.
  void Draw() override;
  // The plate's frames at the slot, 5 px wider on the left and 20 px taller above and below;
  // the empty rectangle while the slot has no dish.
  FW51::TRect GetBounds() override;
  FW51::TPoint GetStandPoint() override;
  // Refused while empty (but for a moment after its dish was thrown away), or unless the tutorial allows taking this table's food.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // The heroine takes the dish when a hand is free (tutorial event 7, the pickup sound).
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

  const FW51::TPoint& GetPosition() const { return position; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetPoof() const { return poof; }

 private:
  std::shared_ptr<FW51::TAnimatedSprite> poof;
  FW51::TPoint position;
  FW51::TVec2 standPoint;
  std::array<std::shared_ptr<FW51::TSound>, 2> readySounds;
  std::shared_ptr<FW51::TSound> pickupSound;
  bool hasFood = false;
  // Where the thrown dish lay and the steps it still takes taps there.
  FW51::TRect thrownBounds;
  int thrownSteps = 0;
  int tableId = -1;
  std::unique_ptr<TDish> dish;
};
