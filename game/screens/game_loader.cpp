#include "game/screens/game_loader.h"

FW51::TAssetMap& TGameLoader::GetLevelAssets() {
  static FW51::TAssetMap levelAssets;
  return levelAssets;
}

void TGameLoader::ReleaseAssets() { GetLevelAssets().Clear(); }
