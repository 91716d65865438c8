#include "game/stations/tutorial_interface.h"

#include "game/session/game_session.h"

ITutorial::~ITutorial() = default;

bool ITutorial::IsOutsideFirstLevel() {
  const TGameSession* session = TGameSession::GetInstance();
  if (!session) return true;
  if (session->GetCurrentLevel() != 0) return true;
  return !(session->GetCurrentRestaurant() == FW51::str(kTutorialRestaurant));
}
