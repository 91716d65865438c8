#pragma once
// The locked-levels screen (window type "LockedLevels"). So far a plain window: its
// list of levels comes with the screen's own work.
#include "game/screens/screen_identity.h"

class TLockedLevels : public TScreenIdentity<TLockedLevels> {
 public:
  static constexpr const char* kClassName = "TLockedLevels";
  static constexpr const char* kTypeName = "LockedLevels";
};
