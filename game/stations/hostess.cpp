/*
 * Runs a hired helper as a countdown. StartDuty places her beside the podium and sets the time;
 * Update spends it, charging the podium while it is ready, and the step that takes it below zero
 * ends her duty and tells the podium. The poof keeps a position of its own, so it can play on
 * after her figure is no longer drawn. Tick advances both sprites whether or not she is on duty.
 */
#include "game/stations/hostess.h"

#include "game/session/game_session.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/podium.h"
#include "render/draw_params.h"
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

namespace {

constexpr const char* kMain = "main";

}  // namespace

void THostess::StartDuty(float seconds) {
  onDuty = false;
  poof->StopAnimation();
  onDuty = true;
  // Without a podium she keeps her last position, and the poof plays there.
  if (podium) {
    const FW51::TPoint stand = podium->GetStandPoint();
    position = FW51::TVec2(static_cast<float>(stand.x + kStandGap), static_cast<float>(stand.y));
  }
  dutyTime = seconds;
  poofPosition = position;
  poof->PlayAnimation(kMain);
}

bool THostess::IsAvailable() const { return podium && podium->IsEnabled(); }

void THostess::Update(float seconds) {
  if (!onDuty) return;
  dutyTime -= seconds;
  // Strictly below zero: a step that lands exactly on 0 leaves her on duty for one more.
  if (dutyTime < 0) {
    onDuty = false;
    poofPosition = position;
    poof->PlayAnimation(kMain);
    if (podium) podium->HostessLeaves();
    return;
  }
  if (podium && podium->IsReady()) podium->StartCharge(false);
}

void THostess::Draw() {
  TFloorPass pass;
  if (onDuty) {
    // Her figure loops; drawing only shows it.
    hostess->Draw(FW51::TDrawParams(position, 1.0f, 1.0f, 0), -1);
  }
  if (poof->IsAnimating(-1)) poof->Draw(FW51::TDrawParams(poofPosition, 1.0f, 1.0f, 0), -1);
}

void THostess::Tick() {
  if (onDuty && !hostess->IsAnimating(-1)) hostess->PlayAnimation(kMain);
  hostess->Advance();
  poof->Advance();
}

FW51::TRect THostess::GetBounds() { return SpriteBoundsAt(hostess, WholePoint(position)); }
