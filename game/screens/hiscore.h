#pragma once
// The high-score window (window type "HiscoreWindow"). So far a plain window: its tables
// come with the window's own work.
#include "game/screens/screen_identity.h"

class THiscore : public TScreenIdentity<THiscore> {
 public:
  static constexpr const char* kClassName = "THiscore";
  static constexpr const char* kTypeName = "HiscoreWindow";
};
