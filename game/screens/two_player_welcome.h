#pragma once
// The two-player welcome screen (window type "TwoPlayerWelcome"): shows its portrait or its
// landscape layout, with that layout's two OK buttons, for the display orientation.
#include "game/screens/screen_identity.h"

class TTwoPlayerWelcome : public TScreenIdentity<TTwoPlayerWelcome> {
 public:
  static constexpr const char* kClassName = "TTwoPlayerWelcome";
  static constexpr const char* kTypeName = "TwoPlayerWelcome";

  // Lays the screen out for the display's orientation.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // Flag 0 shows the portrait parts and hides the landscape ones; any other flag the reverse.
  // Parts not found are skipped.
  virtual void ApplyOrientation(int orientation);
};
