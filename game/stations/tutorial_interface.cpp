/*
 * Keeps the one registered maker that builds tutorials, and answers from the session whether play
 * is outside the tutorial restaurant's first level.
 */
#include "game/stations/tutorial_interface.h"

#include "game/session/game_session.h"

namespace {

ITutorial::TMaker gMaker = nullptr;

}  // namespace

ITutorial::~ITutorial() = default;

std::unique_ptr<ITutorial> ITutorial::Make() { return gMaker ? gMaker() : nullptr; }

ITutorial::TMaker ITutorial::SetMaker(TMaker maker) {
  const TMaker previous = gMaker;
  gMaker = maker;
  return previous;
}

bool ITutorial::IsOutsideFirstLevel() {
  const TGameSession* session = TGameSession::GetInstance();
  // Without a session there is no level to teach, so it counts as outside.
  if (!session) return true;
  if (session->GetCurrentLevel() != 0) return true;
  return !(session->GetCurrentRestaurant() == FW51::str(kTutorialRestaurant));
}
