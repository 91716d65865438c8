#pragma once
// The level's end (window type "LevelOver") with its expert layer ("LevelOverExpert") and
// doodle ("LevelOverDoodle"). So far plain windows: their behaviour comes with the screen's
// own work.
#include "game/screens/screen_identity.h"

class TLevelOver : public TScreenIdentity<TLevelOver> {
 public:
  static constexpr const char* kClassName = "TLevelOver";
  static constexpr const char* kTypeName = "LevelOver";
};

class TLevelOverExpert : public TScreenIdentity<TLevelOverExpert> {
 public:
  static constexpr const char* kClassName = "TLevelOverExpert";
  static constexpr const char* kTypeName = "LevelOverExpert";
};

class TLevelOverDoodle : public TScreenIdentity<TLevelOverDoodle> {
 public:
  static constexpr const char* kClassName = "TLevelOverDoodle";
  static constexpr const char* kTypeName = "LevelOverDoodle";
};
