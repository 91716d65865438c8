#include "game/stations/bus_boy.h"

#include "game/session/xml_util.h"
#include "game/stations/bar.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/globals_file.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

namespace {

constexpr const char* kIdleUpper = "IdleForwardUpper";
constexpr const char* kIdleLower = "IdleForwardLower";
constexpr const char* kIdle = "Idle1";

}  // namespace

THelperBody::THelperBody(const TiXmlDocument* globals, const char* folder, const char* poofArt,
                         const FW51::str& propArt)
    : upper(MakeFloorSprite(FW51::str(folder) + "upper")),
      lower(MakeFloorSprite(FW51::str(folder) + "lower")),
      idle(MakeFloorSprite(FW51::str(folder) + "idle")),
      poof(MakeFloorSprite(poofArt)),
      prop(FW51::TTexture::Get(propArt)) {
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

void THelperBody::Tick() {
  upper->Advance();
  lower->Advance();
  idle->Advance();
  poof->Advance();
}

void THelperBody::RebuildPathGrid(const std::vector<TEatingStation*>& tables, TBar* bar) {
  pathFinder.RebuildBlocked(std::vector<TSortedObject*>(tables.begin(), tables.end()), bar,
                            kPathMargin);
}

void THelperBody::SetAreaBlocked(const FW51::TRect& rect, int blocked) {
  if (blocked == 1) {
    pathFinder.BlockRect(rect, kPathMargin);
  } else {
    pathFinder.UnblockRect(rect, kPathMargin);
  }
}

FW51::TRect THelperBody::GetBounds() { return SpriteBoundsAt(idle, WholePoint(position)); }

TBusBoy::TBusBoy(const TiXmlDocument* globals)
    : THelperBody(globals, kFolder, kPoofArt, DirtyDishesArt()) {}

TBusBoy::~TBusBoy() = default;
