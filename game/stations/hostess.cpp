#include "game/stations/hostess.h"

#include "game/session/game_session.h"
#include "game/stations/floor_art.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

THostess::THostess() : hostess(MakeFloorSprite(kArt)), poof(MakeFloorSprite(kPoofArt)) {
  // Her poof runs on the session clock.
  if (const TGameSession* session = TGameSession::GetInstance())
    poof->SetClock(session->GetSessionClock());
}

THostess::~THostess() = default;

void THostess::Reset() {
  onDuty = false;
  poof->StopAnimation();
}

void THostess::Tick() {
  hostess->Advance();
  poof->Advance();
}

FW51::TRect THostess::GetBounds() { return SpriteBoundsAt(hostess, WholePoint(position)); }
