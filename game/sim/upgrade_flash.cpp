/*
 * Holds one sprite, set up on construction with its texture and the session's game clock, then
 * started and polled through it.
 */
#include "game/sim/upgrade_flash.h"

#include "game/session/game_session.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

TUpgradeFlash::TUpgradeFlash() : sprite(FW51::TAnimatedSprite::Create(0)) {
  sprite->SetTexture(FW51::TAnimatedTexture::Get(kArt, true));
  // With no session the sprite keeps the clock it was created with.
  if (const TGameSession* session = TGameSession::GetInstance())
    sprite->SetClock(session->GetGameClock());
}

TUpgradeFlash::~TUpgradeFlash() = default;

void TUpgradeFlash::Play() { sprite->PlayAnimation(kTimeline); }

bool TUpgradeFlash::IsPlaying() const { return sprite->IsAnimating(-1); }
