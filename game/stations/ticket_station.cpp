#include "game/stations/ticket_station.h"

#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

TTicketStation::TTicketStation(const FW51::TVec2& at)
    : TPlacedStation(at, eTicketStation), art(MakeFloorSprite(kArt)) {
  art->SetFrame(kIdleFrame);
  for (size_t i = 0; i < deliverSounds.size(); ++i)
    deliverSounds[i] = FW51::TSound::Get(kDeliverSounds[i], false);
}

TTicketStation::~TTicketStation() = default;

void TTicketStation::Attach(TOven* kitchen, const std::vector<TFoodStation*>* counters) {
  oven = kitchen;
  foodCounters = counters;
}

void TTicketStation::Tick() { art->Advance(); }

FW51::TRect TTicketStation::GetBounds() {
  FW51::TAnimatedTexture* texture = art->GetAnimatedTexture().get();
  const FW51::TRect frame = texture ? texture->GetFrameRect(0) : FW51::TRect();
  const FW51::TPoint at = WholePoint(point);
  return FW51::TRect(frame.left + at.x, frame.top + at.y - kTapMargin, frame.right + at.x,
                     frame.bottom + at.y + kTapMargin);
}
