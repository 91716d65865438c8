#pragma once
// The podium: once bought as an upgrade (or opened by the layout mark "o" in story levels),
// whoever stands on it charges it; then it boosts the mood of the first parties of the waiting
// line, hearts fly up from it, and it cools down. Embedded in the floor. Main thread only.
#include <array>
#include <memory>

#include "core/vec.h"
#include "game/stations/station.h"

namespace FW51 {
class TAnimatedSprite;
class TTexture;
}  // namespace FW51

class TiXmlDocument;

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
  // here once: charging, the boost and the flying hearts.

  int GetSortKey() override { return position.y; }
  // here once: the podium, its charge and the hearts.
  void Draw() override {}
  // The podium art centred on its position.
  FW51::TRect GetBounds() override;
  FW51::TPoint GetStandPoint() override { return kStandPoint; }
  // here once: taps, visits and stepping down.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  int GetState() const { return state; }
  int GetUser() const { return user; }
  float GetChargeTime() const { return chargeTime; }
  float GetActiveTime() const { return activeTime; }
  float GetDelayTime() const { return delayTime; }
  int GetMoodBoost() const { return moodBoost; }
  int GetPartiesBoosted() const { return partiesBoosted; }
  const std::array<FW51::TVec2, kHearts>& GetHearts() const { return hearts; }

 private:
  // The hearts stand in a heart shape round the podium.
  void ResetHearts();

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
