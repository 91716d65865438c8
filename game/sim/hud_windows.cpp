// The in-game display's windows over the floor: the level timer, the score and banner layers
// and the upgrade flash. Each draws in its own window's coordinates.
#include <cmath>

#include "core/format.h"
#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/game_post_ui_layer.h"
#include "game/sim/game_timer.h"
#include "game/sim/game_ui_layer.h"
#include "game/sim/hud_display.h"
#include "game/sim/score_manager.h"
#include "game/sim/upgrade_flash.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/tutorial_interface.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/text_graphic.h"

namespace {

// The layers draw on the whole square the screen fits in, either way round.
const FW51::TRect kLayerViewport(0, 0, 1024, 1024);
// Every depth of the sprite's tree.
constexpr int kAllChildren = -1;
// Where the flash's art sits over the upgrade button.
const FW51::TVec2 kFlashOffset(34.664497f, 27.198299f);

bool IsStoryMode() {
  const TGameSession* session = TGameSession::GetInstance();
  return session && session->GetCurrentGameMode() == TGameSession::kStoryMode;
}

// The game window that is the layer's parent; null for another parent.
TGame* ParentGame(const FW51::TWindow& layer) {
  return FW51::window_cast<TGame>(layer.GetParent());
}

// The layer's drawing in the square viewport and a 2D pass; nothing outside a frame.
template <class Draw>
void InLayerPass(Draw draw) {
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  renderer->PushViewport(kLayerViewport);
  {
    TFloorPass pass;
    draw();
  }
  renderer->PopViewport();
}

}  // namespace

// The level timer

TGameTimer::TGameTimer() : face(FW51::TTexture::Get(kFirstFace)) {}

TGameTimer::~TGameTimer() = default;

int TGameTimer::FaceFor(float fraction) {
  if (fraction >= 1.0f) return -1;
  return static_cast<int>(fraction * static_cast<float>(kFaces));
}

void TGameTimer::Draw() {
  if (!IsStoryMode()) return;
  FW51::TWindow* ancestor = this;
  for (int i = 0; i < 4 && ancestor; ++i) ancestor = ancestor->GetParent();
  if (!ancestor) return;
  FW51::TWindow* named = ancestor->FindChild(kGameWindow, 1);
  if (named == ancestor) named = nullptr;
  for (FW51::TWindow* window = named; window; window = window->GetParent()) {
    auto* game = FW51::window_cast<TGame>(window);
    if (!game) continue;
    TGameFloor* floor = game->GetFloor();
    const int number = FaceFor(floor ? floor->GetLevelState().perLevel.levelTimeFraction : 0.0f);
    if (number < 0) continue;
    face = FW51::TTexture::Get(FW51::Format(kFaceFormat, number));
    if (!face) continue;
    TFloorPass pass;
    face->DrawAt(static_cast<float>(face->GetWidth() / 2), static_cast<float>(face->GetHeight() / 2),
                 1.0f, 1.0f, 0.0f, 0);
  }
}

// The score layer

void TGameUILayer::Draw() {
  TGame* game = ParentGame(*this);
  if (!game || !game->GetFloor()) return;
  InLayerPass([game] { game->GetFloor()->GetScoreManager()->Draw(); });
}

// The banner layer

float TGamePostUILayer::BannerAlpha(float t) {
  return t < kBannerHold ? 1.0f : 1.0f - (t - kBannerHold);
}

int TGamePostUILayer::BannerCentreY(float t, int centreY) {
  if (t < kBannerHold) return centreY;
  return static_cast<int>(static_cast<float>(centreY) * BannerAlpha(t));
}

FW51::TPoint TGamePostUILayer::BannerStart(bool landscape) {
  const FW51::TRect& area = kLandscapeBannerArea;
  return landscape ? FW51::TPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2)
                   : FW51::TPoint(384, 512);
}

std::vector<std::pair<int, float>> TGamePostUILayer::ShownBanners(const TGame& game) {
  std::vector<std::pair<int, float>> shown;
  TGameFloor* floor = game.GetFloor();
  // The level's end stops the clock: a banner then would stand still behind the card.
  if (!floor || floor->GetLevelPhase() == ePhaseLevelOver ||
      floor->GetLevelPhase() == ePhaseLevelDone)
    return shown;
  const TFloorLevelState::TPerLevel& level = floor->GetLevelState().perLevel;
  const ITutorial* tutorial = floor->GetTutorial();
  const bool tutorialOn = tutorial && tutorial->IsEnabled();
  const std::pair<int, float> timers[] = {
      {TGame::eBannerExpert, level.expertTimer},
      {TGame::eBannerGoal, level.goalTimer},
      {TGame::eBannerWelcome, game.GetWelcomeBannerTimer()},
      {TGame::eBannerClosingTime, tutorialOn ? 0.0f : level.closingTimer}};
  for (const auto& timer : timers) {
    if (timer.second > 0 && timer.second < kBannerEnd) shown.push_back(timer);
  }
  return shown;
}

void TGamePostUILayer::Draw() {
  TGame* game = ParentGame(*this);
  if (!game || !game->GetFloor()) return;
  TGameFloor& floor = *game->GetFloor();
  ITutorial* tutorial = floor.GetTutorial();
  InLayerPass([&] {
    if (!IsStoryMode()) return;
    const FW51::TPoint start = BannerStart(IsLandscapeDisplay());
    const int cx = start.x;
    const int cy = start.y;
    for (const auto& [banner, t] : ShownBanners(*game)) {
      FW51::TTextGraphic* graphic = game->GetBannerGraphic(banner);
      if (!graphic) continue;
      const float alpha = BannerAlpha(t);
      const int y = BannerCentreY(t, cy);
      const FW51::TRect bounds = graphic->GetTextBounds(1.0f);
      const int w = bounds.right - bounds.left;
      const int h = bounds.bottom - bounds.top;
      graphic->Draw(
          FW51::TVec2(static_cast<float>(cx - w / 2), static_cast<float>(y - h / 2)), h, 1.0f,
          alpha, nullptr);
    }
  });
  if (tutorial) tutorial->Draw();
}

// The upgrade flash

TUpgradeFlash::TUpgradeFlash() : sprite(MakeFloorSprite(kArt)) { sprite->SetFrame(0); }

TUpgradeFlash::~TUpgradeFlash() = default;

void TUpgradeFlash::Play() { sprite->PlayAnimation(kTimeline); }

bool TUpgradeFlash::IsPlaying() const { return sprite->IsAnimating(kAllChildren); }

void TUpgradeFlash::Draw() {
  if (!IsPlaying()) return;
  TFloorPass pass;
  FW51::TDrawParams params(FW51::TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
  params.matrix[2] = FW51::TVec3(kFlashOffset, 1.0f);
  sprite->Draw(params, kAllChildren);
}
