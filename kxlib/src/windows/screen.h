#pragma once
// The modal window that fills the whole render surface; the window manager's root is one.
#include "core/color.h"
#include "windows/modal_window.h"

namespace FW51 {

class TScreen : public TModalWindow {
 public:
  TScreen();

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  // Fills the render surface with the colour, unless noClear; only when alwaysClear is set or
  // this screen is the top modal window.
  void Draw() override;

  bool alwaysClear = true;
  bool noClear = false;
  TColor color;
};

}  // namespace FW51
