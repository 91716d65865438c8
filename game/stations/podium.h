#pragma once
// The podium: once bought as an upgrade (or opened by the layout mark "o" in story levels),
// whoever stands on it charges it; then it boosts the mood of the first parties of the waiting
// line, hearts fly up from it, and it cools down. Embedded in the floor. Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "core/vec.h"
#include "game/stations/station.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TiXmlDocument;
class TParty;

enum EPodiumState : int {
  ePodiumCooling = 0,
  ePodiumReady = 1,
  ePodiumCharging = 2,
  ePodiumActive = 3,
};

enum EPodiumUser : int {
  ePodiumNobody = 0,
  ePodiumHeroine = 1,
  ePodiumHostess = 2,
};

class TPodium : public IStation {
 public:
  static constexpr const char* kPodiumArt = "furniture/podium";
  static constexpr const char* kHeartArt = "accessories/heart";
  static constexpr const char* kChargeArt = "ui/podiumheart";
  static constexpr FW51::TPoint kPosition{180, 710};
  static constexpr FW51::TPoint kStandPoint{230, 725};
  static constexpr int kHearts = 8;
  static constexpr int kDefaultPartiesBoosted = 8;
  // The charge art stands this far from the podium's position.
  static constexpr FW51::TPoint kChargeOffset{-2, 18};
  static constexpr float kHeartScale = 1.25f;

  TPodium();
  ~TPodium() override;

  // "podiumChargeTime", "podiumActiveTime", "podiumDelayTime" (ms) and "podiumMoodBoost" of the
  // globals document.
  void LoadGlobals(const TiXmlDocument* globals);
  // The podium upgrade: enabled, with its times (s), mood boost and parties boosted.
  void SetTuning(float charge, float active, float delay, int moodBoost, int parties);
  // Every level start: cooling, nobody on it, the hearts home.
  void Reset();
  // Once per step: the charge sprite moves on.
  void Tick();
  // One step: cooling, ready, charging while someone stands on it, then active with the hearts
  // flying. True in the step the boost fires: the first parties of the waiting line (front
  // first, at least one) gained the mood boost, the sound only for the first.
  bool Update(float seconds, const std::vector<TParty*>& waitingLine);
  // Enabled and ready to be charged.
  bool IsReady() const;
  // Someone steps on: the heroine (true) or the hostess.
  void StartCharge(bool byHeroine);
  // Her duty is over: ready, nobody on it.
  void HostessLeaves();

  int GetSortKey() override { return position.y; }
  // Only when enabled: the podium, its charge and, while active, the fading hearts.
  void Draw() override;
  // The podium art centred on its position.
  FW51::TRect GetBounds() override;
  FW51::TPoint GetStandPoint() override { return kStandPoint; }
  // Refused while disabled or while the hostess stands on it.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // The heroine steps on: she charges it when it is ready or charging; otherwise she waits on
  // it and her chain of like actions ends. Always true.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;
  // The heroine who stands on it leaves: any charge or active boost ends at the next step.
  void OnHeroineLeave(TNelo* heroine) override;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  int GetState() const { return state; }
  int GetUser() const { return user; }
  TNelo* GetHeroine() const { return heroine; }
  float GetChargeTimer() const { return chargeTimer; }
  float GetActiveTimer() const { return activeTimer; }
  float GetDelayTimer() const { return delayTimer; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetChargeSprite() const { return charge; }
  float GetChargeTime() const { return chargeTime; }
  float GetActiveTime() const { return activeTime; }
  float GetDelayTime() const { return delayTime; }
  int GetMoodBoost() const { return moodBoost; }
  int GetPartiesBoosted() const { return partiesBoosted; }
  const std::array<FW51::TVec2, kHearts>& GetHearts() const { return hearts; }

 private:
  // The hearts stand in a heart shape round the podium.
  void ResetHearts();
  // While active: the hearts rise and sway, one after another.
  void UpdateHearts();
  void BoostLine(const std::vector<TParty*>& waitingLine) const;

  int state = ePodiumCooling;
  std::array<FW51::TVec2, kHearts> hearts;
  std::array<FW51::TVec2, kHearts> heartStarts;
  FW51::TPoint position = kPosition;
  std::shared_ptr<FW51::TTexture> podiumArt;
  std::shared_ptr<FW51::TTexture> heartArt;
  std::shared_ptr<FW51::TAnimatedSprite> charge;
  int user = ePodiumNobody;
  TNelo* heroine = nullptr;
  bool enabled = false;
  float chargeTimer = 0;
  float activeTimer = 0;
  float delayTimer = 0;
  float chargeTime = 0;
  float activeTime = 0;
  float delayTime = 0;
  int moodBoost = 0;
  int partiesBoosted = kDefaultPartiesBoosted;
};
