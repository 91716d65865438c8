#pragma once
// The game window's score layer (window type "GameUILayer"). So far a plain window: the
// score pop-ups and coin flips it draws come with the floor's score manager.
#include "game/session/window_identity.h"

class TGameUILayer : public TWindowIdentity<TGameUILayer> {
 public:
  static constexpr const char* kClassName = "TGameUILayer";
  static constexpr const char* kTypeName = "GameUILayer";
};
