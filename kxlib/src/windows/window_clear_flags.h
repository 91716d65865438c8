#pragma once
// A window-tree visitor that masks flags off the windows it visits: layer switching hides every
// child of a layered window with it.
#include <cstdint>

#include "windows/window.h"

namespace FW51 {

class TWindowClearFlags : public TWindowSpider {
 public:
  // mask: the flags kept; recursive: the children of each visited window are visited too.
  TWindowClearFlags(uint32_t mask, bool recursive) : mask(mask), recursive(recursive) {}

  // Always true: the walk never stops.
  bool Visit(TWindow* window) override;

 private:
  uint32_t mask;
  bool recursive;
};

}  // namespace FW51
