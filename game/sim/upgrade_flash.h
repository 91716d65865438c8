#pragma once
// The flash that announces an upgrade to buy in endless mode (window type "UpgradeFlash"): the
// animation "ui/upgradeflash" on the game clock, started by the level-end check each time a goal
// brings an offer.
#include <memory>

#include "game/session/window_identity.h"

namespace FW51 {
class TAnimatedSprite;
}  // namespace FW51

class TUpgradeFlash : public TWindowIdentity<TUpgradeFlash> {
 public:
  static constexpr const char* kClassName = "TUpgradeFlash";
  static constexpr const char* kTypeName = "UpgradeFlash";
  static constexpr const char* kArt = "ui/upgradeflash";
  static constexpr const char* kTimeline = "main";

  // The sprite, not started.
  TUpgradeFlash();
  ~TUpgradeFlash() override;

  // Plays the flash's animation from its start.
  void Play();
  // Whether the flash's animation still plays.
  bool IsPlaying() const;
  // here once: the flash drawn while it plays.

  const std::shared_ptr<FW51::TAnimatedSprite>& GetSprite() const { return sprite; }

 private:
  std::shared_ptr<FW51::TAnimatedSprite> sprite;
};
