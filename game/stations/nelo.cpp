#include "game/stations/nelo.h"

#include <algorithm>

#include "game/stations/dish.h"
#include "game/stations/eating_station.h"

TNelo::TNelo() = default;

TNelo::~TNelo() = default;

void TNelo::ResetForLevel() {
  for (TCarriedItem& hand : hands) hand.Clear();
  photoRunning = false;
  speedMultiplier = 1.0f;
  visits.clear();
}

void TNelo::SetHandsInUse(int count) { handsInUse = std::clamp(count, 0, kHands); }

bool TNelo::TakeItem(int kind, int id, int extra, std::unique_ptr<TDish>* dish) {
  for (int i = 0; i < handsInUse; ++i) {
    TCarriedItem& hand = hands[static_cast<size_t>(i)];
    if (!hand.IsEmpty()) continue;
    hand.kind = kind;
    hand.id = id;
    hand.extra = extra;
    if (dish) hand.dish = std::move(*dish);
    // here once: the kind's prop art, the camera's flash and her carrying pose.
    return true;
  }
  return false;
}

int TNelo::RemoveItem(int kind, int id, int* outExtra, std::unique_ptr<TDish>* outDish) {
  for (int i = 0; i < handsInUse; ++i) {
    TCarriedItem& hand = hands[static_cast<size_t>(i)];
    if (hand.kind != kind || (id != -1 && hand.id != id)) continue;
    const int removedId = hand.id;
    if (outExtra) *outExtra = hand.extra;
    if (outDish) *outDish = std::move(hand.dish);
    hand.Clear();
    for (int j = i + 1; j < handsInUse; ++j)
      hands[static_cast<size_t>(j - 1)].MoveFrom(hands[static_cast<size_t>(j)]);
    hands[static_cast<size_t>(handsInUse - 1)].Clear();
    // here once: her standing pose and the robot's load.
    return removedId;
  }
  return -1;
}

bool TNelo::HasItem(int kind, int id) const {
  for (int i = 0; i < handsInUse; ++i) {
    const TCarriedItem& hand = hands[static_cast<size_t>(i)];
    if (hand.kind == kind && (id == -1 || hand.id == id)) return true;
  }
  return false;
}

int TNelo::CountItem(int kind) const {
  int count = 0;
  for (int i = 0; i < handsInUse; ++i) count += hands[static_cast<size_t>(i)].kind == kind;
  return count;
}

int TNelo::CountHeldItems() const {
  int count = 0;
  for (int i = 0; i < handsInUse; ++i) count += !hands[static_cast<size_t>(i)].IsEmpty();
  return count;
}

void TNelo::QueueStationVisit(IStation* station, int part) { visits.push_back({station, part}); }

bool TNelo::IsVisitQueued(const IStation* station) const {
  return std::any_of(visits.begin(), visits.end(),
                     [station](const TVisit& visit) { return visit.station == station; });
}

void TNelo::StartPhoto(float seconds, int kind) {
  photoRunning = true;
  photoTime = seconds;
  photoItem = kind;
}

void TNelo::PutAwayMopIfNoSpill() {
  const bool spill = std::any_of(tableList.begin(), tableList.end(),
                                 [](const TEatingStation* table) { return table->IsSpilled(); });
  if (!spill) RemoveItem(eMop, -1);
}
