#pragma once
// The level timer of a story level (window type "GameTimer"). So far a plain window: its
// frames come with the floor's level time.
#include "game/session/window_identity.h"

class TGameTimer : public TWindowIdentity<TGameTimer> {
 public:
  static constexpr const char* kClassName = "TGameTimer";
  static constexpr const char* kTypeName = "GameTimer";
};
