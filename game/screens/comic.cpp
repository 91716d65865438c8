/*
 * Floats pictures over a page by working out each height afresh from the platform clock. Start-up
 * takes textures and fixed x values from one table and schedules the steps; each step stores new
 * heights, which the draw pass then reads. No step builds on the one before, so late or skipped
 * steps cause no drift.
 */
#include "game/screens/comic.h"

#include <cmath>
#include <cstdint>

#include "game/screens/draw_util.h"
#include "render/texture.h"
#include "script/clock.h"

namespace {

enum class TWave { kCosine, kSine };

struct TFigureSpec {
  const char* texture;
  float x;
  float centreY;
  float amplitude;
  TWave wave;
  uint32_t periodMs;
};

// Read by the same index as figures, so the two must keep the same length.
constexpr TFigureSpec kFigures[] = {
    {"comics/nelo", 103, 266, 10, TWave::kCosine, 3000},
    {"comics/velda", 370, 303, 8, TWave::kSine, 2500},
    {"comics/veldas_cup", 618, 344, 7, TWave::kCosine, 3300},
};
constexpr float kTwoPi = 6.2831855f;

}  // namespace

void TComic::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  if (GetName() != kFigurePanel) return;
  for (size_t i = 0; i < figures.size(); ++i) {
    figures[i].texture = FW51::TTexture::Get(kFigures[i].texture);
    figures[i].position.x = kFigures[i].x;
  }
  ScheduleAnimation(kStepMs, FW51::TAnimTask::kAfterRun);
  Animate();
}

bool TComic::Animate() {
  const uint32_t now = FW51::TClock::GetPlatformTime();
  for (size_t i = 0; i < figures.size(); ++i) {
    const TFigureSpec& spec = kFigures[i];
    // The integer remainder keeps the float small however long the clock has run: 750 of 3000 ms
    // is a quarter turn, where the cosine puts y at 266.
    const float angle =
        kTwoPi * static_cast<float>(now % spec.periodMs) / static_cast<float>(spec.periodMs);
    const float wave = spec.wave == TWave::kCosine ? std::cos(angle) : std::sin(angle);
    figures[i].position.y = spec.centreY + spec.amplitude * wave;
  }
  InvalidateScreens();
  return true;
}

void TComic::Draw() {
  TDrawUtil::DrawIn2d([this](FW51::TRenderer&) {
    // No registration flag: each figure is centred on its position.
    const FW51::TVec2 centre(0.0f, 0.0f);
    for (const TFigure& figure : figures) {
      if (!figure.texture) continue;
      TDrawUtil::DrawTexture(figure.texture, figure.position, 1.0f, 1.0f, 0.0f, &centre, 0);
    }
  });
}
