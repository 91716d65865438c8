/*
 * Moves a hired helper about the floor, draws him, and gives the bus boy his choice of work. A
 * step of Update counts the duty time, drops a target that has left the floor, picks a table or
 * the dish cart, walks, and does the work on arrival. The target and the returning flag say where
 * the walk leads, while the loads decide whether he may leave, which poses play and how many props
 * are drawn. StartDuty must come first, since off duty Update does nothing.
 */
#include "game/stations/bus_boy.h"

#include <algorithm>

#include "core/format.h"
#include "game/session/xml_util.h"
#include "game/sim/party.h"
#include "game/stations/dish_cart.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/globals_file.h"
#include "game/stations/nelo.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"

using FW51::TVec2;

namespace {

constexpr const char* kIdleUpper = "IdleForwardUpper";
constexpr const char* kIdleLower = "IdleForwardLower";
constexpr const char* kIdle = "Idle1";
constexpr const char* kMain = "main";
constexpr const char* kHandPoint = "hand%d";
// Standing upper halves by loads carried (1, 2).
constexpr const char* kHoldingUpper[] = {"OneHandIdleForwardUpper", "TwoHandIdleForwardUpper"};

// Walking halves by facing (down, left, right, up): the lower half, and the upper one by loads.
struct TWalkPoses {
  const char* lower;
  // Indexed by loads from 0 to kMaxLoads, so a higher limit needs another pose in each row.
  const char* upper[3];
};
// WalkStep indexes the rows with the facing value itself, so their order must match it. Left and
// right share their art, which Draw mirrors for left.
constexpr TWalkPoses kWalkPoses[] = {
    {"ForwardLower", {"ForwardUpper", "OneHandForwardUpper", "TwoHandForwardUpper"}},
    {"SideLower", {"SideUpper", "OneHandSideUpperWalk", "TwoHandSideUpperWalk"}},
    {"SideLower", {"SideUpper", "OneHandSideUpperWalk", "TwoHandSideUpperWalk"}},
    {"BackwardLower", {"BackwardUpper", "OneHandBackwardUpper", "TwoHandBackwardUpper"}},
};

}  // namespace

THelperBody::THelperBody(const TiXmlDocument* globals, const char* folder, const char* poofArt,
                         const FW51::str& propArt)
    : upper(MakeFloorSprite(FW51::str(folder) + "upper")),
      lower(MakeFloorSprite(FW51::str(folder) + "lower")),
      idle(MakeFloorSprite(FW51::str(folder) + "idle")),
      poof(MakeFloorSprite(poofArt)),
      prop(FW51::TTexture::Get(propArt)) {
  // Without the setting, speed keeps kDefaultSpeed.
  if (const TiXmlElement* walk = FindGlobalSetting(globals, kWaiterSpeedSetting))
    speed = TXmlUtil::GetFloatText(walk);
  upper->PlayAnimation(kIdleUpper);
  lower->PlayAnimation(kIdleLower);
  idle->PlayAnimation(kIdle);
}

THelperBody::~THelperBody() = default;

void THelperBody::Reset() {
  upper->PlayAnimation(kIdleUpper);
  lower->PlayAnimation(kIdleLower);
  idle->PlayAnimation(kIdle);
  onDuty = false;
  target = nullptr;
  returning = false;
  facing = 0;
  poof->StopAnimation();
  pathFinder.ClearPath();
}

void THelperBody::StartDuty(float x, float y, float seconds) {
  // Reset stops the poof and clears onDuty, so both can be set only after it.
  Reset();
  onDuty = true;
  dutyTime = seconds;
  position = poofPosition = TVec2(x, y);
  poof->PlayAnimation(kMain);
}

bool THelperBody::CountDuty(float seconds) {
  if (!onDuty) return false;
  dutyTime -= seconds;
  // The time runs on below zero while his hands are full. With 0.01 s left, a step of 0.02 s gives
  // -0.01: empty-handed he leaves now, with one load he stays until a later step finds none.
  if (dutyTime >= 0 || loads != 0) return false;
  poofPosition = position;
  poof->PlayAnimation(kMain);
  onDuty = false;
  return true;
}

void THelperBody::SetOutFor(IStation& station) {
  // Her feet are drawn kDrawLift above her position, his on his.
  const TVec2 lift(0, static_cast<float>(TNelo::kDrawLift));
  const FW51::TPoint stand = station.GetStandPointFrom(position + lift);
  SetOutFor(FW51::TPoint(stand.x, stand.y - TNelo::kDrawLift));
}

void THelperBody::SetOutFor(const FW51::TPoint& point) {
  // Kept beside the path so that SetFloorObstacles can plan again to the same goal.
  walkGoal = FloatPoint(point);
  pathFinder.ClearPath();
  pathFinder.FindPath(position, walkGoal);
}

bool THelperBody::WalkStep(float seconds) {
  TVec2 to;
  const bool arrived = pathFinder.Step(position, &to, speed, seconds);
  if (to != position) {
    idle->StopAnimation();
    int newFacing = eFacingNone;
    // Vertical movement decides first: a step from (0, 0) to (3, 1) faces down, though it goes
    // further to the right.
    if (to.y > position.y) {
      newFacing = eFacingDown;
    } else if (to.y < position.y) {
      newFacing = eFacingUp;
    } else if (to.x < position.x) {
      newFacing = eFacingLeft;
    } else if (to.x > position.x) {
      newFacing = eFacingRight;
    }
    const bool turned = newFacing != facing;
    facing = newFacing;
    if (facing >= eFacingDown && facing <= eFacingUp) {
      const TWalkPoses& poses = kWalkPoses[facing];
      // Starting the pose on each step would hold it at its beginning, so it starts only on a turn
      // or once it has ended.
      if (turned || !lower->IsAnimating(-1)) lower->PlayAnimation(poses.lower);
      if (turned || !upper->IsAnimating(-1))
        upper->PlayAnimation(poses.upper[std::clamp(loads, 0, kMaxLoads)]);
    }
  }
  position = to;
  return arrived;
}

