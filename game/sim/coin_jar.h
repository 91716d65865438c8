#pragma once
// The money jar of the game window (window type "CoinJar"). So far a plain window: its fill
// and blinking dollar sign come with the floor's score manager.
#include "game/session/window_identity.h"

class TCoinJar : public TWindowIdentity<TCoinJar> {
 public:
  static constexpr const char* kClassName = "TCoinJar";
  static constexpr const char* kTypeName = "CoinJar";
};
