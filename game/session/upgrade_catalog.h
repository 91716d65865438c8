#pragma once
// The endless mode's upgrade catalogue: what can be bought ("config/endlessupgrades.xml"), how
// far each upgrade is bought in the present run, and what a purchase does to the running game
// through the game window's hooks. The game window owns one; in any mode but endless it stays
// empty. Nothing of it is saved. Main thread only.
#include <map>
#include <vector>

#include "core/str.h"

// What a purchase changes in the running game; the game window implements it. Times are
// seconds.
class IUpgradeHooks {
 public:
  virtual ~IUpgradeHooks() = default;
  // The next table layout of the endless level is placed.
  virtual void AddNextLayoutTables() = 0;
  // The current player's heroine walks at her base speed times the multiplier.
  virtual void SetHeroineSpeedMultiplier(float multiplier) = 0;
  virtual void SetPatienceMultiplier(float multiplier) = 0;
  virtual void SetLinePatienceMultiplier(float multiplier) = 0;
  virtual void EnableBench(float patienceMultiplier, bool luxury) = 0;
  virtual void SetFoodReadyTime(float seconds) = 0;
  virtual void EnableDrinkStation(float refreshSeconds, int moodPoints) = 0;
  virtual void EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds,
                            int moodPoints, int parties) = 0;
};

// One purchasable step of an upgrade.
struct TUpgradeLevel {
  // The stem of its string-table labels (".name", ".description", ".inventory").
  FW51::str name;
  FW51::str icon;
  FW51::str description;
  int price = 0;   // kept, not used
  int unlock = 0;  // kept, not used
  // Tuning values by name (times in milliseconds).
  std::map<FW51::str, float> props;
};

struct TUpgrade {
  FW51::str id;
  // Purchases in this run; the k-th purchase bought levels[k - 1].
  int ownedLevel = 0;
  std::vector<TUpgradeLevel> levels;

  bool HasUpgradesLeft() const { return ownedLevel < static_cast<int>(levels.size()); }
};

class TUpgradeCatalog {
 public:
  static constexpr const char* kFile = "config/endlessupgrades.xml";
  // The purchase of more tables, which is no record of the catalogue.
  static constexpr const char* kTableId = "table";

  // Loads the file when the session is in endless mode.
  TUpgradeCatalog();

  // Reads the upgrades (endless mode only); "$" in an icon becomes the current restaurant's
  // folder and "#" in a name or description its name, first occurrence only. A missing file
  // leaves the catalogue empty; so does an unreadable one, with a trace line.
  void Load();
  // Every owned level back to 0.
  void Reset();
  // Some upgrade still has a level to buy.
  bool HasUpgradesLeft() const;
  // One purchase of the upgrade: its owned level rises by one and the level bought applies its
  // props through the hooks; beyond the last level nothing applies. "table" places the next
  // table layout and is not counted.
  void BuyUpgrade(const FW51::str& id, IUpgradeHooks* game);
  // The string table's "<name>.inventory" of the last level bought (of the last level when
  // bought more often than it has levels); "" when none is bought or the id is unknown.
  FW51::str GetInventoryText(const FW51::str& id) const;

  // The upgrades in file order, for the upgrade picker.
  const std::vector<TUpgrade>& GetUpgrades() const { return upgrades; }

 private:
  std::vector<TUpgrade> upgrades;
};
