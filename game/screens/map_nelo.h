#pragma once
// The heroine on the restaurant map (window type "MapNelo"). So far a plain window: her walk
// comes with the window's own work.
#include "game/screens/screen_identity.h"

class TMapNelo : public TScreenIdentity<TMapNelo> {
 public:
  static constexpr const char* kClassName = "TMapNelo";
  static constexpr const char* kTypeName = "MapNelo";
};
