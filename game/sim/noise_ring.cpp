/*
 * Grows a ring from a fixed centre in two passes and, during the second, disturbs seated parties
 * whose tables its edge enters. Update turns elapsed time into the two radii and the alpha, hands
 * full steps of the second pass to DisturbParties, and answers false when that pass ends. Draw
 * shows whatever the last Update left, while Tick moves just the kiss. The horizontal radius
 * leads: the vertical one and the fade are derived from it.
 */
#include "game/sim/noise_ring.h"

#include <algorithm>
#include <numbers>

#include "game/sim/party.h"
#include "game/sim/sim_time.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

namespace {

// One quarter of the ring: its direction, the rotation of the art and which radii it uses.
struct TQuarter {
  int dx;
  int dy;
  float rotation;
  bool vertical;
};

// Right, left, down, up: the order of both the disturbance test and the drawing.
constexpr TQuarter kQuarters[] = {{1, 0, 0.0f, false},
                                  {-1, 0, std::numbers::pi_v<float>, false},
                                  {0, 1, std::numbers::pi_v<float> / 2, true},
                                  {0, -1, -std::numbers::pi_v<float> / 2, true}};

// Right and bottom are exclusive, so a point on the border of two adjoining boxes belongs to one
// of them.
bool Inside(const FW51::TRect& rect, const FW51::TPoint& point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

}  // namespace

TNoiseRing::TNoiseRing(const FW51::TVec2& centre_, float maxRadius_, float maxVerticalRadius_,
                       float verticalFactor_, bool smooch_)
    : centre(centre_),
      verticalFactor(verticalFactor_),
      maxRadius(maxRadius_),
      maxVerticalRadius(maxVerticalRadius_),
      smooch(smooch_),
      ring(FW51::TTexture::Get(kRingArt)) {
  // A plain noise ring leaves kiss null, which Tick and Draw check for.
  if (!smooch) return;
  kiss = MakeFloorSprite(kSmoochArt);
  kiss->PlayAnimation("main");
}

TNoiseRing::~TNoiseRing() = default;

bool TNoiseRing::Update(float seconds, const std::vector<TEatingStation*>& stations) {
  // Returns before halfStep flips, so a call without time leaves the rhythm of full and half steps
  // intact.
  if (seconds <= 0) return true;
  elapsed += seconds;
  const float before = radius;
  const bool fullStep = !halfStep;
  if (fullStep) {
    // Keeps the preceding half step's radius as the lower end for the next one. With steps of 0.02
    // s the radius runs 4, 2, 12, 7, 20: the 7 is halfway from 2 to 12.
    lastRadius = before;
    // Step times add up a little short: the maximum comes on the step it is due.
    radius = HasReached(elapsed, maxRadius / kGrowth) ? maxRadius : kGrowth * elapsed;
  } else {
    radius = lastRadius + (before - lastRadius) * 0.5f;
  }
  halfStep = !halfStep;
  radius = std::min(radius, maxRadius);
  // Radius 40 with maxima 100 and 50 and factor 0.5 gives 40 * 0.5 * 0.5 = 10. A zero maximum
  // skips the division.
  if (maxRadius != 0) verticalRadius = radius * (maxVerticalRadius / maxRadius) * verticalFactor;

  const float reached = maxRadius > 0 ? radius / maxRadius : 1.0f;
  // At 108 of 120 px, reached is 0.9 and alpha is 1 - 0.1 / 0.2 = 0.5.
  alpha = reached < kFadeStart ? 1.0f : 1.0f - (reached - kFadeStart) / (1.0f - kFadeStart);

  // Half steps are left out because the edge falls back on them; the test needs an edge that moves
  // outwards.
  if (passCount == 1 && radius != before && fullStep) DisturbParties(stations);

  if (radius < maxRadius) return true;
  ++passCount;
  if (passCount > 1) return false;
  // Restarts on a full step. The vertical radius and the alpha, by now 0, keep their values until
  // the next Update; the previous radii are still 0, as DisturbParties has not run yet.
  elapsed = 0;
  radius = 0;
  lastRadius = 0;
  halfStep = false;
  return true;
}

// Tests four points, the ring's right, left, lower and upper tips, rather than its whole outline.
// A table counts when a tip is inside now and was outside at the last full step, so one whose
// bounds already hold the centre is not entered from within.
void TNoiseRing::DisturbParties(const std::vector<TEatingStation*>& stations) {
  const FW51::TPoint from = WholePoint(centre);
  for (TEatingStation* station : stations) {
    TParty* party = station->GetSeatedParty();
    if (!party || station->GetPosition() == from || party->IsNoiseProof()) continue;
    const FW51::TRect bounds = station->GetBounds();
    for (const TQuarter& quarter : kQuarters) {
      const float now = quarter.vertical ? verticalRadius : radius;
      const float earlier = quarter.vertical ? previousVerticalRadius : previousRadius;
      if (now <= earlier) continue;
      const FW51::TPoint edge = WholePoint(
          FW51::TVec2(centre.x + static_cast<float>(quarter.dx) * now,
                      centre.y + static_cast<float>(quarter.dy) * now));
      const FW51::TPoint earlierEdge = WholePoint(
          FW51::TVec2(centre.x + static_cast<float>(quarter.dx) * earlier,
                      centre.y + static_cast<float>(quarter.dy) * earlier));
      if (Inside(bounds, edge) && !Inside(bounds, earlierEdge))
        party->Disturb(from.x, from.y, smooch);
    }
  }
  // Stored after the loop, so that all stations are judged on the same stretch of growth.
  previousVerticalRadius = verticalRadius;
  previousRadius = radius;
}

void TNoiseRing::Tick() {
  if (kiss) kiss->Advance();
}

void TNoiseRing::Draw() {
  TFloorPass pass;
  const float height = ring ? static_cast<float>(ring->GetHeight()) : 0.0f;
  if (height > 0) {
    for (const TQuarter& quarter : kQuarters) {
      const float maximum = quarter.vertical ? maxVerticalRadius : maxRadius;
      if (maximum <= 0) continue;
      // Radius 40 draws copies at 40, 25 and 10.
      for (float at = quarter.vertical ? verticalRadius : radius; at > 0; at -= kDrawSpacing) {
        // The factor comes down to at / height: art 50 px high at radius 40 gets 0.8, so smaller
        // radii draw smaller copies.
        ring->DrawAt(centre.x + static_cast<float>(quarter.dx) * at,
                     centre.y + static_cast<float>(quarter.dy) * at, alpha,
                     (maximum / height) * (at / maximum), quarter.rotation, 0);
      }
    }
  }
  if (kiss) {
    kiss->Draw(FW51::TDrawParams(FW51::TVec2(centre.x, centre.y - kSmoochLift), 1.0f, 1.0f, 0),
               -1);
  }
}
