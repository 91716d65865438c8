#pragma once
// The drink station, which fills a tray of drinks for the heroine (or the drink server) and then
// refills on a timer. The floor builds it at the layout's "drinkstation" point and switches it on
// in story levels with the layout mark "d"; the drinks upgrade switches it on in endless mode.
// Main thread only.
#include <array>
#include <memory>

#include "game/stations/refill_station.h"

namespace FW51 {
class TSound;
class TTexture;
}  // namespace FW51

class TDrinkStation : public TRefillStation {
 public:
  // With the restaurant folder for "%s", then "_a" (full), "_b" (glow) or "_c" (empty).
  static constexpr const char* kArt = "%sfurniture/drinkstation";
  static constexpr const char* kSounds[3] = {"audio/sfx/sfx_get_drinks_1_snd?group=0",
                                             "audio/sfx/sfx_get_drinks_2_snd?group=0",
                                             "audio/sfx/sfx_get_drinks_3_snd?group=0"};
  // The tap area reaches this far above and below the picture.
  static constexpr int kTapMargin = 10;

  explicit TDrinkStation(const FW51::TVec2& point);
  ~TDrinkStation() override;

  // Drinks ready at once while on: the drink server keeps the station full while on duty.
  void MakeReady();
  // A tray goes (to the heroine or the drink server): one of the three sounds, then refilling.
  void TakeDrinks();

  // While on, and only with all three pictures: the full station with its glow blinking twice a
  // second on the refill timer while drinks are ready, else the empty one.
  void Draw() override;
  // The full art centred on the point, 10 px taller above and below; (0, 0, 0, 0) without it.
  FW51::TRect GetBounds() override;

 protected:
  void TakeReadyItem() override { TakeDrinks(); }

 private:
  std::shared_ptr<FW51::TTexture> full;
  std::shared_ptr<FW51::TTexture> glow;
  std::shared_ptr<FW51::TTexture> empty;
  std::array<std::shared_ptr<FW51::TSound>, 3> sounds;
};
