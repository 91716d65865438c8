/*
 * Moves the helper robot along a copied path, picks its pose and draws it with what it carries.
 * Follow copies a path and adds a last leg to the place RestBeside picks; Update walks it and, on
 * arrival, clears it and returns to the standing pose. The stored position is the hovering
 * sprite's, 40 px above the path line, so code going from one to the other adds or takes off
 * kHoverLift. IsDone on the path finder tells that a path is ready to walk, not that the walk is
 * over. Draw reads the load, facing, frame offset and hover time that Update leaves.
 */
#include "game/stations/nelo_helper.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "core/format.h"
#include "game/sim/cosmetic_random.h"
#include "game/stations/carried_item.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/nelo.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

using FW51::TVec2;

namespace {

constexpr const char* kIdlePoses[] = {"Idle1", "Idle2"};
// Numbered from 1, so record 0 of the shown hands sits at hand1.
constexpr const char* kHandPoint = "hand%d";
constexpr const char* kShadowPoint = "shadow";
constexpr const char* kBottomPoint = "bottom";

// The frame shift while it sets out along a path, by the distance walked (px): it leans into
// the first steps, then settles.
int FrameOffsetAfter(float walked) {
  // Each bound belongs to the next band: exactly 75 px gives -2, 200 gives -1 and 250 gives 0.
  if (walked < 75) return -1;
  if (walked < 200) return -2;
  if (walked < 250) return -1;
  return 0;
}

// Whether a leg from the point to the other, up or down first and then across (or across first),
// keeps to the grid's free cells.
bool LegFree(const TPathFinder& grid, const TVec2& from, const TVec2& to, bool acrossFirst) {
  constexpr float kCell = TPathFinder::kCellSize;
  const TVec2 corner = acrossFirst ? TVec2(to.x, from.y) : TVec2(from.x, to.y);
  for (const auto& [a, b] : {std::pair(from, corner), std::pair(corner, to)}) {
    const float length = (b - a).Length();
    // Runs up to one cell past the length so that the end itself is tested: 35 px with cells of 10
    // px would test 0, 10, 20, 30 and then b. A leg of zero length goes straight to b, which also
    // avoids dividing by zero.
    for (float walked = 0; walked < length + kCell; walked += kCell) {
      const TVec2 at = walked >= length ? b : a + (b - a) * (walked / length);
      if (grid.IsBlocked(TPathFinder::CellOf(at))) return false;
    }
  }
  return true;
}

// Of the places round the point from kSideGap to kFarthestRest away, on its grid's lines, the
// nearest that is clear and that a leg from her reaches over free cells alone; of places as
// near, the first row by row from the top.
template <typename TClear>
std::optional<TVec2> NearestClearAround(const TPathFinder& grid, const TVec2& point,
                                        const TClear& clear) {
  constexpr int kCell = TPathFinder::kCellSize;
  constexpr int kReach = static_cast<int>(TNeloHelper::kFarthestRest) / kCell;
  std::optional<TVec2> nearest;
  float nearestDistance = 0;
  for (int dy = -kReach; dy <= kReach; ++dy) {
    for (int dx = -kReach; dx <= kReach; ++dx) {
      const TVec2 offset(static_cast<float>(dx * kCell), static_cast<float>(dy * kCell));
      const float distance = offset.Length();
      if (distance < TNeloHelper::kSideGap || distance > TNeloHelper::kFarthestRest) continue;
      // Ties are skipped too, so the first place found wins, and the costlier tests below run only
      // for places that would be nearer.
      if (nearest && distance >= nearestDistance) continue;
      const TVec2 at = point + offset;
      if (!clear(at) || (!LegFree(grid, point, at, false) && !LegFree(grid, point, at, true)))
        continue;
      nearest = at;
      nearestDistance = distance;
    }
  }
  return nearest;
}

}  // namespace

TNeloHelper::TNeloHelper()
    : robot(MakeFloorSprite(kRobotArt)),
      bottom(FW51::TTexture::Get(kBottomArt)),
      shadow(FW51::TTexture::Get(kShadowArt)) {
  // The first argument says whether it walks, so this is the standing pose, facing down with no
  // items.
  robot->PlayAnimation(TNelo::CarryPose(false, eFacingDown, 0));
}

TNeloHelper::~TNeloHelper() = default;

void TNeloHelper::SetPosition(const FW51::TVec2& point) {
  // Only the point is scaled; the gap is added afterwards, unscaled. A point that scales to (365,
  // 380) gives (400, 380), which hovers over the path point (400, 420).
  position = FW51::TVec2(point.x * TNelo::kWideArtScale, point.y * TNelo::kWideArtScale);
  position.x += kSideGap;
}

