#include "game/stations/nelo_window.h"

#include "game/stations/nelo.h"
#include "script/window_style.h"
#include "sprites/animated_sprite.h"
#include "windows/modal_window.h"

TNeloWindow::TNeloWindow() : figure(std::make_unique<TNelo>(nullptr, 0)) {
  figure->SetPosition(FW51::TVec2());
}

TNeloWindow::~TNeloWindow() = default;

void TNeloWindow::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  if (style.GetBool(kFlipKey, false)) figure->SetFacing(eFacingLeft);
  const std::shared_ptr<FW51::TAnimatedSprite>& body = figure->GetBody();
  const int frame = static_cast<int>(style.GetNumber(kFrameKey, -1));
  if (frame >= 0) {
    // A held frame: the pose's animation would take it back.
    body->StopAnimation();
    body->SetFrame(frame);
  }
  const FW51::str animation = style.GetString(kAnimationKey, "");
  if (!animation.IsEmpty()) {
    // The screen's own clock: the game under it may stand still.
    if (const FW51::TModalWindow* modal = GetModalParent()) body->SetClock(modal->GetClock());
    body->PlayAnimation(animation);
  }
  figure->SetPosition(FW51::TVec2());
  const FW51::TRect art = figure->GetBounds();
  const FW51::TRect place = GetRect();
  SetPosition(place.left + art.left, place.top + art.top);
  SetSize(art.right - art.left, art.bottom - art.top);
  drawOffset = FW51::TVec2(static_cast<float>(-art.left), static_cast<float>(-art.top));
  // She is drawn above her position; so much lower, her art fills the window.
  figure->SetPosition(FW51::TVec2(drawOffset.x, drawOffset.y + TNelo::kDrawLift));
}

void TNeloWindow::Draw() { figure->Draw(); }
