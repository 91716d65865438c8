#pragma once
// The main menu's sliding buttons (window type "ButtonsSlide"). So far a plain window: the
// slides come with the window's own work.
#include "game/screens/screen_identity.h"

class TButtonsSlide : public TScreenIdentity<TButtonsSlide> {
 public:
  static constexpr const char* kClassName = "TButtonsSlide";
  static constexpr const char* kTypeName = "ButtonsSlide";
};
