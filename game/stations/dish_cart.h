#pragma once
// The dish cart: where the heroine drops dirty dishes and anything else she no longer needs, and
// the bus boy unloads. Its art fills with the loads and empties itself shortly after. The floor
// builds it at the layout's "dishcart" point. Main thread only.
#include <array>
#include <memory>

#include "game/stations/placed_station.h"

namespace FW51 {
class TAnimatedSprite;
class TSound;
}  // namespace FW51

class TDishCart : public TPlacedStation {
 public:
  static constexpr const char* kArt = "furniture/dishcart";
  static constexpr const char* kDishSounds[2] = {"audio/sfx/sfx_dish_dropoff_1_snd?group=0",
                                                 "audio/sfx/sfx_dish_dropoff_2_snd?group=0"};
  static constexpr const char* kDrinkSounds[2] = {"audio/sfx/sfx_dropoff_drinks_1_snd?group=0",
                                                  "audio/sfx/sfx_dropoff_drinks_2_snd?group=0"};
  // The bounds' left edge lies this far right of the art's.
  static constexpr int kLeftInset = 10;

  // At the point; the art is the layout's "dishcart" file, else kArt.
  explicit TDishCart(const FW51::TVec2& point);
  ~TDishCart() override;

  // Every level start: empty, frame 0.
  void Reset();
  // Once per step: the art moves on.
  void Tick();
  // The bus boy unloads: the loads join the cart's with a dish sound.
  void AddLoads(int count);
  // here once: dropping items, emptying and the pulse.

  // here once: the cart and its pulse.
  void Draw() override {}
  FW51::TRect GetBounds() override;

  int GetLoadCount() const { return loadCount; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetArt() const { return art; }

 private:
  // The cart shows how full it is; once full it starts its wait to be emptied.
  void ShowFill();

  std::shared_ptr<FW51::TAnimatedSprite> art;
  int loadCount = 0;
  float pulseTime = 0;
  float emptyTimer = 0;
  std::array<std::shared_ptr<FW51::TSound>, 2> dishSounds;
  std::array<std::shared_ptr<FW51::TSound>, 2> drinkSounds;
};
