#pragma once
// The level intro (window type "LevelIntro") and the doodle screen scripts may place on it
// (window type "Doodle"). So far plain windows: their behaviour comes with the screen's own
// work.
#include "game/screens/screen_identity.h"

class TLevelIntro : public TScreenIdentity<TLevelIntro> {
 public:
  static constexpr const char* kClassName = "TLevelIntro";
  static constexpr const char* kTypeName = "LevelIntro";
};

class TLevelIntroDoodle : public TScreenIdentity<TLevelIntroDoodle> {
 public:
  static constexpr const char* kClassName = "TLevelIntroDoodle";
  static constexpr const char* kTypeName = "Doodle";
};
