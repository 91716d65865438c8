#include "game/sim/coin_jar.h"

#include <algorithm>
#include <cmath>

#include "game/session/game_session.h"
#include "game/sim/hud_display.h"
#include "game/sim/level_manager.h"
#include "game/sim/score_manager.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

namespace {

// Every depth of the sprite's tree.
constexpr int kAllChildren = -1;
constexpr double kGoalStepShare = 0.2;
constexpr double kExpertStepShare = 0.25;

// The frame of a level score counted in steps of a share of the mark, from base on, limited to
// the range; the range's first frame when a step is less than a point.
int SteppedFrame(int levelScore, int mark, double share, int base, const int (&range)[2]) {
  const int step = static_cast<int>(std::trunc(static_cast<double>(mark) * share));
  const int n = step >= 1 ? levelScore / step + base : 0;
  return std::clamp(n, range[0], range[1]);
}

}  // namespace

TCoinJar::TCoinJar()
    : jar(MakeFloorSprite(kJarArt)), dollar(FW51::TTexture::Get(kDollarArt)) {
  jar->SetFrame(kEmptyFrame);
}

TCoinJar::~TCoinJar() = default;

int TCoinJar::FrameFor(int levelScore, int goal, int expert, bool endless, int previous) {
  // A level score below nothing (penalties only) shows the empty jar too.
  if (levelScore <= 0) return kEmptyFrame;
  if (levelScore < goal) return SteppedFrame(levelScore, goal, kGoalStepShare, 1, kBelowGoalFrames);
  if (endless) return previous;
  return SteppedFrame(levelScore, expert, kExpertStepShare, 4, kAboveGoalFrames);
}

void TCoinJar::Update(float seconds, const TScoreManager& scores, const TLevelManager& levels) {
  blinkTime += seconds;
  dollarShown = blinkTime < kBlinkSeconds &&
                static_cast<int>(blinkTime * kBlinkPhasesPerSecond) % 2 == 0;
  int levelScore = 0;
  for (int player = 0; player < TScoreManager::kPlayers; ++player)
    levelScore += scores.GetScore(player) - scores.GetState().scoreFloor[static_cast<size_t>(player)];
  const TGameSession* session = TGameSession::GetInstance();
  const bool endless = session && session->GetCurrentGameMode() == TGameSession::kEndlessMode;
  jar->SetFrame(
      FrameFor(levelScore, levels.GetGoal(), levels.GetExpertGoal(), endless, jar->GetFrame()));
}

void TCoinJar::Draw() {
  TFloorPass pass;
  // The window's own coordinates: its top left is the origin.
  const float x = 0.0f;
  const float y = IsLandscapeDisplay() ? 0.0f : static_cast<float>(-kPortraitShift);
  jar->Draw(FW51::TDrawParams(FW51::TVec2(x, y), 1.0f, 1.0f, 0), kAllChildren);
  if (dollarShown && dollar) dollar->DrawAt(x, y, 1.0f, 1.0f, 0.0f, 0);
}
