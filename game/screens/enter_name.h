#pragma once
// The name entry (window type "EnterNameWindow"). So far a plain window: its checks come with
// the screen's own work.
#include "game/screens/screen_identity.h"

class TEnterName : public TScreenIdentity<TEnterName> {
 public:
  static constexpr const char* kClassName = "TEnterName";
  static constexpr const char* kTypeName = "EnterNameWindow";
};
