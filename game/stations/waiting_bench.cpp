/*
 * Holds a plain and a luxury sprite for the bench and lets one flag pick which of them is
 * advanced, drawn, measured and asked for seat points. Being enabled matters only to drawing, so
 * bounds and seats are answered on a disabled bench too.
 */
#include "game/stations/waiting_bench.h"

#include "core/format.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "render/draw_params.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

namespace {

constexpr const char* kSeatPoint = "seat%d";

}  // namespace

TWaitingBench::TWaitingBench()
    : bench(MakeFloorSprite(kBenchArt)), luxuryBench(MakeFloorSprite(kLuxuryArt)) {}

TWaitingBench::~TWaitingBench() = default;

// Leaves enabled and the position as they were; only SetEnabled turns the bench on or off.
void TWaitingBench::Reset() {
  occupied = false;
  luxury = false;
}

void TWaitingBench::SetEnabled(bool on, bool lux) {
  enabled = on;
  luxury = lux;
}

const std::shared_ptr<FW51::TAnimatedSprite>& TWaitingBench::CurrentArt() const {
  return luxury ? luxuryBench : bench;
}

void TWaitingBench::Tick() { CurrentArt()->Advance(); }

void TWaitingBench::Draw() {
  if (!enabled) return;
  TFloorPass pass;
  CurrentArt()->Draw(
      FW51::TDrawParams(FW51::TVec2(static_cast<float>(position.x), static_cast<float>(position.y)),
                        1.0f, 1.0f, 0),
      -1);
}

FW51::TRect TWaitingBench::GetBounds() const { return SpriteBoundsAt(CurrentArt(), position); }

// Read at the art's current frame, so a seat may differ from frame to frame. An offset of (-80, 0)
// at position (20, 400) gives (-60, 400).
FW51::TPoint TWaitingBench::GetSeatPoint(int index) const {
  FW51::TAnimatedTexture* art = CurrentArt()->GetAnimatedTexture().get();
  int x = 0;
  int y = 0;
  if (!art ||
      !art->GetFramePointAt(CurrentArt()->GetFrame(), FW51::Format(kSeatPoint, index + 1), &x, &y))
    return position;
  return FW51::TPoint(position.x + x, position.y + y);
}
