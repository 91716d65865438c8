#pragma once
// The flash that announces an upgrade to buy in endless mode (window type "UpgradeFlash"): the
// animation "ui/upgradeflash" on the game clock, drawn only while it plays. The level's end
// starts it ("main").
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

  TUpgradeFlash();
  ~TUpgradeFlash() override;

  // The flash while it plays.
  void Draw() override;
  // Plays "main" from its start.
  void Play();
  bool IsPlaying() const;
  const std::shared_ptr<FW51::TAnimatedSprite>& GetSprite() const { return sprite; }

 private:
  std::shared_ptr<FW51::TAnimatedSprite> sprite;
};
