#include "game/stations/entertainer.h"

#include "core/format.h"
#include "game/session/xml_util.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/floor_art.h"
#include "game/stations/globals_file.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

namespace {

constexpr const char* kMain = "main";

}  // namespace

TEntertainer::TEntertainer(const TiXmlDocument* globals, const FW51::TVec2& entertainer,
                           const FW51::TVec2& propAt)
    : performer(MakeFloorSprite(RestaurantArt("%s", kPerformerArt))),
      secondPerformer(MakeFloorSprite(RestaurantArt("%s", kSecondPerformerArt))),
      stereo(FW51::TTexture::Get(kStereoArt)),
      poof(MakeFloorSprite(kPoofArt)),
      entertainerPoint(entertainer),
      propPoint(propAt) {
  performer->PlayAnimation(kMain);
  secondPerformer->PlayAnimation(kMain);
  const FW51::str propFile =
      TRestaurantLayout::GetStationFile(TRestaurantLayout::GetInstance(), eEntertainerProp);
  if (!propFile.IsEmpty()) prop = FW51::TTexture::Get(propFile);
  for (int i = 0; i < kNoteKinds; ++i)
    notes[static_cast<size_t>(i)] = FW51::TTexture::Get(FW51::Format(kNoteArt, 'a' + i));
  if (const TiXmlElement* time = FindGlobalSetting(globals, "entertainerTime"))
    interval = TXmlUtil::GetFloatText(time);
}

TEntertainer::~TEntertainer() = default;

void TEntertainer::Reset() {
  active = false;
  poof->StopAnimation();
}

void TEntertainer::Tick() {
  performer->Advance();
  secondPerformer->Advance();
  poof->Advance();
}

FW51::TRect TEntertainer::GetBounds() { return CentredBounds(stereo, WholePoint(firstPoint)); }

FW51::TPoint TEntertainer::GetStandPoint() {
  return WholePoint(TRestaurantLayout::GetStandPos(TRestaurantLayout::GetInstance(), eEntertainer));
}

bool TEntertainer::HitTest(int, const FW51::TPoint&, ITutorial*, int* outPart) {
  if (outPart) *outPart = 0;
  return false;
}

bool TEntertainer::Use(TNelo*, TScoreManager*, ITutorial*, int) { return false; }
