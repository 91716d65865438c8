#pragma once
// The flash that announces an upgrade to buy in endless mode (window type "UpgradeFlash").
// So far a plain window: its animation comes with the level's end in endless mode.
#include "game/session/window_identity.h"

class TUpgradeFlash : public TWindowIdentity<TUpgradeFlash> {
 public:
  static constexpr const char* kClassName = "TUpgradeFlash";
  static constexpr const char* kTypeName = "UpgradeFlash";
};
