#pragma once
// The game loader (window type "GameLoader"): the invisible window of the loading screen that
// keeps the coming level's assets in one process-wide asset map until the game window has set
// the level up. So far a plain window: the loading comes with the screen's own work.
#include "core/asset_map.h"
#include "game/screens/screen_identity.h"

class TGameLoader : public TScreenIdentity<TGameLoader> {
 public:
  static constexpr const char* kClassName = "TGameLoader";
  static constexpr const char* kTypeName = "GameLoader";

  // Nothing to see.
  void Draw() override {}

  // The level assets kept for the game window.
  static FW51::TAssetMap& GetLevelAssets();
  // Lets go of every kept level asset.
  static void ReleaseAssets();
};
