#pragma once
// The game window's banner layer (window type "GamePostUILayer"). So far a plain window: the
// notification banners and the tutorial overlay it draws come with the floor.
#include "game/session/window_identity.h"

class TGamePostUILayer : public TWindowIdentity<TGamePostUILayer> {
 public:
  static constexpr const char* kClassName = "TGamePostUILayer";
  static constexpr const char* kTypeName = "GamePostUILayer";
};
