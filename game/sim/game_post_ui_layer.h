#pragma once
// The game window's banner layer (window type "GamePostUILayer"), a child of the game window
// drawn over the floor and the score layer: in story mode the four notification banners (expert
// score, goal completed, welcome, closing time), each shown for half a second and then rising
// and fading for a second, over the kitchen's back wall, where they hide no table, bar or
// station of the floor in play; then, in every mode, the tutorial's overlay. Without a game
// window as its parent it draws nothing.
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
  // Where a banner starts on a landscape screen, centred: on the kitchen's back wall, right of
  // the money jar and left of the cooking window's corner, above the counter. It rises from
  // there as it fades. A portrait screen shows it in its middle.
  static constexpr FW51::TRect kLandscapeBannerArea{420, 62, 864, 138};

  void Draw() override;

  // A banner's alpha and centre y after t seconds (t > 0, below kBannerEnd), from the centre y
  // it starts at.
  static float BannerAlpha(float t);
  static int BannerCentreY(float t, int centreY);
  // The centre a banner starts at.
  static FW51::TPoint BannerStart(bool landscape);
  // The banners shown now with their times, in drawing order: none once the level has ended.
  static std::vector<std::pair<int, float>> ShownBanners(const TGame& game);
};
