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
