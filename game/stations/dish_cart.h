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

class TNelo;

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

  // Art frames: empty, one load, two or more; the frame after each is its highlighted look.
  static constexpr int kEmptyFrame = 0;
  static constexpr int kOneLoadFrame = 2;
  static constexpr int kFullFrame = 4;
  // A full cart empties itself once this many seconds have passed since it filled.
  static constexpr float kEmptyAfter = 1.0f;

  // Every level start: empty, frame 0. The pulse and the emptying timer keep their values.
  void Reset();
  // Once per step: the art moves on.
  void Tick();
  // Once per step: the pulse runs while a heroine carries dirty dishes; a full cart empties
  // itself a second after it filled (heroines: the two slots, the second may be null).
  void Update(float seconds, const std::array<TNelo*, 2>& heroines);
  // The bus boy unloads n loads: a dish sound and the fill frame.
  void AddLoads(int n);

  // While the tutorial allows dropping dishes, in the bounds.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // She drops everything she no longer needs, one load each: dirty dishes (their dishes
  // deleted), drinks, roses, a flying object, snacks and desserts. A drinks sound when drinks
  // went, else a dish sound; the fill frame in any case. True when anything went.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;
  // The cart; while the pulse runs, its highlighted look over it with an alpha that rises and
  // falls once a second.
  void Draw() override;
  FW51::TRect GetBounds() override;

  int GetLoadCount() const { return loadCount; }
  float GetPulseTime() const { return pulseTime; }
  float GetEmptyTimer() const { return emptyTimer; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetArt() const { return art; }

 private:
  // The frame the load count shows; a full cart starts its second again.
  void ShowFill();

  std::shared_ptr<FW51::TAnimatedSprite> art;
  int loadCount = 0;
  float pulseTime = 0;
  float emptyTimer = 0;
  std::array<std::shared_ptr<FW51::TSound>, 2> dishSounds;
  std::array<std::shared_ptr<FW51::TSound>, 2> drinkSounds;
};
