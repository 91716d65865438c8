/*
 * Gathers what the heroines drop and the bus boy unloads into one load count, and shows it as a
 * frame of the cart's art. Use and AddLoads raise the count and end in ShowFill, which picks the
 * frame and restarts the emptying timer of a full cart. Update runs that timer, and also the pulse
 * time that Draw turns into the highlight's alpha.
 */
#include "game/stations/dish_cart.h"

#include <algorithm>

#include "game/sim/restaurant_layout.h"
#include "game/stations/carried_item.h"
#include "game/stations/dish.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "game/stations/tutorial_interface.h"
#include "render/draw_params.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"

namespace {

// What the heroine leaves at the cart, in the order she drops it.
constexpr int kDroppedKinds[] = {eDirtyDishes, eDrinks, eRose,   eFlyingObject,
                                 eSnack,       eSnack2, eDessert};

FW51::str CartArt() {
  const FW51::str file =
      TRestaurantLayout::GetStationFile(TRestaurantLayout::GetInstance(), eDishCart);
  return file.IsEmpty() ? FW51::str(TDishCart::kArt) : file;
}

}  // namespace

TDishCart::TDishCart(const FW51::TVec2& at)
    : TPlacedStation(at, eDishCart), art(MakeFloorSprite(CartArt())) {
  // One index runs through both arrays, so the two sets of sounds must stay the same length.
  for (size_t i = 0; i < dishSounds.size(); ++i) {
    dishSounds[i] = FW51::TSound::Get(kDishSounds[i], false);
    drinkSounds[i] = FW51::TSound::Get(kDrinkSounds[i], false);
  }
}

TDishCart::~TDishCart() = default;

void TDishCart::Reset() {
  // The old emptyTimer does no harm here, since ShowFill sets it to 0 when the cart is full again.
  loadCount = 0;
  art->SetFrame(0);
}

void TDishCart::Tick() { art->Advance(); }

FW51::TRect TDishCart::GetBounds() {
  FW51::TRect bounds = SpriteBoundsAt(art, WholePoint(point));
  bounds.left += kLeftInset;
  return bounds;
}

void TDishCart::ShowFill() {
  // A count of 0 changes nothing, so an empty-handed visit to an empty cart leaves its frame
  // alone.
  if (loadCount == 1) {
    art->SetFrame(kOneLoadFrame);
  } else if (loadCount >= 2) {
    art->SetFrame(kFullFrame);
    emptyTimer = 0;
  }
}

void TDishCart::Update(float seconds, const std::array<TNelo*, 2>& heroines) {
  const bool carrying = std::any_of(heroines.begin(), heroines.end(), [](const TNelo* heroine) {
    return heroine && heroine->HasItem(eDirtyDishes, -1);
  });
  pulseTime = carrying ? pulseTime + seconds : 0;
  if (loadCount < 2) return;
  emptyTimer += seconds;
  if (emptyTimer > kEmptyAfter) {
    emptyTimer = 0;
    loadCount = 0;
    art->SetFrame(kEmptyFrame);
  }
}

void TDishCart::AddLoads(int n) {
  loadCount += n;
  PlayOneOf(dishSounds.data(), dishSounds.size());
  ShowFill();
}

bool TDishCart::HitTest(int, const FW51::TPoint& at, ITutorial* tutorial, int* outPart) {
  return HitTestBounds(at, ITutorial::Allows(tutorial, eTutorialDishesDropped, -1), outPart);
}

bool TDishCart::Use(TNelo* heroine, TScoreManager*, ITutorial* tutorial, int) {
  int dropped = 0;
  bool drinks = false;
  for (const int kind : kDroppedKinds) {
    for (int held = heroine ? heroine->CountItem(kind) : 0; held > 0; --held) {
      // Takes over the dish that comes with the item and deletes it at the end of each round.
      std::unique_ptr<TDish> dish;
      heroine->RemoveItem(kind, -1, nullptr, &dish);
      ++dropped;
      drinks = drinks || kind == eDrinks;
      if (kind == eDirtyDishes && tutorial) tutorial->OnEvent(eTutorialDishesDropped, -1);
    }
  }
  loadCount += dropped;
  if (dropped > 0) {
    if (drinks) {
      PlayOneOf(drinkSounds.data(), drinkSounds.size());
    } else {
      PlayOneOf(dishSounds.data(), dishSounds.size());
    }
  }
  // Runs even when nothing was dropped, so any visit to a full cart gives it another whole second.
  ShowFill();
  if (dropped == 0 && heroine) heroine->ShowSign(eSignEmptyHands);
  return dropped > 0;
}

void TDishCart::Draw() {
  TFloorPass pass;
  art->Draw(FW51::TDrawParams(point, 1.0f, 1.0f, 0), -1);
  if (pulseTime <= 0) return;
  const int frame = art->GetFrame();
  // Each highlighted frame follows its plain one, so 2 becomes 3. The plain frame is put back
  // because it is the cart's lasting state, which is not set anew in each step.
  art->SetFrame(frame + 1);
  art->Draw(FW51::TDrawParams(point, BlinkAlpha(pulseTime, 1.0f), 1.0f, 0), -1);
  art->SetFrame(frame);
}
