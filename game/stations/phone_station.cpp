#include "game/stations/phone_station.h"

#include "game/stations/floor_art.h"
#include "sprites/animated_sprite.h"

namespace {

constexpr const char* kIdle = "Idle";

}  // namespace

TPhoneStation::TPhoneStation()
    : phone(MakeFloorSprite(kPhoneArt)), poof(MakeFloorSprite(kPoofArt)) {
  phone->PlayAnimation(kIdle);
}

TPhoneStation::~TPhoneStation() = default;

void TPhoneStation::SetHelpers(const std::array<TNelo*, 2>* slots, TBusBoy* boy,
                               TDrinkServer* server, THostess* host, TEntertainer* performer) {
  heroines = slots;
  busBoy = boy;
  drinkServer = server;
  hostess = host;
  entertainer = performer;
}

void TPhoneStation::Reset() {
  phone->PlayAnimation(kIdle);
  slotKinds.fill(kNoHelper);
  poof->StopAnimation();
}

void TPhoneStation::Tick() {
  phone->Advance();
  poof->Advance();
}

FW51::TRect TPhoneStation::GetBounds() { return SpriteBoundsAt(phone, position); }

bool TPhoneStation::HitTest(int, const FW51::TPoint& point, ITutorial*, int* outPart) {
  return HitTestBounds(point, false, outPart);
}

bool TPhoneStation::Use(TNelo*, TScoreManager*, ITutorial*, int) { return false; }
