#pragma once
// The player choice (window type "ChoosePlayerWindow"). So far a plain window: its list of
// profiles comes with the screen's own work.
#include "game/screens/screen_identity.h"

class TChoosePlayer : public TScreenIdentity<TChoosePlayer> {
 public:
  static constexpr const char* kClassName = "TChoosePlayer";
  static constexpr const char* kTypeName = "ChoosePlayerWindow";
};
