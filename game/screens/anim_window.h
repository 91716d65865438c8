#pragma once
// A window that plays an animation (window type "AnimWindow"). So far a plain window: its
// animation comes with the window's own work.
#include "game/screens/screen_identity.h"

class TAnimWindow : public TScreenIdentity<TAnimWindow> {
 public:
  static constexpr const char* kClassName = "TAnimWindow";
  static constexpr const char* kTypeName = "AnimWindow";
};
