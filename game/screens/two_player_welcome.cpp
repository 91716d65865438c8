#include "game/screens/two_player_welcome.h"

#include "game/session/lua_helpers.h"

namespace {

// Shown in portrait, in this order; the landscape parts stand at the same places.
constexpr const char* kPortraitParts[] = {"portrait_layout", "okButtonOneP", "okButtonTwoP"};
constexpr const char* kLandscapeParts[] = {"landscape_layout", "okButtonOneL", "okButtonTwoL"};

}  // namespace

void TTwoPlayerWelcome::PostChildrenInit(const FW51::TWindowStyle& style) {
  TWindow::PostChildrenInit(style);
  ApplyOrientation(GetDisplayOrientation());
}

void TTwoPlayerWelcome::ApplyOrientation(int orientation) {
  const int portrait = orientation == 0 ? 1 : 0;
  for (const char* part : kPortraitParts) EnableNamedWindow(part, portrait);
  for (const char* part : kLandscapeParts) EnableNamedWindow(part, 1 - portrait);
}