bool THelperBody::IsListed(const std::vector<TEatingStation*>& stations) const {
  // Only pointers are compared, so nothing is read from a table that has left the floor.
  return std::find(stations.begin(), stations.end(), target) != stations.end();
}

void THelperBody::PlayIdle() { idle->PlayAnimation(kIdle); }

void THelperBody::StandWithLoads(const char* const* holdingUpper) {
  if (loads <= 0) {
    PlayIdle();
    return;
  }
  // One load takes entry 0, two or more take entry 1.
  upper->PlayAnimation(holdingUpper[std::min(loads, kMaxLoads) - 1]);
  lower->PlayAnimation(kIdleLower);
}

void THelperBody::Tick() {
  upper->Advance();
  lower->Advance();
  idle->Advance();
  poof->Advance();
}

void THelperBody::SetFloorObstacles(const std::vector<FW51::TRect>& obstacles) {
  // The grid comes first, or the new path would be planned round the old obstacles.
  pathFinder.RebuildBlocked(obstacles, kFeet);
  // Walking, he goes on round what stands on the floor now.
  if (onDuty && (target || returning)) SetOutFor(WholePoint(walkGoal));
}

FW51::TRect THelperBody::GetBounds() { return SpriteBoundsAt(idle, WholePoint(position)); }

void THelperBody::Draw() {
  TFloorPass pass;
  if (onDuty) {
    if (idle->IsAnimating(-1)) {
      idle->Draw(FW51::TDrawParams(position, 1.0f, 1.0f, 0), -1);
    } else {
      const bool left = facing == eFacingLeft;
      const FW51::TDrawParams params(position, 1.0f, 1.0f,
                                     left ? FW51::TDrawParams::kFlipHorizontal : 0);
      upper->Draw(params, -1);
      lower->Draw(params, -1);
      FW51::TAnimatedTexture* art = upper->GetAnimatedTexture().get();
      for (int i = 1; prop && art && i <= std::min(loads, kMaxLoads); ++i) {
        int dx = 0;
        int dy = 0;
        // A frame without this hand point shows no prop for that hand.
        if (!art->GetFramePointAt(upper->GetFrame(), FW51::Format(kHandPoint, i), &dx, &dy))
          continue;
        // The hand points belong to the unmirrored art: with dx 10 and his position at x 100, the
        // prop goes to 110, or to 90 when he faces left.
        prop->DrawAt(position.x + static_cast<float>(left ? -dx : dx), position.y + dy, 1.0f, 1.0f,
                     0.0f, 0);
      }
    }
  }
  // Outside the duty check, so that the poof of his leaving still shows after he is gone.
  if (poof->IsAnimating(-1)) poof->Draw(FW51::TDrawParams(poofPosition, 1.0f, 1.0f, 0), -1);
}

TBusBoy::TBusBoy(const TiXmlDocument* globals)
    : THelperBody(globals, kFolder, kPoofArt, DirtyDishesArt()) {}

TBusBoy::~TBusBoy() = default;

void TBusBoy::Update(float seconds, const std::vector<TEatingStation*>& stations,
                     TDishCart* dishCart) {
  if (CountDuty(seconds) || !onDuty) return;
  if (target && !IsListed(stations)) {
    target = nullptr;
    PlayIdle();
  }
  // One load still leaves room for a second table before the cart. Once returning, he chooses
  // nothing until he has arrived.
  if (!target && loads <= 1 && !returning) {
    const auto chosen =
        std::find_if(stations.begin(), stations.end(), [](const TEatingStation* station) {
          // A seated party counts only in eCheck, whatever the dirt. The first match in list order
          // wins, not the nearest table.
          const TParty* party = station->GetSeatedParty();
          return party ? party->GetState() == eCheck : station->IsDirty();
        });
    if (chosen != stations.end()) {
      target = *chosen;
      SetOutFor(*target);
    }
  }
  // With dishes he takes them to the cart; with nothing to do he waits beside it, in sight,
  // not where the phone brought him in (over the kitchen wall, behind the money jar).
  const bool waiting = waitSpot && *waitSpot == position;
  // The exact comparison behind waiting works because waitSpot is a copy of position. Without it
  // he would set out for the cart again and again.
  if (!target && !returning && dishCart && (loads >= 1 || !waiting)) {
    returning = true;
    SetOutFor(*dishCart);
  }
  if (!target && !returning) return;
  if (!WalkStep(seconds)) return;
  if (target) {
    const TParty* party = target->GetSeatedParty();
    if (party && party->GetState() == eCheck) {
      target->CollectCheck(0);
    } else {
      ++loads;
      target->ClearDirt();
    }
    target = nullptr;
  } else if (returning) {
    returning = false;
    // The loads must be handed over before they are zeroed. Arriving only to wait, he hands over
    // 0.
    if (dishCart) dishCart->AddLoads(loads);
    loads = 0;
    waitSpot = position;
  }
  StandWithLoads(kHoldingUpper);
  facing = 0;
}
