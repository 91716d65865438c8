#pragma once
// The game window's banner layer (window type "GamePostUILayer"), a child of the game window
// drawn over the floor and the score layer: in story mode the four notification banners (expert
// score, goal completed, welcome, closing time), each shown for half a second and then rising
// and fading for a second; then, in every mode, the tutorial's overlay. Without a game window
// as its parent it draws nothing.
#include <utility>
#include <vector>

#include "core/rect.h"
#include "game/session/window_identity.h"

class TGame;

class TGamePostUILayer : public TWindowIdentity<TGamePostUILayer> {
 public:
  static constexpr const char* kClassName = "TGamePostUILayer";
  static constexpr const char* kTypeName = "GamePostUILayer";
  static constexpr float kBannerHold = 0.5f;
  static constexpr float kBannerEnd = 1.5f;

  void Draw() override;

  // A banner's alpha and centre y after t seconds (t > 0, below kBannerEnd), from the centre y
  // it starts at.
  static float BannerAlpha(float t);
  static int BannerCentreY(float t, int centreY);
  // The banners shown now with their times, in drawing order: none once the level has ended.
  static std::vector<std::pair<int, float>> ShownBanners(const TGame& game);
};
