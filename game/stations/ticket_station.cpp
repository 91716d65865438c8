/*
 * Turns the tickets in a heroine's hands into oven orders and blinks to invite her while she
 * carries one. Use starts the delivery animation, Tick advances it, and Update notices its end and
 * restarts the blink. Draw and Update share blinkTime, where 0 means that no highlight is drawn.
 */
#include "game/stations/ticket_station.h"

#include "game/sim/cosmetic_random.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/carried_item.h"
#include "game/stations/dish.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "game/stations/oven.h"
#include "game/stations/tutorial_interface.h"
#include "render/draw_params.h"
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

void TTicketStation::Update(float dt, const std::array<TNelo*, 2>& heroines) {
  const bool animating = art->IsAnimating(-1);
  if (!animating) art->SetFrame(kIdleFrame);
  bool carrying = false;
  for (const TNelo* heroine : heroines)
    carrying = carrying || (heroine && heroine->HasItem(eOrderTicket, -1));
  // Any pause sets the time back to 0, so each blink starts from a transparent highlight.
  blinkTime = animating || !carrying ? 0 : blinkTime + dt;
}

void TTicketStation::Tick() { art->Advance(); }

float TTicketStation::BlinkAlpha(float t) {
  const float twice = 2.0f * t;
  // The fraction of twice the time is doubled, then folded back above 1: t = 0.375 gives 0.75,
  // then 1.5, then 0.5.
  float alpha = 2.0f * (twice - static_cast<float>(static_cast<int>(twice)));
  if (alpha > 1.0f) alpha = 2.0f - alpha;
  return alpha;
}

void TTicketStation::Draw() {
  TFloorPass pass;
  art->Draw(FW51::TDrawParams(point, 1.0f, 1.0f, 0), -1);
  if (blinkTime == 0) return;
  const int frame = art->GetFrame();
  // One sprite serves both pictures, so the frame is switched for the highlight and then put back
  // for the next Update or Draw.
  art->SetFrame(kHighlightFrame);
  art->Draw(FW51::TDrawParams(point, BlinkAlpha(blinkTime), 1.0f, 0), -1);
  art->SetFrame(frame);
}

FW51::TRect TTicketStation::GetBounds() {
  FW51::TAnimatedTexture* texture = art->GetAnimatedTexture().get();
  const FW51::TRect frame = texture ? texture->GetFrameRect(kHighlightFrame) : FW51::TRect();
  const FW51::TPoint at = WholePoint(point);
  // A frame of (-40, -70, 40, 20) at (520, 232) gives (480, 142, 560, 272). Without a texture the
  // width is 0, so no tap hits.
  return FW51::TRect(frame.left + at.x, frame.top + at.y - kTapMargin, frame.right + at.x,
                     frame.bottom + at.y + kTapMargin);
}

bool TTicketStation::HitTest(int, const FW51::TPoint& at, ITutorial* tutorial, int* outPart) {
  return HitTestBounds(at, ITutorial::Allows(tutorial, eTutorialTicketDelivered, -1), outPart);
}

bool TTicketStation::Use(TNelo* heroine, TScoreManager*, ITutorial* tutorial, int) {
  if (!heroine) return false;
  bool delivered = false;
  for (;;) {
    std::unique_ptr<TDish> dish;
    // Each round takes one ticket of any table together with its dish; a negative table id means
    // that none is left.
    const int tableId = heroine->RemoveItem(eOrderTicket, -1, nullptr, &dish);
    if (tableId < 0) break;
    delivered = true;
    if (tutorial) tutorial->OnEvent(eTutorialTicketDelivered, tableId);
    // The dish moves to the oven. With no oven attached it is destroyed at the end of the round,
    // yet the ticket counts as delivered.
    if (oven) oven->AddOrder(tableId, std::move(dish));
  }
  if (!delivered) {
    heroine->ShowSign(eSignEmptyHands);
    return false;
  }
  art->PlayAnimation(kDeliverSequence);
  // The lowest bit gives 0 or 1, the two valid indexes.
  const auto& sound = deliverSounds[TCosmeticRandom::Next() & 1];
  if (sound) sound->Play(false, 0);
  return true;
}
