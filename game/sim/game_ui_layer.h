#pragma once
// The game window's score layer (window type "GameUILayer"), a child of the game window drawn
// over the floor: the score manager's pop-ups and coin flips. Without a game window as its
// parent it draws nothing.
#include "game/session/window_identity.h"

class TGameUILayer : public TWindowIdentity<TGameUILayer> {
 public:
  static constexpr const char* kClassName = "TGameUILayer";
  static constexpr const char* kTypeName = "GameUILayer";

  void Draw() override;
};
