#pragma once
// The game window (window type "GameWindow"), where a level is played. So far it owns the
// endless mode's upgrade catalogue, made with the window, and takes the catalogue's purchases
// through the upgrade hooks, keeping what they pass until the floor exists to apply it.
#include "game/session/upgrade_catalog.h"
#include "game/stations/nelo.h"
#include "windows/window.h"

class TGame : public FW51::TWindow, public IUpgradeHooks {
 public:
  static constexpr const char* kTypeName = "GameWindow";

  // What the upgrade hooks were given in this run.
  struct TUpgradeTuning {
    int layoutsAdded = 0;
    float patienceMultiplier = 1.0f;
    float linePatienceMultiplier = 1.0f;
    bool maitreD = false;
    bool benchEnabled = false;
    bool benchLuxury = false;
    float benchMultiplier = 1.0f;
    bool drinkStationEnabled = false;
    float drinkRefreshSeconds = 0;
    int drinkMoodPoints = 0;
    bool podiumEnabled = false;
    float podiumChargeSeconds = 0;
    float podiumActiveSeconds = 0;
    float podiumDelaySeconds = 0;
    int podiumMoodPoints = 0;
    int podiumParties = 0;
  };

  // The catalogue loads with the session's game mode and restaurant of this moment.
  TGame();

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;

  // The creation function for the window type; its address is the class id.
  static FW51::TWindow* Create();
  static const void* ClassId();

  TUpgradeCatalog& GetUpgradeCatalog() { return upgradeCatalog; }
  // The heroine of the current player.
  TNelo* GetCurrentHeroine() { return &heroine; }
  const TUpgradeTuning& GetUpgradeTuning() const { return tuning; }
  // Whether the current endless level defines a further table layout.
  bool HasNextLayout() const;

  // Upgrade hooks.
  void AddNextLayoutTables() override;
  void SetHeroineSpeedMultiplier(float multiplier) override;
  void SetPatienceMultiplier(float multiplier) override;
  // Also sets the maitre d' flag.
  void SetLinePatienceMultiplier(float multiplier) override;
  void EnableBench(float patienceMultiplier, bool luxury) override;
  // Changes nothing.
  void SetFoodReadyTime(float seconds) override;
  void EnableDrinkStation(float refreshSeconds, int moodPoints) override;
  void EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds, int moodPoints,
                    int parties) override;

 private:
  TUpgradeCatalog upgradeCatalog;
  // here once: the floor owns the heroines; GetCurrentHeroine answers its current player's.
  TNelo heroine;
  TUpgradeTuning tuning;
};
