/*
 * Keeps the one pointer to the registered screens, which it never deletes, and supplies the
 * default answer of false for the two fill functions.
 */
#include "game/sim/game_screens.h"

namespace {

IGameScreens* gScreens = nullptr;

}  // namespace

IGameScreens::~IGameScreens() = default;

IGameScreens* IGameScreens::Get() { return gScreens; }

IGameScreens* IGameScreens::Set(IGameScreens* screens) {
  IGameScreens* before = gScreens;
  gScreens = screens;
  return before;
}

bool IGameScreens::FillLevelIntro(FW51::TWindow*, int, bool, const FW51::str&, int, int) {
  return false;
}

bool IGameScreens::FillLevelOver(FW51::TWindow*, const TLevelResults&) { return false; }
