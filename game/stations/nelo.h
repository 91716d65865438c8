#pragma once
// The heroine, the waitress the player steers. Her walking speed is her base speed times a
// multiplier that the shoes upgrade sets and each level reset puts back to 1. She carries up to
// four items, one per hand record, of which her hands in use may be filled; held items always
// fill the first hands, in the order they were taken. Stations call her hand operations from
// their Use.
#include <array>
#include <memory>
#include <vector>

#include "game/stations/carried_item.h"

class IStation;
class TDish;
class TEatingStation;

class TNelo {
 public:
  static constexpr int kHands = 4;
  static constexpr int kDefaultHandsInUse = 2;

  // A visit the player's taps asked for: the station and the part of it tapped.
  struct TVisit {
    IStation* station = nullptr;
    int part = 0;
  };

  TNelo();
  ~TNelo();
  TNelo(const TNelo&) = delete;
  TNelo& operator=(const TNelo&) = delete;

  // Empties her hands (their dishes deleted) and her visit queue.
  void ResetForLevel();

  // The player who steers her, 0 or 1; her work scores for that player.
  int GetPlayer() const { return player; }
  void SetPlayer(int index) { player = index; }

  float GetSpeedMultiplier() const { return speedMultiplier; }
  void SetSpeedMultiplier(float multiplier) { speedMultiplier = multiplier; }

  // Hands. Puts the item into the first empty hand in use, taking the dish when given; false
  // (the dish stays with the caller) when every hand in use is full.
  bool TakeItem(int kind, int id, int extra, std::unique_ptr<TDish>* dish = nullptr);
  // Takes the first held item of the kind (and of the id, unless id is -1) out of her hands: its
  // id, or -1 when she holds none. The later items move down one hand; the caller gets the
  // extra and owns the dish when it asks for them.
  int RemoveItem(int kind, int id, int* outExtra = nullptr,
                 std::unique_ptr<TDish>* outDish = nullptr);
  // A hand in use holds the kind with the id (any id for -1).
  bool HasItem(int kind, int id) const;
  int CountItem(int kind) const;
  int CountHeldItems() const;
  bool HasAnyItem() const { return CountHeldItems() > 0; }
  int GetHandsInUse() const { return handsInUse; }
  void SetHandsInUse(int count);
  const TCarriedItem& GetHand(int index) const { return hands[static_cast<size_t>(index)]; }

  // Visits. here once: setting out for the first visit (her path, the robot, the station she
  // leaves) when the queue was empty.
  void QueueStationVisit(IStation* station, int part);
  bool IsVisitQueued(const IStation* station) const;
  const std::vector<TVisit>& GetVisits() const { return visits; }

  // The mood a delivered high chair gives its party.
  int GetHighChairBoost() const { return highChairBoost; }
  void SetHighChairBoost(int boost) { highChairBoost = boost; }

  // A party photo: she stands still for the seconds, then the item of the kind leaves her hands.
  void StartPhoto(float seconds, int kind);
  bool IsPhotoRunning() const { return photoRunning; }
  float GetPhotoTime() const { return photoTime; }
  int GetPhotoItem() const { return photoItem; }

  // The floor's eating stations, handed over again whenever the floor rebuilds its lists.
  void SetTableList(const std::vector<TEatingStation*>& tables) { tableList = tables; }
  // Puts one mop away when no eating station of her table list is still spilled.
  void PutAwayMopIfNoSpill();

 private:
  int player = 0;
  float speedMultiplier = 1.0f;
  std::array<TCarriedItem, kHands> hands;
  int handsInUse = kDefaultHandsInUse;
  int highChairBoost = 0;
  bool photoRunning = false;
  float photoTime = 0;
  int photoItem = 0;
  std::vector<TVisit> visits;
  std::vector<TEatingStation*> tableList;
};
