#pragma once
// The connection notices: "Connecting" while a page opens and "ConnectionFailed" after it
// failed. So far plain windows: their behaviour comes with the notices' own work.
#include "game/screens/screen_identity.h"

class TConnecting : public TScreenIdentity<TConnecting> {
 public:
  static constexpr const char* kClassName = "TConnecting";
  static constexpr const char* kTypeName = "Connecting";
};

class TConnectionFailed : public TScreenIdentity<TConnectionFailed> {
 public:
  static constexpr const char* kClassName = "TConnectionFailed";
  static constexpr const char* kTypeName = "ConnectionFailed";
};
