/*
 * Masks the flags of a visited window before descending, so parents change before children.
 */
#include "windows/window_clear_flags.h"

namespace FW51 {

bool TWindowClearFlags::Visit(TWindow* window) {
  window->SetFlags(window->GetFlags() & mask);
  if (recursive) window->ForEachChild(*this, false);
  return true;
}

}  // namespace FW51
