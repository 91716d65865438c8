#include "game/sim/noise_ring.h"

#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

TNoiseRing::TNoiseRing(const FW51::TVec2& centre_, float maxRadius_, float maxVerticalRadius_,
                       float verticalFactor_, bool smooch_)
    : centre(centre_),
      verticalFactor(verticalFactor_),
      maxRadius(maxRadius_),
      maxVerticalRadius(maxVerticalRadius_),
      smooch(smooch_),
      ring(FW51::TTexture::Get(kRingArt)) {
  if (!smooch) return;
  kiss = FW51::TAnimatedSprite::Create(0);
  kiss->SetTexture(FW51::TAnimatedTexture::Get(kSmoochArt, false));
  kiss->PlayAnimation("main");
}

TNoiseRing::~TNoiseRing() = default;
