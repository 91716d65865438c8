#include "game/stations/nelo_helper.h"

#include "game/stations/floor_art.h"
#include "game/stations/nelo.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

TNeloHelper::TNeloHelper()
    : robot(MakeFloorSprite(kRobotArt)),
      bottom(FW51::TTexture::Get(kBottomArt)),
      shadow(FW51::TTexture::Get(kShadowArt)) {
  robot->PlayAnimation(TNelo::CarryPose(false, eFacingDown, 0));
}

TNeloHelper::~TNeloHelper() = default;

void TNeloHelper::SetPosition(const FW51::TVec2& point) {
  position = FW51::TVec2(point.x * TNelo::kWideArtScale, point.y * TNelo::kWideArtScale);
  position.x += kSideGap;
}

void TNeloHelper::Follow(const TPathFinder& heroinePath) {
  if (!pathFinder.CopyPath(heroinePath)) return;
  following = true;
  const FW51::TVec2 end = pathFinder.GetPathEnd();
  pathFinder.AppendWaypoint(FW51::TVec2(end.x + kSideGap, end.y));
}

void TNeloHelper::StopFollow() {
  following = false;
  if (pathFinder.IsDone()) pathFinder.RemoveLastWaypoint();
}

void TNeloHelper::ChooseCarryAnimation(bool standing, int count) {
  if (count < 0 || count > kCapacity) return;
  if (standing) frameOffset = 0;
  if (const char* pose = TNelo::CarryPose(!standing, facing, count)) robot->PlayAnimation(pose);
}

void TNeloHelper::SetLoad(int count, const TCarriedItem* hands) {
  load = count;
  shownHands = hands;
}

void TNeloHelper::Update(float, float, int count) { load = count; }

void TNeloHelper::Tick() { robot->Advance(); }

FW51::TRect TNeloHelper::GetBounds() { return SpriteBoundsAt(robot, WholePoint(position)); }
