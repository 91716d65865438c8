#pragma once
// A station whose item refills on a timer after each use: the drink station and the rose vase.
// The floor switches them on per level (the drinks upgrade too, for the drink station) with the
// refill time and the mood the item gives, which is the id of the item the heroine takes. Main
// thread only.
#include "game/stations/placed_station.h"

class TRefillStation : public TPlacedStation {
 public:
  // Every level start: refilling from 0.
  void Reset();
  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  // On or off, the refill time (s) and the hearts the item gives; the item is not ready.
  void Configure(bool on, float refillSeconds, int itemMood);
  bool IsReady() const { return ready; }
  float GetRefillTime() const { return refillTime; }
  int GetMood() const { return mood; }
  float GetRefillTimer() const { return refillTimer; }

  // Once per step while on: the timer runs (also while the item is ready), and the item is
  // ready once the timer passes the refill time. Only a use or a reset takes readiness back.
  void Update(float seconds);
  // Any tap in the bounds while on, ready or not: a visit to a refilling station finds nothing,
  // and her sign says to wait.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // A ready item goes into a free hand with the mood as its id, the player's chain switches to
  // the station's action without scoring, and the station refills.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

 protected:
  // standType: the layout's station type whose stand point is the station's; itemKind and
  // chainAction: what the heroine takes and what her chain becomes.
  TRefillStation(const FW51::TVec2& point, int standType, int itemKind, int chainAction);
  ~TRefillStation() override;

  // The item was taken: the station's sound, then StartRefill.
  virtual void TakeReadyItem() = 0;
  void StartRefill();

  float refillTime = 0;
  int mood = 0;
  float refillTimer = 0;
  bool enabled = false;
  bool ready = false;

 private:
  int itemKind = 0;
  int chainAction = 0;
};