void TNeloHelper::Follow(const TPathFinder& heroinePath) {
  // When no path can be copied, following and restLeg keep their old values.
  if (!pathFinder.CopyPath(heroinePath)) return;
  following = true;
  // The last leg stays its own, as StopFollow takes it back: up or down first, as it steps,
  // else across first where that way alone keeps to the free floor.
  const TVec2 end = pathFinder.GetPathEnd();
  const TVec2 rest = RestBeside(heroinePath, end);
  // Counts the waypoints added here, one or two, so that StopFollow can take back just these.
  restLeg = 1;
  if (!LegFree(heroinePath, end, rest, false) && LegFree(heroinePath, end, rest, true)) {
    pathFinder.AppendWaypoint(TVec2(rest.x, end.y));
    ++restLeg;
  }
  pathFinder.AppendWaypoint(rest);
}

FW51::TVec2 TNeloHelper::RestBeside(const TPathFinder& heroinePath,
                                    const FW51::TVec2& point) const {
  const auto free = [&heroinePath](const TVec2& at) {
    return !heroinePath.IsBlocked(TPathFinder::CellOf(at));
  };
  const auto clear = [&](const TVec2& at) {
    if (!free(at)) return false;
    const FW51::TRect picture = PictureAt(at);
    const int key = SortKeyAt(at);
    // Only pictures it would be drawn over count: at path y 420 its key is 380, so a picture with
    // key 380 or more is ignored even where the two overlap.
    return std::none_of(keepClear.begin(), keepClear.end(), [&](const TKeepClear& other) {
      return key > other.sortKey && FW51::TRect::Overlap(picture, other.picture);
    });
  };
  // Right comes before left at each distance, so the offsets tried are 35, -35, 53, -53, 71 and
  // -71.
  for (const float gap : {kSideGap, kSideGap + kFartherOut, kSideGap + 2 * kFartherOut}) {
    for (const float side : {gap, -gap}) {
      const TVec2 beside(point.x + side, point.y);
      if (clear(beside)) return beside;
    }
  }
  // In a narrow aisle (a station at one side, a table's guests at the other) it keeps behind
  // her, else in front of her.
  for (const float side : {-kSideGap, kSideGap}) {
    const TVec2 along(point.x, point.y + side);
    if (clear(along)) return along;
  }
  if (const std::optional<TVec2> near = NearestClearAround(heroinePath, point, clear)) return *near;
  // From here on covering a picture is accepted and the grid alone decides.
  for (const float side : {kSideGap, -kSideGap}) {
    const TVec2 beside(point.x + side, point.y);
    if (free(beside)) return beside;
  }
  return point;
}

FW51::TRect TNeloHelper::PictureAt(const FW51::TVec2& point) const {
  FW51::TRect picture = SpriteBoundsAt(robot, WholePoint(TVec2(point.x, point.y - kHoverLift)));
  // Grown by the bob both ways, so a place that passes the overlap test stays clear through the
  // whole swing.
  picture.top -= static_cast<int>(kBobHeight);
  picture.bottom += static_cast<int>(kBobHeight);
  return picture;
}

void TNeloHelper::StopFollow() {
  following = false;
  // After arrival Update has cleared the path, so there is nothing to take back. Otherwise the
  // last leg comes off and the path ends where the heroine's did.
  if (!pathFinder.IsDone()) return;
  for (; restLeg > 0; --restLeg) pathFinder.RemoveLastWaypoint();
}

void TNeloHelper::ChooseCarryAnimation(bool standing, int count) {
  // Returns before anything changes, so a count out of range keeps both the pose and the frame
  // offset.
  if (count < 0 || count > kCapacity) return;
  if (standing) frameOffset = 0;
  // A null pose leaves the current animation as it is.
  if (const char* pose = TNelo::CarryPose(!standing, facing, count)) robot->PlayAnimation(pose);
}

// Keeps the pointer, not a copy, so the records must live as long as Draw may read them. Update
// later changes the count alone.
void TNeloHelper::SetLoad(int count, const TCarriedItem* hands) {
  load = count;
  shownHands = hands;
}

