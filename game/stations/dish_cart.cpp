#include "game/stations/dish_cart.h"

#include "game/sim/cosmetic_random.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"

namespace {

// The art's frames of a cart with one load and with two or more.
constexpr int kOneLoadFrame = 2;
constexpr int kFullFrame = 4;

FW51::str CartArt() {
  const FW51::str file =
      TRestaurantLayout::GetStationFile(TRestaurantLayout::GetInstance(), eDishCart);
  return file.IsEmpty() ? FW51::str(TDishCart::kArt) : file;
}

}  // namespace

TDishCart::TDishCart(const FW51::TVec2& at)
    : TPlacedStation(at, eDishCart), art(MakeFloorSprite(CartArt())) {
  for (size_t i = 0; i < dishSounds.size(); ++i) {
    dishSounds[i] = FW51::TSound::Get(kDishSounds[i], false);
    drinkSounds[i] = FW51::TSound::Get(kDrinkSounds[i], false);
  }
}

TDishCart::~TDishCart() = default;

void TDishCart::Reset() {
  loadCount = 0;
  art->SetFrame(0);
}

void TDishCart::Tick() { art->Advance(); }

FW51::TRect TDishCart::GetBounds() {
  FW51::TRect bounds = SpriteBoundsAt(art, WholePoint(point));
  bounds.left += kLeftInset;
  return bounds;
}

void TDishCart::AddLoads(int count) {
  loadCount += count;
  if (const auto& sound = dishSounds[TCosmeticRandom::Next() & 1]) sound->Play(false, 0);
  ShowFill();
}

void TDishCart::ShowFill() {
  if (loadCount == 1) {
    art->SetFrame(kOneLoadFrame);
  } else if (loadCount >= 2) {
    art->SetFrame(kFullFrame);
    emptyTimer = 0;
  }
}
