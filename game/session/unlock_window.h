#pragma once
// The unlock window (window type "UnlockWindow"): once its children from the window file exist
// it takes every new unlock from the unlock manager and writes one line per unlock into its
// text child "body" ("newlevel" or "newoutfit" with the display name "<name>_name" as %1%);
// an outfit it announces becomes the one the current player's heroine wears.
// Layout, buttons and closing come from the window file and the scripts.
#include "windows/window.h"

class TUnlockWindow : public FW51::TWindow {
 public:
  static constexpr const char* kTypeName = "UnlockWindow";

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  // Fills "body"; without a text window of that name nothing is taken from the manager. The
  // window keeps the size and place its file gives (no fitting to the children).
  void PostChildrenInit(const FW51::TWindowStyle& style) override;

  // The creation function for the window type; its address is the class id.
  static FW51::TWindow* Create();
  static const void* ClassId();
};
