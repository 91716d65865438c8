#pragma once
// The main menu (window type "MainMenu"). So far a plain window: its buttons and animations
// come with the screen's own work.
#include "game/screens/screen_identity.h"

class TMainMenu : public TScreenIdentity<TMainMenu> {
 public:
  static constexpr const char* kClassName = "TMainMenu";
  static constexpr const char* kTypeName = "MainMenu";
};