void TNeloHelper::Update(float seconds, float speed, int count) {
  load = count;
  const TVec2 before = position;
  if (pathFinder.IsDone()) {
    TVec2 to;
    const TVec2 from(position.x, position.y + kHoverLift);
    const bool arrived = pathFinder.Step(from, &to, speed, seconds);
    if (arrived) {
      pathFinder.ClearPath();
    } else {
      frameOffset = FrameOffsetAfter(pathFinder.GetWalkedDistance());
    }
    position = TVec2(to.x, to.y - kHoverLift);
    // A step that covers no distance gets the standing pose like an arrival, but its path is kept.
    if (arrived || position == before) {
      frameOffset = 0;
      ChooseCarryAnimation(true, load);
    } else {
      int newFacing = facing;
      // Vertical movement decides first, so a step that rounds a corner and changes both x and y
      // faces up or down.
      if (position.y > before.y) {
        newFacing = eFacingDown;
      } else if (position.y < before.y) {
        newFacing = eFacingUp;
      } else if (position.x < before.x) {
        newFacing = eFacingLeft;
      } else if (position.x > before.x) {
        newFacing = eFacingRight;
      }
      const bool turned = newFacing != facing;
      facing = newFacing;
      // The walking pose restarts only on a turn or once it has run out; restarting it at each
      // step would hold it at its beginning.
      if (turned || !robot->IsAnimating(-1)) ChooseCarryAnimation(false, load);
    }
  }

  // The hover clock runs only while no animation plays and starts from 0, so the bob sets out from
  // the rest height without a jump.
  if (robot->IsAnimating(-1)) {
    hoverTime = 0;
  } else {
    hoverTime += seconds;
    frameOffset = 0;
  }

  // An idle pose counts as animating too, so the next wait of 4 s begins only when that pose has
  // ended.
  if (load != 0 || robot->IsAnimating(-1) || position != before) {
    idleTime = 0;
    return;
  }
  idleTime += seconds;
  if (idleTime <= kIdleDelay) return;
  robot->PlayAnimation(kIdlePoses[TCosmeticRandom::Next() % std::size(kIdlePoses)]);
  facing = eFacingNone;
  idleTime = 0;
}

void TNeloHelper::Tick() { robot->Advance(); }

int TNeloHelper::GetShownFrame() {
  const int count = robot->GetFrameCount();
  // Frame 0 shifted by -2 stays at 0. With no frames the upper bound becomes 0 instead of -1, as
  // clamp needs bounds in order.
  return std::clamp(robot->GetFrame() + frameOffset, 0, std::max(0, count - 1));
}

void TNeloHelper::Draw() {
  FW51::TAnimatedTexture* art = robot->GetAnimatedTexture().get();
  // The sprite brings its frame up to the clock first, so the shift is not undone by its draw.
  robot->Advance();
  // The shifted frame is set for this drawing alone and put back at the end, or the shift would
  // add up from draw to draw.
  const int ownFrame = robot->GetFrame();
  const int shown = GetShownFrame();
  if (shown != ownFrame) robot->SetFrame(shown);
  // Cut to whole pixels toward zero: the bob is 4 at 0.5 s, 0 at 1 s and -4 at 1.5 s.
  const float bob = static_cast<float>(
      static_cast<int>(std::sin(hoverTime * std::numbers::pi_v<float>) * kBobHeight));
  const bool left = facing == eFacingLeft;
  const int mirror = left ? FW51::TDrawParams::kFlipHorizontal : 0;
  {
    TFloorPass pass;
    int px = 0;
    int py = 0;
    if (shadow && art && art->GetFramePointAt(shown, kShadowPoint, &px, &py)) {
      // Leaves out the bob, so the shadow keeps its place while the body moves up and down.
      shadow->DrawAt(position.x + static_cast<float>(left ? px : -px), position.y + py, 1.0f, 1.0f,
                     0.0f, mirror);
    }
    if (bottom && art && art->GetFramePointAt(shown, kBottomPoint, &px, &py)) {
      bottom->DrawAt(position.x + static_cast<float>(left ? px : -px), position.y + py + bob, 1.0f,
                     1.0f, 0.0f, mirror);
    }
    robot->Draw(FW51::TDrawParams(TVec2(position.x, position.y + bob), 1.0f, 1.0f, mirror), -1);
    // Null hands end the loop at once, and the smaller of load and 2 bounds the records read.
    for (int j = 1; shownHands && art && j <= std::min(load, kCapacity); ++j) {
      const TCarriedItem& hand = shownHands[j - 1];
      if (hand.IsEmpty() || hand.kind == eFood) continue;
      if (!art->GetFramePointAt(shown, FW51::Format(kHandPoint, j), &px, &py)) continue;
      const TVec2 at(position.x + static_cast<float>(left ? -px : px), position.y + bob + py);
      if (hand.prop) hand.prop->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
      if (hand.kind == eCamera && hand.flash && hand.flash->IsAnimating(-1))
        hand.flash->Draw(FW51::TDrawParams(TVec2(at.x, at.y - kFlashLift), 1.0f, 1.0f, 0), -1);
    }
  }
  if (shown != ownFrame) robot->SetFrame(ownFrame);
}

// The position already holds the hover lift, unlike the path point that PictureAt takes.
FW51::TRect TNeloHelper::GetBounds() { return SpriteBoundsAt(robot, WholePoint(position)); }
