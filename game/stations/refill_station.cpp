/*
 * Counts a timer up to the refill time and then holds one item until it is taken. Update only
 * raises readiness, while StartRefill and Configure lower it. Use gives the item to the heroine
 * and leaves the restart to the subclass's TakeReadyItem.
 */
#include "game/stations/refill_station.h"

#include "game/sim/score_manager.h"
#include "game/stations/nelo.h"

TRefillStation::TRefillStation(const FW51::TVec2& at, int standType, int kind, int action)
    : TPlacedStation(at, standType), itemKind(kind), chainAction(action) {}

TRefillStation::~TRefillStation() = default;

void TRefillStation::Reset() { StartRefill(); }

void TRefillStation::StartRefill() {
  ready = false;
  refillTimer = 0;
}

void TRefillStation::Configure(bool on, float refillSeconds, int itemMood) {
  enabled = on;
  ready = false;
  refillTime = refillSeconds;
  mood = itemMood;
}

void TRefillStation::Update(float seconds) {
  if (!enabled) return;
  refillTimer += seconds;
  if (refillTimer > refillTime) ready = true;
}

bool TRefillStation::HitTest(int, const FW51::TPoint& at, ITutorial*, int* outPart) {
  return HitTestBounds(at, enabled, outPart);
}

bool TRefillStation::Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial*, int) {
  if (!heroine) return false;
  if (!ready) {
    if (enabled) heroine->ShowSign(eSignWait);
    return false;
  }
  // Taking can fail, as with full hands. Returning before the chain and the refill are touched
  // keeps the item ready for her next visit.
  if (!heroine->TakeItem(itemKind, mood, 0)) return false;
  if (scoreManager) scoreManager->ResetChain(heroine->GetPlayer(), chainAction);
  TakeReadyItem();
  return true;
}
